# CPack: one .deb for the client (game and data) and one for the server (program, settings,
# systemd unit). Runtime dependencies are read off the linked libraries by dpkg-shlibdeps, so
# they are exactly the runtime halves of the -dev packages tools/install-deps names; what is
# loaded at run time without linking (fonts, the GL driver) is named by hand.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "hushwood")
set(CPACK_PACKAGE_VENDOR "Hushwood developers")
set(CPACK_PACKAGE_VERSION "0.9.0")
set(CPACK_PACKAGE_CONTACT "Hushwood developers <hushwood@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Co-operative horror game for one to four players")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL client server)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_CLIENT_PACKAGE_NAME "hushwood")
set(CPACK_DEBIAN_CLIENT_PACKAGE_DEPENDS "fonts-dejavu-core, libgl1")
set(CPACK_DEBIAN_CLIENT_DESCRIPTION "The game: collect the pages, hide, flee and revive with up to three friends.\n It brings its game data and an embedded server for solo and LAN play.")
set(CPACK_DEBIAN_SERVER_PACKAGE_NAME "hushwood-server")
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION "net")
set(CPACK_DEBIAN_SERVER_DESCRIPTION "The room and chat server: lobby, rooms, relay and global chat,\n with Prometheus metrics and an admin console.")
# The settings file is the operator's: an upgrade keeps their edits (conffiles).
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA "${PROJECT_SOURCE_DIR}/apps/hushwood-server/debian/postinst"
                                              "${PROJECT_SOURCE_DIR}/apps/hushwood-server/debian/conffiles")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
