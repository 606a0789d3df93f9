# Testing in the mingw-w64 cross build. Debian's GoogleTest libraries are Linux builds, so
# GoogleTest is compiled here from its packaged source; the tests then run under wine.

set(TAVRIN_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest source tree (Debian package googletest)")
if(NOT EXISTS ${TAVRIN_GOOGLETEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest source not found at ${TAVRIN_GOOGLETEST_SOURCE}: install the googletest package")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${TAVRIN_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# One wine prefix per build directory, created once by a fixture so that wine's slow first start
# is not charged to any test. Menu entries and the Mono/Gecko installers are switched off: the
# prefix must not touch the host's desktop files or wait on a download prompt.
set(TAVRIN_WINE_ENVIRONMENT
    WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix
    WINEDEBUG=-all
    WINEDLLOVERRIDES=winemenubuilder.exe,mscoree,mshtml=d)
find_program(TAVRIN_WINESERVER NAMES wineserver PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH REQUIRED)
add_test(NAME wine-prefix COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} wineboot -i)
# Ends the prefix's wine server and the programs it still runs; none left is no failure.
add_test(NAME wine-prefix-shutdown COMMAND sh -c "\"$1\" -k || true" sh ${TAVRIN_WINESERVER})
set_tests_properties(wine-prefix PROPERTIES FIXTURES_SETUP wine ENVIRONMENT "${TAVRIN_WINE_ENVIRONMENT}"
                                            LABELS windows TIMEOUT 300)
set_tests_properties(wine-prefix-shutdown PROPERTIES FIXTURES_CLEANUP wine
                                                     ENVIRONMENT "${TAVRIN_WINE_ENVIRONMENT}" LABELS windows)

# Gives every test of the directory it is called in (and below) the wine environment and prefix.
function(tavrin_run_tests_under_wine)
    get_property(tests DIRECTORY PROPERTY TESTS)
    foreach(test IN LISTS tests)
        set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "${TAVRIN_WINE_ENVIRONMENT}")
        set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED wine)
    endforeach()
endfunction()
