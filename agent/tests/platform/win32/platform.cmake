# Windows platform tests: built only in the mingw-w64 cross build, run under wine.

tavrin_add_test(NAME win32_text_rules_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/text_rules_test.cpp
    LIBS tavrin_platform_activity tavrin_platform_window_icon
    LABELS unit windows)

# Puts windows in front and synthesises input: one at a time on the shared display.
tavrin_add_test(NAME win32_desktop_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/desktop_test.cpp
    LIBS tavrin_monitor_sampling tavrin_platform_activity
    LABELS window windows
    RESOURCE_LOCK wine-desktop)

tavrin_add_test(NAME win32_documents_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/documents_test.cpp
    LIBS tavrin_platform_documents
    LABELS integration windows)

tavrin_add_test(NAME win32_plain_files_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/plain_files_test.cpp
    LIBS tavrin_platform_documents
    LABELS integration windows)

# Writable files of another account (nobody) for the writers to leave alone, one per test. Giving
# a file away takes root; without it no file is made and the tests that need one are skipped, or,
# where every case must run (TAVRIN_REQUIRE_ALL_TESTS=1), this fixture fails.
set(TAVRIN_FOREIGN_FILES ${CMAKE_CURRENT_BINARY_DIR}/foreign-owner)
add_test(NAME win32_foreign_files COMMAND sh -c [[
    set -e
    folder=$1 && shift
    rm -rf "$folder" && mkdir -p "$folder"
    for name in "$@"; do
        printf 'planted by another user' >"$folder/$name" && chmod 666 "$folder/$name"
        chown 65534:65534 "$folder/$name" 2>/dev/null || {
            rm "$folder/$name"
            if [ "${TAVRIN_REQUIRE_ALL_TESTS:-}" = 1 ]; then
                echo "cannot give $name to another user: that takes root" >&2
                exit 1
            fi
        }
    done
]] sh ${TAVRIN_FOREIGN_FILES} documents.txt config.json)
set_tests_properties(win32_foreign_files PROPERTIES FIXTURES_SETUP foreign-files LABELS windows)
target_compile_definitions(win32_documents_test PRIVATE
    TAVRIN_FOREIGN_FILE="${TAVRIN_FOREIGN_FILES}/documents.txt")
target_compile_definitions(win32_plain_files_test PRIVATE
    TAVRIN_FOREIGN_FILE="${TAVRIN_FOREIGN_FILES}/config.json")
set_tests_properties(win32_documents_test win32_plain_files_test PROPERTIES
    FIXTURES_REQUIRED foreign-files)

add_executable(win32_open_probe ${CMAKE_CURRENT_LIST_DIR}/open_probe.cpp)
target_link_libraries(win32_open_probe PRIVATE tavrin_win32_base shell32)
tavrin_target_defaults(win32_open_probe)
# File associations live in the prefix's registry, shared by both tests: one at a time.
tavrin_add_test(NAME win32_open_document_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/open_document_test.cpp
    LIBS tavrin_platform_documents advapi32
    LABELS integration windows
    RESOURCE_LOCK wine-associations)

tavrin_add_test(NAME win32_document_saving_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/document_saving_test.cpp
    LIBS tavrin_document_rules advapi32
    LABELS integration windows
    RESOURCE_LOCK wine-associations)

foreach(test win32_open_document_test win32_document_saving_test)
    target_compile_definitions(${test} PRIVATE TAVRIN_OPEN_PROBE="$<TARGET_FILE:win32_open_probe>")
    add_dependencies(${test} win32_open_probe)
endforeach()

tavrin_add_test(NAME win32_resources_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/resources_test.cpp ${CMAKE_CURRENT_LIST_DIR}/resource_file.cpp
    LIBS tavrin_common
    LABELS unit windows)
target_compile_definitions(win32_resources_test PRIVATE
    TAVRIN_RESOURCE_FILE="${TAVRIN_RESOURCE_FILE}")
add_dependencies(win32_resources_test tavrin_resource_file)

tavrin_add_test(NAME win32_window_icon_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_icon_test.cpp
    LIBS tavrin_platform_window_icon tavrin_resources
    LABELS window windows)
tavrin_add_test(NAME win32_window_icon_missing_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_icon_missing_test.cpp
    LIBS tavrin_platform_window_icon
    LABELS window windows)
