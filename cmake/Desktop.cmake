# What makes krvset a desktop program on Linux: manual pages, icon, desktop entry, AppStream metainfo,
# the Debian copyright and changelog, and the .deb built by `cmake --build build --target package`.

set(KRV_MAINTAINER "krvset developers <krvset@example.org>" CACHE STRING "Maintainer of the Debian package")
set(KRV_APPSTREAM_ID io.github.krvset.krvset)

# Manual pages: written by hand, the version filled in, compressed as Debian wants them.
find_program(GZIP gzip REQUIRED)
set(KRV_MAN_DIR ${CMAKE_BINARY_DIR}/man)
set(KRV_MAN_PAGES)
foreach(page krvset.1 krvsim.1)
    configure_file(${PROJECT_SOURCE_DIR}/docs/man/${page}.in ${KRV_MAN_DIR}/${page} @ONLY)
    add_custom_command(OUTPUT ${KRV_MAN_DIR}/${page}.gz
        COMMAND ${GZIP} -9nc ${KRV_MAN_DIR}/${page} > ${KRV_MAN_DIR}/${page}.gz
        DEPENDS ${KRV_MAN_DIR}/${page} VERBATIM)
    list(APPEND KRV_MAN_PAGES ${KRV_MAN_DIR}/${page}.gz)
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/data/debian/changelog.in ${CMAKE_BINARY_DIR}/debian/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/debian/changelog.gz
    COMMAND ${GZIP} -9nc ${CMAKE_BINARY_DIR}/debian/changelog > ${CMAKE_BINARY_DIR}/debian/changelog.gz
    DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog VERBATIM)
add_custom_target(krv_desktop_files ALL DEPENDS ${KRV_MAN_PAGES} ${CMAKE_BINARY_DIR}/debian/changelog.gz)

install(FILES ${KRV_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/data/icons/krvset.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/data/${KRV_APPSTREAM_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/data/debian/copyright ${CMAKE_BINARY_DIR}/debian/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/krvset)

# The Debian package. Library dependencies come from dpkg-shlibdeps; what it cannot see is named:
# the plugins Qt loads at run time (window system, the recorder's SQLite driver), and Recommends for Qt's Chinese texts and CJK glyphs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME krvset)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${KRV_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "set up and watch KRV multi-channel temperature controllers")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "The desktop program for KRV series temperature controllers with up to eight\n"
    "channels: a Modbus master (ASCII or RTU) on a serial line, a USB adapter or a\n"
    "serial device server. It shows every channel's live state and changes the\n"
    "controller's parameters, program patterns, communication settings and\n"
    "passwords. The window is Chinese by default and English on request. Includes\n"
    "krvsim, a simulated controller on a pseudo-terminal.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6sql6-sqlite")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, fonts-wqy-microhei | fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
include(CPack)
