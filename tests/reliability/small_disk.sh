#!/usr/bin/env bash
# Runs a command with a 2 MiB tmpfs mounted at MOUNTPOINT and exported, as
# the Windows program sees it (drive Z:), in RELIABILITY_SMALL_DISK, so the
# launcher meets a really full disk. Mounting needs root: without it this
# fails, it does not skip.
#   small_disk.sh MOUNTPOINT COMMAND...
set -u
mountpoint=$1
shift
mkdir -p "$mountpoint" || exit 1
if mountpoint -q "$mountpoint"; then umount "$mountpoint" || umount -l "$mountpoint"; fi
if ! mount -t tmpfs -o size=2m ombrix_small_disk "$mountpoint"; then
    echo "small_disk.sh: error: cannot mount a 2 MiB tmpfs at $mountpoint (needs root)" >&2
    exit 1
fi
export RELIABILITY_SMALL_DISK="Z:${mountpoint//\//\\}"
"$@"
status=$?
umount "$mountpoint" || umount -l "$mountpoint"
exit $status
