#!/bin/sh
# Makes the upstream tarball of a release from its annotated tag, the same bytes on every run:
#   tools/make-release-tarball.sh [-o DIR] [TAG]
# TAG defaults to v<version> of the project() line in CMakeLists.txt; the tarball is written to
# DIR (default: the current folder) as gemino-game_<version>.orig.tar.xz, the name under which
# dpkg-source looks for it beside the unpacked source (so `-o ..` from the top of the tree).
# It holds what `git archive` takes from the tagged commit, in gemino-game-<version>/, without
# what .gitattributes marks export-ignore (debian/: the packaging is not part of the release).
# Every entry carries the commit's time, and neither git nor xz (one thread) adds anything that
# changes from run to run; the settings that could change the bytes are fixed below.
set -eu

usage() { echo "usage: $0 [-o DIR] [TAG]" >&2; exit 2; }
fail() { echo "make-release-tarball: $*" >&2; exit 1; }

out=.
while getopts o: opt; do
    case $opt in
        o) out=$OPTARG ;;
        *) usage ;;
    esac
done
shift $((OPTIND - 1))
[ $# -le 1 ] || usage

top=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
project_version() {   # the version of the project() line in CMakeLists.txt on stdin
    sed -n 's/^project([A-Za-z]* VERSION \([0-9][0-9.]*\).*/\1/p' | head -n 1
}
if [ $# -eq 1 ]; then
    tag=$1
else
    tag=v$(project_version <"$top/CMakeLists.txt")
fi

# A release is an annotated tag (it names who made it and when), on a tree of that version.
[ "$(git -C "$top" cat-file -t "refs/tags/$tag" 2>/dev/null)" = tag ] \
    || fail "$tag is not an annotated tag (git tag -a $tag -m '...' <commit>)"
version=${tag#v}
tagged=$(git -C "$top" show "$tag^{commit}:CMakeLists.txt" | project_version)
[ "$tagged" = "$version" ] || fail "the tree at $tag is version '$tagged', not $version"

name=gemino-game-$version
tarball=gemino-game_$version.orig.tar.xz
mkdir -p "$out"
out=$(cd "$out" && pwd)   # git runs in the tree's top folder below
tmp=$(mktemp "$out/.$tarball.XXXXXX")
trap 'rm -f "$tmp" "$tmp.tar"' EXIT
# tar.umask and the line-ending settings would otherwise come from the caller's git config.
git -C "$top" -c tar.umask=0022 -c core.autocrlf=false -c core.eol=lf \
    archive --format=tar --prefix="$name/" -o "$tmp.tar" "$tag"
xz -T1 -9 -c "$tmp.tar" >"$tmp"
rm -f "$tmp.tar"
if tar -tJf "$tmp" | grep -q "^$name/debian/"; then
    fail "the tarball holds debian/: .gitattributes at $tag does not keep it out"
fi
chmod 644 "$tmp"
mv "$tmp" "$out/$tarball"
trap - EXIT
echo "$out/$tarball"
sha256sum "$out/$tarball" | cut -d' ' -f1
