#!/bin/bash
# Checks the game as players get it: the install tree under a user prefix (staged with
# `cmake --install`), the launcher and AppStream files, and the Debian package built by
# dpkg-buildpackage from a clean copy of the tree, as a build daemon builds it (as a user without
# privileges, nobody when this runs as root, and without network), with a Debian revision on
# top (a non-maintainer upload's changelog entry and a Files: debian/* paragraph in
# debian/copyright, which the package build must take as they are): its file list, no RUNPATH,
# lintian on the source and binary packages, hardening-check, then its autopkgtest (installs it
# and starts it from its menu entry) and `apt-get purge` in a throwaway Debian root made by
# mmdebstrap from the release and mirror that apt uses here.
# Installs nothing on this machine but tools/setup-deps.sh's packages, and removes nothing: the
# throwaway root, the package build and everything else live in one temporary folder, removed at
# the end. The root's tarball is kept in <build dir>/debian-testbed/ for a week (a fresh one takes
# about two minutes to download). Needs root or sudo for setup-deps.sh and the throwaway root; runs
# on a machine without a display (the autopkgtest starts its own Xvfb). GEMINO_DEB_BUILD_OPTIONS
# is added to DEB_BUILD_OPTIONS ("nocheck" skips the test suite in the package build).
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

WORK=$(mktemp -d)
chmod 755 "$WORK"    # the package's builder (nobody) reaches its folder here
# The throwaway root's files belong to root; nothing is mounted on them outside the namespaces
# that ended with their commands.
cleanup() { $SUDO rm -rf --one-file-system "$WORK"; }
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

