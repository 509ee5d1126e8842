#!/usr/bin/env python3
"""End-to-end runs of ombrix-pack, one group of cases per CTest test.

Payloads are checked byte by byte against the format: magic, frame header,
trailer, and the archive decoded by the zstd command-line tool compared with
an archive written here from the list of files, in the order the list gives.
"""
import argparse
import os
import pty
import shutil
import stat
import struct
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
RESOURCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources")
from script_checks import FRAME_HEADER, check, failures  # noqa: E402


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
    out = bytearray()
    for name, content in entries:
        out += name.encode("utf-16-le") + b"\0\0" + struct.pack("<Q", len(content)) + content
    return bytes(out + b"\0\0")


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
    packer = zstd = fixtures = not_pe = work = None


def run_packer(args, prefix=(), stderr=subprocess.PIPE):
    return subprocess.run(list(prefix) + [tools.packer] + list(args), stdout=subprocess.PIPE, stderr=stderr)


def module_path():
    return os.path.join(tools.fixtures, "app.dll")


def module_bytes():
    with open(module_path(), "rb") as f:
        return f.read()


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
    check(result.stderr == b"", label + ": stderr is not a terminal, yet got %r" % result.stderr)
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


def unprivileged_prefix():
    """Permission bits do not stop root, so unreadable cases run as nobody."""
    if os.geteuid() != 0:
        return []
    setpriv = shutil.which("setpriv")
    if not check(setpriv is not None, "refusals: running as root and setpriv is missing; cannot test unreadable files"):
        return None
    return [setpriv, "--reuid=65534", "--regid=65534", "--clear-groups"]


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

    def clear_dll_flag():
        image = bytearray(module_bytes())
        pe = struct.unpack_from("<I", image, 0x3C)[0]
        image[pe + 4 + 19] &= ~0x20
        return bytes(image)

    def args(*a):
        return lambda case, folder, out: [x.replace("OUT", out).replace("DLL", dll) for x in a]

    def with_fake_kit(*files):
        """A kit whose files exist but could link nothing: a refusal it
        meets must come before any tool runs."""
        def build(case, folder, out):
            make_tree(folder, list(files))
            kit = os.path.join(case, "kit")
            os.makedirs(kit)
            for name in ["launcher.link", "payload.s.in", "launcher.rc.in", "launcher.manifest", "ombrix.ico"]:
                shutil.copy(os.path.join(RESOURCES, name), kit)
            for name in ["launcher_main.o", "libombrix_launcher.a", "libzstd_decoder.a"]:
                write(os.path.join(kit, name), b"")
            return ["--kit", kit, "--cache", "-o", out, dll, folder]
        return build

    nokit = ("--kit", "OUT.nokit")
    long_dir = "d" * 250
    return [
        ("not a PE", args("--payload-only", "-o", "OUT", tools.not_pe), [os.path.basename(tools.not_pe), "no PE signature"], False),
        ("no run_code", args("--payload-only", "-o", "OUT", os.path.join(tools.fixtures, "plain.dll")), ["plain.dll", "no export named run_code"], False),
        ("PE but not a DLL", with_module(clear_dll_flag), ["app.dll", "not a DLL"], False),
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
        ("exe without a kit", args("--kit", "OUT.nokit", "-o", "OUT", "DLL"), ["nokit has no launcher.link"], False),
        ("unknown option", args("--payload-only", "--bogus", "-o", "OUT", "DLL"), ["--bogus"], False),
        ("unknown short option", args("--payload-only", "-x", "-o", "OUT", "DLL"), ["-x"], False),
        ("level 0", args("--payload-only", "-l", "0", "-o", "OUT", "DLL"), ["--level", "'0'"], False),
        ("level 23", args("--payload-only", "--level=23", "-o", "OUT", "DLL"), ["--level", "'23'"], False),
        ("level not a number", args("--payload-only", "-l", "19x", "-o", "OUT", "DLL"), ["--level", "'19x'"], False),
        ("threads 0", args("--payload-only", "-T", "0", "-o", "OUT", "DLL"), ["--threads", "'0'"], False),
        ("missing -o", args("--payload-only", "DLL"), ["-o PATH"], False),
        ("-o without value", args("--payload-only", "DLL", "-o"), ["'-o' needs a value"], False),
        ("missing module", args("--payload-only", "-o", "OUT"), ["MODULE.dll"], False),
        ("two folders", args("--payload-only", "-o", "OUT", "DLL", "/tmp", "/tmp"), ["unexpected argument '/tmp'"], False),
        ("flag with a value", args("--payload-only=yes", "-o", "OUT", "DLL"), ["--payload-only", "takes no value"], False),
        # Extraction folders, checked before the kit and before compressing.
        ("unknown placeholder", args(*nokit, "--extract-to", "{TEMP}\\{NOPE}_{RANDOM}", "-o", "OUT", "DLL"), ["--extract-to", "unknown placeholder {NOPE}"], False),
        ("unclosed placeholder", args(*nokit, "--extract-to={TEMP}\\{RANDOM", "-o", "OUT", "DLL"), ["{TEMP}\\{RANDOM", "no closing brace"], False),
        ("relative folder", args(*nokit, "--extract-to", "apps\\{RANDOM}", "-o", "OUT", "DLL"), ["must start with {TEMP}"], False),
        ("shared fresh folder", args(*nokit, "--extract-to", "{TEMP}\\myapp", "-o", "OUT", "DLL"), ["share, and delete", "use --cache"], False),
        ("cached folder that varies", args(*nokit, "--cache", "--extract-to", "{CACHE_DIR}\\{PID}", "-o", "OUT", "DLL"), ["same on every start"], False),
        ("company Windows can't name", args(*nokit, "--company", "A:B", "--extract-to", "{CACHE_DIR}\\{COMPANY}\\{RANDOM}", "-o", "OUT", "DLL"), ["Windows refuses", "{COMPANY}"], False),
        ("--cache's folder Windows can't name", args(*nokit, "--cache", "--product", "Tool: Pro", "-o", "OUT", "DLL"), ["--cache's folder", "{CACHE_DIR}\\{COMPANY}\\{PRODUCT}\\{VERSION}", "Windows refuses", "--extract-to"], False),
        ("empty --extract-to", args("--extract-to", "", "-o", "OUT", "DLL"), ["--extract-to needs a non-empty text"], False),
        ("--cache with a value", args("--cache=yes", "-o", "OUT", "DLL"), ["--cache", "takes no value"], False),
        ("--cache with --payload-only", args("--payload-only", "--cache", "-o", "OUT", "DLL"), ["--cache is for building an exe"], False),
        ("--extract-to with --payload-only", args("--payload-only", "--extract-to", "{TEMP}\\{RANDOM}", "-o", "OUT", "DLL"), ["--extract-to is for building an exe"], False),
        ("a file named as the cache mark", with_fake_kit(("OMBRIX-ONEFILE.MARK", b"mine")), ["--cache", "ombrix-onefile.mark"], False),
    ]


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


