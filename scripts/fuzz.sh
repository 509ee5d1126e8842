#!/usr/bin/env bash
# Builds the libFuzzer programs in build/fuzz (clang, ASan and UBSan) and
# runs each target for a bounded time, sequentially.
#   scripts/fuzz.sh [SECONDS_PER_TARGET]   default 60
#   scripts/fuzz.sh --smoke                10 s each, for the test suite
# New inputs go to build/fuzz/corpus/<target>; the committed seeds in
# fuzz/corpus/<target> and fuzz/regressions/<target> are read, never
# written. A crash leaves its input in build/fuzz/crashes/<target>/ and
# fails the run: save it under fuzz/regressions/<target>/ once fixed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

seconds=60
if [ "${1:-}" = "--smoke" ]; then
  seconds=10
elif [ -n "${1:-}" ]; then
  seconds=$1
fi
case "$seconds" in ''|*[!0-9]*) echo "error: seconds must be a whole number, got '$seconds'" >&2; exit 2 ;; esac

targets=(payload_walk path_template command_line entry_name module_imports)
build=build/fuzz

command -v clang++ >/dev/null || { echo "error: clang++ not found (run scripts/setup.sh)" >&2; exit 1; }
cmake --preset fuzz >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

mkdir -p "$build/logs"
status=0
for target in "${targets[@]}"; do
  mkdir -p "$build/corpus/$target" "$build/crashes/$target"
  seeds=(fuzz/corpus/"$target")
  [ -d fuzz/regressions/"$target" ] && seeds+=(fuzz/regressions/"$target")
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
           -artifact_prefix="$build/crashes/$target/")
  # The packer's refusals print a line each; at fuzzing speed that is noise.
  [ "$target" = entry_name ] && options+=(-close_fd_mask=2)
  log="$build/logs/$target.log"
  if "$build/fuzz/fuzz_$target" "${options[@]}" "$build/corpus/$target" "${seeds[@]}" >"$log" 2>&1; then
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    corpus=$(ls "$build/corpus/$target" | wc -l)
    echo "fuzz $target: ${seconds} s, ${execs:-?} inputs run, $corpus in corpus, no failure"
  else
    echo "fuzz $target: FAILED, see $log and $build/crashes/$target/" >&2
    tail -n 40 "$log" >&2
    status=1
  fi
done
exit $status
