# The tracking task: one large flush, and a simulated eight-hour day (see README.md).
add_executable(monitor_bench ${CMAKE_CURRENT_LIST_DIR}/monitor_bench.cpp)
target_link_libraries(monitor_bench PRIVATE tavrin_monitor_core tavrin_test_support benchmark::benchmark)
tavrin_target_defaults(monitor_bench)
