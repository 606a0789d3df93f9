# The default window icon, read from the executable's own icon group.
add_library(tavrin_platform_window_icon STATIC ${CMAKE_CURRENT_LIST_DIR}/default_window_icon.cpp)
target_link_libraries(tavrin_platform_window_icon PUBLIC tavrin_win32_base PRIVATE user32 gdi32)
tavrin_target_defaults(tavrin_platform_window_icon)
