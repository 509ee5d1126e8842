#!/usr/bin/env bash
# Builds the native pure logic, its unit tests, the packer and its tests and
# the fuzz replay drivers under ASan and UBSan (OMBRIX_SANITIZE=ON) in
# build/sanitize, and runs those tests there; then the unit tests under
# ThreadSanitizer (OMBRIX_SANITIZE_THREAD=ON) in build/sanitize-thread, and
# runs there those of the logic that threads share: the writers' queue and
# their loop, the thread running ahead of the decoder. Any report fails its
# test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=build/sanitize

# The sanitize preset: -O1, what the sanitizers advise, and quicker to build
# than -O2.
cmake --preset sanitize >/dev/null
cmake --build "$build" -j "$(nproc)" --target host_unit_tests packer_unit_tests ombrix-pack ombrix_pack_man_page packer_fixtures make_test_payload \
      fuzz_replay_payload_walk fuzz_replay_path_template fuzz_replay_command_line fuzz_replay_entry_name \
      fuzz_replay_module_imports
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" -R '^(host_unit_tests|packer\.|fuzz_replay\.)'

# ThreadSanitizer: a race between threads is a report, whether or not it
# changed a byte this time.
thread_build=build/sanitize-thread
cmake --preset sanitize-thread >/dev/null
cmake --build "$thread_build" -j "$(nproc)" --target host_unit_tests
TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}" \
    "$thread_build/tests/host/host_unit_tests" --gtest_filter='write_queue*:queued_writer*:run_ahead*'
