"""What the tests that run Wine programs on a virtual display share: the
display itself, Windows paths of Linux files, the Linux processes of a
prefix's programs, and waiting for a condition."""
import glob
import os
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
