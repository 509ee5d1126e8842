#!/usr/bin/env python3
"""Long paths under Wine's +file trace, in both modes: a payload with a
file some 290 units down its folder unpacks, runs and (default mode) is
removed, and no path of 248 units or more reaches the system's file calls
(CreateFileW, CreateDirectoryW, DeleteFileW, RemoveDirectoryW, the
attribute, listing and move calls) in its plain form. A plain path stops
there on Windows unless the system-wide long-path setting is on, which it
is not by default; the \\\\?\\ form has no such limit. Wine takes any plain
path, so the trace is what shows the difference: it prints each call's
path as the launcher gave it.

Each launcher runs twice: with TMP at an ordinary folder of the test's own
(the run folder or kept folder is short, the entries below it deep), and
with TMP some 240 units long, so that every path the launcher makes (the
run mark, the kept folder's stamp and hold, the folders of kept folders,
the sweep's pattern) is 248 units or more. Wine difference: on Windows
without the long-path setting the application module itself would not load
from such a folder (the loader takes plain paths); Wine loads it. What is
checked is the launcher's own calls.

Wine's trace cuts a path off after about 205 units; a plain path cut off
so counts as one of 248 or more (the launcher gives none of any length).
"""
import argparse
import glob
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from script_checks import check, outcome  # noqa: E402
from wine_desktop import wait_for, windows_path  # noqa: E402

# Windows refuses a plain path of MAX_PATH (260) units or more, a folder's
# of 248 or more (MAX_PATH less room for an 8.3 name).
PLAIN_LIMIT = 248
# The file the payload holds far down, relative to its folder
# (tests/reliability/CMakeLists.txt), in Linux spelling.
DEEP_FILE = "a-folder-on-the-way-down/" * 11 + "deep-file.txt"
# The system's calls that reach a file or folder by its path, as Wine's
# +file channel names them.
FILE_CALLS = {"CreateFileW", "CreateDirectoryW", "CreateDirectoryExW", "DeleteFileW", "RemoveDirectoryW",
              "GetFileAttributesW", "GetFileAttributesExW", "SetFileAttributesW", "FindFirstFileExW",
              "MoveFileWithProgressW", "MoveFileExW", "CopyFileExW", "ReplaceFileW", "CreateHardLinkW"}
TRACE_LINE = re.compile(r"trace:file:(\w+)")
TRACED_PATH = re.compile(r'L"((?:[^"\\]|\\.)*)"(\.\.\.)?')
# Launch and unpack under the trace, on a loaded machine: a hang fails in
# minutes, not at CTest's time-out.
START_WAIT_S = 120
END_WAIT_S = 120


def traced_paths(trace_path):
    """(call, path, cut off) for every path a file call of the trace got."""
    found = []
    with open(trace_path, encoding="utf-8", errors="replace") as trace:
        for line in trace:
            call = TRACE_LINE.search(line)
            if not call or call.group(1) not in FILE_CALLS:
                continue
            for match in TRACED_PATH.finditer(line, call.end()):
                path = re.sub(r"\\(.)", r"\1", match.group(1))
                found.append((call.group(1), path, match.group(2) is not None))
    return found


def is_long_form(path):
    return path.startswith("\\\\?\\") or path.startswith("\\??\\")


def plain_long_paths(paths):
    return [(call, path, cut) for call, path, cut in paths
            if not is_long_form(path) and (cut or len(path) >= PLAIN_LIMIT)]


def temp_folder(scratch, deep):
    """The case's TMP: a folder of its own, some 240 units long when deep."""
    folder = os.path.join(scratch, "tmp")
    if deep:
        while len(windows_path(folder)) < 240 - 25:
            folder = os.path.join(folder, "a-long-temporary-folder")
        folder += "-" * (240 - len(windows_path(folder)))
    os.makedirs(folder)
    return folder


