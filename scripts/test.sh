#!/usr/bin/env bash
# Installs what is missing, builds the host tools and the Windows launcher,
# and runs every test: natively, then under Wine.
set -euo pipefail
source "$(dirname "$0")/configure.sh"

configure_host
cmake --build build/host -j "$jobs"
configure_windows
cmake --build build/windows -j "$jobs"

# One Wine server for the whole run, so each test program starts quickly.
# Its helper services are started here with no standard streams: started by
# a test instead, they would inherit CTest's output pipe and keep it open.
# So is its desktop process, which Wine starts for the first window (every
# launcher's parent opens one) with that program's standard error, and ends
# once no program is left on the desktop: a program that waits there for the
# whole run keeps the one started here.
(cmake/wine-run 'C:\windows\system32\explorer.exe' /desktop </dev/null >/dev/null 2>&1 &)
(cmake/wine-run cmd.exe /c "ping -n 86400 127.0.0.1" </dev/null >/dev/null 2>&1 &)
status=0
# The pure logic under AddressSanitizer and UndefinedBehaviorSanitizer, and
# a short pass of every fuzz target.
bash scripts/sanitize.sh || status=1
bash scripts/fuzz.sh --smoke || status=1
ctest --test-dir build/host --output-on-failure -j "$jobs" || status=1
ctest --test-dir build/windows --output-on-failure -j "$jobs" || status=1
cmake/wine-run --server -k >/dev/null 2>&1 || true
exit $status
