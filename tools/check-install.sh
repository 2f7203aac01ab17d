#!/bin/bash
# Checks the game as players get it: the install tree under a user prefix (staged with
# `cmake --install`), the launcher and AppStream files, and the Debian package built by
# dpkg-buildpackage from a clean copy of the tree as a build daemon builds it: in a throwaway
# Debian root that holds build-essential and the package's Build-Depends and nothing else, as the
# unprivileged user nobody, without network, with parallel=2. Then its file list, no RUNPATH,
# lintian on the source and binary packages, hardening-check, its autopkgtest (installs it and
# starts it from its menu entry) and `apt-get purge` in a second throwaway root.
# Both roots are this machine's release, made from one base that mmdebstrap makes from the
# release and mirror that apt uses here (tools/make-debian-root.sh); the base's tarball and the
# build root's are kept in <build dir>/debian-testbed/ for a week (docs/packaging.md gives what
# each stage costs).
# Installs nothing on this machine but tools/setup-deps.sh's packages, and removes nothing: the
# throwaway roots, the package build and everything else live in one temporary folder, removed at
# the end. Needs root or sudo for setup-deps.sh and the throwaway roots; runs on a machine without
# a display (the autopkgtest starts its own Xvfb). GEMINO_DEB_BUILD_OPTIONS is added to
# DEB_BUILD_OPTIONS ("nocheck" skips the test suite in the package build).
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

# --- Debian package: built by dpkg-buildpackage in a clean build root ------------------------
# The copy holds what git tracks or would track (with uncommitted changes), as a clean clone
# does; the upstream tarball is that copy without debian/ (gzip: xz would take a minute here, and
# the release's own tarball is tools/make-release-tarball.sh's).
ARCH=$(dpkg --print-architecture)
CODENAME=$(. /etc/os-release && echo "$VERSION_CODENAME")
DEB_VERSION=$(dpkg-parsechangelog -l debian/changelog -S Version)
[ "${DEB_VERSION%-*}" = "$VERSION" ] || fail "debian/changelog's version $DEB_VERSION is not $VERSION-<revision>"
SRC=$WORK/src/$PKG-$VERSION
mkdir -p "$SRC"
git ls-files -z --cached --others --exclude-standard \
    | while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done \
    | tar --null -T - -cf - | tar -xf - -C "$SRC"
tar -C "$WORK/src" --exclude="$PKG-$VERSION/debian" -czf "$WORK/src/${PKG}_$VERSION.orig.tar.gz" "$PKG-$VERSION"

# Two throwaway roots of this machine's release, both from one base made by mmdebstrap from the
# entries for that release in apt's sources here (tools/make-debian-root.sh: the same mirror, no
# other network) with apt and nothing else: the build root, which adds build-essential and the
# Build-Depends, and the autopkgtest root below, which is the base as it is. The base's tarball
# is kept in <build dir>/debian-testbed/<codename>-<arch>.tar for a week.
TESTBED_TAR=$BUILD/debian-testbed/$CODENAME-$ARCH.tar
# The root's own /proc, /dev/pts and /dev/shm, in a mount and PID namespace that ends with the
# command (its /dev holds the device nodes that mmdebstrap made); with --net, no network but
# its loopback.
cat >"$WORK/root-ns.sh" <<'NS'
set -eu
root=$1 net=$2; shift 2
mount -t proc proc "$root/proc"
mount -t devpts -o newinstance,ptmxmode=0666,mode=0620,gid=5 devpts "$root/dev/pts"
mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
if [ "$net" = own ] && command -v ip >/dev/null; then ip link set lo up 2>/dev/null || true; fi
exec "$@"
NS
in_root() {   # <root> [<unshare options...>] -- <command...>
    local root=$1; shift
    local opts=() net=host
    while [ "$1" != -- ]; do
        if [ "$1" = --net ]; then net=own; fi
        opts+=("$1"); shift
    done
    shift
    $SUDO unshare --mount --propagation private --pid --fork --mount-proc "${opts[@]}" \
        sh "$WORK/root-ns.sh" "$root" "$net" "$@"
}
unpack_base_root() {   # <target>: the base, from its tarball (made first when it is missing or old)
    if ! [ -f "$TESTBED_TAR" ] || [ -n "$(find "$TESTBED_TAR" -mtime +6)" ]; then
        step "making the base $CODENAME root with mmdebstrap (kept in $TESTBED_TAR)"
        quiet "mmdebstrap $CODENAME" $SUDO ./tools/make-debian-root.sh "$WORK/base" --variant=apt
        mkdir -p "$(dirname "$TESTBED_TAR")"
        $SUDO tar --numeric-owner -C "$WORK/base" -cf - . >"$TESTBED_TAR.new"
        mv "$TESTBED_TAR.new" "$TESTBED_TAR"
        $SUDO rm -rf --one-file-system "$WORK/base"
    fi
    $SUDO mkdir "$1"
    $SUDO tar --numeric-owner -C "$1" -xf "$TESTBED_TAR"
}

# The build root is what a build daemon builds in: the base with build-essential and the
# Build-Depends of debian/control, installed by `apt-get build-dep` without recommended
# packages, and nothing else: a build dependency that debian/control lacks fails the build or
# its tests there. Its tarball is kept beside the base's for a week under the checksum of the
# Build-Depends field, so a change of that field makes a new one.
BUILDROOT=$WORK/buildroot
deps_sum=$(sed -n '/^Build-Depends/,/^[^ ]/{/^Build-Depends\|^ /p}' debian/control | sha256sum | cut -c1-12)
BUILDROOT_TAR=$BUILD/debian-testbed/$CODENAME-$ARCH-build-$deps_sum.tar
if [ -f "$BUILDROOT_TAR" ] && [ -z "$(find "$BUILDROOT_TAR" -mtime +6)" ]; then
    step "the clean $CODENAME build root from $BUILDROOT_TAR"
    $SUDO mkdir "$BUILDROOT"
    $SUDO tar --numeric-owner -C "$BUILDROOT" -xf "$BUILDROOT_TAR"
