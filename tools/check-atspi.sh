#!/bin/sh
# Reads the setup dialog and the statistics list as a screen reader does, through AT-SPI: starts
# a private D-Bus session, Xvfb and the accessibility bus, opens both dialogs by their keys and
# prints the names AT-SPI reports. Fails when a name is not the expected one.
# Usage: tools/check-atspi.sh [path/to/geminogame]   (default: build/geminogame)
set -eu
game=$(realpath "${1:-build/geminogame}")
if [ -z "${GEMINO_ATSPI_INNER:-}" ]; then
    GEMINO_ATSPI_INNER=1 exec dbus-run-session -- "$0" "$game"
fi

export DISPLAY=:$((90 + $$ % 9))
Xvfb "$DISPLAY" -screen 0 1366x768x24 -nolisten tcp >/dev/null 2>&1 & xvfb=$!
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 & bus=$!
config=$(mktemp -d)
trap 'kill $game_pid $bus $xvfb 2>/dev/null; rm -rf "$config"' EXIT
sleep 1
XDG_CONFIG_HOME=$config QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb "$game" >/dev/null 2>&1 &
game_pid=$!
sleep 3

names() {
    /usr/bin/python3 - "$@" <<'PY'
import sys, pyatspi
def walk(acc):
    yield acc
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)
for app in pyatspi.Registry.getDesktop(0):
    if app is not None and app.name == 'Gemino Game':
        for acc in walk(app):
            if acc.getRoleName() in sys.argv[1:]:
                print('%s: %s' % (acc.getRoleName(), acc.name))
PY
}

expect() {
    if ! printf '%s\n' "$found" | grep -qxF "$1"; then
        echo "missing: $1"; status=1
    fi
}

status=0
# No window manager: the game's window is given the keyboard directly.
xdotool search --sync --name '^Gemino Game$' windowfocus --sync
xdotool key ctrl+comma; sleep 1
found=$(names "combo box" image "push button" | grep -v Karte); printf '%s\n' "$found"
expect "combo box: Motive:"; expect "image: Fotos"; expect "push button: Standard"; expect "push button: Verlauf"
xdotool key Down; sleep 1
found=$(names "combo box" image); printf '%s\n' "$found"
expect "combo box: Motive:"; expect "image: Cartoons"
xdotool key Escape; sleep 1
xdotool search --name '^Gemino Game$' windowfocus --sync
xdotool key ctrl+h; sleep 1
found=$(names tree); printf '%s\n' "$found"
expect "tree: Ergebnisliste"
exit $status
