# Run by `cmake --install` (and by CPack): puts the login repair entry in the system configuration
# folder of the prefix installed under, which is known only now. etc/ below the prefix, except for
# the prefix /usr, whose system configuration folder is /etc (as GNUInstallDirs has it): so the
# package, built for /usr, puts it in /etc/xdg/autostart, and `--prefix DIR` writes nothing outside DIR.
# Set by the install step before: VELTRANE_AUTOSTART_DIR (a folder chosen at configure time, or
# empty), VELTRANE_SYSCONFDIR (etc), VELTRANE_REPAIR_ENTRY (the file).
if(IS_ABSOLUTE "${VELTRANE_AUTOSTART_DIR}")
    set(autostart "${VELTRANE_AUTOSTART_DIR}")
elseif(NOT VELTRANE_AUTOSTART_DIR STREQUAL "")
    set(autostart "${CMAKE_INSTALL_PREFIX}/${VELTRANE_AUTOSTART_DIR}")
elseif(CMAKE_INSTALL_PREFIX MATCHES "^/usr/*$")
    set(autostart /etc/xdg/autostart)
else()
    set(autostart "${CMAKE_INSTALL_PREFIX}/${VELTRANE_SYSCONFDIR}/xdg/autostart")
endif()
file(INSTALL DESTINATION "${autostart}" TYPE FILE FILES "${VELTRANE_REPAIR_ENTRY}")
