#!/usr/bin/env bash
# Builds what is missing and writes the Debian package of the install to
# build/ombrix-onefile_VERSION_amd64.deb; install it with
#     apt-get install ./build/ombrix-onefile_*.deb
set -euo pipefail
source "$(dirname "$0")/configure.sh"

configure_host
build_host_tools
configure_windows
cmake --build build/windows -j "$jobs" --target ombrix_kit
(cd build/host && cpack --config CPackConfig.cmake -B "$root/build" >/dev/null)
rm -rf "$root/build/_CPack_Packages"
ls "$root"/build/ombrix-onefile_*_amd64.deb
