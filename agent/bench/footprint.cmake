# The footprint benchmark's yardstick window (footprint/README.md); built on Linux only.
if(NOT WIN32 AND NOT CMAKE_CROSSCOMPILING)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(BARE_WEBKIT REQUIRED IMPORTED_TARGET gtk+-3.0 webkit2gtk-4.1)
    add_executable(bench_bare_window ${CMAKE_CURRENT_LIST_DIR}/footprint/bare_window.cpp)
    tavrin_target_defaults(bench_bare_window)
    target_link_libraries(bench_bare_window PRIVATE PkgConfig::BARE_WEBKIT)
endif()
