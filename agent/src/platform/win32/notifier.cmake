# Desktop notifications (toasts are not available with this toolchain; see notifier.cpp).
add_library(tavrin_platform_notifier STATIC ${CMAKE_CURRENT_LIST_DIR}/notifier.cpp)
target_link_libraries(tavrin_platform_notifier PUBLIC tavrin_win32_base)
tavrin_target_defaults(tavrin_platform_notifier)
