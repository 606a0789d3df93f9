# Installation layout and the Debian package (cpack -G DEB in the build directory).
set(icons ${CMAKE_CURRENT_SOURCE_DIR}/icons)
set(icon_name ${TAVRIN_PRODUCT_IDENTIFIER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Employee desktop agent: activity tracking and self-service portal")

# The desktop entry and the launcher take the product's name and identifier from the top-level
# CMakeLists.txt.
set(packaging ${CMAKE_CURRENT_BINARY_DIR}/packaging)
configure_file(packaging/tavrin-agent.desktop.in ${packaging}/${icon_name}.desktop @ONLY)
configure_file(packaging/tavrin-agent-launch.in ${packaging}/tavrin-agent-launch @ONLY)

install(TARGETS tavrin-agent RUNTIME DESTINATION bin COMPONENT agent)
install(PROGRAMS ${packaging}/tavrin-agent-launch DESTINATION lib/tavrin-agent COMPONENT agent)
install(FILES ${packaging}/${icon_name}.desktop DESTINATION share/applications COMPONENT agent)
foreach(size IN ITEMS 16 32 128 256)
    install(FILES ${icons}/window/${size}x${size}.png
            DESTINATION share/icons/hicolor/${size}x${size}/apps
            RENAME ${icon_name}.png COMPONENT agent)
endforeach()

set(CPACK_PACKAGE_NAME tavrin-agent)
set(CPACK_PACKAGE_VENDOR "${TAVRIN_PRODUCT_COMPANY}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_INSTALL_DIRECTORY tavrin-agent)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_COMPONENTS_ALL agent)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Moxel <it@moxel.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
