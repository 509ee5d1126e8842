"""What the tests that run Wine programs on a virtual display share: the
display itself with a copy of the project's Wine prefix of its own,
screenshots, Windows paths of Linux files, the Linux processes of a
prefix's programs, and waiting for a condition."""
import contextlib
import glob
import os
import shutil
import signal
import subprocess
import time


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def start_display(width, height):
    """Xvfb on the first free display number, which it writes to a pipe
    once it accepts clients; returns the process and ":N"."""
    read_end, write_end = os.pipe()
    size = "%dx%dx24" % (width, height)
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp", "-screen", "0", size],
                            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        piece = os.read(read_end, 16)
        if not piece:
            break
        number += piece
    os.close(read_end)
    return xvfb, ":" + number.decode().strip()


def temp_contents(folder, names):
    """Leaves out what the temporary folders hold: tests running beside this
    one create and delete files there while the prefix is copied."""
    return names if os.path.basename(folder).lower() == "temp" else []


@contextlib.contextmanager
def virtual_desktop(wine_run, scratch, width, height, start_desktop=True):
    """A copy of the project's Wine prefix in scratch/wineprefix and an Xvfb
    display of width x height of its own: Wine draws on the display its
    server's first program found, so programs whose windows need one can't
    share the other tests' server. Yields the prefix, the display (":N", or
    ":" when Xvfb named none) and the environment that runs Wine programs
    there; afterwards ends the prefix's programs and the display and removes
    the copy."""
    shared = subprocess.run([wine_run, "--prefix"], capture_output=True, text=True).stdout.strip()
    prefix = os.path.join(scratch, "wineprefix")
    shutil.copytree(shared, prefix, symlinks=True, ignore=temp_contents)
    xvfb, display = start_display(width, height)
    env = dict(os.environ, WINEPREFIX=prefix, DISPLAY=display)
    # Wine starts the desktop's process for the first window a program
    # opens, which takes a while and keeps that program's standard error
    # open: started here, with no streams, the first window a test waits
    # for shows at once, and no pipe of the test stays open.
    if start_desktop:
        subprocess.Popen([wine_run, "C:\\windows\\system32\\explorer.exe", "/desktop"], env=env,
                         stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        yield prefix, display, env
    finally:
        subprocess.run([wine_run, "--server", "-k"], env=env)
        xvfb.send_signal(signal.SIGTERM)
        xvfb.wait()
        shutil.rmtree(prefix, ignore_errors=True)


def screenshot(display, path):
    """The whole screen of display, kept as the PNG file path; its pixels as
    8-bit RGB bytes, row after row."""
    subprocess.run(["import", "-display", display, "-window", "root", path], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    print("screenshot %s" % path)
    return subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True, capture_output=True).stdout


def processes_of(prefix, exe_name):
    """Linux processes of Wine programs running exe_name in this prefix."""
    found = []
    for environ_path in glob.glob("/proc/[0-9]*/environ"):
        pid = environ_path.split("/")[2]
        try:
            with open(environ_path, "rb") as f:
                if ("WINEPREFIX=" + prefix).encode() not in f.read().split(b"\0"):
                    continue
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                if exe_name.encode() in f.read():
                    found.append(int(pid))
        except OSError:
            continue
    return found


def wait_for(condition, seconds, step=0.2):
    """True once condition() is, polled every step seconds for at most
    seconds."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(step)
    return condition()

