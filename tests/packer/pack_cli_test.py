#!/usr/bin/env python3
"""End-to-end runs of ombrix-pack, one group of cases per CTest test.

Payloads are checked byte by byte against the format: magic, frame header,
trailer, and the archive decoded by the zstd command-line tool compared with
the archive make_test_payload writes from the list of files, in the order
the list gives.
"""
import argparse
import os
import pty
import random
import re
import shutil
import signal
import stat
import struct
import subprocess
import sys
import termios
import time
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from script_checks import FRAME_HEADER, check, failures, rva_to_offset  # noqa: E402


def fresh_dir(path):
    if os.path.lexists(path):
        subprocess.run(["chmod", "-R", "u+rwx", path], check=False)
        shutil.rmtree(path)
    os.makedirs(path)
    os.chmod(path, 0o755)
    return path


def write(path, content):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(content)


def make_tree(root, files):
    """files: (archive name, content) pairs; the name's backslashes become
    directories. Created in reverse so creation order cannot pass for order."""
    os.makedirs(root, exist_ok=True)
    for name, content in reversed(files):
        write(os.path.join(root, *name.split("\\")), content)


def archive(entries):
    """The archive of (name, content) pairs, as make_test_payload writes it
    through the launcher's format module."""
    folder = fresh_dir(os.path.join(tools.work, "expected_archive"))
    named = []
    for i, (name, content) in enumerate(entries):
        write(os.path.join(folder, str(i)), content)
        named.append("%s=%s" % (name, os.path.join(folder, str(i))))
    output = os.path.join(folder, "archive")
    subprocess.run([tools.make_payload, output, "--archive-only"] + named, check=True)
    with open(output, "rb") as f:
        return f.read()


def pseudo_random(size, seed):
    """Deterministic bytes, half noise and half repeats, so the frame has
    both literal and matched blocks."""
    out = bytearray()
    state = seed
    while len(out) < size:
        state = (state * 6364136223846793005 + 1442695040888963407) % (1 << 64)
        out += state.to_bytes(8, "little")
        if (state >> 60) & 1:
            out += out[-64:] * 4
    return bytes(out[:size])


class tools:
    packer = zstd = make_payload = fixtures = not_pe = work = kit = far_kit = mingw_cxx = None


def run_packer(args, prefix=(), stderr=subprocess.PIPE):
    return subprocess.run(list(prefix) + [tools.packer] + list(args), stdout=subprocess.PIPE, stderr=stderr)


def module_path():
    return os.path.join(tools.fixtures, "app.dll")


def module_bytes():
    with open(module_path(), "rb") as f:
        return f.read()


# One line at the end when stderr is not a terminal: what was written.
SUMMARY = re.compile(r"^wrote .+: [0-9.]+ (bytes|[KMGT]iB)\b.*, in [0-9.]+ s\n$")


def is_summary(stderr):
    return SUMMARY.match(stderr.decode(errors="replace")) is not None


def png_of_rows(width, height, rows):
    """A PNG of 8-bit RGBA pixels from its filtered rows (a 0 byte, then the
    row's pixels)."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def png_bytes(width, height, pixel):
    """pixel(x, y) gives (r, g, b, a)."""
    return png_of_rows(width, height, b"".join(
        b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height)))


def uniform_png(width, height):
    return png_of_rows(width, height, (b"\0" + bytes((200, 40, 90, 255)) * width) * height)

def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def copy_kit(case):
    """A copy of the fixture kit (a stub of the launcher's layout, the
    manifest and the icon), for cases that change or watch it."""
    kit = os.path.join(case, "kit")
    shutil.copytree(tools.kit, kit)
    return kit


def exe_env(case):
    """The environment of an exe build: a private TMPDIR, to see that
    nothing is left there, and no cross tools in PATH: none is needed."""
    env = dict(os.environ)
    env["PATH"] = "/usr/bin:/bin"
    env["TMPDIR"] = os.path.join(case, "tmp")
    os.makedirs(env["TMPDIR"], exist_ok=True)
    os.chmod(env["TMPDIR"], 0o777)
    return env


def leftovers(*folders):
    """Temporary outputs the packer left in these folders."""
    found = []
    for folder in folders:
        if os.path.isdir(folder):
            found += [os.path.join(folder, n) for n in os.listdir(folder) if n.startswith((".ombrix-pack-", "ombrix-pack-"))]
    return found


def big_input(case):
    """A folder with 48 MiB of noise: minutes of work at the default level,
    so a check made only after compressing is seen to come late."""
    folder = os.path.join(case, "big")
    if not os.path.isdir(folder):
        write(os.path.join(folder, "noise.bin"), random.Random(11).randbytes(48 << 20))
    return folder


def read_terminal(master):
    shown = b""
    while True:
        try:
            chunk = os.read(master, 4096)
        except OSError:
            break
        if not chunk:
            break
        shown += chunk
    return shown


def run_on_terminal(args, prefix=(), env=None):
    """Runs the packer with stderr on a pseudo-terminal, so progress shows
    once compression starts; returns (result, what the terminal got)."""
    master, slave = pty.openpty()
    result = subprocess.run(list(prefix) + [tools.packer] + list(args), stdout=subprocess.PIPE, stderr=slave, env=env)
    os.close(slave)
    shown = read_terminal(master)
    os.close(master)
    return result, shown.decode(errors="replace")


def communicate_bounded(process, seconds):
    """process.communicate(), the process killed after seconds."""
    try:
        return process.communicate(timeout=seconds)
    except subprocess.TimeoutExpired:
        process.kill()
        return process.communicate()


# write(2)'s number, as /proc/PID/syscall shows a process blocked in it.
WRITE_SYSCALL = {"x86_64": "1", "aarch64": "64"}


def blocked_writing_stderr(pid):
    """Whether the process's main thread is blocked writing to its fd 2."""
    try:
        with open("/proc/%d/syscall" % pid) as f:
            fields = f.read().split()
    except OSError:
        return False
    return len(fields) > 1 and fields[0] == WRITE_SYSCALL[os.uname().machine] and int(fields[1], 16) == 2


def run_on_held_terminal(args, hold_seconds):
    """run_on_terminal, with the terminal's output stopped (as Ctrl+S stops
    it) until the packer is blocked writing its first line, and
    hold_seconds longer: its clock then moves on while it can draw
    nothing, however fast the machine is. Every wait is bounded."""
    master, slave = pty.openpty()
    termios.tcflow(slave, termios.TCOOFF)
    packer = subprocess.Popen([tools.packer] + list(args), stdout=subprocess.PIPE, stderr=slave)
    deadline = time.monotonic() + 60
    while not blocked_writing_stderr(packer.pid) and packer.poll() is None and time.monotonic() < deadline:
        time.sleep(0.01)
    held = blocked_writing_stderr(packer.pid)
    if held:
        time.sleep(hold_seconds)
    termios.tcflow(slave, termios.TCOON)
    os.close(slave)
    shown = read_terminal(master)
    os.close(master)
    stdout, _ = communicate_bounded(packer, 120)
    check(held, "the packer never blocked writing its first line to the stopped terminal")
    return subprocess.CompletedProcess(packer.args, packer.returncode, stdout, None), shown.decode(errors="replace")


def decode_payload(path, label):
    """Checks the framing and returns the decoded archive (None when the
    framing is wrong)."""
    with open(path, "rb") as f:
        data = f.read()
    if not check(len(data) >= 3 + 6 + 9, label + ": payload of %d bytes is too short" % len(data)):
        return None
    check(data[:3] == b"QVZ", label + ": magic is %r" % data[:3])
    check(data[3:9] == FRAME_HEADER, label + ": frame header is " + data[3:9].hex())
    check(data[-9] == 0, label + ": byte before the count is %d" % data[-9])
    count = struct.unpack("<Q", data[-8:])[0]
    check(count == len(data) - 8, label + ": count %d, but %d bytes precede it" % (count, len(data) - 8))
    frame_path = path + ".frame.zst"
    with open(frame_path, "wb") as f:
        f.write(data[3:-9])
    listing = subprocess.run([tools.zstd, "-lv", frame_path], capture_output=True, text=True)
    check("# Zstandard Frames: 1\n" in listing.stdout, label + ": not exactly one frame:\n" + listing.stdout)
    decoded = subprocess.run([tools.zstd, "-d", "--long=27", "-c", frame_path], capture_output=True)
    os.remove(frame_path)
    if not check(decoded.returncode == 0, label + ": zstd -d failed: " + decoded.stderr.decode(errors="replace")):
        return None
    return decoded.stdout


def describe_difference(got, expected):
    at = next((i for i in range(min(len(got), len(expected))) if got[i] != expected[i]), min(len(got), len(expected)))
    return "%d bytes vs %d expected, first difference at %d: got %r, expected %r" % (
        len(got), len(expected), at, got[at:at + 40], expected[at:at + 40])


def pack_and_compare(label, args, expected_files, out_dir):
    """Packs, then checks exit status, silence, framing, archive content and
    that only the output is left in its directory."""
    output = os.path.join(out_dir, "payload.bin")
    result = run_packer(["--payload-only", "-o", output] + args)
    if not check(result.returncode == 0, label + ": exit %d: %s" % (result.returncode, result.stderr.decode())):
        return None
    check(is_summary(result.stderr), label + ": stderr is not a terminal, so one summary line, yet got %r" % result.stderr)
    check(os.listdir(out_dir) == ["payload.bin"], label + ": output directory holds %s" % os.listdir(out_dir))
    decoded = decode_payload(output, label)
    expected = archive([("app.dll", module_bytes())] + expected_files)
    if decoded is not None:
        check(decoded == expected, label + ": archive differs: " + describe_difference(decoded, expected))
    with open(output, "rb") as f:
        return f.read()


