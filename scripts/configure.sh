# Sourced by the scripts that build: installs what is missing and configures
# the two build trees, build/host (native: the packer, host tests) and
# build/windows (the launcher and Windows tests, cross-built), as the presets
# of CMakePresets.json say.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
bash scripts/setup.sh
WINEPREFIX=$(cmake/wine-run --prefix)
export WINEPREFIX
jobs=$(nproc)

configure_host() {
  cmake --preset host >/dev/null
}

configure_windows() {
  cmake --preset windows >/dev/null
}

# The host programs the Windows tree's configure needs: the packer, which
# makes every launcher image, the test payload maker and the driver that
# wraps damaged payloads.
build_host_tools() {
  cmake --build build/host -j "$jobs" --target ombrix-pack make_test_payload wrap_unchecked
}
