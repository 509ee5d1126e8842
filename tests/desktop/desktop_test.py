#!/usr/bin/env python3
"""What a person meets on the desktop, under Wine on a virtual X display
(Xvfb, on a display number it picks when it starts) with the test's own
copy of the project's Wine prefix. A probe program (desktop_probe.cpp)
starts each program as a shortcut, Explorer or a shell would and reads
the windows and consoles it shows; screenshots of the whole screen
(ImageMagick's import) show what a person would see, kept in the scratch
folder's shots/ (named in the output).

  - A GUI launcher that fails, started with no standard handles (as from a
    shortcut), shows its report in a message box titled with the product's
    name, the text the report's stream gets otherwise, and ends with exit
    code 2 once the box is closed: the default mode's child whose module
    has no run_code, a module whose DLL was left out (two lines), and the
    same from the splash launcher, whose reports are built apart.
  - The same launchers started with pipes show no box: the report goes to
    the pipe, and they end by themselves.
  - ombrix-pack.exe started with no arguments in a console of its own (a
    double-click in Explorer) shows its usage and waits for a key; in a
    console it shares, as from a shell, it says a module is missing and
    ends at once. (Wine differs from a Linux terminal, which is no Windows
    program: started there, the packer is alone in its console and waits
    too; the shell's case is a console the probe shares, as cmd.exe would.)
  - Its progress line on a console holds no control sequence, which Wine's
    console, like Windows' legacy one, would show as text ("[K").
"""
import argparse
import os
import re
import shutil
import struct
import subprocess
import sys
import time
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from script_checks import check, outcome  # noqa: E402
from wine_desktop import screenshot, virtual_desktop, wait_for, windows_path  # noqa: E402

SCREEN = (800, 600)
BACKGROUND = (0, 0, 0)  # Wine's desktop on a bare X display


def values(text):
    """The key=value lines of the probe, unescaped."""
    found = {}
    for line in text.splitlines():
        if "=" in line:
            key, value = line.split("=", 1)
            found[key] = re.sub(r"\\(.)", lambda m: {"n": "\n", "r": "\r", "e": "\x1b"}.get(m.group(1), m.group(1)),
                                value)
    return found


def shot(display, folder, name):
    """A screenshot, kept as shots/<name>.png; its pixels as RGB bytes."""
    return screenshot(display, os.path.join(folder, name + ".png"))


def drawn_share(raw, place):
    """The share of the pixels inside place (left top right bottom) that are
    not the desktop's background."""
    left, top, right, bottom = (max(0, v) for v in place)
    right, bottom = min(right, SCREEN[0]), min(bottom, SCREEN[1])
    drawn = total = 0
    for y in range(top, bottom, 2):
        for x in range(left, right, 2):
            i = 3 * (y * SCREEN[0] + x)
            total += 1
            drawn += tuple(raw[i:i + 3]) != BACKGROUND
    return drawn / total if total else 0


