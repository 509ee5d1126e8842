#!/usr/bin/env python3
"""Turns the "bench:" lines that scripts/bench.sh collected into
docs/performance.md and a PNG chart of the start-up phases.

    report.py RESULTS_DIR OUT.md OUT.png COMMAND

The hand-written findings in bench/findings.md are appended, with their
{key:format} fields filled from the start-up run (memory keys as
released_child_ws_mb).
"""
import statistics, subprocess, sys
from pathlib import Path


def bench_values(path):
    values = {}
    for line in Path(path).read_text().splitlines():
        if not line.startswith("bench: "):
            continue
        prefix = ""
        for item in line[len("bench: "):].split(" "):
            key, _, value = item.partition("=")
            if key == "memory":
                prefix = value + "."
                continue
            values[prefix + key] = value
    return values


def fill_findings(text, values):
    numbers = {}
    for key, value in values.items():
        try:
            numbers[key.replace(".", "_")] = float(value)
        except ValueError:
            numbers[key.replace(".", "_")] = value
    try:
        return text.format_map(numbers)
    except (KeyError, ValueError) as error:
        sys.exit(f"report.py: error: bench/findings.md: can't fill {error} from the start-up run")


def median_of_list(text):
    return statistics.median(float(x) for x in text.split(",") if x)


FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def chart(path, bars):
    """Draws horizontal bars with ImageMagick (no SVG reader needed); each bar
    is (label, [(ms, colour), ...]) stacked."""
    width, left, row, top = 900, 230, 34, 40
    scale_max = max(sum(ms for ms, _ in parts) for _, parts in bars) * 1.12
    height = top + row * len(bars) + 10
    draw = ["-fill", "black", "-pointsize", "15",
            "-draw", "text 10,24 'Start-up phases under Wine and native context, medians in ms'",
            "-pointsize", "13"]
    for i, (label, parts) in enumerate(bars):
        y = top + i * row
        draw += ["-fill", "black", "-draw", f"text 10,{y + 18} '{label}'"]
        x = left
        for ms, colour in parts:
            w = (width - left - 70) * ms / scale_max
            draw += ["-fill", colour, "-draw", f"rectangle {x:.1f},{y + 4} {x + w:.1f},{y + row - 6}"]
            x += w
        total = sum(ms for ms, _ in parts)
        draw += ["-fill", "black", "-draw", f"text {x + 6:.1f},{y + 18} '{total:.0f}'"]
    if not Path(FONT).exists():
        sys.exit(f"report.py: error: font {FONT} is missing (fonts-dejavu-core)")
    subprocess.run(["convert", "-size", f"{width}x{height}", "xc:white", "-font", FONT] + draw + [path], check=True)