else
    unpack_base_root "$BUILDROOT"
    step "installing build-essential and the Build-Depends in the build root (kept in $BUILDROOT_TAR)"
    $SUDO mkdir -p "$BUILDROOT/tmp/deps/debian"
    $SUDO cp debian/control "$BUILDROOT/tmp/deps/debian/control"
    quiet "apt-get build-dep in the build root" in_root "$BUILDROOT" -- chroot "$BUILDROOT" sh -euc '
        export DEBIAN_FRONTEND=noninteractive
        apt-get -q update
        apt-get -q -y --no-install-recommends install build-essential
        apt-get -q -y --no-install-recommends build-dep /tmp/deps
        apt-get clean
        rm -rf /tmp/deps /var/lib/apt/lists/*'
    rm -f "$BUILD/debian-testbed/$CODENAME-$ARCH-build-"*.tar
    $SUDO tar --numeric-owner -C "$BUILDROOT" -cf - . >"$BUILDROOT_TAR.new"
    mv "$BUILDROOT_TAR.new" "$BUILDROOT_TAR"
fi
$SUDO mkdir "$BUILDROOT/build"
$SUDO cp -a "$SRC" "$WORK/src/${PKG}_$VERSION.orig.tar.gz" "$BUILDROOT/build/"
$SUDO chown -R nobody:nogroup "$BUILDROOT/build"
# A build daemon's way: the user nobody, without network (a network namespace of its own), in a
# PID namespace with its own /proc, a clean environment, no writable home, two jobs.
step "building the source and binary packages $PKG $DEB_VERSION with dpkg-buildpackage as nobody in the build root"
build_start=$(date +%s)
quiet "dpkg-buildpackage -us -uc in the build root" in_root "$BUILDROOT" --net -- \
    chroot --userspec=nobody:nogroup "$BUILDROOT" \
    env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/nonexistent \
    DEB_BUILD_OPTIONS="parallel=2 ${GEMINO_DEB_BUILD_OPTIONS:-}" \
    sh -c "cd /build/$PKG-$VERSION && exec dpkg-buildpackage -us -uc"
BUILD_SECONDS=$(( $(date +%s) - build_start ))
cp "$WORK/cmd.log" "$WORK/package-build.log"
sed -n 's/^\([0-9]*% tests passed.*\)/check-install:   the package build'"'"'s test suite: \1/p' "$WORK/package-build.log"
sed -n 's/^ *\(Total Test time (real) = .*\)/check-install:   \1/p' "$WORK/package-build.log"
# The test programs that skip there whole, for want of a program outside the Build-Depends
# (Xvfb for tst_sessionmanager, Orca); the functions that need Xvfb, weston or a PulseAudio
# server skip inside the others. The test command runs them all on this machine.
sed -n '/^The following tests did not run:/,/^$/s/^[[:space:]]*[0-9]* - \([^ ]*\) (Skipped)$/\1/p' "$WORK/package-build.log" \
    | tr '\n' ' ' | sed 's/^\(..*\) $/check-install:   skipped in the build root: \1\n/'
BUILT=$BUILDROOT/build/$PKG-$VERSION
case " ${GEMINO_DEB_BUILD_OPTIONS:-} " in *" nocheck "*)
    # nocheck builds no test program.
    tests_built=$($SUDO find "$BUILT" -path "$BUILT/debian" -prune -o -type f -name 'tst_*' -perm -u+x -print)
    [ -z "$tests_built" ] || fail "the nocheck build built test programs: $tests_built"
esac
# The results, for the checks below, which run here.
OUT=$WORK/out
mkdir "$OUT"
for f in "$BUILDROOT/build/"*.deb "$BUILDROOT/build/"*.changes "$BUILDROOT/build/"*.dsc \
         "$BUILDROOT/build/"*.buildinfo "$BUILDROOT/build/"*.debian.tar.* "$BUILDROOT/build/"*.orig.tar.*; do
    [ -e "$f" ] && cp "$f" "$OUT/"
done
$SUDO rm -rf --one-file-system "$BUILDROOT"
# lintian runs as a user without privileges too (nobody, when this runs as root).
if [ "$(id -u)" -eq 0 ]; then
    chown -R nobody:nogroup "$OUT"
    as_builder() {
        unshare --net --pid --fork --mount-proc sh -c '"$@"; exit $?' sh \
            setpriv --reuid=nobody --regid=nogroup --clear-groups \
            env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/nonexistent "$@"
    }
else
    as_builder() { env -i PATH="$PATH" HOME="$HOME" "$@"; }
fi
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
# The base root above, with apt and nothing else: autopkgtest installs the package there with
# what it depends on, so a missing dependency fails too. It runs as root in a chroot, inside a
# mount and PID namespace that holds the root's /proc, /dev/pts and /dev/shm and ends with the
# command.
TESTBED=$WORK/testbed
in_testbed() { in_root "$TESTBED" -- "$@"; }
step "the throwaway $CODENAME root from $TESTBED_TAR"
unpack_base_root "$TESTBED"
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
