#!/usr/bin/env bash
# The Debian package on a machine that has neither the project nor the cross
# toolchain: in a fresh Debian chroot (from a cached base system) the
# package installed without its recommendations carries its copyright file,
# its manual page (man ombrix-pack, once man-db is there) and the
# inspector, and packs a prebuilt module with no mingw-w64 at all, as a GUI
# and as a console program; then, installed with them (apt brings the cross
# toolchain), an outside project finds the install with find_package,
# packs, and its executable runs under Wine.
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
# A module built here, to pack where no cross compiler is installed.
mkdir -p "$root/work/prebuilt"
x86_64-w64-mingw32-g++-posix -shared -O2 -static -o "$root/work/prebuilt/app.dll" "$here/outside/app.cpp"
chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    DEBIAN_FRONTEND=noninteractive bash -euo pipefail -c '
    cd /work
    command -v x86_64-w64-mingw32-g++-posix >/dev/null && { echo "the base already has the toolchain"; exit 1; }
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends ./'"$(basename "$deb")"' >/dev/null
    ombrix-pack --version
    grep -q "^License: BSD-3-clause-Zstandard$" /usr/share/doc/ombrix-onefile/copyright
    apt-get install -y -qq --no-install-recommends man-db >/dev/null
    MANPAGER=cat man ombrix-pack | grep -q -- "--manifest"
    ombrix-pe-inspect --help | grep -q "^usage: ombrix-pe-inspect"
    command -v x86_64-w64-mingw32-g++-posix >/dev/null && { echo "the package pulled in the toolchain"; exit 1; }
    ombrix-pack -o bare.exe prebuilt/app.dll
    ombrix-pack --console -o bare-console.exe prebuilt/app.dll
    # Installed again with its recommendations: apt weighs them only for a
    # package it installs, not for one already there at that version.
    apt-get remove -y -qq ombrix-onefile >/dev/null
    apt-get install -y -qq ./'"$(basename "$deb")"' >/dev/null
    apt-get install -y -qq --no-install-recommends wine64 ninja-build >/dev/null
    cmake -S outside -B build -G Ninja -DCMAKE_TOOLCHAIN_FILE=/usr/share/ombrix-onefile/mingw-w64-x86_64.cmake \
          -DCMAKE_PREFIX_PATH=/usr >/dev/null
    cmake --build build
    out=$(/usr/share/ombrix-onefile/wine-run build/Outside.exe 2>/dev/null | tr -d "\r")
    echo "$out"
    grep -qx "message: first message" <<<"$out" && grep -qx "plugin: 42" <<<"$out"
    echo "deb check: passed"'
