# Install layout, desktop launcher, AppStream metadata, manual page, changelog, copyright
# and the Debian package. Two layouts, chosen when installing by the install prefix:
#
#   any prefix but /usr (cmake --install build --prefix ~/.local, /usr/local):
#     <prefix>/lib/gemino-game/       geminogame and its cue files, side by side
#     <prefix>/bin/geminogame         relative symbolic link to the executable above
#   /usr (the Debian package, or a distribution's own build), as Debian places games:
#     /usr/libexec/gemino-game/       the same program directory
#     /usr/games/geminogame           relative symbolic link to the executable above
#
#   both: <prefix>/share/applications/ the launcher, share/metainfo/ its AppStream file,
#   share/icons/hicolor/ the icon in every size, share/man/man6/geminogame.6.gz,
#   share/doc/gemino-game/ changelog.gz, copyright (with the licences), the art credits and
#   the art's licence texts.
#
# Name, version, maker and homepage come from the project lines at the top of CMakeLists.txt.

set(GEMINO_ICON_NAME "geminogame")
set(GEMINO_PACKAGE_NAME "gemino-game")
set(GEMINO_CONTACT "${GEMINO_MAKER} <kalvuno@gemino-game.example>")
# Code under MIT; the art adds the licences listed in resources/CREDITS.md (public-domain
# photographs need no term here).
set(GEMINO_PROJECT_LICENSE "MIT AND CC-BY-SA-4.0 AND CC-BY-4.0 AND CC-BY-2.0 AND CC0-1.0")
string(REGEX REPLACE "/+$" "" GEMINO_HOMEPAGE_BASE "${GEMINO_HOMEPAGE}")
set(GEMINO_SCREENSHOT_URL "${GEMINO_HOMEPAGE_BASE}/screenshots")
# Program directory and link directory of the /usr layout.
set(GEMINO_GAMES_PROGRAM_DIR "libexec/gemino-game")
set(GEMINO_GAMES_BINDIR "games")
set(GEMINO_GAMES_PROGRAM_DIR_ABS "/usr/${GEMINO_GAMES_PROGRAM_DIR}")

include(cmake/PackageDocs.cmake)
gemino_release_documents("${GEMINO_CONTACT}")
gemino_copyright_document("${GEMINO_CONTACT}")
gemino_manual_page()

# --- The program directory and the link to its executable ---------------------------------
# The layout is chosen when installing: the destinations below name variables that this
# first step sets from the prefix being installed to.
install(CODE "
    if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
        set(GEMINO_PROGRAM_DIR \"${GEMINO_GAMES_PROGRAM_DIR}\")
        set(GEMINO_LINK_DIR \"${GEMINO_GAMES_BINDIR}\")
    else()
        set(GEMINO_PROGRAM_DIR \"${GEMINO_LIBEXEC_DIR}\")
        set(GEMINO_LINK_DIR \"${CMAKE_INSTALL_BINDIR}\")
    endif()
")
install(TARGETS geminogame RUNTIME DESTINATION "\${GEMINO_PROGRAM_DIR}")
list(TRANSFORM GEMINO_CUES PREPEND "${PROJECT_SOURCE_DIR}/resources/sounds/"
     OUTPUT_VARIABLE _gemino_cue_files)
install(FILES ${_gemino_cue_files} DESTINATION "\${GEMINO_PROGRAM_DIR}")
# A relative link stays valid under any DESTDIR or package root.
install(CODE [[
    file(RELATIVE_PATH _gemino_target "/${GEMINO_LINK_DIR}" "/${GEMINO_PROGRAM_DIR}/geminogame")
    set(_gemino_link "${CMAKE_INSTALL_PREFIX}/${GEMINO_LINK_DIR}/geminogame")
    message(STATUS "Installing: $ENV{DESTDIR}${_gemino_link} -> ${_gemino_target}")
    file(MAKE_DIRECTORY "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${GEMINO_LINK_DIR}")
    file(CREATE_LINK "${_gemino_target}" "$ENV{DESTDIR}${_gemino_link}" SYMBOLIC)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${_gemino_link}")
]])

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

# --- Manual page, licence, credits, changelog ---------------------------------------------
install(FILES "${PROJECT_BINARY_DIR}/data/geminogame.6.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")
set(_gemino_docdir "${CMAKE_INSTALL_DATADIR}/doc/${GEMINO_PACKAGE_NAME}")
# Debian looks for the terms in doc/<package>/copyright and the history in changelog.gz.
# copyright carries the code's licence in full, so LICENSE itself is not installed.
install(FILES resources/CREDITS.md "${PROJECT_BINARY_DIR}/data/copyright"
              "${PROJECT_BINARY_DIR}/data/changelog.gz"
        DESTINATION "${_gemino_docdir}")
install(DIRECTORY resources/licenses DESTINATION "${_gemino_docdir}")

# --- Debian package: cpack in the build directory gives gemino-game_<version>_<arch>.deb ----
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "${GEMINO_PACKAGE_NAME}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "${GEMINO_MAKER}")
set(CPACK_PACKAGE_CONTACT "${GEMINO_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "memory card game: find the ten pairs")
set(CPACK_PACKAGE_HOMEPAGE_URL "${GEMINO_HOMEPAGE}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so shlibdeps cannot see them: the Wayland platform plugin (the X11 one
# comes with libqt6gui6, which the executable links), the fonts the windows ask for and the
# URL opener, and libcanberra's driver for the desktop's sound server (PulseAudio, or PipeWire's
# Pulse server), without which the cues are silent. One Depends of our own: Qt's German
# catalogue, which the game loads at start so that Qt's buttons, context menus and key names
# speak German.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-core, qt6-wayland, xdg-utils, libcanberra-pulse")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Gemino Game lays out twenty cards face down, five by four; each of ten
pictures lies on two of them. Turn two cards at a time and find every pair
as fast as you can. A clock and a pair counter run along, and finished games
go into a list of results with the player's name.

Four picture sets (photographs, cartoons, animated figures and shapes), two
card backs and three sound cues. The user interface is in German.")
include(CPack)
