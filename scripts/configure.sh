# Sourced by the scripts that build: installs what is missing and configures
# the two build trees, build/host (native: the packer, host tests) and
# build/windows (the launcher and Windows tests, cross-built).
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
bash scripts/setup.sh
export WINEPREFIX="${WINEPREFIX:-$root/build/wineprefix}"
jobs=$(nproc)

configure_host() {
  cmake -S . -B build/host -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
}

configure_windows() {
  cmake -S . -B build/windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
        -DOMBRIX_PACK="$root/build/host/bin/ombrix-pack" >/dev/null
}

# The host programs the Windows tree's configure needs: the packer, which
# makes every launcher image, the test payload maker and the driver that
# wraps damaged payloads.
build_host_tools() {
  cmake --build build/host -j "$jobs" --target ombrix-pack make_test_payload wrap_unchecked
}
