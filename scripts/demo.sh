#!/usr/bin/env bash
# The main job: installs what is missing, builds the packer and the launcher
# kit, packs the example application into one executable with
# `ombrix-pack -o`, and runs it under Wine.
set -euo pipefail
source "$(dirname "$0")/configure.sh"

configure_host
build_host_tools
configure_windows
cmake --build build/windows -j "$jobs" --target ombrix_kit hello_onefile_pack

exe="$root/build/windows/examples/hello/Hello.exe"
echo
echo "== $(basename "$exe"): $(stat -c %s "$exe") bytes, built by ombrix-pack -o"
echo "== running it under Wine with three arguments"
temp_folders() { find "$WINEPREFIX/drive_c/users" -maxdepth 4 -name 'onefile_*' 2>/dev/null | sort; }
before=$(temp_folders)
set +e
"$root/cmake/wine-run" "$exe" "first argument" 'with "quotes"' 'trailing\'
code=$?
set -e
echo "== exit code $code"
left=$(comm -13 <(echo "$before") <(temp_folders) | grep -c . || true)
echo "== extraction folders this run left in %TEMP%: $left"
exit $code
