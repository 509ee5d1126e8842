#!/usr/bin/env bash
# Runs every benchmark once and writes docs/performance.md (and its chart):
# builds what it needs in build/bench-host and build/bench-win, generates the
# corpus with bench/make_corpus.py and packs it (both cached under
# build/bench-cache, keyed by the generator, the packer and the application
# module), then runs the reader benchmark natively and under Wine, the
# start-up, cached-mode, exit-time and program benchmarks under Wine, the
# splash picture's cost under Wine on a virtual display (Xvfb), the native
# context, and
# the packer against the last one that linked with the cross toolchain
# (built once from that revision, which the clone must hold).
#
#     bash scripts/bench.sh [REPETITIONS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# Several repetitions each, medians reported: enough to steady the figures
# on a 2-core machine within a few minutes.
repetitions=${1:-5}
# The packer's default level, so the figures are what a user gets.
level=19
# The last revision whose packer linked each executable with the cross
# toolchain: the "before" of the packer's figures.
linking_packer_revision=3e6a779

host=build/bench-host
win=build/bench-win
cache=build/bench-cache
results=$cache/results
corpus_maker=bench/make_corpus.py
mkdir -p "$cache" "$results"

fail() { echo "bench: error: $*" >&2; exit 1; }
for tool in cmake ninja python3 zstd tar x86_64-w64-mingw32-g++ Xvfb; do
    command -v "$tool" >/dev/null || fail "$tool is missing (run scripts/setup.sh)"
done
cmake/wine-run --version >/dev/null || fail "Wine is missing (run scripts/setup.sh)"
now() { date +%s.%N; }
seconds_since() { python3 -c "import sys; print(f'{float(sys.argv[2]) - float(sys.argv[1]):.3f}')" "$1" "$(now)"; }

echo "== building"
cmake --preset bench-host >/dev/null
cmake --build "$host" -j2 --target ombrix-pack make_test_payload wrap_unchecked reader_bench
pack=$root/$host/bin/ombrix-pack
cmake --preset bench-win >/dev/null
cmake --build "$win" -j2 --target bench_app reader_bench_win startup_bench cache_bench splash_bench trivial_app \
    trivial_window exit_bench bench_launcher_small program_bench program_bench_launchers
app=$root/$win/bench/bench_app.dll

echo "== corpus and payload"
corpus=$cache/corpus
corpus_key=$({ cat "$corpus_maker"; python3 --version; } | sha256sum | cut -c1-16)
if [ "$(cat "$cache/corpus.key" 2>/dev/null)" != "$corpus_key" ] || [ ! -d "$corpus" ]; then
    rm -rf "$corpus" "$cache/corpus.key"
    echo "generating the corpus (about a minute)"
    python3 "$corpus_maker" "$corpus"
    echo "$corpus_key" >"$cache/corpus.key"
fi
payload_key=$(cat "$cache/corpus.key" "$cache/corpus.MANIFEST.txt" "$pack" "$app" | sha256sum | cut -c1-16)-l$level
payload=$cache/corpus-$payload_key.payload
if [ ! -f "$payload" ] || [ ! -f "$payload.pack_seconds" ]; then
    rm -f "$cache"/corpus-*.payload "$cache"/corpus-*.payload.* "$cache"/corpus.frame.zst "$cache"/corpus.tar
    echo "packing at level $level (about a minute on 2 cores)"
    start=$(now)
    "$pack" --payload-only -l "$level" -o "$payload.tmp" "$app" "$corpus"
    seconds_since "$start" >"$payload.pack_seconds"
    mv "$payload.tmp" "$payload"
fi
# The launcher builds embed the payload from one fixed path.
fixed=$root/$win/bench/corpus.payload
cmp -s "$payload" "$fixed" 2>/dev/null || cp "$payload" "$fixed"
cmake --preset bench-win -DOMBRIX_BENCH_PAYLOAD="$fixed" >/dev/null
cmake --build "$win" -j2 --target bench_launcher bench_launcher_keep bench_launcher_windowless bench_launcher_cached \
    bench_launcher_splash bench_launcher_late_child bench_writer_launchers

