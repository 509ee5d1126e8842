"""What the tests that run Wine programs on a virtual display share: the
display itself, with a copy of the project's Wine prefix of its own,
Windows paths of Linux files, the Linux processes of a prefix's programs,
and waiting for a condition."""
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


def temp_contents(folder, names):
    """Leaves out what the temporary folders hold: tests running beside this
    one create and delete files there while the prefix is copied."""
    return names if os.path.basename(folder).lower() == "temp" else []


@contextlib.contextmanager
def own_prefix_on_display(wine_run, scratch, width, height):
    """A copy of the project's Wine prefix in scratch, and an Xvfb display of
    its own: Wine draws on the display its server's first program found, so
    programs whose windows need one can't share the other tests' server.
    Yields the environment that runs programs there (WINEPREFIX, DISPLAY,
    which is ":" when Xvfb named none); afterwards ends that prefix's
    server, closes the display and removes the copy."""
    shared = subprocess.run([wine_run, "--prefix"], capture_output=True, text=True).stdout.strip()
    prefix = os.path.join(scratch, "wineprefix")
    shutil.copytree(shared, prefix, symlinks=True, ignore=temp_contents)
    xvfb, display = start_display(width, height)
    env = dict(os.environ, WINEPREFIX=prefix, DISPLAY=display)
    try:
        yield env
    finally:
        subprocess.run([wine_run, "--server", "-k"], env=env)
        xvfb.send_signal(signal.SIGTERM)
        xvfb.wait()
        shutil.rmtree(prefix, ignore_errors=True)
