#!/usr/bin/env python3
"""Runs a Windows test program under Wine on a virtual X display of its own
(Xvfb, on a display number it picks itself) and a copy of the project's
Wine prefix of its own, for tests whose windows need a display; Wine draws
on the display its server's first program found, so the shared server of
the other tests can't serve them. Ends with the program's status; a
program still running after --time-out seconds is a failure.

    on_display.py --wine-run WINE_RUN --scratch DIR [--time-out S] -- PROGRAM [ARGUMENT...]
"""
import argparse
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wine_desktop import virtual_desktop  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--wine-run", required=True)
    parser.add_argument("--scratch", required=True)
    parser.add_argument("--time-out", type=float, default=240)
    parser.add_argument("program", nargs=argparse.REMAINDER)
    a = parser.parse_args()
    command = a.program[1:] if a.program[:1] == ["--"] else a.program
    shutil.rmtree(a.scratch, ignore_errors=True)
    os.makedirs(a.scratch)
    with virtual_desktop(a.wine_run, a.scratch, 640, 480, start_desktop=False) as (_, display, env):
        if display == ":":
            print("on_display: Xvfb named no display")
            return 1
        try:
            return subprocess.run([a.wine_run] + command, env=env, stdin=subprocess.DEVNULL,
                                  timeout=a.time_out).returncode
        except subprocess.TimeoutExpired:
            print("on_display: %s still ran after %g s" % (command[0], a.time_out))
            return 1

if __name__ == "__main__":
    sys.exit(main())
