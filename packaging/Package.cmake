# The Debian package, included by the top CMakeLists.txt after everything it installs.
# `cpack -G DEB` in the build folder (or the `package` target): veltrane_<version>_amd64.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME veltrane)
set(CPACK_PACKAGE_VENDOR "The Veltrane developers")
set(CPACK_PACKAGE_CONTACT "The Veltrane developers <veltrane@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "proxy switcher for the desktop with a built-in browser")
set(CPACK_PACKAGE_DESCRIPTION
    "Veltrane keeps a list of HTTP proxies and switches the desktop's proxy setting
(GNOME, KDE) to one of them, or off, from its window or its tray icon; its
built-in browser follows the same proxy. veltrane-proxy switches the same
setting from a terminal.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://github.com/veltrane/Veltrane)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The GNOME proxy schema and a GSettings backend: without them the desktop setting cannot be written.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "gsettings-desktop-schemas, dconf-gsettings-backend | gsettings-backend")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/packaging/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The package's prefix is /usr, so its autostart entry lies in /etc (see InstallAutostart.cmake).
if(IS_ABSOLUTE "${VELTRANE_AUTOSTART_DIR}")
    set(packageAutostart ${VELTRANE_AUTOSTART_DIR})
else()
    set(packageAutostart /etc/xdg/autostart)
endif()
file(WRITE ${CMAKE_BINARY_DIR}/packaging/conffiles "${packageAutostart}/veltrane-repair.desktop\n")
include(CPack)
