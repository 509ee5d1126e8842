#!/usr/bin/env python3
"""The end of the session under Wine, end to end: a packed application is
still running when `wineboot --end-session` ends the session; the
launcher's parent gets WM_QUERYENDSESSION and WM_ENDSESSION through its
hidden window, ends the child after its grace, removes the run folder and
ends with 0xC000013A (Linux sees its low byte, 0x3A). Afterwards no process
of the launcher is left and the prefix's temporary folder holds nothing of
the run.

First, on the same display, session_message_tests.exe sends those messages
to the parent's window itself, among them the restart manager's close for
an update (ENDSESSION_CLOSEAPP), which Wine never sends: there the
application must go on until it ends itself (session_message_test.cpp).

Wine needs a display to make any window, so the test runs its own virtual
X display (Xvfb, on a display number it picks when it starts) and its own
copy of the project's Wine prefix: ending the session ends every program of
that prefix, and nothing else is touched.
"""
import argparse
import glob
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from script_checks import check, outcome  # noqa: E402
from wine_desktop import processes_of, virtual_desktop, wait_for, windows_path  # noqa: E402

# The console interrupt's code, 0xC000013A, as Linux sees a Wine process end.
INTERRUPTED_LOW_BYTE = 0x3A
# The class of the parent's hidden window (process/session_end_window.cpp).
SESSION_WINDOW_CLASS = "ombrix-onefile session end"


def temporary_folder(a, env):
    """The Linux path of %TEMP% in the prefix, where the launchers unpack."""
    echoed = subprocess.run([a.wine_run, "cmd.exe", "/c", "echo %TEMP%"], env=env, capture_output=True, text=True)
    converted = subprocess.run([a.wine_run, "winepath", "-u", echoed.stdout.strip()], env=env, capture_output=True,
                               text=True)
    return converted.stdout.strip()


def end_session_while_running(a, env, prefix, temp, name):
    what = "%s at the end of the session" % name
    report = os.path.join(a.scratch, name + ".report")
    run_env = dict(env, TESTAPP_SLEEP_MS="600000", TESTAPP_REPORT=windows_path(report))
    exe = os.path.join(a.e2e_bin, name + ".exe")
    launcher = subprocess.Popen([a.wine_run, exe], env=run_env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if not check(wait_for(lambda: os.path.exists(report), 60), "%s: the application never started" % what):
        launcher.kill()
        return
    check(glob.glob(os.path.join(temp, "onefile_*")), "%s: no run folder in %s" % (what, temp))
    # The parent opens its window on a thread of its own beside the child's
    # start: the session ends once it is there.
    waited = subprocess.run([a.wine_run, os.path.join(a.e2e_bin, "window_wait.exe"), SESSION_WINDOW_CLASS, "60"],
                            env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            timeout=120)
    check(waited.returncode == 0, "%s: the launcher's window for the session's end never showed" % what)
    ended = subprocess.run([a.wine_run, "wineboot", "--end-session"], env=env, capture_output=True, timeout=120)
    check(ended.returncode == 0, "%s: wineboot --end-session ended with %d" % (what, ended.returncode))
    try:
        code = launcher.wait(timeout=30)
    except subprocess.TimeoutExpired:
        launcher.kill()
        code = None
    check(code == INTERRUPTED_LOW_BYTE, "%s: the launcher ended with %r, expected 0x%X" %
          (what, code, INTERRUPTED_LOW_BYTE))
    check(wait_for(lambda: not processes_of(prefix, name + ".exe"), 10),
          "%s: launcher processes left: %s" % (what, processes_of(prefix, name + ".exe")))
    left = [os.path.basename(p) for p in glob.glob(os.path.join(temp, "onefile_*"))]
    check(not left, "%s: left in the temporary folder: %s" % (what, left))


def main():
    parser = argparse.ArgumentParser()
    for name in ["wine-run", "e2e-bin", "scratch"]:
        parser.add_argument("--" + name, required=True)
    a = parser.parse_args()
    shutil.rmtree(a.scratch, ignore_errors=True)
    os.makedirs(a.scratch)
    with virtual_desktop(a.wine_run, a.scratch, 640, 480, start_desktop=False) as (prefix, display, env):
        check(display != ":", "Xvfb named no display")
        try:
            messages = subprocess.run([a.wine_run, os.path.join(a.e2e_bin, "session_message_tests.exe")], env=env,
                                      stdin=subprocess.DEVNULL, capture_output=True, text=True, errors="replace",
                                      timeout=240)
            check(messages.returncode == 0, "session_message_tests ended with %d:\n%s%s" %
                  (messages.returncode, messages.stdout, messages.stderr))
        except subprocess.TimeoutExpired as expired:
            check(False, "session_message_tests still ran after 240 s:\n%s" % (expired.stdout or ""))
        temp = temporary_folder(a, env)
        if check(os.path.isdir(temp), "the prefix's temporary folder: %r" % temp):
            launchers = [
                # The GUI launcher. Wine asks one process after the other in
                # the order of their ids, the parent first; the child, which
                # has no window, is ended after its grace. On Windows the
                # application's processes are asked first (the parent's
                # shutdown level is lower) and the parent finds them gone.
                "e2e_app",
                # The console launcher, which has the same window: Windows
                # tells a process that has loaded user32 of the session's end
                # only through its windows, never through its console.
                "console_app",
            ]
            for name in launchers:
                end_session_while_running(a, env, prefix, temp, name)
    return outcome()


if __name__ == "__main__":
    sys.exit(main())
