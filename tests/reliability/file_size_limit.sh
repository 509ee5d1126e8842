#!/usr/bin/env bash
# Runs a command under a file size limit of LIMIT_KIB KiB, exported in bytes
# as RELIABILITY_FILE_SIZE_LIMIT, so the launcher meets a write that takes
# fewer bytes than it was given: one that crosses the limit takes the bytes
# below it and succeeds with the short count (Wine hands it on), and the
# next one fails. SIGXFSZ is ignored, so that this failing write returns an
# error instead of ending the process. The Wine server, which writes the
# prefix's registry, must not run under the limit: unless one is running it
# is started here first, through the emulator that begins COMMAND, and it
# ends 30 s after its last client.
#   file_size_limit.sh LIMIT_KIB EMULATOR PROGRAM...
set -u
limit_kib=$1
shift
"$1" --server -p30 </dev/null >/dev/null 2>&1 || true
trap '' XFSZ
ulimit -f "$limit_kib" || exit 1
export RELIABILITY_FILE_SIZE_LIMIT=$((limit_kib * 1024))
exec "$@"
