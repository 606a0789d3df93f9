# Desktop integration on Linux, under the same library names as on Windows:
# tavrin_platform_documents (platform/documents.hpp: download folder, document files, the GIO
# opener; platform/plain_files.hpp: the program's own small files; platform/linux/download_files.hpp:
# the web view's downloads; platform/linux/private_folder.hpp: the program's folders for the length
# of a run) and tavrin_platform_notifier
# (platform/notifier.hpp: notifications on the session bus).
find_package(PkgConfig REQUIRED)
pkg_check_modules(TAVRIN_GIO REQUIRED IMPORTED_TARGET gio-2.0)

add_library(tavrin_platform_documents STATIC
    ${CMAKE_CURRENT_LIST_DIR}/user_dirs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/regular_file.cpp
    ${CMAKE_CURRENT_LIST_DIR}/download_files.cpp
    ${CMAKE_CURRENT_LIST_DIR}/private_folder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/documents_linux.cpp
    ${CMAKE_CURRENT_LIST_DIR}/plain_files_linux.cpp)
target_link_libraries(tavrin_platform_documents PUBLIC tavrin_common PRIVATE PkgConfig::TAVRIN_GIO)
tavrin_target_defaults(tavrin_platform_documents)

add_library(tavrin_platform_notifier STATIC ${CMAKE_CURRENT_LIST_DIR}/dbus_notifier.cpp)
target_link_libraries(tavrin_platform_notifier PUBLIC tavrin_common PRIVATE PkgConfig::TAVRIN_GIO)
tavrin_target_defaults(tavrin_platform_notifier)
