# Foreground window and idle time from the X server (XCB: errors come back per request, so a
# window that vanishes mid-sample cannot trip a process-wide X error handler).
find_package(PkgConfig REQUIRED)
pkg_check_modules(TAVRIN_XCB REQUIRED IMPORTED_TARGET xcb xcb-screensaver xcb-res)
# libX11 only for its text converters (legacy window names in compound text).
pkg_check_modules(TAVRIN_X11 REQUIRED IMPORTED_TARGET x11)

add_library(tavrin_platform_activity STATIC
    ${CMAKE_CURRENT_LIST_DIR}/utf16_limits.cpp
    ${CMAKE_CURRENT_LIST_DIR}/xcb_connection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/x11_text_property.cpp
    ${CMAKE_CURRENT_LIST_DIR}/x11_foreground_sampler.cpp
    ${CMAKE_CURRENT_LIST_DIR}/x11_idle_source.cpp)
target_link_libraries(tavrin_platform_activity PUBLIC tavrin_common PRIVATE PkgConfig::TAVRIN_XCB
                                                                PkgConfig::TAVRIN_X11)
tavrin_target_defaults(tavrin_platform_activity)