# --- groups -----------------------------------------------------------------

def group_format():
    small = [("readme.txt", b"hello\n"), ("bin\\tool.dat", bytes(range(256)) * 9)]
    cases = [
        ("module alone", None, [], []),
        ("empty folder", [], [], []),
        ("only empty directories", [], ["a/b", "c"], []),
        ("small folder", small, [], small),
    ]
    for label, files, empty_dirs, expected in cases:
        case = fresh_dir(os.path.join(tools.work, label.replace(" ", "_")))
        args = [module_path()]
        if files is not None:
            folder = os.path.join(case, "in")
            make_tree(folder, files)
            for d in empty_dirs:
                os.makedirs(os.path.join(folder, d))
            args.append(folder)
        pack_and_compare(label, args, expected, fresh_dir(os.path.join(case, "out")))


# Listed in archive order: the module, top-level files by code unit (upper
# case first, U+1F600 as surrogates before U+FF21), then files below
# directories, compared component by component ("a\b\..." before "a b\...",
# though '\' > ' ' as characters; "a\z.txt" before "a\b\c.txt").
ORDER_FILES = [
    ("B.txt", b"B"),
    ("Z", b""),
    ("_x", b"underscore"),
    ("a b.txt", b"blank"),
    ("a.txt", pseudo_random(5 << 19, 1)),  # 2.5 MiB: crosses 1 MiB read pieces
    ("aaa", b"sorts before app.dll, yet the module stays first"),
    ("zz", b"zz"),
    ("\u00e9.txt", b"e acute"),
    ("\U0001F600.txt", b"emoji"),
    ("\uFF21.txt", b"fullwidth A"),
    ("A\\m.txt", b"A m"),
    ("a\\z.txt", b"a z"),
    ("a\\b\\c.txt", b"a b c"),
    ("a\\b\\zz.txt", b""),
    ("a\\b\\d\\e.txt", pseudo_random(70000, 2)),
    ("a b\\x", b"a-blank-b x"),
    ("a.b\\y", b"a.b y"),
    ("\u00e9\\\u00e9", b"nested e acute"),
]


def group_order():
    case = tools.work
    folder = os.path.join(case, "in")
    make_tree(folder, ORDER_FILES)
    pack_and_compare("order", ["-l", "3", module_path(), folder], ORDER_FILES, fresh_dir(os.path.join(case, "out")))


def group_links():
    case = tools.work
    folder = os.path.join(case, "in")
    make_tree(folder, [("real\\a.txt", b"content of a"), ("real\\sub\\b.txt", b"content of b")])
    os.symlink("real/a.txt", os.path.join(folder, "link_file"))
    os.symlink(os.path.join(os.path.realpath(folder), "real", "a.txt"), os.path.join(folder, "abs_link"))
    os.symlink("real/sub", os.path.join(folder, "link_dir"))
    os.symlink("../../link_file", os.path.join(folder, "real", "sub", "chain"))
    expected = [
        ("abs_link", b"content of a"),
        ("link_file", b"content of a"),
        ("link_dir\\b.txt", b"content of b"),
        ("link_dir\\chain", b"content of a"),
        ("real\\a.txt", b"content of a"),
        ("real\\sub\\b.txt", b"content of b"),
        ("real\\sub\\chain", b"content of a"),
    ]
    direct = pack_and_compare("links", [module_path(), folder], expected, fresh_dir(os.path.join(case, "out1")))
    folder_link = os.path.join(case, "folder_link")
    os.symlink("in", folder_link)
    through = pack_and_compare("links via a linked folder", [module_path(), folder_link + "/"], expected,
                               fresh_dir(os.path.join(case, "out2")))
    check(direct == through, "links: packing through a link to the folder changed the bytes")


def group_determinism():
    case = tools.work
    folder = os.path.join(case, "in")
    files = [("big.bin", pseudo_random(3 << 19, 3)), ("small.txt", b"x" * 1000), ("d\\e.bin", pseudo_random(4096, 4))]
    make_tree(folder, files)
    runs = [["-T", "1"], ["-T", "2"], ["-T", "4"], [], ["-T", "2"]]
    payloads = []
    for i, extra in enumerate(runs):
        label = "determinism run %d (%s)" % (i, " ".join(extra) or "default threads")
        payloads.append(pack_and_compare(label, extra + [module_path(), folder], files,
                                         fresh_dir(os.path.join(case, "out%d" % i))))
    for i, payload in enumerate(payloads[1:], 1):
        check(payload is not None and payload == payloads[0],
              "determinism: run %d (%s) differs from run 0" % (i, " ".join(runs[i]) or "default threads"))
    # Executables: the same bytes whatever the thread count, and the same
    # whether packed at once or wrapped around the payload packed before.
    out_dir = fresh_dir(os.path.join(case, "exe"))
    exes = []
    for i, extra in enumerate([["-T", "1"], ["-T", "2"], ["--payload", os.path.join(case, "out0", "payload.bin")]]):
        output = os.path.join(out_dir, "app%d.exe" % i)
        sources = [] if "--payload" in extra else [module_path(), folder]
        result = run_packer(["--kit", tools.kit, "--internal-name", "app", "-o", output] + extra + sources)
        check(result.returncode == 0, "determinism exe %s: %s" % (extra, result.stderr.decode(errors="replace")))
        exes.append(read_bytes(output) if result.returncode == 0 else None)
    check(exes[0] is not None and exes.count(exes[0]) == 3, "determinism: the executables differ")


def unprivileged_prefix():
    """Permission bits do not stop root, so unreadable cases run as root
    without the capabilities that pass them by. (Not as another user: that
    user might not reach the build tree at all, as in a chroot whose root
    folder is private.)"""
    if os.geteuid() != 0:
        return []
    setpriv = shutil.which("setpriv")
    if not check(setpriv is not None, "refusals: running as root and setpriv is missing; cannot test unreadable files"):
        return None
    return [setpriv, "--bounding-set=-dac_override,-dac_read_search"]


