# The X11 foreground sampler and idle source: their text limits, and the real thing against an X
# server (Xvfb + openbox) that the test starts itself.
tavrin_add_test(NAME platform_text_limits_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/text_limits_test.cpp
    LIBS tavrin_platform_activity
    LABELS unit)

find_package(PkgConfig REQUIRED)
pkg_check_modules(SAMPLER_TEST_XCB REQUIRED IMPORTED_TARGET xcb)
tavrin_add_test(NAME sampler_x11_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/x_session.cpp ${CMAKE_CURRENT_LIST_DIR}/sampler_x11_test.cpp
    LIBS tavrin_platform_activity PkgConfig::SAMPLER_TEST_XCB
    LABELS integration asan
    TIMEOUT 120)
