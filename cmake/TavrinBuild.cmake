# Shared build rules: warnings for our own code, sanitizers, and test registration.

if(TAVRIN_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
elseif(TAVRIN_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(NOT TAVRIN_SANITIZE STREQUAL "")
    message(FATAL_ERROR "TAVRIN_SANITIZE must be empty, 'address' or 'thread'")
endif()

# Release builds for Linux carry the hardening that Debian's own package builds use (as
# dpkg-buildflags gives it): fortified C library calls, stack protection, control-flow protection,
# format checks, relocations read-only and bound at start, and position-independent executables.
# All objects are compiled -fPIE, the static libraries too: they end up in the executables, and
# one precompiled header serves both. The sanitizer builds and the Windows cross build go without.
if(TAVRIN_SANITIZE STREQUAL "" AND NOT CMAKE_CROSSCOMPILING)
    set(tavrin_release "$<CONFIG:Release>")
    set(tavrin_release_executable
        "$<AND:${tavrin_release},$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>>")
    add_compile_options(
        "$<${tavrin_release}:-D_FORTIFY_SOURCE=2;-fstack-protector-strong;-fstack-clash-protection>"
        "$<${tavrin_release}:-Wformat;-Werror=format-security;-fPIE>")
    # Control-flow protection exists on x86 only, as Debian's own flags have it.
    if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|i.86)$")
        add_compile_options("$<${tavrin_release}:-fcf-protection>")
    endif()
    add_link_options("$<${tavrin_release}:-Wl,-z,relro;-Wl,-z,now>"
                     "$<${tavrin_release_executable}:-pie>")
endif()

# Warnings for targets we write (not for third-party code). Our scripts and CI make them errors;
# a plain configure (a packager's, say) leaves them warnings, so a new compiler cannot break it.
option(TAVRIN_WERROR "Treat warnings in our own code as errors" OFF)
function(tavrin_target_defaults target)
    target_compile_options(${target} PRIVATE -Wall -Wextra $<$<BOOL:${TAVRIN_WERROR}>:-Werror>)
endfunction()

# The sanitizer passes of ./scripts/test pick their tests by label, and each builds just its
# tests' target: both from cmake/sanitizer-test-sets, which scripts/test reads too. A test joins
# each target (tavrin_sanitizer_targets) one of whose labels (tavrin_labels_of_<target>) it carries.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/sanitizer-test-sets tavrin_sanitizer_lines
     REGEX "^[^# \t]")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_CURRENT_LIST_DIR}/sanitizer-test-sets)
set(tavrin_sanitizer_targets "")
foreach(tavrin_line IN LISTS tavrin_sanitizer_lines)
    string(REGEX REPLACE "[ \t]+" ";" tavrin_fields "${tavrin_line}")
    list(POP_FRONT tavrin_fields tavrin_sanitizer tavrin_target)
    if(NOT tavrin_fields)
        message(FATAL_ERROR "cmake/sanitizer-test-sets: '${tavrin_line}' names no labels")
    endif()
    add_custom_target(${tavrin_target})
    list(APPEND tavrin_sanitizer_targets ${tavrin_target})
    set(tavrin_labels_of_${tavrin_target} ${tavrin_fields})
endforeach()

if(CMAKE_CROSSCOMPILING AND WIN32)
    include(TavrinWindowsTesting)  # GoogleTest built from source, tests run under wine
else()
    find_package(GTest REQUIRED)
    find_package(nlohmann_json 3.11 REQUIRED)
    # Every program here is threaded, and a precompiled header serves only compilations whose
    # macros match (-pthread defines _REENTRANT), so all code is compiled with -pthread.
    add_compile_options(-pthread)
    # GoogleTest, GoogleMock and nlohmann/json parsed once and shared by every test program
    # (and by the JSON-heavy libraries that call tavrin_use_json_pch).
    add_library(tavrin_test_pch STATIC ${CMAKE_CURRENT_LIST_DIR}/pch_anchor.cpp)
    target_link_libraries(tavrin_test_pch PRIVATE GTest::gtest GTest::gmock nlohmann_json::nlohmann_json)
    target_precompile_headers(tavrin_test_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h> <nlohmann/json.hpp>)
    tavrin_target_defaults(tavrin_test_pch)
    add_library(tavrin_json_pch STATIC ${CMAKE_CURRENT_LIST_DIR}/pch_anchor.cpp)
    target_link_libraries(tavrin_json_pch PRIVATE nlohmann_json::nlohmann_json)
    target_precompile_headers(tavrin_json_pch PRIVATE <nlohmann/json.hpp>)
    tavrin_target_defaults(tavrin_json_pch)
endif()

# A library that parses or writes JSON in most of its files shares the precompiled nlohmann/json.
function(tavrin_use_json_pch target)
    if(NOT CMAKE_CROSSCOMPILING)
        target_precompile_headers(${target} REUSE_FROM tavrin_json_pch)
    endif()
endfunction()

# tavrin_add_test(NAME name SOURCES ... [LIBS ...]
#                 [LABELS unit|integration|window|browser|e2e|asan|threads ...]
#                 [ENVIRONMENT ...] [RESOURCE_LOCK ...] [TIMEOUT seconds])
# One GoogleTest executable (its main: agent/tests/support/test_main.cpp) registered as one CTest
# test (labelled "unit" when no label is given),
# joining the targets of the sanitizer passes its labels choose.
function(tavrin_add_test)
    cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS;ENVIRONMENT;RESOURCE_LOCK" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    tavrin_target_defaults(${T_NAME})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock tavrin_test_main)
    if(NOT CMAKE_CROSSCOMPILING)
        target_precompile_headers(${T_NAME} REUSE_FROM tavrin_test_pch)
    endif()
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    if(NOT T_LABELS)
        set(T_LABELS unit)
    endif()
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}")
    if(T_ENVIRONMENT)
        set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${T_ENVIRONMENT}")
    endif()
    if(T_RESOURCE_LOCK)
        set_tests_properties(${T_NAME} PROPERTIES RESOURCE_LOCK "${T_RESOURCE_LOCK}")
    endif()
    if(T_TIMEOUT)
        set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT})
    else()
        set_tests_properties(${T_NAME} PROPERTIES TIMEOUT 300)
    endif()
    foreach(target IN LISTS tavrin_sanitizer_targets)
        foreach(label IN LISTS T_LABELS)
            if(label IN_LIST tavrin_labels_of_${target})
                add_dependencies(${target} ${T_NAME})
                break()
            endif()
        endforeach()
    endforeach()
endfunction()
