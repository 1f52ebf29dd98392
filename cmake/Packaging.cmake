# `cmake --install` lays the game out the way a Linux system expects it, and
# CPack turns that layout into a Debian package (scripts/package).
include(GNUInstallDirs)

install(TARGETS knot-today knot-levels knot-save RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
# The game looks for <exe>/../share/knot-today/content (see level/BuildList.h).
install(FILES "${PROJECT_SOURCE_DIR}/content/build.json" DESTINATION "${CMAKE_INSTALL_DATADIR}/knot-today/content")
install(DIRECTORY "${PROJECT_SOURCE_DIR}/content/levels" DESTINATION "${CMAKE_INSTALL_DATADIR}/knot-today/content"
        FILES_MATCHING PATTERN "*.json")
install(FILES "${PROJECT_SOURCE_DIR}/packaging/knot-today.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${PROJECT_SOURCE_DIR}/packaging/com.knottoday.game.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(DIRECTORY "${KNOT_ICON_DIR}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons")
# Where Debian keeps a package's licence: share/doc/<package>/copyright.
install(FILES "${PROJECT_SOURCE_DIR}/packaging/copyright" DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/knot-today")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME knot-today)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "The Knot Today team")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "rope-physics rescue puzzle game")
set(CPACK_PACKAGE_DESCRIPTION "Press on a knob and release over another to string a rope between them:
time slows almost to a standstill while you draw. When your ropes are
spent the level plays out. Save the people hanging over spikes and fire,
falling, or next to explosives and demons, to win coins, tips and skins.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX "${PROJECT_BINARY_DIR}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # knot-today_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Knot Today team")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from dpkg-shlibdeps; the font is opened by path at run
# time, so no library link names it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
include(CPack)

if(KNOT_BUILD_TESTS)
  add_test(NAME Install.InstalledGameWinsLevel2
    COMMAND "${CMAKE_COMMAND}" -DBUILD=${PROJECT_BINARY_DIR} -DSOURCE=${PROJECT_SOURCE_DIR} -P "${PROJECT_SOURCE_DIR}/packaging/install_test.cmake")
  set_tests_properties(Install.InstalledGameWinsLevel2 PROPERTIES TIMEOUT 120)
endif()