def packer_section(p, f, reps, payload_mb, corpus_mb):
    """The packer against the last one that linked each executable with the
    cross toolchain (bench/pack_bench.py)."""
    md = ["## Packing\n"]
    md.append("`bench/pack_bench.py`, one run: `ombrix-pack` as built now (it writes each executable itself "
              "from the kit's stub image) against the last packer that linked each executable with the cross "
              "toolchain (revision `3e6a779`, built by scripts/bench.sh from this clone's history), default "
              "threads, each run on its own with nothing else of the benchmark in between. Wall and CPU "
              "times are medians; CPU time and peak resident memory count the packer and every program it "
              "ran (`wait4`). Goals: the executable step at most 0.1 of the link, a whole pack at `-l 3` at "
              "most 0.7 of before, and under 1 GiB of memory whatever the input.\n")
    md.append("| | before (link) | after (write) | after / before | goal |")
    md.append("| --- | ---: | ---: | ---: | ---: |")

    def row(label, key, runs, goal=""):
        before, after = f(p, key + "_before_s"), f(p, key + "_after_s")
        md.append(f"| {label} ({runs}), wall | {before:.2f} s | {after:.2f} s | **{after / before:.3f}** | {goal} |")
        md.append(f"| {label}, CPU | {f(p, key + '_before_cpu_s'):.2f} s | {f(p, key + '_after_cpu_s'):.2f} s | "
                  f"{f(p, key + '_after_cpu_s') / f(p, key + '_before_cpu_s'):.3f} | |")
        md.append(f"| {label}, peak memory | {f(p, key + '_before_peak_mb'):.0f} MB | "
                  f"{f(p, key + '_after_peak_mb'):.0f} MB | | |")

    row(f"finished payload ({payload_mb:.1f} MB) to finished executable", "exe", f"median of {reps}", "at most 0.1")
    row(f"whole pack of the corpus, `-l 3`", "pack3", f"median of {reps}", "at most 0.7")
    row(f"whole pack of the corpus, `-l 19` (the default)", "pack19", "one run")
    md.append("")
    md.append("Against the zstd tool on the same files, in the same run: `tar -cf - | zstd -L --long=27 -T2` "
              "(the tar stream holds the files without the packer's module, which is 4 KiB). Goal at `-l 19`: "
              "time at most 1.0x the tool's, payload at most 1.01x its size.\n")
    md.append("| level | ombrix-pack | zstd tool | time ratio | ombrix-pack bytes | zstd tool bytes | size ratio |")
    md.append("| ---: | ---: | ---: | ---: | ---: | ---: | ---: |")
    for level in ("3", "19"):
        ours, tool = f(p, f"pack{level}_after_s"), f(p, f"zstd{level}_tool_s")
        ours_bytes, tool_bytes = f(p, f"pack{level}_exe_bytes"), f(p, f"zstd{level}_tool_bytes")
        md.append(f"| {level} | {ours:.1f} s | {tool:.1f} s | **{ours / tool:.3f}** | {ours_bytes:,.0f} | "
                  f"{tool_bytes:,.0f} | **{ours_bytes / tool_bytes:.4f}** |")
    large_gib = f(p, "large_input_bytes") / 2**30
    md.append("")
    md.append(f"Memory whatever the input: the corpus packed seven times over (`--add`, {large_gib:.2f} GiB of "
              f"files), one run each. Before, the compressor buffered jobs of four windows and the linker held "
              f"the payload; after, jobs of 32 MiB and as many workers as fit 900 MB at the level, the "
              f"payload written straight into the output.\n")
    md.append("| input | level | wall | CPU | peak memory |")
    md.append("| --- | ---: | ---: | ---: | ---: |")
    md.append(f"| corpus ({corpus_mb:.0f} MB), after | 3 | {f(p, 'pack3_after_s'):.1f} s | "
              f"{f(p, 'pack3_after_cpu_s'):.1f} s | {f(p, 'pack3_after_peak_mb'):.0f} MB |")
    md.append(f"| corpus ({corpus_mb:.0f} MB), after | 19 | {f(p, 'pack19_after_s'):.1f} s | "
              f"{f(p, 'pack19_after_cpu_s'):.1f} s | {f(p, 'pack19_after_peak_mb'):.0f} MB |")
    md.append(f"| {large_gib:.2f} GiB, before | 3 | {f(p, 'large3_before_s'):.1f} s | "
              f"{f(p, 'large3_before_cpu_s'):.1f} s | {f(p, 'large3_before_peak_mb'):.0f} MB |")
    md.append(f"| {large_gib:.2f} GiB, after | 3 | {f(p, 'large3_after_s'):.1f} s | "
              f"{f(p, 'large3_after_cpu_s'):.1f} s | {f(p, 'large3_after_peak_mb'):.0f} MB |")
    md.append(f"| {large_gib:.2f} GiB, after | 19 | {f(p, 'large19_after_s'):.1f} s | "
              f"{f(p, 'large19_after_cpu_s'):.1f} s | {f(p, 'large19_after_peak_mb'):.0f} MB |")
    md.append("")
    return md


WRITER_COUNTS = (0, 1, 2, 4)
DEFAULT_WRITERS = 2


