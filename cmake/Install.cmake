# Install layout, desktop launcher, AppStream metadata and the Debian package.
#
#   <prefix>/lib/gemino-game/      geminogame and its cue files, side by side
#   <prefix>/bin/geminogame        relative symbolic link to the executable above
#   <prefix>/share/applications/   the launcher, <prefix>/share/metainfo/ its AppStream file
#   <prefix>/share/icons/hicolor/  the application icon in every size
#   <prefix>/share/doc/gemino-game licence, art credits and the art's licence texts
#
# Name, version, maker and homepage come from the project lines at the top of CMakeLists.txt.

set(GEMINO_ICON_NAME "geminogame")
set(GEMINO_PACKAGE_NAME "gemino-game")
# Code under MIT; the art adds the licences listed in resources/CREDITS.md (public-domain
# photographs need no term here).
set(GEMINO_PROJECT_LICENSE "MIT AND CC-BY-SA-4.0 AND CC-BY-4.0 AND CC-BY-2.0 AND CC0-1.0")
# Date of the release named by PROJECT_VERSION; move it with the version.
set(GEMINO_RELEASE_DATE "2026-12-17")
string(REGEX REPLACE "/+$" "" GEMINO_HOMEPAGE_BASE "${GEMINO_HOMEPAGE}")
set(GEMINO_SCREENSHOT_URL "${GEMINO_HOMEPAGE_BASE}/screenshots")

# --- The executable and its cues in the private directory, the link in bin/ -------------
install(TARGETS geminogame RUNTIME DESTINATION "${GEMINO_LIBEXEC_DIR}")
# The sound back-end module is looked up beside the executable.
install(TARGETS gemino_sound LIBRARY DESTINATION "${GEMINO_LIBEXEC_DIR}")
list(TRANSFORM GEMINO_CUES PREPEND "${PROJECT_SOURCE_DIR}/resources/sounds/"
     OUTPUT_VARIABLE _gemino_cue_files)
install(FILES ${_gemino_cue_files} DESTINATION "${GEMINO_LIBEXEC_DIR}")

# The link is made in the build tree and installed as a link; being relative it stays
# valid under any prefix, DESTDIR or package root.
file(RELATIVE_PATH _gemino_link_target "/root/${CMAKE_INSTALL_BINDIR}"
     "/root/${GEMINO_LIBEXEC_DIR}/geminogame")
set(_gemino_link "${PROJECT_BINARY_DIR}/install-link/geminogame")
file(MAKE_DIRECTORY "${PROJECT_BINARY_DIR}/install-link")
file(CREATE_LINK "${_gemino_link_target}" "${_gemino_link}" SYMBOLIC)
install(FILES "${_gemino_link}" DESTINATION "${CMAKE_INSTALL_BINDIR}")

# --- Launcher, metadata, icons ------------------------------------------------------------
configure_file(data/gemino-game.desktop.in "${PROJECT_BINARY_DIR}/data/${GEMINO_APP_ID}.desktop" @ONLY)
configure_file(data/gemino-game.metainfo.xml.in
               "${PROJECT_BINARY_DIR}/data/${GEMINO_APP_ID}.metainfo.xml" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/data/${GEMINO_APP_ID}.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${PROJECT_BINARY_DIR}/data/${GEMINO_APP_ID}.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")

foreach(size IN ITEMS 16 24 32 48 64 128 256)
    install(FILES "${PROJECT_SOURCE_DIR}/resources/icons/hicolor/${size}x${size}/apps/${GEMINO_ICON_NAME}.png"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
endforeach()
install(FILES "${PROJECT_SOURCE_DIR}/resources/icons/hicolor/scalable/apps/${GEMINO_ICON_NAME}.svg"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")

# --- Licence and credits ------------------------------------------------------------------
set(_gemino_docdir "${CMAKE_INSTALL_DATADIR}/doc/${GEMINO_PACKAGE_NAME}")
# Debian looks for the terms in doc/<package>/copyright: the code's licence and where the
# art's credits and licences are.
file(READ LICENSE GEMINO_LICENSE_TEXT)
string(STRIP "${GEMINO_LICENSE_TEXT}" GEMINO_LICENSE_TEXT)
file(GLOB _gemino_art_licenses RELATIVE "${PROJECT_SOURCE_DIR}/resources/licenses"
     CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/resources/licenses/*")
list(SORT _gemino_art_licenses)
list(JOIN _gemino_art_licenses ", " GEMINO_ART_LICENSE_FILES)
configure_file(data/copyright.in "${PROJECT_BINARY_DIR}/data/copyright" @ONLY)
install(FILES LICENSE resources/CREDITS.md "${PROJECT_BINARY_DIR}/data/copyright"
        DESTINATION "${_gemino_docdir}")
install(DIRECTORY resources/licenses DESTINATION "${_gemino_docdir}")

# --- Debian package: cpack in the build directory gives gemino-game_<version>_<arch>.deb ----
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "${GEMINO_PACKAGE_NAME}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "${GEMINO_MAKER}")
set(CPACK_PACKAGE_CONTACT "${GEMINO_MAKER} <kalvuno@gemino-game.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "memory card game: find the ten pairs")
set(CPACK_PACKAGE_HOMEPAGE_URL "${GEMINO_HOMEPAGE}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so shlibdeps cannot see them: the X11/Wayland platform plugins, and
# the fonts the windows ask for.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-core, qt6-wayland, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Gemino Game lays out twenty cards face down, five by four; each of ten
pictures lies on two of them. Turn two cards at a time and find every pair
as fast as you can. A clock and a pair counter run along, and finished games
go into a list of results with the player's name.

Four picture sets (photographs, cartoons, animated figures and shapes), two
card backs and three sound cues. The user interface is in German.")
include(CPack)
