#!/bin/sh
# Regenerates every picture, icon and sound cue under resources/ from pinned free-licensed
# sources (fetched into tools/.art-cache/, which git ignores) and from drawing code.
# Usage: tools/make-art.sh [--contact /tmp/contact.png]
# Two runs give byte-identical files. Needs Debian 12's apt and the npm registry.
set -eu

here=$(cd "$(dirname "$0")" && pwd)

# The generator's own tools: Debian's Python with Pillow and NumPy, rsvg-convert for SVG,
# SoX to report on the cues, npm to fetch the npm sources.
PACKAGES="python3 python3-pil python3-numpy librsvg2-bin sox"
missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
command -v npm >/dev/null 2>&1 || missing="$missing npm"
if [ -n "$missing" ]; then
    if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    # shellcheck disable=SC2086
    $SUDO apt-get install -y -qq --no-install-recommends $missing
fi

/usr/bin/python3 "$here/art/make_art.py" "$@"

for cue in "$here/../resources/sounds/"*.wav; do
    printf '%s: ' "$(basename "$cue")"
    sox --i -c "$cue" | tr '\n' ' '
    sox --i -r "$cue" | tr '\n' ' '
    sox --i -D "$cue" | tr '\n' ' '
    sox "$cue" -n stats 2>&1 | awk '/Pk lev dB/ {print "peak dBFS " $4}'
done
