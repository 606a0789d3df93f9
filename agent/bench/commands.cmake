# save_and_open_document: the one command whose work grows with its input.
add_executable(bench_save_document ${CMAKE_CURRENT_LIST_DIR}/save_document_bench.cpp)
tavrin_target_defaults(bench_save_document)
target_link_libraries(bench_save_document PRIVATE tavrin_commands_core tavrin_test_support benchmark::benchmark)
