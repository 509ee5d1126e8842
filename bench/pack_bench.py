#!/usr/bin/env python3
"""Times ombrix-pack against the last packer that linked each executable
with the cross toolchain (scripts/bench.sh builds that one from the
revision it names), in one run, and prints "bench:" lines for
bench/report.py:

  exe step   from a finished payload (the corpus payload) to a finished
             executable: before, `--payload-unchecked` (the kit's link: the
             payload assembled, the resources compiled, the image linked);
             after, the unchecked wrap (tests/support/wrap_unchecked), the
             packer's own image writer, which ombrix-pack -o runs after
             compressing. Neither checks the payload.
  packs      ombrix-pack -o of the corpus, before and after, at -l 3 and -l 19
             (the packer's default threads: one per processor), and beside
             each the zstd tool on the same files, `tar | zstd -L --long=27
             -T2` (the reference the packer's level 19 is held to), with
             the size of what each wrote
  large      the same files seven times (--add), over 1.5 GiB: after at -l 3
             and -l 19, before at -l 3

Each figure: wall time, CPU time and peak resident memory of the packer
and every program it ran (wait4's rusage).

    pack_bench.py --before PACK --before-kit DIR --pack PACK --wrap-unchecked WRAP
                  --kit DIR --app DLL --corpus DIR --payload FILE --scratch DIR --repetitions N
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def measured(argv):
    """(wall seconds, CPU seconds, peak resident MB) of one run, which must
    succeed. Its standard error goes to a file, read afterwards: a pipe
    nobody reads while the run lasts would stop a packer that warns more
    than the pipe holds (the linking packer warns once per DLL it can't
    read the imports of, thousands of lines for the large input)."""
    start = time.monotonic()
    with tempfile.TemporaryFile() as stderr:
        process = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=stderr)
        _, status, usage = os.wait4(process.pid, 0)
        wall = time.monotonic() - start
        stderr.seek(0)
        error = stderr.read().decode(errors="replace")
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("pack_bench: error: %s failed: %s" % (" ".join(argv), error))
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024


def line(name, runs):
    walls, cpus, peaks = zip(*runs)
    return "bench: %s_s=%.3f %s_cpu_s=%.3f %s_peak_mb=%.0f" % (
        name, statistics.median(walls), name, statistics.median(cpus), name, max(peaks))


def main():
    parser = argparse.ArgumentParser()
    for name in ["before", "before-kit", "pack", "wrap-unchecked", "kit", "app", "corpus", "payload", "scratch",
                 "repetitions"]:
        parser.add_argument("--" + name, required=True)
    a = parser.parse_args()
    repetitions = int(a.repetitions)
    shutil.rmtree(a.scratch, ignore_errors=True)
    os.makedirs(a.scratch)
    out = os.path.join(a.scratch, "App.exe")

    def fresh():
        if os.path.exists(out):
            os.remove(out)
        return out

    before = ["--kit", a.before_kit]
    after = ["--kit", a.kit]
    lines = []
    # Alternating, so that a change of load falls on both alike.
    exe_before, exe_after = [], []
    for _ in range(repetitions):
        exe_before.append(measured([a.before] + before + ["--payload-unchecked", a.payload, "-o", fresh()]))
        exe_after.append(measured([a.wrap_unchecked] + after + ["--payload", a.payload, "-o", fresh()]))
    lines += [line("exe_before", exe_before), line("exe_after", exe_after)]

    corpus = [a.app, a.corpus]
    reference = os.path.join(a.scratch, "corpus.tar.zst")
    for level, runs in (("3", repetitions), ("19", 1)):
        pack_before, pack_after, zstd_tool = [], [], []
        tool = ["sh", "-c", 'tar -cf - -C "$1" . | zstd -q -%s --long=27 -T2 -f -o "$2"' % level, "sh",
                a.corpus, reference]
        for _ in range(runs):
            pack_before.append(measured([a.before] + before + ["-l", level, "-o", fresh()] + corpus))
            pack_after.append(measured([a.pack] + after + ["-l", level, "-o", fresh()] + corpus))
            zstd_tool.append(measured(tool))
        lines += [line("pack%s_before" % level, pack_before), line("pack%s_after" % level, pack_after),
                  line("zstd%s_tool" % level, zstd_tool)]
        lines.append("bench: pack%s_exe_bytes=%d zstd%s_tool_bytes=%d" % (
            level, os.path.getsize(out), level, os.path.getsize(reference)))

    large = [a.app]
    for copy in range(7):
        large += ["--add", "%s=copy%d" % (a.corpus, copy)]
    size = sum(os.path.getsize(os.path.join(d, f)) for d, _, fs in os.walk(a.corpus) for f in fs) * 7
    lines.append("bench: large_input_bytes=%d" % (size + os.path.getsize(a.app)))
    lines.append(line("large3_before", [measured([a.before] + before + ["-l", "3", "-o", fresh()] + large)]))
    lines.append(line("large3_after", [measured([a.pack] + after + ["-l", "3", "-o", fresh()] + large)]))
    lines.append(line("large19_after", [measured([a.pack] + after + ["-l", "19", "-o", fresh()] + large)]))
    lines.append("bench: large19_exe_bytes=%d" % os.path.getsize(out))
    shutil.rmtree(a.scratch, ignore_errors=True)
    print("\n".join(lines))


if __name__ == "__main__":
    main()
