# One document through the bridge: from the raw message text to the file, with peak memory.
add_executable(bench_bridge_message ${CMAKE_CURRENT_LIST_DIR}/bridge_message_bench.cpp)
tavrin_target_defaults(bench_bridge_message)
target_link_libraries(bench_bridge_message PRIVATE tavrin_shell_rules tavrin_commands_core tavrin_test_support)
