# Shared by every Win32 concern: the Windows API in its wide-character form, and the text helpers.
add_library(tavrin_win32_base STATIC ${CMAKE_CURRENT_LIST_DIR}/utf16.cpp)
target_compile_definitions(tavrin_win32_base PUBLIC
    UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
target_link_libraries(tavrin_win32_base PUBLIC tavrin_common)
tavrin_target_defaults(tavrin_win32_base)