def writers_section(start, f, decode, write, reps):
    """The launcher with 0 (the decoding thread writes each file itself, as
    before writer threads), 1, 2 and 4 writer threads, started in turn."""
    md = ["### Writer threads\n"]
    md.append(f"The same launcher built with `OMBRIX_BENCH_WRITER_THREADS` = 0, 1, 2 and 4 (`launcher/main.cpp`; "
              f"payload/extract.h), one start of each in turn per repetition, medians of {reps}; 0 is the "
              f"launcher before writer threads, whose decoding thread writes each file as it decodes it (the "
              f"\"one writer\" variant). The shipped launcher starts {DEFAULT_WRITERS}. Parent memory from one "
              f"more start of each, as above.\n")
    md.append("| writer threads | T_extract | T_total | T_extract / (T_decode + T_write) | T_extract / one writer's "
              "| parent peak working set | parent peak pagefile usage |")
    md.append("| --- | ---: | ---: | ---: | ---: | ---: | ---: |")
    one = f(start, "writers_0_extract_ms")
    for n in WRITER_COUNTS:
        e = f(start, f"writers_{n}_extract_ms")
        label = {0: "0 (one writer: the decoding thread)", DEFAULT_WRITERS: f"{n} (shipped)"}.get(n, str(n))
        md.append(f"| {label} | {e:.0f} ms | {f(start, f'writers_{n}_total_ms'):.0f} ms | {e / (decode + write):.3f} "
                  f"| {e / one:.3f} | {f(start, f'writers_{n}_parent_peak_ws_mb'):.1f} MB "
                  f"| {f(start, f'writers_{n}_parent_peak_pagefile_mb'):.1f} MB |")
    md.append("")
    md.append("Why two: the decoding thread decodes, the thread running ahead of it takes its first touches of "
              "fresh memory (profile findings, item 6), and the writers take the files', each 4 KiB written "
              "being a new page of the system's file cache. On two cores one writer thread already moves all "
              "the writing off the decoding thread, and on a quiet machine here one and two writers come close "
              "and trade places from run to run (a quiet run on 2026-12-14 before the one above: one writer "
              "thread 0.65, two 0.66, four 0.71 of the one-writer start; four are more threads to schedule on "
              "two cores). Under load two did better than one (a run at a load of 5 to 10, before the thread "
              "running ahead: one writer thread 0.92, two 0.69, four 0.66 of the one-writer start): a second "
              "overlaps one file's creation and close, what dominates the hundreds of small files, with "
              "another's writes. On a Windows machine whose real-time scanner holds each freshly closed file "
              "for a moment, a second writer goes on while the first waits. The number is one constant "
              "(`default_writer_threads`, payload/extract.h). The queue's pieces (32 MiB at most) and the "
              "window's pages faulted in ahead of the decoder show in the parent's peak working set. T_decode "
              "and T_write are measured apart, in-process and at other moments of the run than the launchers' "
              "starts; the comparison with the one-writer launcher, started in the same rounds, is the steadier "
              "figure.\n")
    return md


def program_section(program, f):
    module_run, program_run = f(program, "module_run_ms"), f(program, "program_run_ms")
    trivial_run, trivial, warm = f(program, "trivial_run_ms"), f(program, "trivial_ms"), f(program, "program_warm_ms")
    md = ["## A program packed as it is\n"]
    md.append("`bench/windows/program_bench.cpp`, one run: the benchmark's application alone (no corpus), packed "
              "as a module (`bench_app.dll`) and, the same code built as an ordinary windowed program "
              "(`bench_program.exe`, whose `wmain` calls the same function), packed as it is, so that the kit's "
              "runner starts it in a process of its own; the trivial program importing SHELL32 and USER32 as "
              "the yardstick. Whole runs go from just before `CreateProcessW` until the wait on the launcher "
              "returns; starts until the program's entry records its time stamp. In turn, each after a 300 ms "
              f"pause; medians of {program['repetitions']}.\n")
    md.append("| run | ms | ratio | goal |")
    md.append("| --- | ---: | ---: | ---: |")
    md.append(f"| trivial program, whole run | {trivial_run:.0f} | | |")
    md.append(f"| trivial program, start to its entry | {trivial:.0f} | | |")
    md.append(f"| default mode, module, whole run | {module_run:.0f} | | |")
    md.append(f"| default mode, program packed as it is, whole run | {program_run:.0f} | "
              f"**{(program_run - module_run) / trivial:.2f}** trivial starts more than the module's | at most 1 |")
    md.append(f"| cached, program packed as it is, warm start to the program's entry | {warm:.0f} | "
              f"**{warm / trivial:.2f}** of the trivial start | at most 2 |")
    md.append("")
    return md


