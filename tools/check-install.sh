#!/bin/bash
# Checks the game as players get it: the install tree (staged with `cmake --install`), the
# launcher and AppStream files, and the Debian package (lintian, hardening-check) from
# `apt-get install` through --help and --version without a display and a real start from its
# menu entry and a click on "Ende" to `apt-get purge`.
# Needs root or sudo for apt-get; runs on a machine without a display (starts its own Xvfb).
# grep -q reads here-strings below: under pipefail, a writer that it leaves early fails the pipe.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${GEMINO_BUILD_DIR:-build}
APP_ID=example.gemino_game.geminogame
PKG=gemino-game
ICON=geminogame
SIZES="16 24 32 48 64 128 256"
CUES="down.wav set.wav final.wav"

fail() { echo "check-install: FAIL: $*" >&2; exit 1; }
step() { echo "check-install: $*"; }
if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
apt_get() { $SUDO env DEBIAN_FRONTEND=noninteractive apt-get -q -y "$@"; }
is_installed() { [ "$(dpkg-query -W -f='${Status}' "$PKG" 2>/dev/null)" = "install ok installed" ]; }

WORK=$(mktemp -d)
chmod 755 "$WORK"    # apt's download user reads the .deb from here
XVFB_PID=""
GAME_PID=""
INSTALLED_HERE=""
cleanup() {
    if [ -n "$GAME_PID" ]; then kill "$GAME_PID" 2>/dev/null || true; fi
    if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi
    if [ -n "$INSTALLED_HERE" ] && is_installed; then
        apt_get purge "$PKG" >/dev/null 2>&1 || true
    fi
    rm -rf "$WORK"
}
trap cleanup EXIT

# Runs a command quietly; on failure shows its output and stops.
quiet() {
    local what=$1; shift
    if ! "$@" >"$WORK/cmd.log" 2>&1; then
        cat "$WORK/cmd.log" >&2
        fail "$what"
    fi
}

# --- Build --------------------------------------------------------------------------------
./tools/setup-deps.sh
if [ -f "$BUILD/CMakeCache.txt" ]; then
    quiet "configure $BUILD" cmake -S . -B "$BUILD"
else
    quiet "configure $BUILD" cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
quiet "build geminogame" cmake --build "$BUILD" -j"$(nproc)" --target geminogame
VERSION=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")
[ -n "$VERSION" ] || fail "no project version in $BUILD/CMakeCache.txt"

