#!/usr/bin/env bash
# Installs what is missing, builds the host tools and the Windows launcher,
# and runs every test: natively, then under Wine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
export WINEPREFIX="${WINEPREFIX:-$root/build/wineprefix}"
jobs=$(nproc)

cmake -S . -B build/host -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/host -j "$jobs"
cmake -S . -B build/windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
      -DOMBRIX_PACK="$root/build/host/tools/ombrix-pack" >/dev/null
cmake --build build/windows -j "$jobs"

# One Wine server for the whole run, so each test program starts quickly.
# Its helper services are started here with no standard streams: started by
# a test instead, they would inherit CTest's output pipe and keep it open.
/usr/lib/wine/wineserver -p >/dev/null 2>&1 || true
cmake/wine-run cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
status=0
ctest --test-dir build/host --output-on-failure -j "$jobs" || status=1
ctest --test-dir build/windows --output-on-failure -j "$jobs" || status=1
/usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
exit $status
