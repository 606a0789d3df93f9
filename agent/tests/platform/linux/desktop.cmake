# The Linux desktop layer: download folder rules, document files, the default-application
# opener and notifications, each against small fakes instead of a real desktop.
set(tavrin_desktop_tests ${CMAKE_CURRENT_LIST_DIR})

tavrin_add_test(NAME desktop_user_dirs_test
    SOURCES ${tavrin_desktop_tests}/user_dirs_test.cpp
    LIBS tavrin_platform_documents
    LABELS unit)

tavrin_add_test(NAME desktop_documents_test
    SOURCES ${tavrin_desktop_tests}/documents_test.cpp
    LIBS tavrin_commands_core tavrin_test_support
    LABELS integration asan)

# A fake default handler in the test's own XDG folders records how it was started.
tavrin_add_test(NAME desktop_opener_test
    SOURCES ${tavrin_desktop_tests}/opener_test.cpp
    LIBS tavrin_platform_documents
    LABELS integration
    ENVIRONMENT "XDG_DATA_HOME=${CMAKE_CURRENT_BINARY_DIR}/opener/data;XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/opener/config")

# Notifications against a fake org.freedesktop.Notifications on a private session bus.
add_executable(desktop_notifier_test ${tavrin_desktop_tests}/notifier_test.cpp)
tavrin_target_defaults(desktop_notifier_test)
target_link_libraries(desktop_notifier_test PRIVATE tavrin_commands_core GTest::gtest tavrin_test_main)
add_test(NAME desktop_notifier_test
    COMMAND dbus-run-session -- ${tavrin_desktop_tests}/run_with_fake_notifications.sh
            $<TARGET_FILE:desktop_notifier_test>)
set_tests_properties(desktop_notifier_test PROPERTIES LABELS integration TIMEOUT 120)
