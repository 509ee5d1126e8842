#!/usr/bin/env bash
# A kept folder is on the disk before it is published: the first start of
# a cached launcher flushes each file it writes before it renames the
# folder into place, and the default mode's run folder, removed at the end
# of the run, flushes nothing. Under Wine, FlushFileBuffers is fsync(2), so
# strace counts the flushes in the test program's processes (the launchers
# it starts included) while it runs one start of each mode.
#   flush_check.sh EMULATOR CACHE_TESTS
set -euo pipefail
emulator=$1
tests=$2
command -v strace >/dev/null || { echo "flush_check: strace is missing (run scripts/setup.sh)" >&2; exit 1; }
trace=$(mktemp)
trap 'rm -f "$trace"' EXIT

# flushes GTEST_FILTER: how many fsync calls the test's processes made.
flushes() {
    strace -f -qq -e trace=fsync,fdatasync -o "$trace" "$emulator" "$tests" --gtest_filter="$1" >/dev/null
    grep -c 'fsync(' "$trace" || true
}

status=0
# cache_app packs six files, and the folder has its stamp besides.
cached=$(flushes 'cache.first_start_unpacks_into_the_payloads_folder_and_runs_in_its_own_process')
[ "$cached" -ge 7 ] || { echo "flush_check: the cached first start flushed $cached files, not its 7" >&2; status=1; }
fresh=$(flushes 'extract_to.default_mode_unpacks_where_the_template_says_and_removes_the_folder')
[ "$fresh" -eq 0 ] || { echo "flush_check: the default mode flushed $fresh times; its folder lasts one run" >&2; status=1; }
echo "flush_check: cached first start $cached flushes, default mode $fresh"
exit $status
