# Desktop integration on Linux: saving and opening documents (GIO) and notifications over the
# session bus. Library tavrin_desktop implements platform/documents.hpp and platform/notifier.hpp.
find_package(PkgConfig REQUIRED)
pkg_check_modules(TAVRIN_GIO REQUIRED IMPORTED_TARGET gio-2.0)

add_library(tavrin_desktop STATIC
    ${CMAKE_CURRENT_LIST_DIR}/user_dirs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/documents_linux.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dbus_notifier.cpp)
target_link_libraries(tavrin_desktop PUBLIC tavrin_common PRIVATE PkgConfig::TAVRIN_GIO)
tavrin_target_defaults(tavrin_desktop)