def refusal_cases():
    """(label, builder, expected fragments, needs an unprivileged run). A
    builder gets the case directory, a folder path and an output path; it
    fills the folder and returns the packer's arguments."""
    dll = module_path()
    p = ["--payload-only"]

    def with_files(*files):
        def build(case, folder, out):
            make_tree(folder, list(files))
            return p + ["-o", out, dll, folder]
        return build

    def with_setup(setup):
        def build(case, folder, out):
            os.makedirs(folder)
            setup(case, folder)
            return p + ["-o", out, dll, folder]
        return build

    def with_module(make_module):
        def build(case, folder, out):
            module = os.path.join(case, "mod", "app.dll")
            write(module, make_module())
            return p + ["-o", out, module]
        return build

    def clear_dll_flag(subsystem=None):
        """The module as an executable (no DLL flag), of another subsystem."""
        image = bytearray(module_bytes())
        pe = struct.unpack_from("<I", image, 0x3C)[0]
        image[pe + 4 + 19] &= ~0x20
        if subsystem is not None:
            struct.pack_into("<H", image, pe + 24 + 68, subsystem)
        return bytes(image)

    def args(*a):
        return lambda case, folder, out: [x.replace("OUT", out).replace("DLL", dll) for x in a]

    def with_cached_kit(*files):
        def build(case, folder, out):
            make_tree(folder, list(files))
            return ["--kit", tools.kit, "--cache", "-o", out, dll, folder]
        return build

    def with_splash(picture, *extra):
        def build(case, folder, out):
            path = os.path.join(case, "splash.png")
            if picture is not None:
                write(path, picture)
            return ["--kit", tools.kit] + list(extra) + ["--splash", path, "-o", out, dll]
        return build

    nokit = ("--kit", "OUT.nokit")
    long_dir = "d" * 250
    return [
        ("not a PE", args("--payload-only", "-o", "OUT", tools.not_pe), [os.path.basename(tools.not_pe), "no PE signature"], False),
        ("no run_code", args("--payload-only", "-o", "OUT", os.path.join(tools.fixtures, "plain.dll")), ["plain.dll", "no export named run_code"], False),
        ("PE, neither a DLL nor a desktop program", with_module(lambda: clear_dll_flag(1)),
         ["app.dll", "cannot be packed", "not a desktop program"], False),
        ("truncated DLL", with_module(lambda: module_bytes()[:400]), ["app.dll", "not a usable DLL"], False),
        ("empty module", with_module(lambda: b""), ["app.dll", "MZ"], False),
        ("module missing", args("--payload-only", "-o", "OUT", "DLL.missing"), ["app.dll.missing"], False),
        ("module is a directory", args("--payload-only", "-o", "OUT", tools.fixtures), ["not a regular file"], False),
        ("folder missing", args("--payload-only", "-o", "OUT", "DLL", "DLL.nofolder"), ["app.dll.nofolder"], False),
        ("folder is a file", args("--payload-only", "-o", "OUT", "DLL", "DLL"), ["is not a directory"], False),
        ("forbidden character", with_files(("ok.txt", b""), ("sub\\a:b.txt", b"")), ["a:b.txt", "':'"], False),
        ("question mark", with_files(("why?", b"")), ["why?", "'?'"], False),
        ("control character", with_files(("tab\there", b"")), ["tab\\x09here", "U+0009"], False),
        ("device name", with_files(("sub\\aux.txt", b"")), ["aux.txt", "device name"], False),
        ("device directory", with_files(("COM1\\x", b"")), ["COM1", "device name"], False),
        ("device name, blank before the dot", with_files(("CON .txt", b"")), ["CON .txt", "device name"], False),
        ("device name, blanks and dots", with_files(("sub\\com1 . .txt", b"")), ["com1 . .txt", "device name"], False),
        ("device name, two dots", with_files(("nul..txt", b"")), ["nul..txt", "device name"], False),
        ("device name COM0", with_files(("COM0.log", b"")), ["COM0.log", "device name"], False),
        ("device name LPT0", with_files(("lpt0", b"")), ["lpt0", "device name"], False),
        ("device name with a superscript", with_files(("LPT\u00b2.txt", b"")), ["LPT\u00b2.txt", "device name"], False),
        ("trailing dot", with_files(("name.", b"")), ["name.", "ends in a dot"], False),
        ("trailing blank", with_files(("dir \\x", b"")), ["dir /x", "ends in a blank"], False),
        ("backslash in a name", with_setup(lambda case, folder: write(os.path.join(folder, "a\\b"), b"")), ["a\\b", "backslash"], False),
        ("not UTF-8", with_setup(lambda case, folder: write(os.fsencode(folder) + b"/bad\xff.txt", b"")), ["bad\\xFF.txt", "UTF-8"], False),
        ("name too long", with_files(("\\".join([long_dir] * 4 + ["f" * 20]), b"")), ["ffff", "1024 UTF-16 units", "1023"], False),
        ("names differ only in case", with_files(("Read.me", b"1"), ("read.ME", b"2")), ["Read.me", "read.ME", "only in case"], False),
        ("folder file clashes with module", with_files(("APP.DLL", b"")), ["APP.DLL", "only in case"], False),
        ("file and directory clash", with_files(("data", b""), ("Data\\x", b"")), ["data", "Data/x", "both a file and the directory"], False),
        ("link out of the folder", with_setup(lambda case, folder: (write(os.path.join(case, "outside.txt"), b"secret"), os.symlink("../outside.txt", os.path.join(folder, "out")))), ["in/out", "leads out of the folder"], False),
        ("absolute link out", with_setup(lambda case, folder: (write(os.path.join(case, "outside.txt"), b"secret"), os.symlink(os.path.join(case, "outside.txt"), os.path.join(folder, "sub_out")))), ["sub_out", "leads out of the folder"], False),
        ("dangling link", with_setup(lambda case, folder: os.symlink("nothing-here", os.path.join(folder, "dangling"))), ["dangling", "leads nowhere"], False),
        ("link loop", with_setup(lambda case, folder: (os.makedirs(os.path.join(folder, "sub")), os.symlink("..", os.path.join(folder, "sub", "up")))), ["sub/up", "loop"], False),
        ("link to the folder", with_setup(lambda case, folder: os.symlink(os.path.realpath(folder), os.path.join(folder, "self"))), ["self", "loop"], False),
        ("fifo", with_setup(lambda case, folder: os.mkfifo(os.path.join(folder, "pipe"))), ["pipe", "not a regular file"], False),
        ("unreadable file", with_setup(lambda case, folder: (write(os.path.join(folder, "secret"), b"x"), os.chmod(os.path.join(folder, "secret"), 0))), ["secret", "cannot read"], True),
        ("unreadable directory", with_setup(lambda case, folder: (os.makedirs(os.path.join(folder, "locked")), os.chmod(os.path.join(folder, "locked"), 0))), ["locked", "cannot read directory"], True),
        ("unreadable module", lambda case, folder, out: (write(os.path.join(case, "m", "app.dll"), module_bytes()), os.chmod(os.path.join(case, "m", "app.dll"), 0), p + ["-o", out, os.path.join(case, "m", "app.dll")])[-1], ["app.dll", "cannot read module"], True),
        ("output is an input", lambda case, folder, out: (make_tree(folder, [("x.txt", b"old")]), p + ["-o", os.path.join(folder, "x.txt"), dll, folder])[-1], ["x.txt", "also an input"], False),
        ("output directory missing", args("--payload-only", "-o", "OUT.d/payload.bin", "DLL"), ["payload.bin", "cannot create the output"], False),
        ("output is a directory", lambda case, folder, out: (os.makedirs(out), p + ["-o", out, dll])[-1], ["payload.bin", "is a directory"], False),
        ("exe without a kit", args("--kit", "OUT.nokit", "-o", "OUT", "DLL"), ["nokit/gui.stub"], False),
        ("unknown option", args("--payload-only", "--bogus", "-o", "OUT", "DLL"), ["--bogus"], False),
        ("unknown short option", args("--payload-only", "-x", "-o", "OUT", "DLL"), ["-x"], False),
        ("level 0", args("--payload-only", "-l", "0", "-o", "OUT", "DLL"), ["--level", "'0'"], False),
        ("level 23", args("--payload-only", "--level=23", "-o", "OUT", "DLL"), ["--level", "'23'"], False),
        ("level not a number", args("--payload-only", "-l", "19x", "-o", "OUT", "DLL"), ["--level", "'19x'"], False),
        ("threads 0", args("--payload-only", "-T", "0", "-o", "OUT", "DLL"), ["--threads", "'0'"], False),
        ("missing -o", args("--payload-only", "DLL"), ["-o PATH"], False),
        ("-o without value", args("--payload-only", "DLL", "-o"), ["'-o' needs a value"], False),
        ("missing module", args("--payload-only", "-o", "OUT"), ["MODULE.dll"], False),
        ("one name from two folders", lambda case, folder, out: (
            make_tree(os.path.join(folder, "a"), [("x.txt", b"a")]), make_tree(os.path.join(folder, "b"), [("x.txt", b"b")]),
            p + ["-o", out, dll, os.path.join(folder, "a"), os.path.join(folder, "b")])[-1],
         ["in/a/x.txt", "in/b/x.txt", "both be packed as \"x.txt\""], False),
        ("flag with a value", args("--payload-only=yes", "-o", "OUT", "DLL"), ["--payload-only", "takes no value"], False),
        # Extraction folders, checked before the kit and before compressing.
        ("unknown placeholder", args(*nokit, "--extract-to", "{TEMP}\\{NOPE}_{RANDOM}", "-o", "OUT", "DLL"), ["--extract-to", "unknown placeholder {NOPE}"], False),
        ("unclosed placeholder", args(*nokit, "--extract-to={TEMP}\\{RANDOM", "-o", "OUT", "DLL"), ["{TEMP}\\{RANDOM", "no closing brace"], False),
        ("relative folder", args(*nokit, "--extract-to", "apps\\{RANDOM}", "-o", "OUT", "DLL"), ["must start with {TEMP}"], False),
        ("a folder on a drive, not asked for", args(*nokit, "--extract-to", "D:\\Apps\\{RANDOM}", "-o", "OUT", "DLL"), ["other users of the machine", "--allow-shared-root"], False),
        ("the program's path in the folder", args(*nokit, "--cache", "--extract-to", "{CACHE_DIR}\\{PROGRAM_BASE}", "-o", "OUT", "DLL"), ["{PROGRAM_BASE}", "as it was typed"], False),
        ("shared fresh folder", args(*nokit, "--extract-to", "{TEMP}\\myapp", "-o", "OUT", "DLL"), ["share, and delete", "use --cache"], False),
        ("cached folder that varies", args(*nokit, "--cache", "--extract-to", "{CACHE_DIR}\\{PID}", "-o", "OUT", "DLL"), ["same on every start"], False),
        ("company Windows can't name", args(*nokit, "--company", "A:B", "--extract-to", "{CACHE_DIR}\\{COMPANY}\\{RANDOM}", "-o", "OUT", "DLL"), ["Windows refuses", "{COMPANY}"], False),
        ("--cache's folder Windows can't name", args(*nokit, "--cache", "--product", "Tool: Pro", "-o", "OUT", "DLL"), ["--cache's folder", "{CACHE_DIR}\\{COMPANY}\\{PRODUCT}\\{VERSION}", "Windows refuses", "--extract-to"], False),
        ("empty --extract-to", args("--extract-to", "", "-o", "OUT", "DLL"), ["--extract-to needs a non-empty text"], False),
        ("--cache with a value", args("--cache=yes", "-o", "OUT", "DLL"), ["--cache", "takes no value"], False),
        ("--cache with --payload-only", args("--payload-only", "--cache", "-o", "OUT", "DLL"), ["--cache is for building an exe"], False),
        ("--extract-to with --payload-only", args("--payload-only", "--extract-to", "{TEMP}\\{RANDOM}", "-o", "OUT", "DLL"), ["--extract-to is for building an exe"], False),
        ("a file named as the cache mark", with_cached_kit(("OMBRIX-ONEFILE.MARK", b"mine")), ["in/OMBRIX-ONEFILE.MARK: cannot be packed", "--cache", "ombrix-onefile.mark"], False),
        # Splash pictures, read and checked before compressing.
        ("splash not a PNG", with_splash(b"GIF89a" + b"\0" * 64), ["splash.png", "not a PNG picture"], False),
        ("splash PNG cut short", with_splash(png_bytes(4, 4, lambda x, y: (1, 2, 3, 4))[:40]), ["splash.png", "cannot be"], False),
        ("splash wider than a screen", with_splash(uniform_png(1921, 2)), ["splash.png", "1921x2 pixels", "1920x1080"], False),
        ("splash taller than a screen", with_splash(uniform_png(2, 1081)), ["splash.png", "2x1081 pixels", "1920x1080"], False),
        ("splash missing", with_splash(None), ["splash.png"], False),
        ("splash with --payload-only", args("--payload-only", "--splash", "OUT.png", "-o", "OUT", "DLL"), ["--splash is for building an exe"], False),
        ("splash with --console", with_splash(uniform_png(4, 4), "--console"), ["--splash is for a windowed application", "--console"], False),
    ]


