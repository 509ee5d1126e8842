#!/usr/bin/env bash
# The Debian package on a machine that has neither the project nor the cross
# toolchain: a fresh Debian chroot (as ../shared/tools/fresh-debian-check
# makes it, from its cached base system) installs the package with apt,
# which brings the toolchain; an outside project then finds the install with
# find_package, packs, and its executable runs under Wine.
#
#   bash tests/install/deb_check.sh build/ombrix-onefile_VERSION_amd64.deb BASE.tar
#
# Needs root. Slow (apt fetches the cross toolchain and Wine): not part of
# scripts/test.sh.
set -euo pipefail
deb=$(realpath "$1") base=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
root=$(mktemp -d "${TMPDIR:-/tmp}/ombrix-deb-check.XXXXXX")
cleanup() { for m in dev/pts dev proc sys; do umount -l "$root/$m" 2>/dev/null || true; done; rm -rf "$root"; }
trap cleanup EXIT
tar -C "$root" -xf "$base"
for m in proc sys dev dev/pts; do mkdir -p "$root/$m"; mount --bind "/$m" "$root/$m"; done
mkdir -p "$root/work"
cp "$deb" "$root/work/"
cp -r "$here/outside" "$root/work/outside"
chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    DEBIAN_FRONTEND=noninteractive bash -euo pipefail -c '
    cd /work
    command -v x86_64-w64-mingw32-g++-posix >/dev/null && { echo "the base already has the toolchain"; exit 1; }
    apt-get update -qq
    apt-get install -y -qq ./'"$(basename "$deb")"' >/dev/null
    apt-get install -y -qq --no-install-recommends wine64 ninja-build >/dev/null
    ombrix-pack --version
    cmake -S outside -B build -G Ninja -DCMAKE_TOOLCHAIN_FILE=/usr/share/ombrix-onefile/mingw-w64-x86_64.cmake \
          -DCMAKE_PREFIX_PATH=/usr >/dev/null
    cmake --build build
    out=$(/usr/share/ombrix-onefile/wine-run build/Outside.exe 2>/dev/null | tr -d "\r")
    echo "$out"
    grep -qx "message: first message" <<<"$out" && grep -qx "plugin: 42" <<<"$out"
    echo "deb check: passed"'
