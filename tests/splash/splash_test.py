#!/usr/bin/env python3
"""The splash picture under Wine, end to end. The test draws a picture
(two opaque colours side by side), packs the probe application with it and
512 MiB of data in 4096 files as users pack (ombrix-pack --splash), and
runs it on a virtual X display (Xvfb, on a display number it picks when it
starts) with its own copy of the project's Wine prefix. Screenshots of the whole screen
(ImageMagick's import) show what a person would see:
  - while it unpacks (the launcher held still with SIGSTOP once a third of
    the data is on disk and the picture shows, so the frame is not a matter
    of luck): the picture,
    centred, with a progress bar along its bottom edge that has advanced and
    not finished;
  - once the application's window is up: that window, and no picture;
  - an application that hands off through OMBRIX_ONEFILE_SPLASH and opens
    no window: no picture, long before the time-out;
  - cached mode: the picture on the first start, which unpacks; none on a
    warm start, which does not.
The screenshots stay in the scratch folder's shots/ (named in the output),
kept as CI artefacts.
"""
import argparse
import glob
import os
import shutil
import signal
import struct
import subprocess
import sys
import time
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from script_checks import check, outcome  # noqa: E402
from wine_desktop import processes_of, screenshot, virtual_desktop, wait_for, windows_path  # noqa: E402

SCREEN = (640, 480)
PICTURE = (320, 200)
LEFT_COLOUR = (230, 20, 160)    # the picture's left half
RIGHT_COLOUR = (250, 200, 30)   # its right half
BAR_COLOUR = (0x1E, 0x90, 0xFF)   # process/splash_window.cpp
TRACK_COLOUR = (0x30, 0x30, 0x30)
BAR_HEIGHT = 6
PROBE_COLOUR = (0, 200, 0)      # splash_probe.cpp's window, 160x160 at the top left
# Many files, as applications hold: unpacked into the page cache, a few
# big ones are on disk within a fraction of a second, before the picture's
# first paint; creating thousands takes seconds.
DATA_FILES, DATA_FILE_BYTES = 4096, 128 << 10
TIME_OUT_S = 10                 # splash_time_out_ms


def png_bytes(width, height, pixel):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


class Screen:
    """Screenshots of the display, each kept as shots/<name>.png."""

    def __init__(self, display, folder):
        self.display, self.folder = display, folder
        os.makedirs(folder, exist_ok=True)

    def shot(self, name):
        return Shot(screenshot(self.display, os.path.join(self.folder, name + ".png")), name)


class Shot:
    def __init__(self, raw, name):
        self.raw, self.name = raw, name

    def at(self, x, y):
        i = 3 * (y * SCREEN[0] + x)
        return tuple(self.raw[i:i + 3])


def near(colour, expected, tolerance=6):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