# Native context inputs, made once per payload: the bare frame and a tar of
# the same files.
frame=$cache/corpus.frame.zst
if [ ! -f "$frame" ]; then
    size=$(stat -c %s "$payload")
    tail -c +4 "$payload" | head -c $((size - 12)) >"$frame"
fi
tarball=$cache/corpus.tar
if [ ! -f "$tarball" ]; then
    staging=$cache/tar-staging
    rm -rf "$staging" && mkdir -p "$staging"
    cp "$app" "$staging/bench_app.dll"
    cp -r "$corpus"/. "$staging"/
    tar -cf "$tarball" -C "$staging" .
    rm -rf "$staging"
fi

echo "== the linking packer ($linking_packer_revision), built once"
before=$root/$cache/linking-packer-$linking_packer_revision
if [ ! -x "$before/host/tools/ombrix-pack" ] || [ ! -f "$before/win/kit/kit.stamp" ]; then
    rm -rf "$before" && mkdir -p "$before/src/build"
    git -C "$root" cat-file -e "$linking_packer_revision^{commit}" 2>/dev/null ||
        fail "revision $linking_packer_revision is not in this clone (a shallow clone? fetch its history)"
    git -C "$root" archive "$linking_packer_revision" | tar -x -C "$before/src"
    ln -s "$root/build/third_party" "$before/src/build/third_party"
    cmake -S "$before/src" -B "$before/host" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$before/host" -j2 --target ombrix-pack make_test_payload >/dev/null
    cmake -S "$before/src" -B "$before/win" -G Ninja -DCMAKE_BUILD_TYPE=Release \
          -DCMAKE_TOOLCHAIN_FILE="$before/src/cmake/mingw-w64-x86_64.cmake" \
          -DOMBRIX_PACK="$before/host/tools/ombrix-pack" >/dev/null
    cmake --build "$before/win" -j2 --target ombrix_kit >/dev/null
fi

load_start=$(cut -d' ' -f1 /proc/loadavg)
windows_path() { echo "Z:${1//\//\\}"; }
export WINEDEBUG=-all
cmake/wine-run wineboot -i >/dev/null 2>&1 || true

echo "== reader benchmark, native"
"$host/bench/reader_bench" "$payload" "$repetitions" | tee "$results/reader_native.txt"
echo "== reader benchmark, Wine"
cmake/wine-run "$win/bench/reader_bench_win.exe" "$(windows_path "$root/$payload")" "$repetitions" \
    | tr -d '\r' | tee "$results/reader_wine.txt"

echo "== start-up benchmark, Wine"
cmake/wine-run "$win/bench/startup_bench.exe" run "$(windows_path "$root/$payload")" \
    "$(windows_path "$root/$win/bench/bench_launcher.exe")" \
    "$(windows_path "$root/$win/bench/bench_launcher_keep.exe")" \
    "$(windows_path "$root/$win/bench/bench_launcher_windowless.exe")" "$repetitions" \
    $(for writers in 0 1 2 4; do echo "$writers=$(windows_path "$root/$win/bench/bench_launcher_w$writers.exe")"; done) \
    "late=$(windows_path "$root/$win/bench/bench_launcher_late_child.exe")" \
    | tr -d '\r' | tee "$results/startup_wine.txt"

echo "== cached mode, Wine"
cmake/wine-run "$win/bench/cache_bench.exe" "$(windows_path "$root/$win/bench/bench_launcher_cached.exe")" \
    "$(windows_path "$root/$win/bench/bench_launcher_cached_w0.exe")" \
    "$(windows_path "$root/$win/bench/bench_launcher.exe")" "$(windows_path "$root/$win/bench/trivial_app.exe")" \
    "$(windows_path "$root/$win/bench/trivial_app_shell32.exe")" \
    "$(windows_path "$root/$win/bench/trivial_app_user32.exe")" "$repetitions" \
    $(for flushers in 2 4 8; do echo "$flushers=$(windows_path "$root/$win/bench/bench_launcher_cached_f$flushers.exe")"; done) \
    | tr -d '\r' | tee "$results/cache_wine.txt"

