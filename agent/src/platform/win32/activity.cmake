# The tracking task's view of the desktop: the foreground window sampler and the idle source.
add_library(tavrin_platform_activity STATIC
    ${CMAKE_CURRENT_LIST_DIR}/foreground_window.cpp
    ${CMAKE_CURRENT_LIST_DIR}/foreground_sampler.cpp
    ${CMAKE_CURRENT_LIST_DIR}/idle_source.cpp)
target_link_libraries(tavrin_platform_activity PUBLIC tavrin_win32_base PRIVATE user32 psapi)
tavrin_target_defaults(tavrin_platform_activity)
