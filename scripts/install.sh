#!/usr/bin/env bash
# Builds what is missing and installs ombrix-pack, the launcher kit, the
# CMake package and the cross toolchain file into PREFIX:
#
#     bash scripts/install.sh PREFIX
#
# Nothing installed points back into this checkout or its build trees: the
# packer finds its kit relative to itself, the CMake package relative to its
# own file, so PREFIX can be moved and the build trees deleted.
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: bash scripts/install.sh PREFIX" >&2; exit 2; }
prefix=$(realpath -m "$1")
source "$(dirname "$0")/configure.sh"

configure_host
build_host_tools
configure_windows
cmake --build build/windows -j "$jobs" --target ombrix_kit
cmake --install build/host --prefix "$prefix" --strip >/dev/null
cmake --install build/windows --prefix "$prefix" >/dev/null
echo "install: $("$prefix/bin/ombrix-pack" --version) in $prefix"
