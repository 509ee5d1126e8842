#!/usr/bin/env bash
# Installs the built host and Windows trees into a prefix, moves the prefix,
# and uses it from an outside CMake project: a clean build packs only after
# the plug-in it packs is built, an edit of a packed file repacks, and the
# executable runs under Wine with the moved install's wine-run, as do one
# packed with CACHE and EXTRACT_TO, which keeps its folder where it says, and
# one packed with CONSOLE, a console program, and as its project's
# add_test(COMMAND <target>) runs it. The install holds the manual page,
# which man shows, the licences and the notices to ship; the example
# (examples/hello) builds with it as a project of its own.
#
#   install_test.sh HOST_BUILD WINDOWS_BUILD SCRATCH
set -euo pipefail
host=$1 windows=$2 scratch=$3
here=$(cd "$(dirname "$0")" && pwd)
# The installed wine-run uses the user's prefix; here that is the project's.
WINEPREFIX=$("$here/../../cmake/wine-run" --prefix)
export WINEPREFIX
fail() { echo "FAIL: $*" >&2; exit 1; }
kept_folders() { ls -d "$WINEPREFIX"/drive_c/users/*/[Tt]emp/ombrix_outside_cache/Outside/* 2>/dev/null || true; }
rm -rf "$WINEPREFIX"/drive_c/users/*/[Tt]emp/ombrix_outside_cache
trap 'rm -rf "$WINEPREFIX"/drive_c/users/*/[Tt]emp/ombrix_outside_cache' EXIT

rm -rf "$scratch" && mkdir -p "$scratch"
cmake --install "$host" --prefix "$scratch/first-place" --strip >/dev/null
cmake --install "$windows" --prefix "$scratch/first-place" >/dev/null
mv "$scratch/first-place" "$scratch/prefix"
prefix=$scratch/prefix
for root in "$(realpath "$host")" "$(realpath "$windows")" "$(realpath "$here/../..")"; do
    if grep -rlF "$root" "$prefix" >/dev/null; then
        fail "the install names $root: $(grep -rlF "$root" "$prefix" | head -3)"
    fi
done

# The manual page, as man finds it below the prefix; the inspector's help;
# the licences, in Debian's format, with the texts of the sources.
page=$(MANWIDTH=80 MANPAGER=cat man -M "$prefix/share/man" ombrix-pack 2>&1) || fail "man ombrix-pack: $page"
grep -q -- "--manifest" <<<"$page" && grep -q "EXECUTABLE OPTIONS" <<<"$page" || fail "man ombrix-pack shows: $page"
help=$("$prefix/bin/ombrix-pe-inspect" --help) && grep -q "^usage: ombrix-pe-inspect FILE.exe" <<<"$help" ||
    fail "ombrix-pe-inspect --help: $help"
copyright=$prefix/share/doc/ombrix-onefile/copyright
head -1 "$copyright" | grep -q "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$" ||
    fail "$copyright is not in Debian's format"
for licence in "Zlib" "BSD-3-clause-Zstandard" "ZPL-2.1"; do
    grep -q "^License: $licence$" "$copyright" || fail "$copyright has no $licence text"
done
grep -qF " For Zstandard software" "$copyright" || fail "$copyright lacks Zstandard's own text"
notices=$prefix/share/doc/ombrix-onefile/THIRD-PARTY-NOTICES.txt
grep -qF "For Zstandard software" "$notices" && grep -qF "mingw-w64 runtime (crt startup code" "$notices" ||
    fail "$notices lacks a notice to ship"

cp -r "$here/outside" "$scratch/project"
build=$scratch/project-build
cmake -S "$scratch/project" -B "$build" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$prefix/share/ombrix-onefile/mingw-w64-x86_64.cmake" \
      -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
# One job: the order of a clean build is then the order the build tool
# chose from the dependencies, and the pack must come after the plug-in.
log=$(cmake --build "$build" -j 1 2>&1) || fail "clean build failed: $log"
plugin_line=$(grep -n "Linking CXX shared library.*plugin.dll" <<<"$log" | head -1 | cut -d: -f1)
pack_line=$(grep -n "Packing" <<<"$log" | head -1 | cut -d: -f1)
[ -n "$plugin_line" ] && [ -n "$pack_line" ] && [ "$plugin_line" -lt "$pack_line" ] ||
    fail "the pack did not wait for the plug-in: $log"

run() {
    local out
    out=$("$prefix/share/ombrix-onefile/wine-run" "$build/${1:-Outside.exe}" 2>&1 | tr -d '\r') ||
        fail "${1:-Outside.exe}: $out"
    echo "$out"
}
out=$(run)
grep -qx "message: first message" <<<"$out" && grep -qx "plugin: 42" <<<"$out" || fail "first run printed: $out"
for start in first warm; do
    out=$(run OutsideCached.exe)
    grep -qx "message: first message" <<<"$out" && grep -qx "plugin: 42" <<<"$out" ||
        fail "$start cached start printed: $out"
done
# The console launcher, from the installed kit's console stub: a console
# program (the image's subsystem field, 3), and the same run.
pe_subsystem() { od -An -t u2 -j $(($(od -An -t u4 -j 60 -N 4 "$1") + 92)) -N 2 "$1" | tr -d ' '; }
[ "$(pe_subsystem "$build/OutsideConsole.exe")" = 3 ] && [ "$(pe_subsystem "$build/Outside.exe")" = 2 ] ||
    fail "subsystems: console $(pe_subsystem "$build/OutsideConsole.exe"), default $(pe_subsystem "$build/Outside.exe")"
out=$(run OutsideConsole.exe)
grep -qx "message: first message" <<<"$out" && grep -qx "plugin: 42" <<<"$out" || fail "the console exe printed: $out"
kept=$(kept_folders)
[[ "$(basename "$kept")" =~ ^[0-9a-f]{16}$ ]] && [ -f "$kept/message.txt" ] ||
    fail "the cached exe kept no folder of its payload below %TEMP%\\ombrix_outside_cache\\Outside: '$kept'"

# The packed executable is a target add_test can run: through wine-run.
grep -q "wine-run\" \"$build/Outside.exe\"" "$build/CTestTestfile.cmake" ||
    fail "add_test(COMMAND outside_onefile) does not run Outside.exe through the emulator: $(grep add_test "$build/CTestTestfile.cmake")"
log=$(ctest --test-dir "$build" --output-on-failure 2>&1) || fail "the outside project's tests failed: $log"

# An edit of one packed file repacks, and nothing else needs doing.
before=$(sha256sum "$build/Outside.exe")
sleep 1
printf 'second message' > "$scratch/project/data/message.txt"
log=$(cmake --build "$build" 2>&1) || fail "rebuild failed: $log"
grep -q "Packing" <<<"$log" || fail "an edited packed file did not repack: $log"
[ "$(sha256sum "$build/Outside.exe")" != "$before" ] || fail "the exe did not change"
out=$(run)
grep -qx "message: second message" <<<"$out" || fail "after the edit it printed: $out"
# Nothing changed: nothing repacks.
log=$(cmake --build "$build" 2>&1)
! grep -q "Packing" <<<"$log" || fail "an unchanged project repacked: $log"
# The example, as the zip for Windows carries it: a project of its own that
# finds the install.
cp -r "$here/../../examples/hello" "$scratch/hello"
cmake -S "$scratch/hello" -B "$scratch/hello-build" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$prefix/share/ombrix-onefile/mingw-w64-x86_64.cmake" \
      -DCMAKE_PREFIX_PATH="$prefix" >/dev/null || fail "the example did not configure with the install"
log=$(cmake --build "$scratch/hello-build" 2>&1) || fail "the example did not build with the install: $log"
out=$("$prefix/share/ombrix-onefile/wine-run" "$scratch/hello-build/Hello.exe" first 2>&1 | tr -d '\r') ||
    fail "the example's Hello.exe: $out"
grep -qx "argument 1: first" <<<"$out" && grep -qx "Hello from a file packed beside the application." <<<"$out" ||
    fail "the example's Hello.exe printed: $out"
echo "install test: passed"
