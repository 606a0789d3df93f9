# tavrin_embed_page(OUTPUT file.cpp FUNCTION qualified::name DIR front-end-dir
#                   [EXCLUDE folder ...] [EXTRA /key=path ...] [BUILT /key=path ...] [HASH_OF script])
# Generates a source that embeds every file under DIR (keyed "/<path inside DIR>") except those
# in the EXCLUDE folders of DIR, plus the EXTRA files and the BUILT files (outputs of other build
# steps of the same directory), each brotli-compressed, as an asset table returned by FUNCTION.
function(tavrin_embed_page)
    cmake_parse_arguments(E "" "OUTPUT;FUNCTION;DIR;HASH_OF" "EXCLUDE;EXTRA;BUILT" ${ARGN})
    file(GLOB_RECURSE page_files CONFIGURE_DEPENDS LIST_DIRECTORIES false ${E_DIR}/*)
    list(SORT page_files)
    set(file_args)
    set(depends)
    foreach(path IN LISTS page_files)
        file(RELATIVE_PATH relative ${E_DIR} ${path})
        set(excluded FALSE)
        foreach(folder IN LISTS E_EXCLUDE)
            string(FIND "${relative}" "${folder}/" at)
            if(at EQUAL 0)
                set(excluded TRUE)
            endif()
        endforeach()
        if(NOT excluded)
            list(APPEND file_args "/${relative}=${path}")
            list(APPEND depends ${path})
        endif()
    endforeach()
    foreach(built IN LISTS E_BUILT)
        string(FIND "${built}" "=" eq)
        math(EXPR after "${eq} + 1")
        string(SUBSTRING "${built}" ${after} -1 path)
        list(APPEND file_args "${built}")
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

# tavrin_bundle_page_script(OUTPUT main.js ENTRY main-module.js)
# Bundles the page's script modules, starting at ENTRY, into the one script file OUTPUT with the
# pinned esbuild of node_modules. Every module beside ENTRY (and below) is a dependency.
function(tavrin_bundle_page_script)
    cmake_parse_arguments(B "" "OUTPUT;ENTRY" "" ${ARGN})
    set(esbuild ${PROJECT_SOURCE_DIR}/node_modules/.bin/esbuild)
    if(NOT EXISTS ${esbuild})
        message(FATAL_ERROR "The page bundler ${esbuild} is missing (run `npm ci`)")
    endif()
    get_filename_component(module_dir ${B_ENTRY} DIRECTORY)
    file(GLOB_RECURSE modules CONFIGURE_DEPENDS ${module_dir}/*.js)
    add_custom_command(
        OUTPUT ${B_OUTPUT}
        COMMAND ${esbuild} ${B_ENTRY} --bundle --format=esm --target=es2020 --log-level=warning
                --outfile=${B_OUTPUT}
        DEPENDS ${modules}
        COMMENT "Bundling the page script ${B_OUTPUT}"
        VERBATIM)
endfunction()
