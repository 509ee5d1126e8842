#!/usr/bin/env bash
# Builds what is missing and writes the Debian package of the install to
# build/ombrix-onefile_VERSION_amd64.deb, and the packer and the inspector for
# Windows with their kit, the example and the notices to ship to
# build/ombrix-onefile-VERSION-win64.zip (cmake/win64_zip.cmake); install the
# first with
#     apt-get install ./build/ombrix-onefile_*.deb
# and unpack the second anywhere on Windows.
set -euo pipefail
source "$(dirname "$0")/configure.sh"

configure_host
build_host_tools
# What the package holds besides the packer, as scripts/install.sh builds it.
cmake --build build/host -j "$jobs" --target ombrix-pe-inspect ombrix_pack_man_page
configure_windows
cmake --build build/windows -j "$jobs" --target ombrix_kit ombrix_win64_zip
(cd build/host && cpack --config CPackConfig.cmake -B "$root/build" >/dev/null)
rm -rf "$root/build/_CPack_Packages"
cp build/windows/ombrix-onefile-*-win64.zip "$root/build/"
ls "$root"/build/ombrix-onefile_*_amd64.deb "$root"/build/ombrix-onefile-*-win64.zip
