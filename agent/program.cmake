# The program: the embedded page, the executable, and its packaging.
if(NOT WIN32 AND NOT CMAKE_CROSSCOMPILING)
    set(supabase_browser_build
        ${PROJECT_SOURCE_DIR}/node_modules/@supabase/supabase-js/dist/umd/supabase.js)
    # The page's script is written as modules (src/script/) and served as the one bundled /main.js.
    set(page_script ${PROJECT_BINARY_DIR}/page/main.js)
    tavrin_bundle_page_script(OUTPUT ${page_script} ENTRY ${PROJECT_SOURCE_DIR}/src/script/main.js)
    tavrin_embed_page(
        OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/page_assets.cpp
        FUNCTION tavrin::assets::embedded_page_assets
        DIR ${PROJECT_SOURCE_DIR}/src
        EXCLUDE script
        EXTRA /assets/supabase.js=${supabase_browser_build}
        BUILT /main.js=${page_script}
        HASH_OF ${CMAKE_CURRENT_SOURCE_DIR}/src/shell/bridge/core.js)
    add_library(tavrin_page_assets STATIC ${CMAKE_CURRENT_BINARY_DIR}/page_assets.cpp)
    target_link_libraries(tavrin_page_assets PUBLIC tavrin_assets)

    add_executable(tavrin-agent src/main.cpp)
    target_link_libraries(tavrin-agent PRIVATE tavrin_shell tavrin_tray tavrin_page_assets
                          tavrin_commands tavrin_http tavrin_backend_settings)
    tavrin_target_defaults(tavrin-agent)

    include(${CMAKE_CURRENT_SOURCE_DIR}/packaging.cmake)
endif()