# Every file and link the install must hold, relative to the prefix, and nothing else; $1 is
# the directory of the link and $2 the program directory (they differ for the /usr prefix).
expected_files() {
    echo "$1/geminogame"
    echo "$2/geminogame"
    for cue in $CUES; do echo "$2/$cue"; done
    echo "share/applications/$APP_ID.desktop"
    echo "share/metainfo/$APP_ID.metainfo.xml"
    for n in $SIZES; do echo "share/icons/hicolor/${n}x${n}/apps/$ICON.png"; done
    echo "share/icons/hicolor/scalable/apps/$ICON.svg"
    echo "share/doc/$PKG/CREDITS.md"
    echo "share/doc/$PKG/copyright"
    echo "share/doc/$PKG/changelog.gz"
    echo "share/man/man6/geminogame.6.gz"
    for f in resources/licenses/*; do echo "share/doc/$PKG/licenses/$(basename "$f")"; done
}
expected_files bin lib/gemino-game | LC_ALL=C sort >"$WORK/expected.txt"
expected_files games libexec/gemino-game | LC_ALL=C sort >"$WORK/expected-usr.txt"

same_files() {   # $1: what, $2: file with the actual list, $3: the expected list
    if ! diff -u "${3:-$WORK/expected.txt}" "$2" >"$WORK/diff.txt"; then
        cat "$WORK/diff.txt" >&2
        fail "$1 differs from the expected file list (- missing, + unexpected)"
    fi
}

# --- Staged install -----------------------------------------------------------------------
STAGE=$WORK/stage
step "staging the install tree in $STAGE"
quiet "cmake --install" cmake --install "$BUILD" --prefix "$STAGE"
(cd "$STAGE" && find . ! -type d | sed 's#^\./##' | LC_ALL=C sort) >"$WORK/staged.txt"
same_files "staged install" "$WORK/staged.txt"

[ "$(ls -A "$STAGE/bin")" = geminogame ] || fail "bin/ holds more than the geminogame link"
[ -L "$STAGE/bin/geminogame" ] || fail "bin/geminogame is not a symbolic link"
link=$(readlink "$STAGE/bin/geminogame")
case $link in /*) fail "bin/geminogame points to an absolute path ($link)";; esac
[ "$(readlink -f "$STAGE/bin/geminogame")" = "$STAGE/lib/gemino-game/geminogame" ] \
    || fail "bin/geminogame ($link) does not resolve to lib/gemino-game/geminogame"
exe=$STAGE/lib/gemino-game/geminogame
[ -f "$exe" ] && [ ! -L "$exe" ] && [ -x "$exe" ] || fail "lib/gemino-game/geminogame is not an executable file"
grep -q '^ELF' <<<"$(file -b "$exe")" || fail "lib/gemino-game/geminogame is not an ELF executable"
for cue in $CUES; do
    [ "$(head -c 4 "$STAGE/lib/gemino-game/$cue")" = RIFF ] \
        && [ "$(head -c 12 "$STAGE/lib/gemino-game/$cue" | tail -c 4)" = WAVE ] \
        || fail "lib/gemino-game/$cue is not a WAV file"
done
for n in $SIZES; do
    png=$STAGE/share/icons/hicolor/${n}x${n}/apps/$ICON.png
    grep -q "^PNG image data, $n x $n," <<<"$(file -b "$png")" \
        || fail "icon ${n}x${n} is not a $n x $n PNG: $(file -b "$png")"
done
grep -q '<svg' "$STAGE/share/icons/hicolor/scalable/apps/$ICON.svg" || fail "scalable icon is not SVG"
# Docks match the window to the launcher by the desktop file name the game announces.
grep -qxF "$APP_ID" <<<"$(strings -e l "$exe")" \
    || fail "the executable does not announce $APP_ID as its desktop file name"

# --- Launcher and AppStream metadata ------------------------------------------------------
DESKTOP=$STAGE/share/applications/$APP_ID.desktop
METAINFO=$STAGE/share/metainfo/$APP_ID.metainfo.xml
step "validating the launcher and the AppStream metadata"
quiet "desktop-file-validate $APP_ID.desktop" desktop-file-validate "$DESKTOP"
quiet "appstreamcli validate $APP_ID.metainfo.xml" appstreamcli validate --no-net "$METAINFO"
entry() { sed -n "s/^$1=//p" "$DESKTOP"; }
[ "$(entry Name)" = "Gemino Game" ] || fail "launcher Name is '$(entry Name)'"
[ "$(entry Exec)" = geminogame ] || fail "launcher Exec is '$(entry Exec)'"
[ "$(entry Icon)" = "$ICON" ] || fail "launcher Icon is '$(entry Icon)'"
[ "$(entry Categories)" = "Game;CardGame;" ] || fail "launcher Categories are '$(entry Categories)'"
[ -n "$(entry Comment)" ] && [ -n "$(entry 'Comment\[de\]')" ] || fail "launcher lacks an English or German Comment"
grep -qF "<release version=\"$VERSION\" date=\"" "$METAINFO" || fail "metainfo has no release $VERSION with a date"
grep -qF "<launchable type=\"desktop-id\">$APP_ID.desktop</launchable>" "$METAINFO" \
    || fail "metainfo does not launch $APP_ID.desktop"
# The release list and the changelog come from NEWS.md: the same releases, newest first.
grep -o '<release version="[^"]*"' "$METAINFO" | cut -d'"' -f2 >"$WORK/releases-metainfo.txt"
zcat "$STAGE/share/doc/$PKG/changelog.gz" | sed -n "s/^$PKG (\([^)]*\)) .*/\1/p" >"$WORK/releases-changelog.txt"
[ "$(head -n 1 "$WORK/releases-changelog.txt")" = "$VERSION" ] \
    || fail "changelog.gz does not begin with version $VERSION"
diff -u "$WORK/releases-metainfo.txt" "$WORK/releases-changelog.txt" >&2 \
    || fail "metainfo releases and changelog.gz differ"
for tag in summary p; do
    grep -q "<$tag xml:lang=\"de\">" "$METAINFO" || fail "metainfo has no German <$tag>"
done
# Screenshots are served from the homepage; each one must be in the source tree.
shots=$(sed -n 's#.*<image[^>]*>.*/\([^/<]*\)</image>.*#\1#p' "$METAINFO")
[ -n "$shots" ] || fail "metainfo lists no screenshots"
for shot in $shots; do
    [ -f "data/screenshots/$shot" ] || fail "screenshot $shot is not in data/screenshots/"
done
# Every licence text shipped for the art (named by its SPDX id, optionally with a
# lower-case suffix such as "-fluent-emoji") is part of the project licence.
license=$(sed -n 's#.*<project_license>\(.*\)</project_license>.*#\1#p' "$METAINFO")
for f in resources/licenses/*.txt; do
    id=$(basename "$f" .txt | sed 's/\(-[a-z][a-z-]*\)$//')
    case " $license " in *" $id "*) ;; *) fail "project_license '$license' lacks $id (for $f)";; esac
done

# --- Debian package -----------------------------------------------------------------------
ARCH=$(dpkg --print-architecture)
DEB_NAME=${PKG}_${VERSION}_${ARCH}.deb
step "building $DEB_NAME"
rm -f "$BUILD"/${PKG}_*.deb
(cd "$BUILD" && quiet cpack cpack -G DEB)
[ -f "$BUILD/$DEB_NAME" ] || fail "cpack did not produce $BUILD/$DEB_NAME"
cp "$BUILD/$DEB_NAME" "$WORK/"
DEB=$WORK/$DEB_NAME
chmod 644 "$DEB"
field() { dpkg-deb -f "$DEB" "$1"; }
[ "$(field Package)" = "$PKG" ] || fail "package name is '$(field Package)'"
[ "$(field Version)" = "$VERSION" ] || fail "package version is '$(field Version)', project is $VERSION"
[ "$(field Section)" = games ] || fail "package section is '$(field Section)'"
[ -n "$(field Maintainer)" ] && [ -n "$(field Description)" ] || fail "package lacks Maintainer or Description"
# The X11 platform plugin comes with libqt6gui6; qt6-qpa-plugins holds only VNC and TUIO.
for dep in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libcanberra0; do
    grep -q "\b$dep\b" <<<"$(field Depends)" || fail "package does not depend on $dep: $(field Depends)"
done
grep -q 'qt6-qpa-plugins' <<<"$(field Depends)" && fail "package depends on qt6-qpa-plugins: $(field Depends)"
grep -q 'multimedia' <<<"$(field Depends)" && fail "package depends on Qt Multimedia: $(field Depends)"
for rec in fonts-noto-core qt6-wayland libcanberra-pulse; do
    grep -q "\b$rec\b" <<<"$(field Recommends)" || fail "package does not recommend $rec"
done
dpkg-deb -c "$DEB" | awk '$1 !~ /^d/ {print $6}' | sed 's#^\./usr/##' | LC_ALL=C sort >"$WORK/packaged.txt"
same_files "package content" "$WORK/packaged.txt" "$WORK/expected-usr.txt"

# Errors and warnings fail; the pedantic and informational tags that stay are listed in the
# README's install section, and any other one fails too.
step "lintian $DEB_NAME"
lintian --pedantic --display-info --fail-on error,warning --tag-display-limit 0 "$DEB" >"$WORK/lintian.txt" 2>&1 \
    || { cat "$WORK/lintian.txt" >&2; fail "lintian reports errors or warnings"; }
sed -n 's/^[A-Z]: [^:]*: \([a-z0-9-]*\).*/\1/p' "$WORK/lintian.txt" | LC_ALL=C sort -u >"$WORK/tags.txt"
sed -n '/^<!-- lintian tags that stay -->$/,/^$/s/^- `\([a-z0-9-]*\)`.*/\1/p' README.md \
    | LC_ALL=C sort -u >"$WORK/tags-readme.txt"
if ! diff -u "$WORK/tags-readme.txt" "$WORK/tags.txt" >"$WORK/diff.txt"; then
    cat "$WORK/lintian.txt" "$WORK/diff.txt" >&2
    fail "lintian's tags differ from the README's list (- listed but gone, + new)"
fi

# Control-flow protection is compiled in (-fcf-protection), but Debian 12's C start files carry
# no IBT/SHSTK marker, so the linker leaves it off every Debian 12 binary (/usr/bin/ls too):
# hardening-check is told not to require the marker.
step "hardening-check on the packaged executable"
dpkg-deb -x "$DEB" "$WORK/unpacked"
hardening-check --nocfprotection "$WORK/unpacked/usr/libexec/gemino-game/geminogame" >"$WORK/hardening.txt" 2>&1 \
    || { cat "$WORK/hardening.txt" >&2; fail "hardening-check fails on geminogame"; }

if is_installed; then
    step "purging a $PKG left installed by an earlier run"
    quiet "purge earlier $PKG" apt_get purge "$PKG"
fi
step "installing $DEB_NAME with apt-get"
INSTALLED_HERE=yes
quiet "apt-get install $DEB_NAME" apt_get install --no-install-recommends "$DEB"
is_installed || fail "$PKG is not installed after apt-get install"
dpkg -L "$PKG" >"$WORK/dpkg-L.txt"
[ "$(readlink -f /usr/games/geminogame)" = /usr/libexec/gemino-game/geminogame ] \
    || fail "/usr/games/geminogame does not lead to /usr/libexec/gemino-game/geminogame"
for cue in $CUES; do
    [ -f "/usr/libexec/gemino-game/$cue" ] || fail "/usr/libexec/gemino-game/$cue is missing"
done

# --- --help and --version answer without a display or a window ----------------------------
step "geminogame --version and --help without a display"
NOHOME=$WORK/nohome
mkdir -p "$NOHOME"
no_display() {   # runs the installed game with no display and an empty home; $1: output file
    local out=$1; shift
    env -i PATH=/usr/games:/usr/bin:/bin HOME="$NOHOME" XDG_CONFIG_HOME="$NOHOME/config" \
        timeout 20 geminogame "$@" >"$out" 2>"$WORK/stderr.txt"
}
no_display "$WORK/version.txt" --version || { cat "$WORK/stderr.txt" >&2; fail "geminogame --version failed"; }
[ "$(cat "$WORK/version.txt")" = "Gemino Game $VERSION" ] \
    || fail "geminogame --version printed '$(cat "$WORK/version.txt")', not 'Gemino Game $VERSION'"
no_display "$WORK/help.txt" -x --help extra || { cat "$WORK/stderr.txt" >&2; fail "geminogame -x --help extra failed"; }
grep -q '^Usage: geminogame ' "$WORK/help.txt" || fail "geminogame --help printed no usage: $(cat "$WORK/help.txt")"
grep -qe '--version' "$WORK/help.txt" || fail "geminogame --help does not mention --version"
[ -z "$(ls -A "$NOHOME")" ] || fail "--help or --version left files in the home directory: $(ls -A "$NOHOME")"

# --- Start from the menu entry, quit with "Ende" ------------------------------------------
step "starting the installed game from its menu entry on a private X display"
mkfifo "$WORK/display.fifo"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp 3>"$WORK/display.fifo" \
    >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
if ! read -r -t 30 display_number <"$WORK/display.fifo"; then
    cat "$WORK/xvfb.log" >&2
    fail "Xvfb did not start"
fi
export DISPLAY=:$display_number
HOME_DIR=$WORK/home
mkdir -p "$HOME_DIR/config" "$HOME_DIR/runtime"
chmod 700 "$HOME_DIR/runtime"
INI="$HOME_DIR/config/Gemino Game/geminogame.ini"
read -r -a exec_cmd <<<"$(sed -n 's/^Exec=//p' "/usr/share/applications/$APP_ID.desktop" | sed 's/%[a-zA-Z]//g')"
env -u QT_QPA_PLATFORM PATH=/usr/games:/usr/bin:/bin HOME="$HOME_DIR" XDG_CONFIG_HOME="$HOME_DIR/config" \
    XDG_RUNTIME_DIR="$HOME_DIR/runtime" QT_QPA_PLATFORM=xcb "${exec_cmd[@]}" >"$WORK/game.log" 2>&1 &
GAME_PID=$!
game_running() { kill -0 "$GAME_PID" 2>/dev/null; }
game_failed() { cat "$WORK/game.log" >&2; fail "$*"; }

win=""
for _ in $(seq 120); do
    game_running || game_failed "the game ended before its main window was shown"
    win=$(xdotool search --onlyvisible --name '^Gemino Game$' 2>/dev/null | head -n 1) || true
    [ -n "$win" ] && break
    sleep 0.5
done
[ -n "$win" ] || game_failed "the main window \"Gemino Game\" was not shown within 60 s"
[ "$(readlink -f "/proc/$GAME_PID/exe")" = /usr/libexec/gemino-game/geminogame ] \
    || game_failed "the menu entry started $(readlink -f "/proc/$GAME_PID/exe"), not /usr/libexec/gemino-game/geminogame"
grep -qF "\"$(sed -n 's/^StartupWMClass=//p' "$DESKTOP")\"" <<<"$(xprop -id "$win" WM_CLASS)" \
    || game_failed "window class $(xprop -id "$win" WM_CLASS) does not match the launcher's StartupWMClass"
grep -q 'Icon (' <<<"$(xprop -id "$win" _NET_WM_ICON)" || game_failed "the main window has no icon"
[ ! -e "$INI" ] || fail "settings file exists before the game ended"
# The cues play through libcanberra, linked into the executable (tests/tst_sound.cpp hears them
# through a private sound server).
grep -q 'libcanberra\.so' "/proc/$GAME_PID/maps" \
    || game_failed "the installed game did not load libcanberra"

step "clicking \"Ende\""
for _ in 1 2 3; do
    xdotool mousemove --window "$win" 275 25 click 1 2>/dev/null || true
    for _ in $(seq 20); do game_running || break; sleep 0.5; done
    game_running || break
done
game_running && game_failed "the game did not end after clicks on \"Ende\""
status=0
wait "$GAME_PID" || status=$?
GAME_PID=""
[ "$status" -eq 0 ] || game_failed "the game exited with status $status"
[ -s "$INI" ] || game_failed "the game did not write $INI on exit"
grep -q '^\[SETUP\]' "$INI" || fail "$INI lacks its [SETUP] section"

# --- Purge --------------------------------------------------------------------------------
step "purging $PKG"
quiet "apt-get purge $PKG" apt_get purge "$PKG"
is_installed && fail "$PKG is still installed after purge"
while read -r path; do
    if [ -d "$path" ] && [ ! -L "$path" ]; then continue; fi
    if [ -e "$path" ] || [ -L "$path" ]; then fail "$path is left after purge"; fi
done <"$WORK/dpkg-L.txt"
for dir in /usr/libexec/gemino-game "/usr/share/doc/$PKG"; do
    [ ! -e "$dir" ] || fail "$dir is left after purge"
done
INSTALLED_HERE=""
step "all install checks passed ($DEB_NAME)"
