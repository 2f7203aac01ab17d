#!/bin/sh
# Installs every Debian 12 package that building, running and testing the game needs; with
# --game only what building and playing it needs. Idempotent: packages already present are left
# alone. Uses sudo when not root.
set -eu

# The cues play through libcanberra and its driver for the desktop's sound server; a held key is
# told from the X server's repeats by asking the server through libxcb.
PACKAGES="build-essential cmake ninja-build pkg-config
qt6-base-dev qt6-base-dev-tools libgl-dev fonts-noto-core qt6-translations-l10n qt6-l10n-tools
libcanberra-dev libcanberra0 libcanberra-pulse libxcb1-dev"
if [ "${1:-}" != --game ]; then
# Offscreen and virtual-display test runs; DejaVu Sans as the only font of a dialog test; a
# private PulseAudio server whose output the sound tests record.
PACKAGES="$PACKAGES xvfb xauth fonts-dejavu-core pulseaudio pulseaudio-utils"
# The window under Wayland (weston, started by the test, and Qt's Wayland plugin), with a window
# manager under X11, and Liberation Sans beside DejaVu Sans for the tool bar's captions.
PACKAGES="$PACKAGES weston qt6-wayland openbox fonts-liberation2"
# Qt's GTK platform theme: tst_palette runs the game under GTK's Adwaita and Adwaita:dark.
PACKAGES="$PACKAGES qt6-gtk-platformtheme"
# Install checks: launcher and AppStream validators, the package build (debian/control's
# Build-Depends beyond the above: debhelper), lintian, hardening-check and dch (devscripts) on
# the packages, autopkgtest and what its tests need, driving the game, and mmdebstrap for the
# throwaway Debian root it runs in.
PACKAGES="$PACKAGES desktop-file-utils appstream dpkg-dev file xdotool x11-utils lintian devscripts
debhelper autopkgtest inotify-tools mmdebstrap"
# The translator's target (lupdate), whose CMake package comes with Qt's tools.
PACKAGES="$PACKAGES qt6-tools-dev"
# The dialogs read through AT-SPI, as a screen reader reads them (tools/check-atspi.sh).
PACKAGES="$PACKAGES dbus-daemon at-spi2-core python3-pyatspi"
# What a blind player hears: Orca and the speech-dispatcher whose generic module the Orca test
# has write into a file (tests/tst_orca.py), dbus-send to see the accessibility bus come up.
PACKAGES="$PACKAGES orca speech-dispatcher dbus-bin"
# The fault tests' file system whose syncs fail (FUSE).
PACKAGES="$PACKAGES fuse3 libfuse3-dev"
# The session manager of the logout test (libSM's and libICE's server side); the game links libICE
# where it is found, to play on when its session manager dies.
PACKAGES="$PACKAGES libsm-dev libice-dev"
# Sanitizer and fuzzing runs: clang with libFuzzer and the sanitizer runtimes, llvm-symbolizer.
PACKAGES="$PACKAGES clang-14 libclang-rt-14-dev llvm-14"
fi

if [ "${GEMINO_EXTRA_PACKAGES:-}" ]; then
    PACKAGES="$PACKAGES $GEMINO_EXTRA_PACKAGES"
fi

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing
