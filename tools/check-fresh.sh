#!/bin/bash
# Runs the test command as a newcomer does on a fresh Debian machine: a clean root of this
# machine's release (tools/make-debian-root.sh: mmdebstrap from apt's mirror here) with git and
# sudo and nothing else, a normal user with sudo there, a fresh clone of this repository's HEAD
# (committed work only) in that user's home, and ./tools/run-tests.sh started in it by that user
# under env -i with PATH and HOME only: no session bus, no XDG_RUNTIME_DIR. It installs every
# package the suite needs and runs the whole suite, package checks and sanitizer run included:
# about an hour on two cores. Not part of CI.
# The root runs in a mount and PID namespace of its own, with /proc, /dev, /sys, /run and
# /dev/shm of its own kind; everything lives in one temporary folder, removed at the end (or kept
# with --keep for a look). Needs root or sudo. Exits with the test command's status; its output
# is shown as it runs and ends with its closing count.
#   tools/check-fresh.sh [--keep]
set -euo pipefail
cd "$(dirname "$0")/.."
KEEP=""
[ "${1:-}" = --keep ] && KEEP=yes
if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
USER_NAME=newcomer
COMMIT=$(git rev-parse HEAD)

WORK=$(mktemp -d)
chmod 755 "$WORK"
ROOT=$WORK/root
cleanup() {
    if [ -n "$KEEP" ]; then echo "check-fresh: the root is kept in $ROOT"; return; fi
    $SUDO rm -rf --one-file-system "$WORK"
}
trap cleanup EXIT

echo "check-fresh: a clean root in $ROOT"
$SUDO ./tools/make-debian-root.sh "$ROOT" --variant=minbase --include=git,sudo,ca-certificates
# The machine's name known to it, as an installed system has it (sudo looks it up).
echo "127.0.1.1 $(hostname)" | $SUDO tee -a "$ROOT/etc/hosts" >/dev/null
$SUDO chroot "$ROOT" useradd --create-home --shell /bin/bash --groups sudo "$USER_NAME"
echo "$USER_NAME ALL=(ALL:ALL) NOPASSWD: ALL" | $SUDO tee "$ROOT/etc/sudoers.d/$USER_NAME" >/dev/null
$SUDO chmod 440 "$ROOT/etc/sudoers.d/$USER_NAME"

echo "check-fresh: cloning $COMMIT"
# The clone is made from here as the new user makes it there: a bundle of HEAD, cloned in the root.
git bundle create -q "$WORK/head.bundle" HEAD
$SUDO cp "$WORK/head.bundle" "$ROOT/tmp/head.bundle"
$SUDO chmod 644 "$ROOT/tmp/head.bundle"

# /proc, /dev (the machine's devices, FUSE among them), a new /dev/pts, /sys, and tmpfs on /run
# and /dev/shm, in the namespace only.
cat >"$WORK/ns.sh" <<'NS'
set -eu
root=$1; shift
# The root a mount of its own, as / is on a machine: tools that make a namespace of their own
# change its propagation, which a folder that is no mount point refuses.
mount --bind "$root" "$root"
mount -t proc proc "$root/proc"
mount --rbind /dev "$root/dev"
mount -t devpts -o newinstance,ptmxmode=0666,mode=0620,gid=5 devpts "$root/dev/pts"
mount --bind "$root/dev/pts/ptmx" "$root/dev/ptmx"
mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
mount --rbind /sys "$root/sys"
mount -t tmpfs -o mode=755 tmpfs "$root/run"
exec "$@"
NS
as_newcomer() {
    $SUDO unshare --mount --propagation private --pid --fork --mount-proc sh "$WORK/ns.sh" "$ROOT" \
        chroot --userspec="$USER_NAME:$USER_NAME" --groups=sudo "$ROOT" \
        env -i PATH=/usr/local/bin:/usr/bin:/bin:/usr/games HOME="/home/$USER_NAME" "$@"
}
as_newcomer sh -c 'cd && git clone -q /tmp/head.bundle gemino-game && cd gemino-game \
    && git checkout -q -B main '"$COMMIT"

echo "check-fresh: ./tools/run-tests.sh as $USER_NAME"
start=$(date +%s)
status=0
as_newcomer sh -c 'cd ~/gemino-game && exec ./tools/run-tests.sh' || status=$?
echo "check-fresh: ./tools/run-tests.sh as $USER_NAME in a fresh root exited with $status after $(( ($(date +%s) - start) / 60 )) min"
exit "$status"