class Probe:
    def __init__(self, a, env):
        self.a, self.env = a, env

    def start(self, *args):
        return subprocess.Popen([self.a.wine_run, self.a.probe] + list(args), env=self.env,
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    @staticmethod
    def finish(process):
        """The probe's values once it has ended (killed after 3 minutes)."""
        try:
            out, _ = process.communicate(timeout=180)
        except subprocess.TimeoutExpired:
            process.kill()
            out, _ = process.communicate()
        return values(out.decode("utf-8", errors="replace"))

    def run(self, *args):
        return self.finish(self.start(*args))

    def handshake(self, process, name, ready, go, on_ready):
        """Waits for the probe's READY file, hands its text to on_ready,
        then lets the probe go on; the probe's values."""
        if wait_for(lambda: os.path.exists(ready) or process.poll() is not None, 120) and os.path.exists(ready):
            with open(ready, encoding="utf-8") as f:
                on_ready(values(f.read()))
        else:
            check(False, "%s: the probe was never ready" % name)
        with open(go, "w") as f:
            f.write("go\n")
        return self.finish(process)


def report_text(piped):
    """What the piped run's report stream held, as the box must show it."""
    return (piped.get("out", "") + piped.get("err", "")).replace("\r\n", "\n").rstrip("\n")


def report_in_a_box(a, probe, display, shots, exe, title, name):
    """Started with pipes, no box and the report on them; started with no
    handles, the same text in a box titled title, on screen, until OK."""
    piped = probe.run("piped", windows_path(exe), title)
    text = report_text(piped)
    check(piped.get("box") == "no" and piped.get("exit") == "2" and text.startswith("Error, "),
          "%s with pipes: a box %s, exit %s, report %r" % (name, piped.get("box"), piped.get("exit"), text))
    ready, go = os.path.join(a.scratch, name + ".ready"), os.path.join(a.scratch, name + ".go")
    seen = {}

    def on_ready(box):
        seen.update(box)
        raw = shot(display, shots, name)
        place = [int(v) for v in box.get("place", "0 0 0 0").split()]
        check(drawn_share(raw, place) > 0.5, "%s: %s.png does not show the box at %s" % (name, name, place))

    result = probe.handshake(probe.start("box", windows_path(exe), title, windows_path(ready), windows_path(go)),
                             name, ready, go, on_ready)
    check(seen.get("text", "").replace("\r\n", "\n") == text,
          "%s: the box says %r, the stream %r" % (name, seen.get("text"), text))
    check(result.get("running-with-box") == "yes" and result.get("exit") == "2",
          "%s without handles: %s" % (name, result))


def packer_from_explorer(a, probe, display, shots):
    ready, go = os.path.join(a.scratch, "explorer.ready"), os.path.join(a.scratch, "explorer.go")
    result = probe.handshake(probe.start("own-console", windows_path(a.windows_packer), windows_path(ready),
                                         windows_path(go)),
                             "ombrix-pack.exe from Explorer", ready, go,
                             lambda _: shot(display, shots, "packer-own-console"))
    console = result.get("console", "")
    check("usage: ombrix-pack" in console and "Press any key" in console,
          "ombrix-pack.exe from Explorer shows %r" % console.strip()[-400:])
    check(result.get("waited") == "yes" and result.get("exit") == "0",
          "ombrix-pack.exe from Explorer: %s" % {k: v for k, v in result.items() if k != "console"})


def packer_from_a_shell(a, probe, kit, module):
    result = probe.run("shared-console", windows_path(a.windows_packer))
    console = result.get("console", "")
    check(result.get("exit") == "1" and "error: no PROGRAM.exe or MODULE.dll given" in console and
          "Press any key" not in console,
          "ombrix-pack.exe from a shell, no arguments: exit %s, %r" % (result.get("exit"), console.strip()))
    output = os.path.join(a.scratch, "packed.exe")
    result = probe.run("shared-console", windows_path(a.windows_packer), "--kit", windows_path(kit), "-l", "19",
                       "-o", windows_path(output), windows_path(module))
    console = result.get("console", "")
    lines = [line for line in console.split("\n") if "packing:" in line]
    check(result.get("exit") == "0" and len(lines) == 1 and re.search(r"packing: .*\(100%\) *$", lines[0]),
          "the progress line on a console: exit %s, %r" % (result.get("exit"), console.strip()))
    check("\x1b" not in console and "[K" not in console, "the console shows a control sequence: %r" % console)


def png_bytes(width, height, colour):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = (b"\0" + bytes(colour) * width) * height
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def pack(a, name, product, extra):
    exe = os.path.join(a.scratch, name + ".exe")
    result = subprocess.run([a.packer, "--kit", a.kit, "-l", "1", "--product", product, "-o", exe] + extra +
                            [a.module], capture_output=True, text=True)
    check(result.returncode == 0, "packing %s: %s" % (name, result.stderr))
    return exe


def main():
    parser = argparse.ArgumentParser()
    for name in ["wine-run", "probe", "packer", "kit", "windows-packer", "module", "no-run-code", "scratch"]:
        parser.add_argument("--" + name, required=True)
    a = parser.parse_args()
    shutil.rmtree(a.scratch, ignore_errors=True)
    shots = os.path.join(a.scratch, "shots")
    os.makedirs(shots)
    with open(os.path.join(a.scratch, "splash.png"), "wb") as f:
        f.write(png_bytes(200, 120, (40, 120, 220)))
    missing = pack(a, "missing_box", "Missing Box", [])
    missing_splash = pack(a, "missing_splash", "Missing Splash", ["--splash", os.path.join(a.scratch, "splash.png")])
    with virtual_desktop(a.wine_run, a.scratch, *SCREEN) as (_, display, env):
        check(display != ":", "Xvfb named no display")
        probe = Probe(a, env)
        report_in_a_box(a, probe, display, shots, a.no_run_code, "no_run_code", "no-run-code")
        report_in_a_box(a, probe, display, shots, missing, "Missing Box", "missing-dll")
        report_in_a_box(a, probe, display, shots, missing_splash, "Missing Splash", "missing-dll-splash")
        packer_from_explorer(a, probe, display, shots)
        packer_from_a_shell(a, probe, a.kit, a.module)
    return outcome()


if __name__ == "__main__":
    sys.exit(main())
