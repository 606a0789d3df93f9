# tavrin_embed_page(OUTPUT file.cpp FUNCTION qualified::name DIR front-end-dir
#                   [EXTRA /key=path ...] [HASH_OF script])
# Generates a source that embeds every file under DIR (keyed "/<path inside DIR>") plus the
# EXTRA files, each brotli-compressed, as an asset table returned by FUNCTION.
function(tavrin_embed_page)
    cmake_parse_arguments(E "" "OUTPUT;FUNCTION;DIR;HASH_OF" "EXTRA" ${ARGN})
    file(GLOB_RECURSE page_files CONFIGURE_DEPENDS LIST_DIRECTORIES false ${E_DIR}/*)
    list(SORT page_files)
    set(file_args)
    set(depends)
    foreach(path IN LISTS page_files)
        file(RELATIVE_PATH relative ${E_DIR} ${path})
        list(APPEND file_args "/${relative}=${path}")
        list(APPEND depends ${path})
    endforeach()
    foreach(extra IN LISTS E_EXTRA)
        string(FIND "${extra}" "=" eq)
        math(EXPR after "${eq} + 1")
        string(SUBSTRING "${extra}" ${after} -1 path)
        if(NOT EXISTS ${path})
            message(FATAL_ERROR "Embedded file ${path} is missing (run `npm ci` for node_modules)")
        endif()
        list(APPEND file_args "${extra}")
        list(APPEND depends ${path})
    endforeach()
    set(hash_args)
    if(E_HASH_OF)
        set(hash_args --hash-of ${E_HASH_OF})
        list(APPEND depends ${E_HASH_OF})
    endif()
    add_custom_command(
        OUTPUT ${E_OUTPUT}
        COMMAND tavrin-embed-files --out ${E_OUTPUT} --function ${E_FUNCTION}
                --include assets/asset_table.hpp ${hash_args} ${file_args}
        DEPENDS tavrin-embed-files ${depends}
        COMMENT "Embedding the page files of ${E_DIR}"
        VERBATIM)
endfunction()

# tavrin_embed_raw(OUTPUT file.cpp FUNCTION qualified::name INCLUDE header FILES key=path ...)
# Generates a source that embeds the files as they are, returned as a span of RawResource;
# INCLUDE is the header that declares FUNCTION.
function(tavrin_embed_raw)
    cmake_parse_arguments(E "" "OUTPUT;FUNCTION;INCLUDE" "FILES" ${ARGN})
    set(depends)
    foreach(entry IN LISTS E_FILES)
        string(FIND "${entry}" "=" eq)
        math(EXPR after "${eq} + 1")
        string(SUBSTRING "${entry}" ${after} -1 path)
        list(APPEND depends ${path})
    endforeach()
    add_custom_command(
        OUTPUT ${E_OUTPUT}
        COMMAND tavrin-embed-files --raw --out ${E_OUTPUT} --function ${E_FUNCTION}
                --include ${E_INCLUDE} ${E_FILES}
        DEPENDS tavrin-embed-files ${depends}
        COMMENT "Embedding resources into ${E_OUTPUT}"
        VERBATIM)
endfunction()
