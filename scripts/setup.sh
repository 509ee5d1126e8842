#!/usr/bin/env bash
# Installs what is missing on a fresh Debian bookworm machine, and fetches
# the sources the Windows build compiles: the decoder's, and the Lua
# interpreter's, a command-line program the console launcher's tests pack.
# Quick when everything is already there.
#
#     bash scripts/setup.sh           everything the build, the tests and the demo need
#     bash scripts/setup.sh --build   only what building the packer and its kit needs
#                                     (scripts/install.sh)
#
# Run by a user other than root, it installs nothing: when every package is
# there it fetches the sources itself (apt-get source needs no root) into
# build/third_party; otherwise, or when the machine lists no Debian source
# packages, it names in one line what root must run, and fails. Run by root
# in a checkout that is another user's, it does only what needs root:
# installs the packages and enables the source lists (then, as that user,
# the same command fetches the sources), and writes nothing into the
# checkout, which stays its owner's.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
third_party="$root/build/third_party"

# The packer and the launcher's kit: native and cross compilers, CMake,
# libzstd, the PNG decoder's header; dpkg-dev for the decoder's sources.
build_packages=(g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev binutils-mingw-w64-x86-64
                cmake ninja-build pkg-config g++ libzstd-dev libstb-dev dpkg-dev)
# The tests, the demo, the benchmarks and the fuzzers.
test_packages=(wine64 zstd googletest libgtest-dev osslsigncode openssl fonts-dejavu-core python3 clang
               libclang-rt-14-dev imagemagick strace man-db groff-base xvfb)
# Debian source packages, each unpacked once into build/third_party: the
# package, the folder apt-get source makes, the folder it is kept as, and a
# file that shows it is complete.
build_sources=(libzstd 'libzstd-1.5.4*' zstd-1.5.4 lib/zstd.h)
test_sources=(lua5.4 'lua5.4-5.4.4*' lua5.4-5.4.4 src/lua.h)
case "${1:-}" in
  "") packages=("${build_packages[@]}" "${test_packages[@]}") sources=("${build_sources[@]}" "${test_sources[@]}") ;;
  --build) packages=("${build_packages[@]}") sources=("${build_sources[@]}") ;;
  *) echo "usage: bash scripts/setup.sh [--build]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

need_src=0
for ((i = 0; i < ${#sources[@]}; i += 4)); do
  [ -f "$third_party/${sources[i + 2]}/${sources[i + 3]}" ] || need_src=1
done

# Whether apt lists the source packages to fetch: Debian's source lists are
# enabled and were downloaded.
sources_listed() {
  local i
  for ((i = 0; i < ${#sources[@]}; i += 4)); do
    apt-cache showsrc "${sources[i]}" 2>/dev/null | grep -q '^Package: ' || return 1
  done
}
lists_ready=1
[ "$need_src" = 0 ] || sources_listed || lists_ready=0

if [ "$(id -u)" != 0 ] && { [ ${#missing[@]} -gt 0 ] || [ "$lists_ready" = 0 ]; }; then
  if [ "$lists_ready" = 1 ]; then
    echo "setup: missing packages; as root: apt-get install ${missing[*]}" >&2
  else
    echo "setup: ${missing[*]:+missing packages (${missing[*]}) and }Debian's source packages are not listed;" \
         "as root: bash $root/scripts/setup.sh ${1:-}" >&2
  fi
  exit 1
fi

# Root in another user's checkout: the packages and the source lists only.
owner=$(stat -c %u "$root")
others_checkout=0
[ "$(id -u)" != 0 ] || [ "$owner" = 0 ] || others_checkout=1

# Root's part: the source lists where apt keeps its configuration
# (APT_CONFIG may move it), refreshed with the package lists, and the
# packages.
if [ "$(id -u)" = 0 ]; then
  if [ "$need_src" = 1 ]; then
    apt_etc=$(apt-config shell apt_etc Dir::Etc/d | sed -n "s/^apt_etc='\(.*\)'$/\1/p")
    bash "$root/scripts/enable-deb-src.sh" "${apt_etc%/}"
  fi
  if [ ${#missing[@]} -gt 0 ] || [ "$need_src" = 1 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
  fi
  if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
fi
if [ "$others_checkout" = 1 ]; then
  user=$(id -nu "$owner" 2>/dev/null || echo "$owner")
  echo "setup: packages and source lists ready; this checkout is $user's:" \
       "as $user, the same command fetches the sources into it"
  exit 0
fi

for ((i = 0; i < ${#sources[@]}; i += 4)); do
  package=${sources[i]} made=${sources[i + 1]} dir=${sources[i + 2]} check_file=${sources[i + 3]}
  [ ! -f "$third_party/$dir/$check_file" ] || continue
  mkdir -p "$third_party"
  work=$(mktemp -d)
  (cd "$work" && apt-get source -qq "$package" >/dev/null 2>&1)
  src=$(find "$work" -maxdepth 1 -type d -name "$made" | head -1)
  [ -n "$src" ] || { echo "setup: error: apt-get source $package gave no $dir tree" >&2; exit 1; }
  rm -rf "${third_party:?}/$dir" && mv "$src" "$third_party/$dir" && rm -rf "$work"
  [ -f "$third_party/$dir/$check_file" ] || { echo "setup: error: $package sources not found" >&2; exit 1; }
done

[ "${1:-}" != --build ] || exit 0

# A Wine prefix of the project's own, created once.
wine_run=$root/cmake/wine-run
WINEPREFIX=$("$wine_run" --prefix)
export WINEPREFIX
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "setup: creating Wine prefix $WINEPREFIX"
  "$wine_run" wineboot -i >/dev/null 2>&1 || true
  "$wine_run" --server -w || true
  [ -f "$WINEPREFIX/system.reg" ] || { echo "setup: error: Wine prefix was not created" >&2; exit 1; }
fi

# No crash dialog and no debugger for programs that crash under test: an
# unhandled exception ends the process at once, as on a machine without a
# debugger, instead of waiting for a click nobody makes.
if [ ! -f "$WINEPREFIX/.ombrix-no-crash-dialog" ]; then
  "$wine_run" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
  "$wine_run" reg delete 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /f >/dev/null 2>&1 || true
  "$wine_run" --server -w || true
  touch "$WINEPREFIX/.ombrix-no-crash-dialog"
fi
