#!/bin/sh
# Makes the upstream tarball of a release from a commit, the same bytes on every run:
#   tools/make-release-tarball.sh [-o DIR] [COMMIT]
# COMMIT is the release's annotated tag v<version> when it exists, or the commit given (a hash, a
# branch, HEAD); without one, the tag v<version> of HEAD's version when it exists, else HEAD. The
# version is that of the project() line in the commit's CMakeLists.txt. A tag carries a release
# to another clone; a commit hash is enough to make the same tarball again in this one. The
# tarball is written to DIR (default: the current folder) as gemino-game_<version>.orig.tar.xz,
# the name under which dpkg-source looks for it beside the unpacked source (so `-o ..` from the
# top of the tree). It holds what `git archive` takes from the commit, in
# gemino-game-<version>/, without what .gitattributes marks export-ignore (debian/: the
# packaging is not part of the release). git writes the entries in its tree order (sorted by
# path), each with the commit's time, owner root and the modes git knows; neither git nor xz
# (one thread) adds anything that changes from run to run, and the settings that could change
# the bytes are fixed below.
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
version_at() {   # the version of the tree at commit $1
    git -C "$top" show "$1:CMakeLists.txt" | project_version
}
# The tag of a release, when it exists, must be annotated (it names who made it and when).
annotated_tag() {   # $1: tag name; fails when it exists but is not annotated
    type=$(git -C "$top" cat-file -t "refs/tags/$1" 2>/dev/null) || return 0
    [ "$type" = tag ] || fail "$1 is not an annotated tag (git tag -a $1 -m '...' <commit>)"
}
if [ $# -eq 1 ]; then
    ref=$1
    annotated_tag "$ref"
else
    tag=v$(version_at HEAD)
    annotated_tag "$tag"
    if git -C "$top" rev-parse -q --verify "refs/tags/$tag" >/dev/null; then ref=$tag; else ref=HEAD; fi
fi
commit=$(git -C "$top" rev-parse -q --verify "$ref^{commit}") || fail "$ref names no commit"
version=$(version_at "$commit")
[ -n "$version" ] || fail "no version in the project() line of CMakeLists.txt at $ref"
# A version released from a tag is that tag's: another commit under the same name would give
# another tarball of the same file name.
tag=v$version
if tagged=$(git -C "$top" rev-parse -q --verify "refs/tags/$tag^{commit}"); then
    [ "$tagged" = "$commit" ] || fail "$version was released as $tag ($tagged), not from $ref ($commit)"
fi

name=gemino-game-$version
tarball=gemino-game_$version.orig.tar.xz
mkdir -p "$out"
out=$(cd "$out" && pwd)   # git runs in the tree's top folder below
tmp=$(mktemp "$out/.$tarball.XXXXXX")
trap 'rm -f "$tmp" "$tmp.tar"' EXIT
# tar.umask and the line-ending settings would otherwise come from the caller's git config.
git -C "$top" -c tar.umask=0022 -c core.autocrlf=false -c core.eol=lf \
    archive --format=tar --prefix="$name/" -o "$tmp.tar" "$commit"
xz -T1 -9 -c "$tmp.tar" >"$tmp"
rm -f "$tmp.tar"
if tar -tJf "$tmp" | grep -q "^$name/debian/"; then
    fail "the tarball holds debian/: .gitattributes at $ref does not keep it out"
fi
chmod 644 "$tmp"
mv "$tmp" "$out/$tarball"
trap - EXIT
echo "$out/$tarball"
sha256sum "$out/$tarball" | cut -d' ' -f1