ORIGIN = ((SCREEN[0] - PICTURE[0]) // 2, (SCREEN[1] - PICTURE[1]) // 2)


def shows_picture(shot):
    """The picture's colours at eight places of its two halves, above the bar."""
    points = [(x, y) for x in (10, 100, 220, 310) for y in (10, PICTURE[1] - BAR_HEIGHT - 10)]
    return all(near(shot.at(ORIGIN[0] + x, ORIGIN[1] + y), LEFT_COLOUR if x < PICTURE[0] // 2 else RIGHT_COLOUR)
               for x, y in points)


def shows_any_picture_colour(shot):
    points = [(x, y) for x in (10, 100, 220, 310) for y in (10, 100, 180)]
    return any(near(shot.at(ORIGIN[0] + x, ORIGIN[1] + y), LEFT_COLOUR if x < PICTURE[0] // 2 else RIGHT_COLOUR)
               for x, y in points)


def bar_fraction(shot):
    """The share of the bar's row drawn in the bar's colour, or None when
    the row is neither bar nor track."""
    y = ORIGIN[1] + PICTURE[1] - BAR_HEIGHT // 2
    colours = [shot.at(ORIGIN[0] + x, y) for x in range(PICTURE[0])]
    done = sum(near(c, BAR_COLOUR) for c in colours)
    track = sum(near(c, TRACK_COLOUR) for c in colours)
    if done + track != PICTURE[0]:
        return None
    return done / PICTURE[0]


def bytes_below(folder_glob):
    total = 0
    for folder in glob.glob(folder_glob):
        for root, _, files in os.walk(folder):
            for name in files:
                try:
                    total += os.path.getsize(os.path.join(root, name))
                except OSError:
                    pass
    return total


class Run:
    """One start of a packed probe."""

    def __init__(self, a, env, exe, name, extra_env=None):
        self.report = os.path.join(a.scratch, name + ".report")
        if os.path.exists(self.report):
            os.remove(self.report)
        run_env = dict(env, SPLASH_PROBE_REPORT=windows_path(self.report), **(extra_env or {}))
        self.started = time.monotonic()
        self.process = subprocess.Popen([a.wine_run, exe], env=run_env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

    def reported(self):
        try:
            with open(self.report) as f:
                return f.read()
        except OSError:
            return ""

    def finish(self, what):
        try:
            code = self.process.wait(timeout=120)
        except subprocess.TimeoutExpired:
            self.process.kill()
            code = None
        stderr = self.process.stderr.read().decode(errors="replace")
        check(code == 0, "%s: the launcher ended with %r, stderr %r" % (what, code, stderr))


def shot_while_unpacking(a, screen, prefix, exe_name, unpack_glob, name):
    """Holds the launcher still once a third of the data is on disk and its
    picture shows, takes the screenshot, lets it go on; None when the data
    never came, or all of it came before the picture."""
    total = DATA_FILES * DATA_FILE_BYTES
    if not wait_for(lambda: bytes_below(unpack_glob) >= total // 3, 60, 0.002):
        return None
    if not wait_for(lambda: shows_any_picture_colour(screen.shot(name)) or bytes_below(unpack_glob) >= total, 60, 0):
        return None
    pids = processes_of(prefix, exe_name)
    for pid in pids:
        os.kill(pid, signal.SIGSTOP)
    try:
        time.sleep(0.3)
        return screen.shot(name)
    finally:
        for pid in pids:
            os.kill(pid, signal.SIGCONT)


def check_unpacking_shot(shot, what):
    if not check(shot is not None, "%s: the data never reached the disk" % what):
        return
    check(shows_picture(shot), "%s: %s.png does not show the picture centred (at %s: %s)" %
          (what, shot.name, ORIGIN, shot.at(ORIGIN[0] + 10, ORIGIN[1] + 10)))
    fraction = bar_fraction(shot)
    check(fraction is not None and 0 < fraction < 1,
          "%s: %s.png: the progress bar is not under way (%r)" % (what, shot.name, fraction))


def check_application_shot(shot, what):
    check(not shows_any_picture_colour(shot), "%s: %s.png still shows the picture" % (what, shot.name))
    check(near(shot.at(80, 80), PROBE_COLOUR), "%s: %s.png does not show the application's window (%s)" %
          (what, shot.name, shot.at(80, 80)))


def start_that_unpacks(a, env, screen, prefix, exe, name, unpack_glob, what):
    """A start that unpacks: the picture and its bar while it does, the
    application's window and no picture once it is up."""
    run = Run(a, env, exe, name, {"SPLASH_PROBE_MS": "3000"})
    shot = shot_while_unpacking(a, screen, prefix, os.path.basename(exe), unpack_glob, name + "-unpacking")
    check_unpacking_shot(shot, what)
    if check(wait_for(lambda: run.reported() == "up", 60), "%s: the application's window never showed" % what):
        time.sleep(1)
        check_application_shot(screen.shot(name + "-application"), what)
    run.finish(what)


def hand_off(a, env, screen, exe):
    what = "hand-off"
    run = Run(a, env, exe, "handoff", {"SPLASH_PROBE_HANDOFF": "1", "SPLASH_PROBE_MS": str(TIME_OUT_S * 1000 + 5000)})
    if check(wait_for(lambda: run.reported() == "handed-off", 60), "%s: the application never started" % what):
        handed_off = time.monotonic()
        gone = wait_for(lambda: not shows_any_picture_colour(screen.shot("handoff")), 3, 0.2)
        check(gone and time.monotonic() - handed_off < TIME_OUT_S / 2,
              "%s: the picture still shows %.1f s after the application asked" % (what, time.monotonic() - handed_off))
    run.finish(what)


def cached_mode(a, env, screen, prefix, cache_root, exe):
    start_that_unpacks(a, env, screen, prefix, exe, "cached", os.path.join(cache_root, "**"),
                       "cached mode, first start")
    what = "cached mode, warm start"
    run = Run(a, env, exe, "warm", {"SPLASH_PROBE_MS": "1500"})
    seen = 0
    while run.reported() != "up" and time.monotonic() - run.started < 60:
        shot = screen.shot("warm-%02d" % seen)
        check(not shows_any_picture_colour(shot), "%s: %s.png shows the picture" % (what, shot.name))
        seen += 1
    check(run.reported() == "up", "%s: the application's window never showed" % what)
    run.finish(what)


def prefix_path(a, env, windows_text):
    echoed = subprocess.run([a.wine_run, "cmd.exe", "/c", "echo " + windows_text], env=env, capture_output=True,
                            text=True)
    converted = subprocess.run([a.wine_run, "winepath", "-u", echoed.stdout.strip()], env=env, capture_output=True,
                               text=True)
    return converted.stdout.strip()


def pack(a, name, extra):
    exe = os.path.join(a.scratch, name + ".exe")
    result = subprocess.run([a.packer, "--kit", a.kit, "-l", "1", "--product", "Splash Probe",
                             "--splash", os.path.join(a.scratch, "splash.png"), "-o", exe] + extra +
                            [a.probe, os.path.join(a.scratch, "data")], capture_output=True, text=True)
    check(result.returncode == 0, "packing %s: %s" % (name, result.stderr))
    return exe


def check_imports(a, exe):
    """The splash launcher draws through USER32 and GDI32 besides what
    every launcher imports."""
    dump = subprocess.run([a.objdump, "-p", exe], capture_output=True, text=True).stdout
    names = {l.split("DLL Name:")[1].strip() for l in dump.splitlines() if "DLL Name:" in l}
    expected = {"KERNEL32.dll", "SHELL32.dll", "msvcrt.dll", "USER32.dll", "GDI32.dll"}
    check(names == expected, "the splash launcher imports %s" % sorted(names))


def main():
    parser = argparse.ArgumentParser()
    for name in ["wine-run", "packer", "kit", "probe", "objdump", "scratch"]:
        parser.add_argument("--" + name, required=True)
    a = parser.parse_args()
    shutil.rmtree(a.scratch, ignore_errors=True)
    os.makedirs(os.path.join(a.scratch, "data"))
    with open(os.path.join(a.scratch, "splash.png"), "wb") as f:
        f.write(png_bytes(PICTURE[0], PICTURE[1],
                          lambda x, y: LEFT_COLOUR + (255,) if x < PICTURE[0] // 2 else RIGHT_COLOUR + (255,)))
    for i in range(DATA_FILES):
        with open(os.path.join(a.scratch, "data", "part%d.bin" % i), "wb") as f:
            f.truncate(DATA_FILE_BYTES)
    default_exe = pack(a, "splash_app", [])
    cached_exe = pack(a, "splash_cached", ["--cache", "--extract-to", "{CACHE_DIR}\\splash-test"])
    shutil.rmtree(os.path.join(a.scratch, "data"))
    check_imports(a, default_exe)
    try:
        with virtual_desktop(a.wine_run, a.scratch, *SCREEN) as (prefix, display, env):
            check(display != ":", "Xvfb named no display")
            screen = Screen(display, os.path.join(a.scratch, "shots"))
            temp = prefix_path(a, env, "%TEMP%")
            cache_root = prefix_path(a, env, "%LOCALAPPDATA%\\splash-test")
            if check(os.path.isdir(temp), "the prefix's temporary folder: %r" % temp):
                start_that_unpacks(a, env, screen, prefix, default_exe, "default", os.path.join(temp, "onefile_*"),
                                   "default mode")
                hand_off(a, env, screen, default_exe)
                cached_mode(a, env, screen, prefix, cache_root, cached_exe)
    finally:
        for exe in glob.glob(os.path.join(a.scratch, "*.exe")):
            os.remove(exe)
    return outcome()


if __name__ == "__main__":
    sys.exit(main())
