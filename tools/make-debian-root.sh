#!/bin/bash
# Makes a clean root file system of this machine's Debian release in the folder TARGET (new or
# empty) with mmdebstrap, from the entries for that release in apt's sources here: the same
# mirror, no other network. The rest of the arguments go to mmdebstrap (--variant, --include).
# Run as root; used by tools/check-install.sh (the base of its build root and autopkgtest root) and
# tools/check-fresh.sh (a fresh machine).
#   tools/make-debian-root.sh TARGET [mmdebstrap options...]
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 TARGET [mmdebstrap options...]" >&2; exit 2; }
target=$1; shift
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
sources=$(mktemp -d)
trap 'rm -rf "$sources"' EXIT

# The one-line and deb822 entries whose suite is the release or one of its updates
# (<codename>-updates, <codename>-security).
cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null \
    | awk -v c="$codename" '
        $1 == "deb" { s = ($2 ~ /^\[/) ? $4 : $3; if (s == c || index(s, c "-") == 1) print }' \
    >"$sources/release.list" || true
cat /etc/apt/sources.list.d/*.sources 2>/dev/null \
    | awk -v c="$codename" '
        function flush() { if (keep && !off) printf "%s\n", para; para = ""; keep = 0; off = 0 }
        /^[ \t]*$/ { flush(); next }
        /^#/ { next }
        { para = para $0 "\n" }
        tolower($1) == "suites:" { for (i = 2; i <= NF; i++) if ($i == c || index($i, c "-") == 1) keep = 1 }
        tolower($1) == "enabled:" && tolower($2) == "no" { off = 1 }
        END { flush() }' >"$sources/release.sources" || true
mirrors=()
for f in "$sources/release.list" "$sources/release.sources"; do
    if [ -s "$f" ]; then mirrors+=("$f"); fi
done
[ ${#mirrors[@]} -gt 0 ] || { echo "$0: apt's sources here have no entry for $codename" >&2; exit 1; }
mmdebstrap --mode=root --format=directory "$@" "$codename" "$target" "${mirrors[@]}"