def exit_section(exit_times, f, start):
    """The time from the application's return to the launcher's end, around
    the corpus and around a small payload (bench/windows/exit_bench.cpp)."""
    corpus, small = f(exit_times, "exit_corpus_ms"), f(exit_times, "exit_small_ms")
    return [
        "### Exit time\n",
        "`bench/windows/exit_bench.cpp`, one run: the shipped launcher around the corpus and around a small "
        "payload (the application module alone), one start of each in turn, every start 300 ms after the last. "
        "Each time runs from the return of run_code, as `bench_app` records it, until the wait on the launcher "
        "returns: the child's end, the parent's wake-up, the stop of the sweep of abandoned runs beside it (a "
        "wait of at most 0.2 s), the deletion of the run folder and the parent's end. The small payload leaves "
        "nearly nothing to delete, so a clean-up that waits for nothing (a fixed pause, a join that sits out a "
        f"timer) shows there at its full length; medians of {exit_times['exit_repetitions']}.\n",
        "| launcher (default mode) | ms |",
        "| --- | ---: |",
        f"| the corpus ({start['entries']} files) | {corpus:.0f} |",
        f"| a small payload (the application module alone) | {small:.0f} |",
        "",
    ]


def splash_section(splash):
    """The splash picture's cost against T_extract, and its first window
    against a trivial windowed program's, quiet and beside busy loops, all
    from one run of splash_bench."""
    def f(k):
        if k not in splash:
            sys.exit(f"report.py: error: no {k}= in the splash results (rerun scripts/bench.sh)")
        return float(splash[k])
    plain, pictured = f("splash_plain_extract_ms"), f("splash_extract_ms")
    md = [
        "## The splash picture under Wine\n",
        "`bench/windows/splash_bench.cpp`, one run, on a virtual display (Xvfb, 1280x1024) that Wine's "
        "server of this step alone draws on. Each repetition starts the default-mode launcher above, "
        "the same payload packed with `--splash` of a 320x200 picture (`bench/make_picture.py`), and that "
        "one again while a thread of the driver looks for the first mapped window of the process it "
        "started every millisecond, then a trivial windowed program (`bench/windows/trivial_window.cpp`, "
        "linked by the launcher's recipe, a 320x200 popup window shown at once) the same way; then the "
        "last two again beside 2 and beside 4 busy loops (a process of that many spinning threads at "
        "normal priority). Every start waits 300 ms first. Times run from just before `CreateProcessW`; "
        f"medians of {splash['splash_repetitions']}. Goals: the picture's first window within +30 ms of "
        "the trivial program's, quiet and beside two loops; T_extract with the picture at most +2 % of "
        "without.\n",
        "| start | ms | against | goal |",
        "| --- | ---: | ---: | ---: |",
        f"| without a picture, to run_code (T_extract) | {plain:.0f} | | |",
        f"| with the picture, to run_code | {pictured:.0f} | **{(pictured - plain) / plain:+.3f}** of "
        f"T_extract | at most +0.02 |",
    ]
    rows = [("quiet", "first_paint_ms", "trivial_window_ms")]
    for loops in (2, 4):
        if f"busy_{loops}_first_paint_ms" in splash:
            rows.append((f"beside {loops} busy loops", f"busy_{loops}_first_paint_ms",
                         f"busy_{loops}_trivial_window_ms"))
    for label, picture_key, trivial_key in rows:
        picture, trivial = f(picture_key), f(trivial_key)
        goal = "within +30 ms" if "4" not in label else ""
        md.append(f"| {label}: trivial windowed program, to its first window | {trivial:.0f} | | |")
        md.append(f"| {label}: the picture's first window | {picture:.0f} | **{picture - trivial:+.0f} ms** | "
                  f"{goal} |")
    md.append("")
    return md


