#!/usr/bin/env python3
"""The splash picture under Wine, end to end. The test draws a picture
(two opaque colours side by side), packs the probe application with it and
512 MiB of data as users pack (ombrix-pack --splash), and runs it on a
virtual X display (Xvfb, on a display number it picks when it starts) with
its own copy of the project's Wine prefix. Screenshots of the whole screen
(ImageMagick's import) show what a person would see:
  - while it unpacks (its decoding thread held by unpacking_hold.exe once a
    third of the data is on disk, while the picture's thread goes on, so
    the frame is not a matter of the machine's speed): the picture,
    centred, with a progress bar along its bottom edge that has advanced and
    not finished;
  - once the application's window is up: that window, and no picture, well
    before the picture's time-out;
  - an application that hands off through OMBRIX_ONEFILE_SPLASH and opens
    no window: no picture, long before the time-out;
  - cached mode: the picture on the first start, which unpacks; none on a
    warm start, which does not;
  - the probe as an ordinary program packed as it is, cached: its window,
    in a process the launcher does not watch, closes the picture (the
    runner tells it).
The screenshots stay in the scratch folder's shots/ (named in the output),
kept as CI artefacts.
"""
import argparse
import glob
import os
import shutil
import struct
import subprocess
import sys
import time
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from script_checks import check, outcome  # noqa: E402
from wine_desktop import screenshot, virtual_desktop, wait_for, windows_path  # noqa: E402

SCREEN = (640, 480)
PICTURE = (320, 200)
LEFT_COLOUR = (230, 20, 160)    # the picture's left half
RIGHT_COLOUR = (250, 200, 30)   # its right half
BAR_COLOUR = (0x1E, 0x90, 0xFF)   # process/splash_window.cpp
TRACK_COLOUR = (0x30, 0x30, 0x30)
BAR_HEIGHT = 6
PROBE_COLOUR = (0, 200, 0)      # splash_probe.cpp's window, 160x160 at the top left
DATA_FILES, DATA_FILE_BYTES = 8, 64 << 20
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

    def shot_until(self, name, condition, seconds):
        """Screenshots until one meets condition, for at most seconds; the
        last one."""
        deadline = time.monotonic() + seconds
        shot = self.shot(name)
        while not condition(shot) and time.monotonic() < deadline:
            time.sleep(0.2)
            shot = self.shot(name)
        return shot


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


class Hold:
    """unpacking_hold.exe for the next start of exe: asked to, it suspends
    that start's decoding thread, and resumes it on release()."""

    def __init__(self, a, env, exe, name):
        self.files = {step: os.path.join(a.scratch, "%s.%s" % (name, step))
                      for step in ("ready", "hold", "held", "release", "log")}
        for path in self.files.values():
            if os.path.exists(path):
                os.remove(path)
        # Its standard error is a file: Wine's services, when it starts
        # them, keep what they inherit open for as long as they run.
        self.log = open(self.files["log"], "w")
        self.process = subprocess.Popen(
            [a.wine_run, a.hold, os.path.basename(exe)] +
            [windows_path(self.files[step]) for step in ("ready", "hold", "held", "release")],
            env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=self.log)
        self.watching = wait_for(lambda: os.path.exists(self.files["ready"]), 60)

    def hold_once(self, data_glob, data_bytes):
        """Asks for the hold once data_bytes lie below the folders that
        data_glob matches; true once the decoding is held."""
        if not wait_for(lambda: bytes_below(data_glob) >= data_bytes, 60, 0.002):
            return False
        open(self.files["hold"], "w").close()
        return wait_for(lambda: os.path.exists(self.files["held"]), 60, 0.01)

    def release(self, what):
        open(self.files["release"], "w").close()
        try:
            code = self.process.wait(timeout=60)
        except subprocess.TimeoutExpired:
            self.process.kill()
            code = None
        self.log.close()
        with open(self.files["log"]) as f:
            check(code == 0, "%s: unpacking_hold ended with %r: %s" % (what, code, f.read()))


def picture_while_unpacking(shot):
    fraction = bar_fraction(shot)
    return shows_picture(shot) and fraction is not None and 0 < fraction < 1