# Every file and link the install under a user prefix must hold, relative to the prefix, and
# nothing else.
expected_files() {
    echo "bin/geminogame"
    echo "lib/gemino-game/geminogame"
    for cue in $CUES; do echo "lib/gemino-game/$cue"; done
    echo "share/doc/$PKG/copyright"
    echo "share/doc/$PKG/changelog.gz"
    echo "share/doc/$PKG/CREDITS.md"
    for f in resources/licenses/*; do echo "share/doc/$PKG/licenses/$(basename "$f")"; done
    shared_files
}
# What both layouts install alike.
shared_files() {
    echo "share/applications/$APP_ID.desktop"
    echo "share/metainfo/$APP_ID.metainfo.xml"
    for n in $SIZES; do echo "share/icons/hicolor/${n}x${n}/apps/$ICON.png"; done
    echo "share/icons/hicolor/scalable/apps/$ICON.svg"
    echo "share/man/man6/geminogame.6.gz"
}
expected_files | LC_ALL=C sort >"$WORK/expected.txt"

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
grep -qE 'RPATH|RUNPATH' <<<"$(readelf -d "$exe")" && fail "lib/gemino-game/geminogame carries a RUNPATH"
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

# --- Debian package: built by dpkg-buildpackage from a clean copy of the tree ----------------
# The copy holds what git tracks or would track (with uncommitted changes), as a clean clone
# does; the upstream tarball is that copy without debian/.
ARCH=$(dpkg --print-architecture)
DEB_VERSION=$(dpkg-parsechangelog -l debian/changelog -S Version)
[ "${DEB_VERSION%-*}" = "$VERSION" ] || fail "debian/changelog's version $DEB_VERSION is not $VERSION-<revision>"
SRC=$WORK/src/$PKG-$VERSION
mkdir -p "$SRC"
git ls-files -z --cached --others --exclude-standard \
    | while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done \
    | tar --null -T - -cf - | tar -xf - -C "$SRC"
tar -C "$WORK/src" --exclude="$PKG-$VERSION/debian" -cJf "$WORK/src/${PKG}_$VERSION.orig.tar.xz" "$PKG-$VERSION"
# Debian's own revision of the package, which upstream's files must leave it free to make: the
# package build takes it as it is (the upstream test run alone checks debian/changelog and
# debian/copyright against NEWS.md and CREDITS.md). Everything else is built as checked in.
NMU_CONTACT="Gemino Check <check@gemino-game.example>"
(cd "$SRC" && quiet "dch --nmu" env DEBFULLNAME="${NMU_CONTACT% <*}" DEBEMAIL="check@gemino-game.example" \
    dch --nmu --distribution unstable "Check of a Debian revision on top of upstream's files.")
awk -v who="$(date -u +%Y) $NMU_CONTACT" '
    { print }
    /^Files: \*$/ { in_first = 1 }
    in_first && /^$/ { printf "Files: debian/*\nCopyright: %s\nLicense: Expat\n\n", who; in_first = 0 }
' "$SRC/debian/copyright" >"$WORK/copyright" && cp "$WORK/copyright" "$SRC/debian/copyright"
grep -qxF 'Files: debian/*' "$SRC/debian/copyright" || fail "no Files: debian/* paragraph added to debian/copyright"
DEB_VERSION=$(dpkg-parsechangelog -l "$SRC/debian/changelog" -S Version)
# A build daemon's way: a user without privileges (nobody, when this runs as root, in a network
# namespace of its own without network, and a PID namespace with its own /proc, which a /proc
# mounted with hidepid or a container's would not give), a clean environment, no writable home.
if [ "$(id -u)" -eq 0 ]; then
    chown -R nobody:nogroup "$WORK/src"
    # The shell stays the namespace's first process and reaps what the build leaves to it.
    as_builder() {
        unshare --net --pid --fork --mount-proc sh -c '"$@"; exit $?' sh \
            setpriv --reuid=nobody --regid=nogroup --clear-groups \
            env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/nonexistent "$@"
    }
    BUILDER=nobody
else
    as_builder() { env -i PATH="$PATH" HOME="$HOME" "$@"; }
    BUILDER=$(id -un)
fi
step "building the source and binary packages $PKG $DEB_VERSION with dpkg-buildpackage as $BUILDER"
build_start=$(date +%s)
(cd "$SRC" && quiet "dpkg-buildpackage -us -uc" \
    as_builder env DEB_BUILD_OPTIONS="parallel=2 ${GEMINO_DEB_BUILD_OPTIONS:-}" dpkg-buildpackage -us -uc)
BUILD_SECONDS=$(( $(date +%s) - build_start ))
sed -n 's/^\([0-9]*% tests passed.*\)/check-install:   the package build'"'"'s test suite: \1/p' "$WORK/cmd.log"
case " ${GEMINO_DEB_BUILD_OPTIONS:-} " in *" nocheck "*)
    # nocheck builds no test program.
    tests_built=$(find "$SRC" -path "$SRC/debian" -prune -o -type f -name 'tst_*' -perm -u+x -print)
    [ -z "$tests_built" ] || fail "the nocheck build built test programs: $tests_built"
esac
OUT=$WORK/src
DEB=$OUT/${PKG}_${DEB_VERSION}_$ARCH.deb
DBGSYM=$OUT/${PKG}-dbgsym_${DEB_VERSION}_$ARCH.deb
CHANGES=$OUT/${PKG}_${DEB_VERSION}_$ARCH.changes
for f in "$DEB" "$DBGSYM" "$CHANGES" "$OUT/${PKG}_$DEB_VERSION.dsc"; do
    [ -f "$f" ] || fail "dpkg-buildpackage did not produce $(basename "$f")"
done
chmod 644 "$OUT"/*.deb
field() { dpkg-deb -f "$DEB" "$1"; }
[ "$(field Package)" = "$PKG" ] || fail "package name is '$(field Package)'"
[ "$(field Section)" = games ] || fail "package section is '$(field Section)'"
# The X11 platform plugin comes with libqt6gui6; qt6-qpa-plugins holds only VNC and TUIO.
for dep in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libcanberra0; do
    grep -q "\b$dep\b" <<<"$(field Depends)" || fail "package does not depend on $dep: $(field Depends)"
done
grep -q 'qt6-qpa-plugins' <<<"$(field Depends)" && fail "package depends on qt6-qpa-plugins: $(field Depends)"
grep -q 'multimedia' <<<"$(field Depends)" && fail "package depends on Qt Multimedia: $(field Depends)"
# The game runs without Qt's German catalogue (Qt's own buttons then stay English, and the game
# says so once in its log): a recommendation, not a dependency.
grep -q 'qt6-translations-l10n' <<<"$(field Depends)" \
    && fail "package depends on qt6-translations-l10n, which it only recommends: $(field Depends)"
for rec in fonts-noto-core libcanberra-pulse qt6-translations-l10n qt6-wayland xdg-utils; do
    grep -q "\b$rec\b" <<<"$(field Recommends)" || fail "package does not recommend $rec"
done

# The file list, as Debian places a game.
expected_package_files() {
    echo "games/geminogame"
    for cue in $CUES; do echo "share/games/gemino-game/$cue"; done
    echo "share/doc/$PKG/copyright"
    echo "share/doc/$PKG/changelog.gz"
    echo "share/doc/$PKG/changelog.Debian.gz"
    # dh_compress compresses documents of more than 4 KiB.
    for f in resources/CREDITS.md resources/licenses/*; do
        name=${f#resources/}
        if [ "$(stat -c %s "$f")" -gt 4096 ]; then name=$name.gz; fi
        echo "share/doc/$PKG/$name"
    done
    echo "share/lintian/overrides/$PKG"
    shared_files
}
expected_package_files | LC_ALL=C sort >"$WORK/expected-package.txt"
dpkg-deb -c "$DEB" | awk '$1 !~ /^d/ {print $6}' | sed 's#^\./usr/##' | LC_ALL=C sort >"$WORK/packaged.txt"
same_files "package content" "$WORK/packaged.txt" "$WORK/expected-package.txt"
dpkg-deb -c "$DEB" | awk '$1 !~ /^d/ && $1 !~ /^-rw-r--r--$/ {print $1, $6}' >"$WORK/modes.txt"
[ "$(cat "$WORK/modes.txt")" = "-rwxr-xr-x ./usr/games/geminogame" ] \
    || fail "only the executable may be executable, and every other file rw-r--r--: $(cat "$WORK/modes.txt")"

dpkg-deb -x "$DEB" "$WORK/unpacked"
DEBUG_FILES=$(dpkg-deb -c "$DBGSYM")
ELF_FILES="usr/games/geminogame"
step "no RUNPATH, no .comment, debug symbols in the -dbgsym package, hardening-check on the packaged ELF files"
for f in $ELF_FILES; do
    elf=$WORK/unpacked/$f
    dyn=$(readelf -d "$elf")
    grep -qE 'RPATH|RUNPATH' <<<"$dyn" && fail "$f carries a RUNPATH or RPATH: $(grep -E 'RPATH|RUNPATH' <<<"$dyn")"
    grep -qF ' .comment ' <<<"$(readelf -S -W "$elf")" && fail "$f keeps its .comment section"
    id=$(readelf -n "$elf" | sed -n 's/^ *Build ID: //p')
    grep -qF "./usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug" <<<"$DEBUG_FILES" \
        || fail "$(basename "$DBGSYM") holds no debug symbols for $f (build id '$id')"
    # Control-flow protection is compiled in (-fcf-protection), but Debian 12's C start files
    # carry no IBT/SHSTK marker, so the linker leaves it off every Debian 12 binary (/usr/bin/ls
    # too): hardening-check is told not to require the marker.
    hardening-check --nocfprotection "$elf" >"$WORK/hardening.txt" 2>&1 \
        || { cat "$WORK/hardening.txt" >&2; fail "hardening-check fails on $f"; }
done

# Errors and warnings fail; the informational and overridden tags that stay are listed in
# docs/packaging.md, and any other one fails too.
step "lintian on the source and binary packages"
# Overridden tags are shown (O:) but count as neither. lintian's temporary files go to a folder of
# this run's own: some of them (mldbm-elf-*) it leaves behind.
mkdir -m 1777 "$WORK/lintian-tmp"
as_builder env TMPDIR="$WORK/lintian-tmp" lintian --pedantic --display-info --show-overrides --fail-on none --tag-display-limit 0 \
    "$CHANGES" >"$WORK/lintian.txt" 2>&1 \
    || { cat "$WORK/lintian.txt" >&2; fail "lintian failed"; }
grep -q '^[EW]: ' "$WORK/lintian.txt" && { cat "$WORK/lintian.txt" >&2; fail "lintian reports errors or warnings"; }
sed -n 's/^[A-Z]: [^:]*: \([a-z0-9-]*\).*/\1/p' "$WORK/lintian.txt" | LC_ALL=C sort -u >"$WORK/tags.txt"
sed -n '/^<!-- lintian tags that stay -->$/,/^$/s/^- `\([a-z0-9-]*\)`.*/\1/p' docs/packaging.md \
    | LC_ALL=C sort -u >"$WORK/tags-listed.txt"
if ! diff -u "$WORK/tags-listed.txt" "$WORK/tags.txt" >"$WORK/diff.txt"; then
    cat "$WORK/lintian.txt" "$WORK/diff.txt" >&2
    fail "lintian's tags differ from the list in docs/packaging.md (- listed but gone, + new)"
fi

# --- autopkgtest and purge, in a throwaway Debian root ---------------------------------------
# The root is this machine's release, made by mmdebstrap from the entries for that release in
# apt's sources here (tools/make-debian-root.sh), with apt and nothing else: autopkgtest installs the
# package there with what it depends on, so a missing dependency fails too. It runs as root in
# a chroot, inside a mount and PID namespace that holds the root's /proc, /dev/pts and /dev/shm
# and ends with the command.
CODENAME=$(. /etc/os-release && echo "$VERSION_CODENAME")
TESTBED=$WORK/testbed
TESTBED_TAR=$BUILD/debian-testbed/$CODENAME-$ARCH.tar
cat >"$WORK/testbed-ns.sh" <<'NS'
set -eu
root=$1; shift
mount -t proc proc "$root/proc"
mount -t devpts -o newinstance,ptmxmode=0666,mode=0620,gid=5 devpts "$root/dev/pts"
mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
exec "$@"
NS
in_testbed() {
    $SUDO unshare --mount --propagation private --pid --fork --mount-proc \
        sh "$WORK/testbed-ns.sh" "$TESTBED" "$@"
}
if [ -f "$TESTBED_TAR" ] && [ -z "$(find "$TESTBED_TAR" -mtime +6)" ]; then
    step "the throwaway $CODENAME root from $TESTBED_TAR"
    $SUDO mkdir "$TESTBED"
    $SUDO tar --numeric-owner -C "$TESTBED" -xf "$TESTBED_TAR"
else
    step "making a throwaway $CODENAME root with mmdebstrap (kept in $TESTBED_TAR)"
    quiet "mmdebstrap $CODENAME" $SUDO ./tools/make-debian-root.sh "$TESTBED" --variant=apt
    mkdir -p "$(dirname "$TESTBED_TAR")"
    $SUDO tar --numeric-owner -C "$TESTBED" -cf - . >"$TESTBED_TAR.new"
    mv "$TESTBED_TAR.new" "$TESTBED_TAR"
fi
quiet "apt-get update in the throwaway root" in_testbed chroot "$TESTBED" apt-get -q update

step "autopkgtest in the throwaway root"
test_start=$(date +%s)
in_testbed autopkgtest --output-dir "$WORK/autopkgtest" "$OUT/${PKG}_$DEB_VERSION.dsc" "$DEB" \
    -- chroot "$TESTBED" >"$WORK/autopkgtest.log" 2>&1 \
    || { cat "$WORK/autopkgtest.log" >&2; fail "autopkgtest failed"; }
TEST_SECONDS=$(( $(date +%s) - test_start ))
grep -E '^(command-line|start-from-menu) ' "$WORK/autopkgtest/summary" | sed 's/^/check-install:   /'
installed=$(in_testbed chroot "$TESTBED" dpkg-query -W -f='${Status} ${Version}' "$PKG" 2>&1) || true
[ "$installed" = "install ok installed $DEB_VERSION" ] \
    || fail "$PKG $DEB_VERSION is not installed in the throwaway root after autopkgtest: $installed"
in_testbed chroot "$TESTBED" dpkg -L "$PKG" >"$WORK/dpkg-L.txt"

step "purging $PKG in the throwaway root"
quiet "apt-get purge $PKG" in_testbed chroot "$TESTBED" env DEBIAN_FRONTEND=noninteractive \
    apt-get -q -y purge "$PKG"
installed=$(in_testbed chroot "$TESTBED" dpkg-query -W -f='${Status}' "$PKG" 2>&1) || true
case $installed in *"ok installed"*) fail "$PKG is still installed after purge: $installed" ;; esac
while read -r path; do
    if $SUDO test -d "$TESTBED$path" && ! $SUDO test -L "$TESTBED$path"; then continue; fi
    if $SUDO test -e "$TESTBED$path" || $SUDO test -L "$TESTBED$path"; then fail "$path is left after purge"; fi
done <"$WORK/dpkg-L.txt"
for dir in /usr/share/games/gemino-game "/usr/share/doc/$PKG"; do
    $SUDO test ! -e "$TESTBED$dir" || fail "$dir is left after purge"
done
step "all install checks passed ($(basename "$DEB"); dpkg-buildpackage ${BUILD_SECONDS} s, autopkgtest ${TEST_SECONDS} s)"
