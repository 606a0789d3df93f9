# Installation layout and the Debian package (cpack -G DEB in the build directory).
set(icons ${CMAKE_CURRENT_SOURCE_DIR}/icons)
set(icon_name ${TAVRIN_PRODUCT_IDENTIFIER})
set(doc_dir share/doc/tavrin-agent)

set(CPACK_PACKAGE_NAME tavrin-agent)
set(CPACK_PACKAGE_VENDOR "${TAVRIN_PRODUCT_COMPANY}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Employee desktop agent: activity tracking and self-service portal")
# The extended description (CPack puts the summary above it and indents it).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "${TAVRIN_PRODUCT_NAME} shows the company's employee portal in one window: sign-in,
attendance, tasks, documents, leave and offline-time requests, issue reports
and HR alerts. A tray icon brings the window back or ends the program.

While tracking runs, it samples the foreground application and the idle time
every 5 seconds, uploads the time spent per application to the company's
backend every 10 seconds and keeps daily per-application minute summaries
there. It needs an X11 session.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TAVRIN_PRODUCT_COMPANY} <it@moxel.example>")
# The year of the copyright notice and the date of the changelog entry of this version.
set(TAVRIN_COPYRIGHT_YEAR 2026)
set(TAVRIN_RELEASE_DATE "Thu, 17 Dec 2026 12:00:00 +0000")

# The desktop entry, the launcher, the manual page and the package's documents take the
# product's name and identifier from the top-level CMakeLists.txt.
set(packaging ${CMAKE_CURRENT_BINARY_DIR}/packaging)
configure_file(packaging/tavrin-agent.desktop.in ${packaging}/${icon_name}.desktop @ONLY)
configure_file(packaging/tavrin-agent-launch.in ${packaging}/tavrin-agent-launch @ONLY)
configure_file(packaging/copyright.in ${packaging}/copyright @ONLY)
configure_file(packaging/changelog.in ${packaging}/changelog @ONLY)
configure_file(packaging/tavrin-agent.1.in ${packaging}/tavrin-agent.1 @ONLY)

# Compressed as Debian wants them: gzip at its best, without a name or time stamp in the header.
set(compressed)
foreach(file IN ITEMS changelog tavrin-agent.1)
    add_custom_command(OUTPUT ${packaging}/${file}.gz
        COMMAND sh -c "gzip -n -9 -c '${packaging}/${file}' > '${packaging}/${file}.gz'"
        DEPENDS ${packaging}/${file}
        VERBATIM)
    list(APPEND compressed ${packaging}/${file}.gz)
endforeach()
add_custom_target(tavrin-package-documents ALL DEPENDS ${compressed})

install(TARGETS tavrin-agent RUNTIME DESTINATION bin COMPONENT agent)
install(PROGRAMS ${packaging}/tavrin-agent-launch DESTINATION lib/tavrin-agent COMPONENT agent)
install(FILES ${packaging}/${icon_name}.desktop DESTINATION share/applications COMPONENT agent)
foreach(size IN ITEMS 16 32 128 256)
    install(FILES ${icons}/window/${size}x${size}.png
            DESTINATION share/icons/hicolor/${size}x${size}/apps
            RENAME ${icon_name}.png COMPONENT agent)
endforeach()
install(FILES ${packaging}/tavrin-agent.1.gz DESTINATION share/man/man1 COMPONENT agent)
install(FILES ${packaging}/copyright DESTINATION ${doc_dir} COMPONENT agent)
# A native package (its version has no Debian revision): its one changelog is changelog.gz.
install(FILES ${packaging}/changelog.gz DESTINATION ${doc_dir} COMPONENT agent)

set(CPACK_PACKAGE_INSTALL_DIRECTORY tavrin-agent)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_COMPONENTS_ALL agent)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
