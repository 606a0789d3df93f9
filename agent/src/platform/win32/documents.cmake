# Saving documents into the Downloads folder and opening them with their default application;
# the program's own small files (platform/plain_files.hpp).
add_library(tavrin_platform_documents STATIC
    ${CMAKE_CURRENT_LIST_DIR}/documents.cpp
    ${CMAKE_CURRENT_LIST_DIR}/plain_files.cpp
    ${CMAKE_CURRENT_LIST_DIR}/plain_disk_file.cpp
    ${CMAKE_CURRENT_LIST_DIR}/file_owner.cpp)
target_link_libraries(tavrin_platform_documents PUBLIC tavrin_win32_base PRIVATE shell32 advapi32)
tavrin_target_defaults(tavrin_platform_documents)