def payload_section_offset(image):
    """The file offset of an image's .payload section: the constants."""
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    count, optional_size = struct.unpack_from("<H", image, pe + 6)[0], struct.unpack_from("<H", image, pe + 20)[0]
    for header in range(pe + 24 + optional_size, pe + 24 + optional_size + 40 * count, 40):
        if image[header:header + 8].rstrip(b"\0") == b".payload":
            return struct.unpack_from("<I", image, header + 20)[0]
    return None


def group_splash():
    """--splash: the picture goes into the image as the launcher shows it
    (header, then premultiplied blue, green, red, alpha, rows from the
    top), written from the kit's splash.stub; without it, gui.stub and no
    picture. A picture as large as a screen is taken."""
    case = tools.work
    dll = module_path()
    colours = [[(255, 0, 0, 255), (0, 255, 0, 128), (10, 20, 30, 0)],
               [(0, 0, 255, 255), (255, 255, 255, 1), (100, 150, 200, 200)]]
    picture = os.path.join(case, "splash.png")
    write(picture, png_bytes(3, 2, lambda x, y: colours[y][x]))
    expected = struct.pack("<4I", 0x4C505342, 3, 2, 0) + b"".join(
        bytes(((b * a + 127) // 255, (g * a + 127) // 255, (r * a + 127) // 255, a))
        for row in colours for (r, g, b, a) in row)
    stubs = {kind: read_bytes(os.path.join(tools.kit, kind + ".stub")) for kind in ("gui", "splash")}
    for label, extra in [("with --splash", ["--splash", picture]), ("without", []),
                         ("cached, with --splash", ["--cache", "--splash", picture])]:
        output = os.path.join(case, "app.exe")
        result = run_packer(["--kit", tools.kit, "-o", output] + extra + [dll])
        check(result.returncode == 0, "splash %s: %s" % (label, result.stderr.decode(errors="replace")))
        if result.returncode != 0:
            continue
        image = read_bytes(output)
        kind = "splash" if "--splash" in extra else "gui"
        end = payload_section_offset(stubs[kind])
        check(image[4096:end] == stubs[kind][4096:end], "splash %s: not written from %s.stub" % (label, kind))
        content_bytes = struct.unpack_from("<Q", image, payload_section_offset(image) + 16)[0]
        check(content_bytes == (len(module_bytes()) if kind == "splash" else 0),
              "splash %s: the image's content total is %d" % (label, content_bytes))
        found = image.count(expected[:12])
        check(found == (1 if kind == "splash" else 0), "splash %s: the picture's header is there %d times" % (label, found))
        if kind == "splash":
            check(expected in image, "splash %s: the pixels are not the premultiplied picture" % label)
    write(picture, uniform_png(1920, 1080))
    output = os.path.join(case, "screen.exe")
    result = run_packer(["--kit", tools.kit, "--splash", picture, "-o", output, dll])
    check(result.returncode == 0, "splash of 1920x1080: %s" % result.stderr.decode(errors="replace"))
    check(result.returncode != 0 or os.path.getsize(output) > 1920 * 1080 * 4, "splash of 1920x1080: image too small")


def group_refusals():
    root = tools.work
    prefix = unprivileged_prefix()
    for i, (label, build, fragments, unprivileged) in enumerate(refusal_cases()):
        case = fresh_dir(os.path.join(root, "%02d" % i))
        out_dir = os.path.join(case, "out")
        os.makedirs(out_dir)
        os.chmod(out_dir, 0o777)
        output = os.path.join(out_dir, "payload.bin")
        arguments = build(case, os.path.join(case, "in"), output)
        if unprivileged and prefix is None:
            continue
        result = run_packer(arguments, prefix if unprivileged else ())
        stderr = result.stderr.decode(errors="replace")
        what = "refusal '%s'" % label
        check(result.returncode == 1, "%s: exit status %d, stderr %r" % (what, result.returncode, stderr))
        check(stderr.startswith("error: ") and stderr.count("\n") == 1, "%s: stderr is %r" % (what, stderr))
        for fragment in fragments:
            check(fragment in stderr, "%s: %r not in %r" % (what, fragment, stderr))
        if os.path.isdir(output):
            check(os.listdir(out_dir) == ["payload.bin"] and os.listdir(output) == [], what + ": output touched")
        else:
            check(os.listdir(out_dir) == [], "%s: left %s behind" % (what, os.listdir(out_dir)))
        check(not os.path.exists(output + ".d"), what + ": created the missing directory")


def expect_refusal(what, result, fragments, stderr=None):
    """Exit status 1 and an error naming every fragment."""
    text = stderr if stderr is not None else result.stderr.decode(errors="replace")
    check(result.returncode == 1, "%s: exit status %d, stderr %r" % (what, result.returncode, text))
    check("error: " in text, "%s: no error in %r" % (what, text))
    for fragment in fragments:
        check(fragment in text, "%s: %r not in %r" % (what, fragment, text))


def input_cases():
    """(label, builder): a builder gets the case folder, the kit and a
    packed payload there, and returns (arguments, the input to protect,
    expected fragments). Every input read, whatever the path it is written
    to the output through, is refused as output."""
    dll = module_path()

    def icon(case, kit, payload):
        path = os.path.join(case, "ic.ico")
        shutil.copy(os.path.join(kit, "ombrix.ico"), path)
        return path

    def icon_as(output_of):
        def build(case, kit, payload):
            ic = icon(case, kit, payload)
            return ["--kit", kit, "--icon", ic, "-o", output_of(case, ic), dll], ic, ["ic.ico", "also an input"]
        return build

    def symlink_to(case, target):
        os.symlink(target, os.path.join(case, "link.exe"))
        return os.path.join(case, "link.exe")

    def hard_link_to(case, target):
        os.link(target, os.path.join(case, "hard.exe"))
        return os.path.join(case, "hard.exe")

    def other_spelling(case, target):
        os.makedirs(os.path.join(case, "sub"))
        return os.path.join(case, "sub", "..", ".", os.path.basename(target))

    def module_copy(case):
        path = os.path.join(case, "m", "app.dll")
        write(path, module_bytes())
        return path

    def folder_file(case):
        folder = os.path.join(case, "in")
        make_tree(folder, [("data\\x.txt", b"packed")])
        return folder, os.path.join(folder, "data", "x.txt")

    def payload_only_output_is_module(case, kit, payload):
        module = module_copy(case)
        return ["--payload-only", "-o", os.path.join(case, "m", "..", "m", "app.dll"), module], module, ["app.dll", "also an input"]

    def hard_link_to_folder_file(case, kit, payload):
        folder, x = folder_file(case)
        return ["--payload-only", "-o", hard_link_to(case, x), dll, folder], x, ["x.txt", "also an input"]

    def added_file(case, kit, payload):
        extra = os.path.join(case, "extra.txt")
        write(extra, b"added")
        return ["--payload-only", "--add", extra + "=docs/extra.txt", "-o", symlink_to(case, extra), dll], extra, ["extra.txt", "also an input"]

    def wrapped_payload(case, kit, payload):
        return ["--kit", kit, "-o", payload, "--payload", payload], payload, ["p.payload", "also an input"]

    def wrapped_payload_linked(case, kit, payload):
        return ["--kit", kit, "-o", symlink_to(case, payload), "--payload", payload], payload, ["p.payload", "also an input"]

    def kit_file(name):
        def build(case, kit, payload):
            return ["--kit", kit, "-o", os.path.join(kit, name), dll], os.path.join(kit, name), [name, "also an input"]
        return build

    def depfile_is_input(case, kit, payload):
        folder, x = folder_file(case)
        return (["--payload-only", "--depfile", x, "-o", os.path.join(case, "out.payload"), dll, folder], x,
                ["x.txt", "also an input"])

    def depfile_is_output(case, kit, payload):
        out = os.path.join(case, "out.payload")
        write(out, b"earlier output")
        return ["--payload-only", "--depfile", out, "-o", out, dll], out, ["out.payload", "--depfile"]

    def installed(case):
        """The packer laid out as installed, with a kit that also holds a
        stub this run does not read."""
        packer = os.path.join(case, "prefix", "bin", "ombrix-pack")
        os.makedirs(os.path.dirname(packer))
        shutil.copy2(tools.packer, packer)
        kit = os.path.join(case, "prefix", "share", "ombrix-onefile", "kit")
        shutil.copytree(tools.kit, kit)
        shutil.copy(os.path.join(kit, "gui.stub"), os.path.join(kit, "console.stub"))
        return packer, kit

    def own_program(through):
        def build(case, kit, payload):
            packer, _ = installed(case)
            output = through(case, packer)
            return ["--payload-only", "-o", output, dll], packer, [os.path.basename(output), "the packer's own file"], packer
        return build

    def own_program_as_exe(case, kit, payload):
        packer, _ = installed(case)
        return ["-o", packer, dll], packer, ["bin/ombrix-pack", "the packer's own file"], packer

    def unread_kit_file(case, kit, payload):
        packer, installed_kit = installed(case)
        stub = os.path.join(installed_kit, "console.stub")
        return ["-o", symlink_to(case, stub), dll], stub, ["link.exe", "console.stub", "the packer's own file"], packer

    def installed_kit_from_another_kit(case, kit, payload):
        packer, installed_kit = installed(case)
        stub = os.path.join(installed_kit, "console.stub")
        return ["--kit", kit, "-o", stub, dll], stub, ["console.stub", "the packer's own file"], packer

    return [
        ("icon as output", icon_as(lambda case, ic: ic)),
        ("icon through a symbolic link", icon_as(symlink_to)),
        ("icon through a hard link", icon_as(hard_link_to)),
        ("icon by another spelling", icon_as(other_spelling)),
        ("module by another spelling", payload_only_output_is_module),
        ("folder file through a hard link", hard_link_to_folder_file),
        ("added file through a symbolic link", added_file),
        ("wrapped payload as output", wrapped_payload),
        ("wrapped payload through a symbolic link", wrapped_payload_linked),
        ("the kit's default icon", kit_file("ombrix.ico")),
        ("the kit's manifest", kit_file("launcher.manifest")),
        ("the kit's stub image", kit_file("gui.stub")),
        ("dependency file is an input", depfile_is_input),
        ("dependency file is the output", depfile_is_output),
        # The packer's own files are no inputs of the run, yet never written
        # over: the installed program, however reached, and every file of
        # its kit.
        ("the packer itself", own_program(lambda case, packer: packer)),
        ("the packer through a symbolic link", own_program(symlink_to)),
        ("the packer, building an exe", own_program_as_exe),
        ("a kit file the run does not read", unread_kit_file),
        ("the installed kit while --kit names another", installed_kit_from_another_kit),
    ]


def group_inputs():
    for i, (label, build) in enumerate(input_cases()):
        case = fresh_dir(os.path.join(tools.work, "%02d" % i))
        env = exe_env(case)
        kit = copy_kit(case)
        payload = os.path.join(case, "p.payload")
        made = run_packer(["--payload-only", "-l", "1", "-o", payload, module_path()])
        check(made.returncode == 0, "inputs: the payload for the cases was not made: %r" % made.stderr)
        arguments, protected, fragments, *packer = build(case, kit, payload)
        before = read_bytes(protected)
        result = subprocess.run(packer + arguments if packer else [tools.packer] + arguments,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
        what = "input '%s'" % label
        expect_refusal(what, result, fragments)
        check(result.stderr.decode(errors="replace").count("\n") == 1, "%s: stderr is %r" % (what, result.stderr))
        check(read_bytes(protected) == before, what + ": the input was changed")
        check(leftovers(case, os.path.dirname(protected), env["TMPDIR"]) == [],
              "%s: left %s" % (what, leftovers(case, os.path.dirname(protected), env["TMPDIR"])))


def group_early():
    """What can be checked without compressing is checked before: each case
    packs 48 MiB at the default level with stderr on a terminal, where the
    progress line would show had compression begun."""
    root = tools.work
    big = big_input(root)
    dll = module_path()
    prefix = unprivileged_prefix()

    def unwritable(case, kit, out):
        os.chmod(os.path.dirname(out), 0o555)

    def drop(name):
        return lambda case, kit, out: os.remove(os.path.join(kit, name))

    def unreadable(name):
        return lambda case, kit, out: os.chmod(os.path.join(kit, name), 0)

    def not_a_stub(case, kit, out):
        shutil.copy(module_path(), os.path.join(kit, "gui.stub"))

    def filled_stub(case, kit, out):
        with open(os.path.join(kit, "gui.stub"), "ab") as f:
            f.write(b"\0" * 4096)

    def no_change(case, kit, out):
        pass

    def manifest(content):
        return lambda case, kit, out: write(os.path.join(case, "app.manifest"), content)

    own_manifest = ["--manifest", "CASE/app.manifest"]

    # (label, exe build, setup, extra arguments, unprivileged, fragments)
    cases = [
        ("unwritable output folder, exe", True, unwritable, [], True, ["cannot create the output"]),
        ("unwritable output folder, payload", False, unwritable, [], True, ["cannot create the output"]),
        ("kit without its manifest", True, drop("launcher.manifest"), [], False, ["launcher.manifest"]),
        ("kit without its stub", True, drop("gui.stub"), [], False, ["gui.stub"]),
        ("kit stub unreadable", True, unreadable("gui.stub"), [], True, ["gui.stub"]),
        ("kit stub that is a DLL", True, not_a_stub, [], False, ["gui.stub", "not a 64-bit Windows executable"]),
        ("kit stub with data after it", True, filled_stub, [], False, ["gui.stub", "data follows"]),
        ("--console, the kit without its console stub", True, drop("console.stub"), ["--console"], False, ["console.stub"]),
        ("dependency file in a missing folder", False, no_change, ["--depfile", "OUT.d/x.d"], False, ["x.d"]),
        # The application's own manifest, checked as Windows will read it.
        ("manifest missing", True, no_change, own_manifest, False, ["cannot read the manifest", "app.manifest"]),
        ("manifest not UTF-8", True, manifest(b"<assembly>\xff</assembly>"), own_manifest, False,
         ["--manifest", "app.manifest", "not UTF-8"]),
        ("manifest in UTF-16", True, manifest(b"\xff\xfe" + "<assembly/>".encode("utf-16-le")), own_manifest, False,
         ["--manifest", "app.manifest", "UTF-16", "save it as UTF-8"]),
        ("manifest not closed", True, manifest(b'<?xml version="1.0"?>\n<assembly>\n  <trustInfo>\n</assembly>\n'),
         own_manifest, False, ["--manifest", "</assembly> closes <trustInfo>", "line 4"]),
        ("manifest of another root", True, manifest(b"<configuration/>"), own_manifest, False,
         ["--manifest", "root element is <configuration>"]),
    ]
    for i, (label, exe, setup, extra, unprivileged, fragments) in enumerate(cases):
        what = "early '%s'" % label
        if unprivileged and prefix is None:
            continue
        case = fresh_dir(os.path.join(root, "%02d" % i))
        kit = copy_kit(case)
        out_dir = os.path.join(case, "out")
        os.makedirs(out_dir)
        os.chmod(out_dir, 0o777)
        out = os.path.join(out_dir, "app.exe" if exe else "app.payload")
        setup(case, kit, out)
        env = exe_env(case)
        args = (["--kit", kit] if exe else ["--payload-only"]) + [x.replace("OUT", out).replace("CASE", case)
                                                                  for x in extra]
        result, shown = run_on_terminal(args + ["-o", out, dll, big], prefix if unprivileged else (), env)
        expect_refusal(what, result, fragments, shown)
        check("packing:" not in shown, "%s: reported only after compression began: %r" % (what, shown))
        os.chmod(out_dir, 0o755)
        check(os.listdir(out_dir) == [], "%s: left %s" % (what, os.listdir(out_dir)))
        check(leftovers(env["TMPDIR"]) == [], "%s: left %s" % (what, leftovers(env["TMPDIR"])))


def group_signals():
    """SIGINT, SIGTERM and SIGHUP while compressing (payload only, and
    straight into an exe): the packer removes its temporary output and ends
    by the signal. The packer starts with the default disposition, whatever
    the test runner's."""
    root = tools.work
    big = big_input(root)
    dll = module_path()

    def default_signals():
        for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            signal.signal(number, signal.SIG_DFL)

    def writing(out):
        """The temporary output has bytes: compression has begun."""
        return [t for t in leftovers(os.path.dirname(out)) if os.path.getsize(t) > 0]

    phases = [
        ("compressing a payload", lambda kit, out: ["--payload-only", "-o", out, dll, big]),
        ("compressing into an exe", lambda kit, out: ["--kit", kit, "-o", out, dll, big]),
    ]
    n = 0
    for phase, arguments in phases:
        for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            what = "%s while %s" % (signal.Signals(number).name, phase)
            case = fresh_dir(os.path.join(root, "%02d" % n))
            n += 1
            env = exe_env(case)
            out_dir = os.path.join(case, "out")
            os.makedirs(out_dir)
            out = os.path.join(out_dir, "app.exe")
            packer = subprocess.Popen([tools.packer] + arguments(tools.kit, out), stdout=subprocess.PIPE,
                                      stderr=subprocess.PIPE, env=env, preexec_fn=default_signals)
            deadline = time.monotonic() + 120
            while not writing(out) and packer.poll() is None and time.monotonic() < deadline:
                time.sleep(0.02)
            if not check(packer.poll() is None and writing(out), what + ": never reached that phase"):
                packer.kill()
                packer.communicate()
                continue
            time.sleep(0.2)
            packer.send_signal(number)
            _, err = communicate_bounded(packer, 60)
            check(packer.returncode == -number, "%s: exit status %d, stderr %r" % (what, packer.returncode, err))
            check(os.listdir(out_dir) == [], "%s: left %s" % (what, os.listdir(out_dir)))
            check(leftovers(env["TMPDIR"]) == [], "%s: left %s" % (what, leftovers(env["TMPDIR"])))


def runtime_dlls():
    """The mingw-w64 runtime DLLs a naively linked C++ DLL needs."""
    found = {}
    for name in ["libstdc++-6.dll", "libgcc_s_seh-1.dll", "libwinpthread-1.dll"]:
        found[name] = subprocess.run([tools.mingw_cxx, "-print-file-name=" + name], capture_output=True,
                                     text=True).stdout.strip()
    for name, path in found.items():
        if not check(os.path.isfile(path), "runtime: %s not found at %s" % (name, path)):
            return None
    return found


def group_runtime():
    """A C++ DLL built with the cross compiler's defaults imports its
    runtime DLLs; packed without them the exe could not start. The warning
    names each DLL that is neither packed where the loader looks (beside
    the importer or in the extraction folder) nor part of Windows."""
    case = tools.work
    runtime = runtime_dlls()
    if runtime is None:
        return
    naive = os.path.join(tools.fixtures, "naive.dll")

    def folder(name, files):
        path = os.path.join(case, name)
        os.makedirs(path)
        for archive_name, source in files:
            target = os.path.join(path, *archive_name.split("\\"))
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.copy(source, target)
        return path

    def warning(importer, dll):
        return "warning: %s imports %s, which is neither packed nor part of Windows" % (importer, dll)

    stdcpp, gcc_s, pthread = runtime["libstdc++-6.dll"], runtime["libgcc_s_seh-1.dll"], runtime["libwinpthread-1.dll"]
    cases = [
        ("module alone", [naive], [warning("naive.dll", "libgcc_s_seh-1.dll"), warning("naive.dll", "libstdc++-6.dll")]),
        ("runtime beside it", [naive, folder("beside", [("libstdc++-6.dll", stdcpp), ("libgcc_s_seh-1.dll", gcc_s)])],
         [warning("libgcc_s_seh-1.dll", "libwinpthread-1.dll"), warning("libstdc++-6.dll", "libwinpthread-1.dll")]),
        ("whole runtime, other case", [naive, folder("whole", [("LIBSTDC++-6.DLL", stdcpp), ("libgcc_s_seh-1.dll", gcc_s),
                                                                ("libWinpthread-1.dll", pthread)])], []),
        ("plug-in finding the runtime at the root",
         [module_path(), folder("plugin", [("plugins\\naive.dll", naive), ("libstdc++-6.dll", stdcpp),
                                           ("libgcc_s_seh-1.dll", gcc_s), ("libwinpthread-1.dll", pthread)])], []),
        ("plug-in finding the runtime beside it",
         [module_path(), folder("plugin2", [("plugins\\naive.dll", naive), ("plugins\\libstdc++-6.dll", stdcpp),
                                            ("plugins\\libgcc_s_seh-1.dll", gcc_s), ("plugins\\libwinpthread-1.dll", pthread)])], []),
        ("runtime in another folder",
         [module_path(), folder("elsewhere", [("plugins\\naive.dll", naive), ("other\\libstdc++-6.dll", stdcpp),
                                              ("libgcc_s_seh-1.dll", gcc_s), ("libwinpthread-1.dll", pthread)])],
         [warning("plugins\\naive.dll", "libstdc++-6.dll")]),
    ]
    for i, (label, inputs, warnings) in enumerate(cases):
        for strict in (False, True):
            what = "runtime '%s'%s" % (label, " --strict" if strict else "")
            out_dir = fresh_dir(os.path.join(case, "out%d%s" % (i, "s" if strict else "")))
            output = os.path.join(out_dir, "p.payload")
            result = run_packer(["--payload-only", "-l", "1"] + (["--strict"] if strict else []) + ["-o", output] + inputs)
            lines = result.stderr.decode(errors="replace").splitlines(True)
            if strict and warnings:
                expect_refusal(what, result, [w.replace("warning: ", "error: ") for w in warnings])
                check(len(lines) == len(warnings), "%s: stderr is %r" % (what, lines))
                check(os.listdir(out_dir) == [], "%s: left %s" % (what, os.listdir(out_dir)))
                continue
            check(result.returncode == 0, "%s: exit status %d, %r" % (what, result.returncode, lines))
            check([l.rstrip("\n") for l in lines[:-1]] == warnings, "%s: warnings %r, expected %r" % (what, lines[:-1], warnings))
            check(len(lines) > 0 and is_summary(lines[-1].encode()), "%s: no summary line in %r" % (what, lines))
            check(os.listdir(out_dir) == ["p.payload"], "%s: output directory holds %s" % (what, os.listdir(out_dir)))


def group_sources():
    """Several folders merged at the archive root, --add placing a file or
    a folder anywhere in it, the clashes refused, and the dependency file."""
    case = tools.work
    one = os.path.join(case, "one")
    two = os.path.join(case, "two")
    make_tree(one, [("a.txt", b"a"), ("sub\\b.txt", b"b")])
    make_tree(two, [("c.txt", b"c"), ("sub\\d.txt", b"d")])
    extra = os.path.join(case, "extra file.txt")
    write(extra, b"extra")
    plugin = os.path.join(case, "plugin")
    make_tree(plugin, [("p.dat", b"p"), ("deep\\q.dat", b"q")])
    merged = [("a.txt", b"a"), ("c.txt", b"c"), ("docs\\read me.txt", b"extra"), ("plugins\\x\\p.dat", b"p"),
              ("plugins\\x\\deep\\q.dat", b"q"), ("sub\\b.txt", b"b"), ("sub\\d.txt", b"d")]
    first = pack_and_compare("sources merged", [module_path(), one, two, "--add", extra + "=docs/read me.txt",
                                                "--add=" + plugin + "=plugins/x"], merged, fresh_dir(os.path.join(case, "out1")))
    second = pack_and_compare("sources in another order", ["--add", plugin + "=plugins/x", module_path(), two, one,
                                                           "--add", extra + "=docs/read me.txt"], merged,
                              fresh_dir(os.path.join(case, "out2")))
    check(first == second, "sources: the order of the arguments changed the payload")

    clash = os.path.join(case, "clash")
    make_tree(clash, [("SUB\\B.TXT", b"B")])
    refusals = [
        ("same file name in two folders", [one, clash], ["one/sub/b.txt", "clash/SUB/B.TXT"]),
        ("folder file and added file", [one, "--add", extra + "=A.txt"], ["one/a.txt", "extra file.txt"]),
        ("added twice", ["--add", extra + "=x", "--add", extra + "=X"], ["extra file.txt", "\"x\"", "\"X\""]),
        ("added at a device name", ["--add", extra + "=docs/con .txt"], ["con .txt", "device name"]),
        ("added at an empty name", ["--add", extra + "="], ["--add", "empty"]),
        ("added at a dot folder", ["--add", extra + "=../x"], ["..", "--add"]),
        ("added without a name", ["--add", extra], ["--add", "SOURCE=DEST"]),
        ("added from nowhere", ["--add", extra + ".missing=x"], ["extra file.txt.missing"]),
        ("added with a backslash", ["--add", extra + "=a\\\\b"], ["backslash"]),
    ]
    for label, args, fragments in refusals:
        out_dir = fresh_dir(os.path.join(case, "refused"))
        result = run_packer(["--payload-only", "-o", os.path.join(out_dir, "p.payload"), module_path()] + args)
        what = "sources '%s'" % label
        expect_refusal(what, result, fragments)
        check(os.listdir(out_dir) == [], "%s: left %s" % (what, os.listdir(out_dir)))

    # Make syntax: blanks, '#' and '$' escaped; every file and every folder
    # read, so a file added to a folder later makes the output stale too.
    odd = os.path.join(case, "odd $dir #1")
    make_tree(odd, [("f g.txt", b"f"), ("h\\i.txt", b"i")])
    out_dir = fresh_dir(os.path.join(case, "dep"))
    output = os.path.join(out_dir, "p.payload")
    depfile = os.path.join(out_dir, "p.d")
    result = run_packer(["--payload-only", "--depfile", depfile, "-o", output, module_path(), odd,
                         "--add", extra + "=e.txt"])
    check(result.returncode == 0, "depfile: %r" % result.stderr)

    def escaped(path):
        return path.replace("$", "$$").replace("#", "\\#").replace(" ", "\\ ")

    text = open(depfile).read() if os.path.exists(depfile) else ""
    check(text.startswith(escaped(output) + ":"), "depfile: does not start with the output: %r" % text)
    check(text.endswith("\n") and text.count("\n") == text.count("\\\n") + 1, "depfile: not one rule: %r" % text)
    listed = re.findall(r"(?:\\.|\$\$|[^\s\\$])+", text.split(":", 1)[1].replace("\\\n", " "))
    expected = [module_path(), odd, os.path.join(odd, "f g.txt"), os.path.join(odd, "h"), os.path.join(odd, "h", "i.txt"),
                extra]
    for path in expected:
        check(escaped(path) in listed, "depfile: %s not listed in %r" % (path, listed))
    check(len(listed) == len(expected), "depfile: lists %r, expected only %r" % (listed, expected))
    check(sorted(os.listdir(out_dir)) == ["p.d", "p.payload"], "depfile: folder holds %s" % os.listdir(out_dir))


def group_cli():
    case = tools.work
    helped = run_packer(["--help"])
    check(helped.returncode == 0 and helped.stderr == b"", "--help: exit %d, stderr %r" % (helped.returncode, helped.stderr))
    for option in ["-o, --output PATH", "--payload-only", "-l, --level N", "-T, --threads N", "-h, --help",
                   "--version", "--app-version A.B.C.D", "--add SOURCE=DEST", "--depfile FILE", "--strict",
                   "DIRECTORY...", "-l 3", "--payload FILE", "--kit DIR", "--extract-to TEMPLATE", "--cache"]:
        check(option in helped.stdout.decode(), "--help does not document " + option)
    short = run_packer(["-h"])
    check(short.returncode == 0 and short.stdout == helped.stdout and short.stderr == b"", "-h differs from --help")
    version = run_packer(["--version"])
    check(version.returncode == 0 and version.stderr == b"" and
          re.fullmatch(rb"ombrix-pack [0-9]+\.[0-9]+\.[0-9]+\n", version.stdout) is not None,
          "--version: exit %d, stdout %r, stderr %r" % (version.returncode, version.stdout, version.stderr))
    # The application's version has its own option; the old spelling must
    # not pass for a request of the tool's version.
    for stale_form in (["--version", "1.2.3.4", "-o", os.path.join(case, "x.exe"), module_path()], ["--version=1.2.3.4"]):
        stale = run_packer(stale_form)
        expect_refusal("%s" % " ".join(stale_form), stale, ["--app-version"])
        check(stale.stdout == b"", "%s printed %r" % (" ".join(stale_form), stale.stdout))

    folder = os.path.join(case, "in")
    files = [("f.txt", b"form"), ("g\\h.txt", b"nested")]
    make_tree(folder, files)
    canonical = pack_and_compare("cli canonical", ["-l", "3", "-T", "2", module_path(), folder], files,
                                 fresh_dir(os.path.join(case, "canonical")))
    forms = [
        ["--level=3", "--threads=2", module_path(), folder],
        ["-l3", "-T2", "--", module_path(), folder],
        ["--level", "3", "--threads", "2", module_path(), folder],
    ]
    for i, form in enumerate(forms):
        out_dir = fresh_dir(os.path.join(case, "form%d" % i))
        output = os.path.join(out_dir, "payload.bin")
        attached = ["--output=" + output] if i == 0 else ["-o" + output] if i == 1 else ["--output", output]
        result = run_packer(["--payload-only"] + attached + form)
        check(result.returncode == 0, "cli form %s: %s" % (form, result.stderr.decode()))
        if result.returncode == 0:
            with open(output, "rb") as f:
                check(f.read() == canonical, "cli form %s gives other bytes" % form)

    # The application's manifest replaces the kit's, byte for byte.
    own = os.path.join(case, "dpi.manifest")
    manifest = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                '<!-- per-monitor DPI awareness, \u00e9 -->\n'
                '<assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0">\n'
                '  <application xmlns="urn:schemas-microsoft-com:asm.v3"><windowsSettings>\n'
                '    <dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2</dpiAwareness>\n'
                '  </windowsSettings></application>\n</assembly>\n').encode()
    write(own, manifest)
    exe = os.path.join(case, "dpi.exe")
    result = run_packer(["--kit", tools.kit, "--manifest", own, "-l", "1", "-o", exe, module_path()])
    if check(result.returncode == 0, "--manifest: %r" % result.stderr):
        image = read_bytes(exe)
        check(manifest in image and b"Ombrix.OneFile.Launcher" not in image,
              "--manifest: the image does not carry the application's manifest in place of the kit's")
        # It replaces the kit's whole: what it leaves out of that is said.
        said = result.stderr.decode()
        for lacking in ("supported systems", "common controls version 6", "execution level"):
            check(("warning: --manifest %s" % own) in said and lacking in said,
                  "--manifest lacking %s: no warning in %r" % (lacking, said))
    result = run_packer(["--kit", tools.kit, "--manifest", os.path.join(tools.kit, "launcher.manifest"), "-l", "1",
                         "-o", exe, module_path()])
    check(result.returncode == 0 and "warning" not in result.stderr.decode(),
          "--manifest with the kit's own manifest warns: %r" % result.stderr)

    # On a terminal: one line, rewritten in place, ending at 100%, then the
    # summary a log gets too.
    out_dir = fresh_dir(os.path.join(case, "tty"))
    result, text = run_on_terminal(["--payload-only", "-o", os.path.join(out_dir, "p.bin"), module_path(), folder])
    check(result.returncode == 0, "progress run failed: " + text)
    lines = text.split("\r\n")
    check(len(lines) == 3 and lines[2] == "" and "\r" in lines[0] and "(100%)" in lines[0] and
          is_summary((lines[1] + "\n").encode()), "progress line and summary on a terminal are %r" % text)
    # Long enough to be measured: the rate and the time left, then gone once
    # all is read. The line tells a rate half a second after it starts
    # (tools/ombrix-pack/host/progress.cpp): the packer is held on its first
    # line for longer, before it compresses anything, so that whatever the
    # machine's speed the updates while it compresses come after that.
    noise = os.path.join(case, "noise")
    write(os.path.join(noise, "noise.bin"), random.Random(5).randbytes(4 << 20))
    result, text = run_on_held_terminal(["--payload-only", "-l", "19", "-T", "1", "-o", os.path.join(out_dir, "n.bin"),
                                         module_path(), noise], 1.0)
    check(result.returncode == 0, "measured progress run failed: " + text)
    updates = text.split("\r\n")[0].split("\r")
    measured = [u for u in updates if re.search(r"\(\d+%\), [0-9.]+ MiB/s, (\d+ min \d\d s|\d+ s) left\x1b\[K$", u)]
    check(measured, "no update shows a rate and the time left: %r" % updates[-5:])
    check(re.search(r"\(100%\)\x1b\[K$", updates[-1]) is not None, "the last update is %r" % updates[-1])


def group_doubts():
    """Doubts about an executable that passes every check, told as one
    warning each before the summary: an output without .exe, and {COMPANY}
    falling back to the product's text in the extraction folder's template;
    a template refused for what {COMPANY} gives says where that came from."""
    case = fresh_dir(os.path.join(tools.work, "doubts"))
    cache = ["--cache", "--product", "My App"]
    rows = [
        (["-o", "App"], ["App does not end in .exe", "name it App.exe"]),
        (["-o", "App.EXE"], []),
        (cache + ["-o", "Cached.exe"], ["no --company given", "{COMPANY}", "'My App'"]),
        (cache + ["--company", "Maker", "-o", "Cached.exe"], []),
        (cache + ["--extract-to", "{CACHE_DIR}\\{PRODUCT}", "-o", "Cached.exe"], []),
        (["--extract-to", "{TEMP}\\{COMPANY}\\run_{RANDOM}", "-o", "Run"],
         ["Run does not end in .exe", "no --company given"]),
    ]
    for arguments, fragments in rows:
        what = "doubts, %s" % " ".join(arguments)
        output = os.path.join(case, arguments[-1])
        arguments = arguments[:-1] + [output]
        result = run_packer(["--kit", tools.kit, "-l", "1"] + arguments + [module_path()])
        lines = result.stderr.decode(errors="replace").splitlines()
        if not check(result.returncode == 0 and lines and is_summary((lines[-1] + "\n").encode()),
                     "%s: exit %d, %r" % (what, result.returncode, lines)):
            continue
        warnings = lines[:-1]
        check(all(line.startswith("warning: ") for line in warnings), "%s: %r" % (what, warnings))
        check(all(any(f in line for line in warnings) for f in fragments) and len(warnings) == len(
              {line for f in fragments for line in warnings if f in line}), "%s: warned %r" % (what, warnings))
        check(bool(warnings) == bool(fragments), "%s: warned %r" % (what, warnings))
    for company, said in [([], True), (["--company", "Maker"], False)]:
        result = run_packer(["--kit", tools.kit, "--cache", "--product", "My App."] + company +
                            ["-o", os.path.join(case, "x.exe"), module_path()])
        text = result.stderr.decode(errors="replace")
        check(result.returncode == 1 and ("the product's text: no --company was given" in text) == said,
              "a refused template, company %s: %r" % (company, text))


def size_of_image(path):
    data = read_bytes(path)
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    return struct.unpack_from("<I", data, pe + 24 + 56)[0]


def group_limits():
    """An executable stays below 2 GiB, the largest image Windows loads: a
    payload given whole that is larger is refused before it is read; files
    that compress past the room left are refused as soon as the payload
    outgrows it, before compression ends; either way with one line that
    names the limit and the payload's size, and nothing left behind. The far
    kit's stub leaves a payload some 26 MB of room; 192 MiB of noise, six of
    the compressor's jobs, outgrow it long before their end. One worker, so
    that a machine with many cores does not read every job before the first
    one's output is counted."""
    case = tools.work
    out_dir = fresh_dir(os.path.join(case, "out"))
    output = os.path.join(out_dir, "app.exe")
    env = exe_env(case)
    huge = os.path.join(case, "huge.payload")
    with open(huge, "wb") as f:
        f.truncate(3 << 30)  # sparse: nothing is written, nothing need be read
    result = subprocess.run([tools.packer, "--kit", tools.kit, "--payload", huge, "-o", output],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
    expect_refusal("a 3 GiB payload", result, ["huge.payload is 3221225472 bytes (3.0 GiB)", "below 2 GiB"])
    check(result.stderr.count(b"\n") == 1, "a 3 GiB payload: stderr is %r" % result.stderr)

    noise = os.path.join(case, "noise")
    write(os.path.join(noise, "noise.bin"), random.Random(19).randbytes(192 << 20))
    result, shown = run_on_terminal(["--kit", tools.far_kit, "-l", "1", "-T", "1", "-o", output, module_path(), noise], env=env)
    expect_refusal("files compressing past the room", result, ["grew, while it was compressed, past", "below 2 GiB"],
                   shown)
    check("packing:" in shown and "(100%)" not in shown, "the refusal did not come while compressing: %r" % shown)
    check(os.listdir(out_dir) == [] and leftovers(env["TMPDIR"]) == [],
          "refused payloads left %s" % (os.listdir(out_dir) + leftovers(env["TMPDIR"])))

    result = run_packer(["--kit", tools.far_kit, "-o", output, module_path()])
    if check(result.returncode == 0, "a payload that fits the far stub: %r" % result.stderr):
        check(0x7E000000 < size_of_image(output) < 1 << 31, "the image's size is %#x" % size_of_image(output))


def export_offset(data, name):
    """The file offset of the export called name in a PE image, or None."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    offset = rva_to_offset(data)
    exports = offset(struct.unpack_from("<I", data, pe + 24 + 112)[0])
    functions, names, ordinals = (offset(r) for r in struct.unpack_from("<III", data, exports + 28))
    for i in range(struct.unpack_from("<I", data, exports + 24)[0]):
        at = offset(struct.unpack_from("<I", data, names + 4 * i)[0])
        if data[at:at + len(name) + 1] == name.encode() + b"\0":
            index = struct.unpack_from("<H", data, ordinals + 2 * i)[0]
            return offset(struct.unpack_from("<I", data, functions + 4 * index)[0])
    return None


def archive_entries(decoded):
    """(name, content) of each entry of a decoded archive."""
    entries, at = [], 0
    while True:
        end = at
        while decoded[end:end + 2] != b"\0\0":
            end += 2
        name = decoded[at:end].decode("utf-16-le")
        at = end + 2
        if not name:
            return entries
        size = struct.unpack_from("<Q", decoded, at)[0]
        entries.append((name, decoded[at + 8:at + 8 + size]))
        at += 8 + size


def group_programs():
    """An ordinary program packed as it is: the kit's runner first, its room
    naming the program, the program among the folder's files; the program
    reached twice (in its own folder) packed once, a real clash and the
    runner's name refused, and the program's imports checked as a DLL's."""
    program = os.path.join(tools.fixtures, "program.exe")
    runner = read_bytes(os.path.join(tools.kit, "ombrix-runner.dll"))
    case = fresh_dir(os.path.join(tools.work, "payload"))
    folder = os.path.join(case, "in")
    make_tree(folder, [("readme.txt", b"beside the program\n"), ("data\\x.bin", b"x")])
    shutil.copy(program, os.path.join(folder, "program.exe"))
    payload = os.path.join(case, "p.payload")
    result = run_packer(["--kit", tools.kit, "--payload-only", "-o", payload, os.path.join(folder, "program.exe"), folder])
    if check(result.returncode == 0, "packing a program: %r" % result.stderr):
        entries = archive_entries(decode_payload(payload, "a program's payload") or b"")
        names = [name for name, _ in entries]
        check(names == ["ombrix-runner.dll", "program.exe", "readme.txt", "data\\x.bin"],
              "a program's payload holds %s (the program in its folder packed once)" % names)
        written = entries[0][1] if entries else b""
        room = export_offset(runner, "ombrix_runner_program")
        name = "program.exe".encode("utf-16-le")
        check(room is not None and written[room:room + len(name) + 2] == name + b"\0\0",
              "the runner's room does not name the program")
        pe = struct.unpack_from("<I", runner, 0x3C)[0]
        checksum = pe + 24 + 64
        differing = [i for i in range(len(runner)) if i < len(written) and runner[i] != written[i]]
        check(len(written) == len(runner) and
              all(room <= i < room + len(name) or checksum <= i < checksum + 4 for i in differing),
              "the runner differs from the kit's elsewhere than its room and checksum: %s" % differing[:8])
        check(entries[1][1] == read_bytes(program), "the program is not packed as it is")

    # A module inside the folder packed with it: once, no message.
    case = fresh_dir(os.path.join(tools.work, "module_in_folder"))
    folder = os.path.join(case, "build")
    make_tree(folder, [("readme.txt", b"beside the module\n")])
    shutil.copy(module_path(), os.path.join(folder, "app.dll"))
    result = run_packer(["--payload-only", "-o", os.path.join(case, "p.payload"), os.path.join(folder, "app.dll"), folder])
    check(result.returncode == 0 and is_summary(result.stderr),
          "a module inside its folder: %d %r" % (result.returncode, result.stderr))
    names = [n for n, _ in archive_entries(decode_payload(os.path.join(case, "p.payload"), "module in folder") or b"")]
    check(names == ["app.dll", "readme.txt"], "a module inside its folder packs %s" % names)
    # The same folder given twice: each file once.
    result = run_packer(["--payload-only", "-o", os.path.join(case, "twice.payload"), os.path.join(folder, "app.dll"),
                         folder, folder])
    names = [n for n, _ in archive_entries(decode_payload(os.path.join(case, "twice.payload"), "folder twice") or b"")]
    check(result.returncode == 0 and names == ["app.dll", "readme.txt"],
          "the same folder twice packs %s: %r" % (names, result.stderr))

    # Refused: two different files under the program's name, a file under
    # the runner's, and the program's missing DLLs with --strict.
    case = fresh_dir(os.path.join(tools.work, "refused"))
    clash = os.path.join(case, "clash")
    make_tree(clash, [("program.exe", b"another file of that name")])
    runner_named = os.path.join(case, "runner")
    make_tree(runner_named, [("ombrix-runner.dll", b"the user's own")])
    naive = os.path.join(tools.fixtures, "naive_program.exe")
    rows = [
        ("two files as program.exe", [program, clash], ["program.exe", "would both be packed"]),
        ("a file named as the runner", [program, runner_named], ["ombrix-runner.dll", "would both be packed"]),
        ("a program importing DLLs it lacks, --strict", ["--strict", naive], ["naive_program.exe imports", "libstdc++-6.dll"]),
        ("no kit for the runner", ["--kit", os.path.join(case, "nokit"), program], ["nokit", "ombrix-runner.dll"]),
        ("neither program nor module", [tools.not_pe], ["neither a Windows program", "application module"]),
    ]
    for label, args, fragments in rows:
        output = os.path.join(case, "out.payload")
        result = run_packer(["--kit", tools.kit, "--payload-only", "-o", output] + args)
        expect_refusal(label, result, fragments)
        check(not os.path.exists(output), "%s: left an output" % label)
    # Without --strict, the program's missing DLLs are warnings.
    result = run_packer(["--kit", tools.kit, "--payload-only", "-o", os.path.join(case, "naive.payload"), naive])
    text = result.stderr.decode()
    check(result.returncode == 0 and "warning: naive_program.exe imports libstdc++-6.dll" in text,
          "a program importing DLLs it lacks: %d %r" % (result.returncode, text))

    # An executable: a console program gives a console image, a windowed one
    # a GUI image, and the summary says what was taken.
    for fixture, subsystem in (("program.exe", 3), ("window.exe", 2)):
        output = os.path.join(case, fixture)
        result = run_packer(["--kit", tools.kit, "-o", output, os.path.join(tools.fixtures, fixture)])
        if check(result.returncode == 0, "%s as an executable: %r" % (fixture, result.stderr)):
            image = read_bytes(output)
            pe = struct.unpack_from("<I", image, 0x3C)[0]
            check(struct.unpack_from("<H", image, pe + 24 + 68)[0] == subsystem,
                  "%s gave subsystem %d" % (fixture, struct.unpack_from("<H", image, pe + 24 + 68)[0]))
            kind = "console" if subsystem == 3 else "GUI"
            check("with %s's %s subsystem" % (fixture, kind) in result.stderr.decode(),
                  "%s: the summary does not say what was taken: %r" % (fixture, result.stderr))


GROUPS = {
    "format": group_format,
    "order": group_order,
    "links": group_links,
    "determinism": group_determinism,
    "refusals": group_refusals,
    "inputs": group_inputs,
    "early": group_early,
    "signals": group_signals,
    "runtime": group_runtime,
    "sources": group_sources,
    "cli": group_cli,
    "limits": group_limits,
    "splash": group_splash,
    "programs": group_programs,
    "doubts": group_doubts,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("group", choices=sorted(GROUPS))
    parser.add_argument("--packer", required=True)
    parser.add_argument("--zstd", required=True)
    parser.add_argument("--make-payload", required=True)
    parser.add_argument("--fixtures", required=True)
    parser.add_argument("--not-pe", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--kit", required=True)
    parser.add_argument("--far-kit", required=True)
    parser.add_argument("--mingw-cxx", required=True)
    options = parser.parse_args()
    tools.packer, tools.zstd, tools.fixtures = options.packer, options.zstd, options.fixtures
    tools.make_payload = options.make_payload
    tools.not_pe, tools.work = options.not_pe, os.path.join(options.work, options.group)
    tools.kit, tools.far_kit, tools.mingw_cxx = options.kit, options.far_kit, options.mingw_cxx
    for needed in [tools.packer, tools.zstd, tools.make_payload, module_path(), os.path.join(tools.fixtures, "plain.dll"),
                   os.path.join(tools.fixtures, "naive.dll"), tools.not_pe, tools.mingw_cxx,
                   os.path.join(tools.kit, "gui.stub")]:
        if not os.path.isfile(needed):
            print("FAIL: missing " + needed)
            return 1
    fresh_dir(tools.work)
    os.chmod(options.work, 0o755)
    GROUPS[options.group]()
    if failures:
        print("%d check(s) failed in group %s" % (len(failures), options.group))
        return 1
    shutil.rmtree(tools.work, ignore_errors=True)
    print("group %s passed" % options.group)
    return 0


if __name__ == "__main__":
    sys.exit(main())