def run_case(a, launcher, cached, deep):
    what = "%s, %s TMP" % (launcher, "a 240-unit" if deep else "an ordinary")
    scratch = os.path.join(a.scratch, launcher + ("_deep" if deep else ""))
    shutil.rmtree(scratch, ignore_errors=True)
    temp = temp_folder(scratch, deep)
    released = os.path.join(scratch, "released")
    entered = os.path.join(scratch, "entered")
    trace_path = os.path.join(scratch, "trace.txt")
    env = dict(os.environ, WINEDEBUG="+file", TESTAPP_ENTERED=windows_path(entered),
               TESTAPP_WAIT_FILE=windows_path(released))
    for name in ("TESTAPP_REPORT", "TESTAPP_SLEEP_MS"):
        env.pop(name, None)
    # Looked at while the application runs: the kept folder below
    # {TEMP}\ombrix_long\{PRODUCT}, named by its identity alone, or TMP's
    # run folder.
    pattern = os.path.join(temp, "ombrix_long", "*", "?" * 16, DEEP_FILE) if cached else \
        os.path.join(temp, "onefile_*", DEEP_FILE)
    with open(trace_path, "w") as trace:
        # Wine sets TMP and TEMP from its registry in every process it
        # starts from Linux: a Windows shell sets them for the launcher.
        # (No quotes: Wine would escape them, which the shell doesn't
        # read; the paths hold no blanks.)
        start = "set TMP=%s&& set TEMP=%s&& %s" % (windows_path(temp), windows_path(temp),
                                                  windows_path(os.path.join(a.e2e_bin, launcher + ".exe")))
        launched = subprocess.Popen([a.wine_run, "cmd.exe", "/c", start], env=env, stdin=subprocess.DEVNULL,
                                    stdout=subprocess.DEVNULL, stderr=trace)
        running = wait_for(lambda: os.path.exists(entered) or launched.poll() is not None, START_WAIT_S)
        check(running and os.path.exists(entered), "%s: the application never ran (%s)" %
              (what, "the launcher ended with %r" % launched.poll() if launched.poll() is not None else "timed out"))
        deep_files = glob.glob(pattern)
        check(len(deep_files) == 1, "%s: the file 290 units down: %s" % (what, deep_files or "not unpacked"))
        for path in deep_files:
            with open(path, "rb") as f:
                check(len(f.read()) == 5, "%s: %s holds other bytes" % (what, path))
        open(released, "w").close()
        try:
            code = launched.wait(timeout=END_WAIT_S)
        except subprocess.TimeoutExpired:
            launched.kill()
            code = None
    check(code == 0, "%s: the launcher ended with %r, expected the application's 0" % (what, code))
    if not cached:
        left = [os.path.basename(p) for p in glob.glob(os.path.join(temp, "onefile_*"))]
        check(not left, "%s: left in TMP: %s" % (what, left))
    paths = traced_paths(trace_path)
    # The trace must show the deep creations at all, in the long form:
    # without them, a trace that lost its lines would pass.
    deep_creations = [p for call, p, cut in paths if call in ("CreateFileW", "CreateDirectoryW") and
                      is_long_form(p) and (cut or len(p) >= PLAIN_LIMIT)]
    check(deep_creations, "%s: the trace shows no file or folder created by a long path (%d file calls traced)" %
          (what, len(paths)))
    for call, path, cut in plain_long_paths(paths):
        check(False, "%s: %s got a plain path of %s units: %s%s" %
              (what, call, "at least %d" % len(path) if cut else len(path), path, "..." if cut else ""))
    shutil.rmtree(scratch, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    for name in ["wine-run", "e2e-bin", "scratch"]:
        parser.add_argument("--" + name, required=True)
    a = parser.parse_args()
    shutil.rmtree(a.scratch, ignore_errors=True)
    os.makedirs(a.scratch)
    for launcher, cached in (("long_path_app", False), ("long_path_cached", True)):
        for deep in (False, True):
            run_case(a, launcher, cached, deep)
    return outcome()


if __name__ == "__main__":
    sys.exit(main())