def main():
    results, md_path, png_path, command = sys.argv[1:5]
    r = Path(results)
    native = bench_values(r / "reader_native.txt")
    wine = bench_values(r / "reader_wine.txt")
    start = bench_values(r / "startup_wine.txt")
    setup = bench_values(r / "setup.txt")
    context = bench_values(r / "context_native.txt")
    cache = bench_values(r / "cache_wine.txt")
    # The packer's benchmark packs the corpus many times at level 19: on a
    # loaded machine it may be left out of a run, and its section with it.
    packer = bench_values(r / "packer.txt") if (r / "packer.txt").exists() else None
    splash = bench_values(r / "splash_wine.txt")
    program = bench_values(r / "program_wine.txt")
    exit_times = bench_values(r / "exit_wine.txt")
    def f(d, k):
        if k not in d:
            sys.exit(f"report.py: error: no {k}= in the results under {results} (rerun scripts/bench.sh)")
        return float(d[k])
    decode, write = f(start, "decode_ms"), f(start, "write_ms")
    extract, total, cleanup = f(start, "extract_ms"), f(start, "total_ms"), f(start, "cleanup_ms")
    zstd_ms = median_of_list(context["zstd_s"]) * 1e3
    tar_ms = median_of_list(context["tar_s"]) * 1e3
    payload_mb = int(setup["payload_bytes"]) / 1e6
    corpus_mb = int(setup["corpus_bytes"]) / 1e6
    reps = start["repetitions"]

    md = []
    md.append("# Performance\n")
    md.append("Figures from one run of the benchmarks on the project's development machine "
              f"({setup['cpu'].replace('_', ' ')}, {setup['cores']} cores; {setup['wine']}; "
              f"zstd {setup['zstd']}). Reproduce with:\n")
    md.append(f"    {command}\n")
    md.append("(after `bash scripts/setup.sh`; the script builds what it needs in build/bench-host and "
              "build/bench-win, and caches the corpus and its payload in build/bench-cache). Every time is "
              f"the median of {reps} repetitions.\n")
    load = (f"1-minute load average {setup['load_start']} when the measurements began and {setup['load_end']} "
            f"when they ended, on {setup['cores']} cores. " if "load_start" in setup else "")
    md.append(f"{load}The machine is shared with other builds and tests, so a load above the core count "
              "stretches every figure; compare ratios within one run rather than absolute times across runs.\n")
    md.append("## Workload\n")
    md.append(f"`bench/make_corpus.py`, a folder shaped like a packaged desktop application and generated from "
              f"a fixed seed (its description lists the parts): {setup['corpus_files']} files in "
              f"{setup['corpus_folders']} folders, {corpus_mb:.1f} MB, plus the benchmark's application module as "
              f"the first entry ({native['entries']} entries, {int(native['decoded']) / 1e6:.1f} MB decoded archive).\n")
    md.append("| packing (`ombrix-pack --payload-only`, level " + setup["level"] + ", default threads) | |")
    md.append("| --- | --- |")
    md.append(f"| wall time | {float(setup['pack_s']):.1f} s |")
    archive_mb = int(native['decoded']) / 1e6
    md.append(f"| payload size | {payload_mb:.1f} MB ({100 * payload_mb / archive_mb:.1f} % of the archive, "
              f"ratio {archive_mb / payload_mb:.2f}) |\n")
    if packer is not None:
        md += packer_section(packer, f, reps, payload_mb, corpus_mb)
    else:
        md.append("## Packing\n")
        md.append("`bench/pack_bench.py` (the packer against the last one that linked each executable) was not "
                  "part of this run: its figures are not shown.\n")
    md.append("## Reader\n")
    md.append("The launcher's walk (`payload/archive_format.h` over `payload/stream_reader.h`) through the archive "
              "in the launcher's pattern (2-byte name units, 8-byte sizes, 32 KiB content pieces) against a "
              "plain `ZSTD_decompressStream` loop over the same frame with a 131072-byte output buffer, output "
              "discarded, alternating in one run (`bench/reader_bench.cpp`). Goal: reader within 5 % of the "
              "plain loop.\n")
    md.append("| where | launcher reader | plain loop | reader / plain |")
    md.append("| --- | ---: | ---: | ---: |")
    for name, d in (("Linux, native (Debian libzstd)", native), ("Windows build under Wine (zstd_decoder, -O2)", wine)):
        md.append(f"| {name} | {f(d, 'reader_ms'):.0f} ms | {f(d, 'plain_ms'):.0f} ms | {f(d, 'ratio'):.3f} |")
    md.append("")
    md.append("## Start-up under Wine\n")
    md.append("`bench/windows/startup_bench.cpp` with `bench/windows/bench_app.cpp` as the application "
              "(its run_code records a QueryPerformanceCounter time stamp and its memory, then returns):\n")
    md.append("- T_decode: the payload read through the launcher's reader in-process, nothing written.")
    md.append("- T_write: the same files written from memory (decoded beforehand, untimed) below %TEMP% with "
              "the launcher's `create_parent_directories` / `ensure_directory` and 32 KiB `WriteFile` pieces; "
              "one fresh process per repetition so the directory cache starts empty, as in a launcher.")
    md.append("- T_extract: the driver's time stamp just before `CreateProcessW` of the launcher around the "
              "corpus payload (`ombrix_launcher_exe()`) until run_code is entered in the child.")
    md.append("- T_total: the same start until the wait on the parent returns.")
    md.append("- T_cleanup: run_code's return until the parent has ended (the child's exit, the parent's "
              "wake-up, the deletion of the extraction directory and the parent's exit); a part of T_total.\n")
    md.append("| phase | ms |")
    md.append("| --- | ---: |")
    md.append(f"| T_decode | {decode:.0f} |")
    md.append(f"| T_write | {write:.0f} |")
    md.append(f"| T_extract | {extract:.0f} |")
    md.append(f"| T_total | {total:.0f} |")
    md.append(f"| T_cleanup (within T_total) | {cleanup:.0f} |")
    decode_write = f(start, "decode_write_ms")
    md.append(f"| T_decode_write: decoding and writing the same files on one thread in one process | "
              f"{decode_write:.0f} |")
    md.append(f"| **T_extract / (T_decode + T_write)** (goal: at most 0.70) | **{extract / (decode + write):.3f}** |")
    md.append(f"| **T_extract / T_decode_write** (goal: at most 0.65) | **{extract / decode_write:.3f}** |")
    md.append(f"| **T_total / T_extract** | **{total / extract:.3f}** |")
    md.append(f"| context, native: `zstd -d --long=27` of the frame to /dev/null | {zstd_ms:.0f} |")
    md.append(f"| context, native: `tar -x` of the same files into a scratch folder on the same disk | {tar_ms:.0f} |")
    md.append("")
    md.append("![Start-up phases](performance.png)\n")
    md.append("### Memory\n")
    md.append("Parent: `GetProcessMemoryInfo` on its handle after it ended, or, where Wine can no longer read "
              "an ended process, the last of its counters polled every 5 ms while it ran (one extra run, not "
              "timed). Child: read by run_code from inside its own process. The second launcher is the same "
              "build with `OMBRIX_BENCH_KEEP_DECODER`, whose child keeps the decoder through run_code instead "
              "of releasing it (`launcher/main.cpp`, `run_child`). Under Wine the working set is the resident "
              "set and the pagefile usage the resident anonymous memory, so memory committed but never touched "
              "shows only in the committed private bytes (a `VirtualQuery` walk of the address space).\n")
    md.append("| MB | decoder released (shipped) | decoder kept |")
    md.append("| --- | ---: | ---: |")
    rows = (("parent: peak working set", "parent_peak_ws_mb"), ("parent: peak pagefile usage", "parent_peak_pagefile_mb"),
            ("child in run_code: working set", "child_ws_mb"), ("child in run_code: peak working set", "child_peak_ws_mb"),
            ("child in run_code: pagefile usage", "child_pagefile_mb"), ("child in run_code: private usage", "child_private_mb"),
            ("child in run_code: committed private bytes", "child_committed_private_mb"))
    for label, key in rows:
        md.append(f"| {label} | {f(start, 'released.' + key):.1f} | {f(start, 'kept.' + key):.1f} |")
    md.append("")
    md.append("### Variants and deletion\n")
    md.append("| ms | T_extract | T_total | T_cleanup |")
    md.append("| --- | ---: | ---: | ---: |")
    md.append(f"| shipped launcher | {extract:.0f} | {total:.0f} | {cleanup:.0f} |")
    md.append(f"| decoder kept in the child | {f(start, 'keep_extract_ms'):.0f} | {f(start, 'keep_total_ms'):.0f} | |")
    md.append(f"| child started once the folder is filled (`OMBRIX_BENCH_LATE_CHILD`), as before it was started "
              f"during the unpacking | {f(start, 'late_child_extract_ms'):.0f} | "
              f"{f(start, 'late_child_total_ms'):.0f} | |")
    md.append(f"| no end-of-session window in the parent (`OMBRIX_BENCH_NO_SESSION_WINDOW`) | "
              f"{f(start, 'windowless_extract_ms'):.0f} | {f(start, 'windowless_total_ms'):.0f} | "
              f"{f(start, 'windowless_cleanup_ms'):.0f} |")
    md.append("")
    md.append("The benchmark runs without a display: there Wine's window functions fail (after trying to reach "
              "one), and the parent's window thread ends.\n")
    md += exit_section(exit_times, f, start)
    md += writers_section(start, f, decode, write, reps)
    md.append(f"Deleting the written folder ({start['entries']} files) in the T_write process: the launcher's "
              f"`remove_directory_tree` (folders/remove_tree.cpp, one pass, as its clean-up first tries it) "
              f"{f(start, 'remove_tree_ms'):.0f} ms; the shell's `SHFileOperationW(FO_DELETE)` on a second copy "
              f"of the same files {f(start, 'shell_delete_ms'):.0f} ms.\n")
    flushed = f(start, "flushed_write_ms")
    md.append(f"Durability: writing that second copy with each file flushed to the disk before it is closed, as "
              f"the cached mode writes a folder it publishes (`FlushFileBuffers`, under Wine `fsync`), took "
              f"{flushed:.0f} ms against T_write's {write:.0f} ms: flushing costs a first cached start some "
              f"{flushed - write:.0f} ms here ({flushed / write:.2f} of the writing). The default mode, whose folder "
              f"lasts one run, flushes nothing.\n")
    trivial, fresh = f(cache, "trivial_ms"), f(cache, "fresh_ms")
    first, warm = f(cache, "first_ms"), f(cache, "warm_ms")
    md.append("## Cached mode under Wine\n")
    md.append("`bench/windows/cache_bench.cpp`, one run. Each repetition removes the kept folder (untimed), "
              "starts the default-mode launcher above into a fresh folder, then the corpus payload packed with "
              "`--cache` (the first start, which so comes after the same deletion of 969 files, the "
              "default-mode launcher's own), then a trivial program (`bench/windows/trivial_app.cpp`, a GUI "
              "program linked by the launcher's recipe whose entry records a time stamp and returns; it does "
              "not load SHELL32), the same program importing SHELL32, the same importing SHELL32 and USER32 "
              "as the launcher does, and the cached launcher again (a warm start) in turn five times; then the "
              "kept folder is renamed to another identity, as an earlier build's folder, and the cached "
              "launcher starts once more (a first start after an update, which removes that folder on a thread "
              "of its own once the application has had half a second; deleting it in the start would add what "
              "deleting 969 files costs, above); then the folders are removed and the "
              "same payload packed with `--cache` by the launcher without writer threads starts (its first start, "
              "after a deletion of the same files as the other's). Every start waits 300 ms first. Each time runs from just before "
              "`CreateProcessW` until the program's entry, or run_code, records its time stamp; medians of "
              f"{cache['repetitions']} fresh-folder and first starts and of {cache['short_starts']} trivial "
              "and warm starts.\n")
    md.append("| start | ms | ratio | goal |")
    md.append("| --- | ---: | ---: | ---: |")
    md.append(f"| trivial program, start to its entry | {trivial:.0f} | | |")
    shell32, user32 = f(cache, "trivial_shell32_ms"), f(cache, "trivial_user32_ms")
    md.append(f"| the same importing SHELL32 | {shell32:.0f} | | |")
    md.append(f"| the same importing SHELL32 and USER32, as the launcher does | {user32:.0f} | "
              f"**{user32 / shell32:.2f}** of the SHELL32 start | |")
    md.append(f"| default mode, fresh folder, start to run_code (T_extract) | {fresh:.0f} | | |")
    md.append(f"| cached, first start (unpacks, each writer flushing its files, renames into place), to "
              f"run_code | {first:.0f} | **{first / fresh:.2f}** of the fresh-folder start | at most 1.15 |")
    md.append(f"| cached, warm start (one listing of the folder, nothing unpacked), to run_code | {warm:.0f} | "
              f"**{warm / trivial:.2f}** of the trivial start | at most 3 |")
    for flushers in (2, 4, 8):
        key = f"flushers_{flushers}_first_ms"
        if key in cache:
            md.append(f"| cached, first start with {flushers} flusher threads (`OMBRIX_BENCH_FLUSHER_THREADS`), "
                      f"to run_code | {f(cache, key):.0f} | {f(cache, key) / fresh:.2f} of the fresh-folder start | |")
    one_writer = f(cache, "first_one_writer_ms")
    md.append(f"| cached, first start by the launcher without writer threads (one writer), to run_code | "
              f"{one_writer:.0f} | | |")
    md.append(f"| cached, first start (writer threads) against one writer | | **{first / one_writer:.2f}** of the "
              f"one-writer first start | at most 0.75 |")
    update = f(cache, "update_ms")
    md.append(f"| cached, first start after an update (another payload's folder of the same size beside it), to "
              f"run_code | {update:.0f} | **{update / first:.2f}** of the first start | about 1: the old folder "
              f"goes off the start's path |")
    md.append("")
    md.extend(program_section(program, f))
    md.extend(splash_section(splash))
    findings = Path(__file__).with_name("findings.md")
    if findings.exists():
        md.append(fill_findings(findings.read_text(), start).rstrip() + "\n")
    Path(md_path).write_text("\n".join(md))

    chart(png_path, [
        ("T_decode", [(decode, "#4e79a7")]),
        ("T_write", [(write, "#f28e2b")]),
        ("T_decode + T_write", [(decode, "#4e79a7"), (write, "#f28e2b")]),
        ("T_extract, one writer", [(f(start, "writers_0_extract_ms"), "#8cd17d")]),
        ("T_extract (launcher)", [(extract, "#59a14f")]),
        ("T_total (cleanup in red)", [(total - cleanup, "#59a14f"), (cleanup, "#e15759")]),
        ("native zstd -d --long=27", [(zstd_ms, "#9c9c9c")]),
        ("native tar -x", [(tar_ms, "#bab0ac")]),
    ])


if __name__ == "__main__":
    main()