def group_cli():
    case = tools.work
    helped = run_packer(["--help"])
    check(helped.returncode == 0 and helped.stderr == b"", "--help: exit %d, stderr %r" % (helped.returncode, helped.stderr))
    for option in ["-o, --output PATH", "--payload-only", "-l, --level N", "-T, --threads N", "--help",
                   "--payload FILE", "--payload-unchecked FILE", "--kit DIR", "--extract-to TEMPLATE", "--cache"]:
        check(option in helped.stdout.decode(), "--help does not document " + option)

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

    # On a terminal: one line, rewritten in place, ending at 100%.
    out_dir = fresh_dir(os.path.join(case, "tty"))
    master, slave = pty.openpty()
    result = run_packer(["--payload-only", "-o", os.path.join(out_dir, "p.bin"), module_path(), folder], stderr=slave)
    os.close(slave)
    shown = b""
    while True:
        try:
            chunk = os.read(master, 4096)
        except OSError:
            break
        if not chunk:
            break
        shown += chunk
    os.close(master)
    text = shown.decode(errors="replace")
    check(result.returncode == 0, "progress run failed: " + text)
    check("\r" in text and "(100%)" in text and text.count("\n") == 1, "progress line on a terminal is %r" % text)


GROUPS = {
    "format": group_format,
    "order": group_order,
    "links": group_links,
    "determinism": group_determinism,
    "refusals": group_refusals,
    "cli": group_cli,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("group", choices=sorted(GROUPS))
    parser.add_argument("--packer", required=True)
    parser.add_argument("--zstd", required=True)
    parser.add_argument("--fixtures", required=True)
    parser.add_argument("--not-pe", required=True)
    parser.add_argument("--work", required=True)
    options = parser.parse_args()
    tools.packer, tools.zstd, tools.fixtures = options.packer, options.zstd, options.fixtures
    tools.not_pe, tools.work = options.not_pe, os.path.join(options.work, options.group)
    for needed in [tools.packer, tools.zstd, module_path(), os.path.join(tools.fixtures, "plain.dll"), tools.not_pe]:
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