echo "== exit time, Wine"
cmake/wine-run "$win/bench/exit_bench.exe" "$(windows_path "$root/$win/bench/bench_launcher.exe")" \
    "$(windows_path "$root/$win/bench/bench_launcher_small.exe")" "$repetitions" | tr -d '\r' | tee "$results/exit_wine.txt"

echo "== a program packed as it is, Wine"
cmake/wine-run "$win/bench/program_bench.exe" "$(windows_path "$root/$win/bench/bench_module_small.exe")" \
    "$(windows_path "$root/$win/bench/bench_program_small.exe")" \
    "$(windows_path "$root/$win/bench/bench_program_cached.exe")" \
    "$(windows_path "$root/$win/bench/trivial_app_user32.exe")" "$repetitions" | tr -d '\r' | tee "$results/program_wine.txt"

echo "== the splash picture, Wine on a virtual display"
# Wine draws on the display its server's first program found: the server
# starts again for this step, on an Xvfb display of its own, and again after.
cmake/wine-run --server -k >/dev/null 2>&1 || true
display_fifo=$(mktemp -u) && mkfifo "$display_fifo"
exec {display_pipe}<>"$display_fifo"
rm -f "$display_fifo"
Xvfb -displayfd "$display_pipe" -nolisten tcp -screen 0 1280x1024x24 >/dev/null 2>&1 &
xvfb_pid=$!
read -r -u "$display_pipe" display_number
DISPLAY=":$display_number" cmake/wine-run "$win/bench/splash_bench.exe" \
    "$(windows_path "$root/$win/bench/bench_launcher.exe")" "$(windows_path "$root/$win/bench/bench_launcher_splash.exe")" \
    "$(windows_path "$root/$win/bench/trivial_window.exe")" "$repetitions" 2 4 | tr -d '\r' | tee "$results/splash_wine.txt"
DISPLAY=":$display_number" cmake/wine-run --server -k >/dev/null 2>&1 || true
kill "$xvfb_pid" && wait "$xvfb_pid" 2>/dev/null || true

echo "== native context"
scratch=$cache/tar-scratch
zstd_times=() tar_times=()
for ((i = 0; i < repetitions; i++)); do
    start=$(now)
    zstd -q -d --long=27 -c "$frame" >/dev/null
    zstd_times+=("$(seconds_since "$start")")
    rm -rf "$scratch" && mkdir -p "$scratch" && sync
    start=$(now)
    tar -xf "$tarball" -C "$scratch"
    tar_times+=("$(seconds_since "$start")")
done
rm -rf "$scratch"
echo "bench: zstd_s=${zstd_times[*]} tar_s=${tar_times[*]}" | tr ' ' ',' | sed 's/^bench:,/bench: /; s/,tar_s/ tar_s/' \
    | tee "$results/context_native.txt"

echo "== the packer, before (linking) and after (writing the image itself)"
python3 bench/pack_bench.py --before "$before/host/tools/ombrix-pack" --before-kit "$before/win/kit" \
    --pack "$pack" --wrap-unchecked "$root/$host/tests/support/wrap_unchecked" \
    --kit "$root/$host/share/ombrix-onefile/kit" --app "$app" --corpus "$corpus" --payload "$payload" \
    --scratch "$cache/pack-scratch" --repetitions "$repetitions" | tee "$results/packer.txt"

{
    echo "bench: pack_s=$(cat "$payload.pack_seconds") payload_bytes=$(stat -c %s "$payload") level=$level"
    echo "bench: corpus_files=$(find "$corpus" -type f | wc -l) corpus_folders=$(find "$corpus" -mindepth 1 -type d | wc -l)" \
        "corpus_bytes=$(du -sb "$corpus" | cut -f1)"
    echo "bench: load_start=$load_start load_end=$(cut -d' ' -f1 /proc/loadavg)"
    echo "bench: cpu=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs | tr ' ' '_') cores=$(nproc)"
    echo "bench: wine=$(cmake/wine-run --version) zstd=$(zstd -V | grep -o 'v[0-9.]*' | head -1)"
} | tee "$results/setup.txt"

python3 bench/report.py "$results" docs/performance.md docs/performance.png "bash scripts/bench.sh${1:+ $1}"
echo "== wrote docs/performance.md and docs/performance.png"
