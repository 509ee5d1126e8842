#!/usr/bin/env bash
# Builds ombrix-pack, ombrix-pe-inspect, the manual page and the launcher
# kit, and installs them with the CMake package, the cross toolchain file
# and the licences into PREFIX:
#
#     bash scripts/install.sh PREFIX
#
# Needs only what building them needs (scripts/setup.sh --build), no test
# tool; as a user other than root it installs no package, and names in one
# line those that are missing. Its build trees are its own
# (build/install-host, build/install-windows: presets of
# CMakePresets.json), so the test trees stay as they are.
#
# Nothing installed points back into this checkout or its build trees: the
# packer finds its kit relative to itself, the CMake package relative to its
# own file, so PREFIX can be moved and the build trees deleted.
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: bash scripts/install.sh PREFIX" >&2; exit 2; }
prefix=$(realpath -m "$1")
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh --build
jobs=$(nproc)

cmake --preset install-host >/dev/null
cmake --build build/install-host -j "$jobs" --target ombrix-pack ombrix-pe-inspect ombrix_pack_man_page
cmake --preset install-windows >/dev/null
cmake --build build/install-windows -j "$jobs" --target ombrix_kit
cmake --install build/install-host --prefix "$prefix" --strip >/dev/null
cmake --install build/install-windows --prefix "$prefix" >/dev/null
echo "install: $("$prefix/bin/ombrix-pack" --version) in $prefix"