def shot_while_unpacking(screen, hold, data_glob, name, what):
    """With the unpacking held once a third of the data is on disk, the
    screen once it shows the picture with its bar under way, or after 30 s
    (the picture's thread draws at its own pace); None when nothing was
    held."""
    total = DATA_FILES * DATA_FILE_BYTES
    if not check(hold.hold_once(data_glob, total // 3), "%s: the unpacking was never held" % what):
        return None
    held = bytes_below(data_glob)
    check(held < total, "%s: held only once %d bytes were on disk, all of the data" % (what, held))
    return screen.shot_until(name, picture_while_unpacking, 30)


def check_unpacking_shot(shot, what):
    if shot is None:
        return
    check(shows_picture(shot), "%s: %s.png does not show the picture centred (at %s: %s)" %
          (what, shot.name, ORIGIN, shot.at(ORIGIN[0] + 10, ORIGIN[1] + 10)))
    fraction = bar_fraction(shot)
    check(fraction is not None and 0 < fraction < 1,
          "%s: %s.png: the progress bar is not under way (%r)" % (what, shot.name, fraction))


def application_without_picture(shot):
    return not shows_any_picture_colour(shot) and near(shot.at(80, 80), PROBE_COLOUR)


def check_application_shot(shot, what):
    check(not shows_any_picture_colour(shot), "%s: %s.png still shows the picture" % (what, shot.name))
    check(near(shot.at(80, 80), PROBE_COLOUR), "%s: %s.png does not show the application's window (%s)" %
          (what, shot.name, shot.at(80, 80)))


def start_that_unpacks(a, env, screen, exe, name, data_glob, what):
    """A start that unpacks: the picture and its bar while it does, the
    application's window and no picture once it is up. The picture goes
    once the application waits for input, long before its time-out: the
    screen is looked at for half the time-out, and the application's window
    stays for longer."""
    hold = Hold(a, env, exe, name)
    if not check(hold.watching, "%s: unpacking_hold never started" % what):
        hold.release(what)
        return
    run = Run(a, env, exe, name, {"SPLASH_PROBE_MS": str(TIME_OUT_S * 1000)})
    check_unpacking_shot(shot_while_unpacking(screen, hold, data_glob, name + "-unpacking", what), what)
    hold.release(what)
    if check(wait_for(lambda: run.reported() == "up", 60), "%s: the application's window never showed" % what):
        check_application_shot(screen.shot_until(name + "-application", application_without_picture, TIME_OUT_S / 2),
                               what)
    run.finish(what)


def hand_off(a, env, screen, exe):
    what = "hand-off"
    run = Run(a, env, exe, "handoff", {"SPLASH_PROBE_HANDOFF": "1", "SPLASH_PROBE_MS": str(TIME_OUT_S * 1000 + 5000)})
    if check(wait_for(lambda: run.reported() == "handed-off", 60), "%s: the application never started" % what):
        handed_off = time.monotonic()
        gone = wait_for(lambda: not shows_any_picture_colour(screen.shot("handoff")), TIME_OUT_S / 2, 0.2)
        check(gone and time.monotonic() - handed_off < TIME_OUT_S / 2,
              "%s: the picture still shows %.1f s after the application asked" % (what, time.monotonic() - handed_off))
    run.finish(what)


def cached_mode(a, env, screen, cache_root, exe):
    start_that_unpacks(a, env, screen, exe, "cached", os.path.join(cache_root, "**"), "cached mode, first start")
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


def pack(a, name, extra, probe=None):
    exe = os.path.join(a.scratch, name + ".exe")
    result = subprocess.run([a.packer, "--kit", a.kit, "-l", "1", "--product", "Splash Probe",
                             "--splash", os.path.join(a.scratch, "splash.png"), "-o", exe] + extra +
                            [probe or a.probe, os.path.join(a.scratch, "data")], capture_output=True, text=True)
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
    for name in ["wine-run", "packer", "kit", "probe", "probe-program", "hold", "objdump", "scratch"]:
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
    program_exe = pack(a, "splash_program", ["--cache", "--extract-to", "{CACHE_DIR}\\splash-program"],
                       a.probe_program)
    shutil.rmtree(os.path.join(a.scratch, "data"))
    check_imports(a, default_exe)
    try:
        with virtual_desktop(a.wine_run, a.scratch, *SCREEN) as (_, display, env):
            check(display != ":", "Xvfb named no display")
            screen = Screen(display, os.path.join(a.scratch, "shots"))
            temp = prefix_path(a, env, "%TEMP%")
            cache_root = prefix_path(a, env, "%LOCALAPPDATA%\\splash-test")
            if check(os.path.isdir(temp), "the prefix's temporary folder: %r" % temp):
                start_that_unpacks(a, env, screen, default_exe, "default", os.path.join(temp, "onefile_*"),
                                   "default mode")
                hand_off(a, env, screen, default_exe)
                cached_mode(a, env, screen, cache_root, cached_exe)
                start_that_unpacks(a, env, screen, program_exe, "program",
                                   os.path.join(prefix_path(a, env, "%LOCALAPPDATA%\\splash-program"), "**"),
                                   "a program packed as it is, cached mode")
    finally:
        for exe in glob.glob(os.path.join(a.scratch, "*.exe")):
            os.remove(exe)
    return outcome()


if __name__ == "__main__":
    sys.exit(main())
