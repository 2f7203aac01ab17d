# Install layout, desktop launcher, AppStream metadata, manual page, changelog and copyright.
# The layout is chosen by the prefix given when configuring (CMakeLists.txt):
#
#   /usr, the Debian package built by dpkg-buildpackage from debian/, as Debian places a game:
#     /usr/games/geminogame                        the executable
#     /usr/share/games/gemino-game/                the cue files
#     (changelog.Debian.gz, changelog.gz and copyright in share/doc/gemino-game/ come from
#     debian/, which the Debian maintainer keeps by hand.)
#   any other prefix (cmake --install build --prefix ~/.local, /usr/local):
#     <prefix>/lib/gemino-game/       geminogame and its cue files, side by side
#     <prefix>/bin/geminogame         relative symbolic link to the executable above
#     <prefix>/share/doc/gemino-game/ changelog.gz and copyright besides what both install
#
#   both: <prefix>/share/applications/ the launcher, share/metainfo/ its AppStream file,
#   share/icons/hicolor/ the icon in every size, share/man/man6/geminogame.6.gz,
#   share/doc/gemino-game/ the art credits and the art's licence texts.
#
# Name, version, maker and homepage come from the project lines at the top of CMakeLists.txt.

set(GEMINO_ICON_NAME "geminogame")
set(GEMINO_PACKAGE_NAME "gemino-game")
set(GEMINO_CONTACT "${GEMINO_MAKER} <kalvuno@gemino-game.example>")
# The Debian revision of the package built from this tree: the Debian changelog's versions are
# NEWS.md's with it appended.
set(GEMINO_DEBIAN_REVISION 1)
# Code under MIT; the art adds the licences listed in resources/CREDITS.md (public-domain
# photographs need no term here).
set(GEMINO_PROJECT_LICENSE "MIT AND CC-BY-SA-4.0 AND CC-BY-4.0 AND CC0-1.0")
string(REGEX REPLACE "/+$" "" GEMINO_HOMEPAGE_BASE "${GEMINO_HOMEPAGE}")
set(GEMINO_SCREENSHOT_URL "${GEMINO_HOMEPAGE_BASE}/screenshots")

include(cmake/PackageDocs.cmake)
gemino_release_documents("${GEMINO_CONTACT}")
gemino_copyright_document("${GEMINO_CONTACT}")
gemino_manual_page()

# --- The executable and its cue files -----------------------------------------------------
install(TARGETS geminogame RUNTIME DESTINATION "${GEMINO_PROGRAM_DIR}")
install(FILES ${GEMINO_CUES_IN_SOURCE} DESTINATION "${GEMINO_CUE_INSTALL_DIR}")
if(NOT GEMINO_SYSTEM_LAYOUT)
    # A relative link stays valid under any DESTDIR and wherever the prefix is moved.
    install(CODE [[
        set(_gemino_link "${CMAKE_INSTALL_PREFIX}/bin/geminogame")
        message(STATUS "Installing: $ENV{DESTDIR}${_gemino_link} -> ../lib/gemino-game/geminogame")
        file(MAKE_DIRECTORY "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin")
        file(CREATE_LINK "../lib/gemino-game/geminogame" "$ENV{DESTDIR}${_gemino_link}" SYMBOLIC)
        list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${_gemino_link}")
    ]])
endif()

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
install(FILES resources/CREDITS.md DESTINATION "${_gemino_docdir}")
install(DIRECTORY resources/licenses DESTINATION "${_gemino_docdir}")
if(NOT GEMINO_SYSTEM_LAYOUT)
    # Debian's places for the terms and the history; the package takes both from debian/.
    # copyright carries the code's licence in full, so LICENSE itself is not installed.
    install(FILES "${PROJECT_BINARY_DIR}/data/copyright" "${PROJECT_BINARY_DIR}/data/changelog.gz"
            DESTINATION "${_gemino_docdir}")
endif()

# --- debian/changelog and debian/copyright ------------------------------------------------
# The two files made above are where debian/changelog and debian/copyright began: the target
# init-debian-files writes them to debian/ only where debian/ has no such file yet. From then on
# debian/ is the Debian maintainer's, edited by hand (a Debian revision, a Files: debian/*
# stanza), and no build or test compares it with NEWS.md or CREDITS.md.
if(EXISTS "${PROJECT_SOURCE_DIR}/debian/control")
    add_custom_target(init-debian-files
        COMMAND ${CMAKE_COMMAND} "-DMADE_DIR=${PROJECT_BINARY_DIR}/data/debian"
                "-DDEBIAN_DIR=${PROJECT_SOURCE_DIR}/debian"
                -P "${PROJECT_SOURCE_DIR}/cmake/InitDebianFiles.cmake"
        COMMENT "Writing the changelog and copyright made from NEWS.md and CREDITS.md to debian/ where it has none")
endif()
