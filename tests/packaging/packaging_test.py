#!/usr/bin/env python3
"""Checks executables that `ombrix-pack -o` writes, one group per CTest test:

  image      the packed test application read back by ombrix-pe-inspect and
             objdump: headers, imports, version record, manifest, icons,
             the image's constants, nothing after the last section
  texts      the image's constants carry the version record's texts, and the
             launcher expands {COMPANY}, {PRODUCT}, {VERSION}... to them
  run        it runs under Wine and its exit code passes through; so does an
             exe wrapped around an existing payload with --payload, written
             with no cross tool in PATH and no --kit; the unchecked wrap of
             the tests writes the same bytes
  long_path  it runs when started from a path over 260 characters
  signed     signed with a throw-away certificate, it verifies and still runs
  refusals   bad executable options: exit 1, "error:", no output, no
             temporary file left
  example    the examples/hello executable runs and prints its arguments
  same_image the image the packer writes is what the linker and the resource
             compiler make of the launcher (sections and their flags, imports
             down to each function, header settings, resources byte for
             byte), and the launchers the other tests run are the kind of
             image `ombrix-pack -o` makes
  rebuild    ombrix_add_onefile() in a project of its own, with Ninja and
             Makefiles, packs again exactly when something packed changed
  windows_packer  the zip for Windows unpacked: what it holds (the inspector,
             the example, the notices to ship, the licences, and no doc naming
             a licence file it lacks); its ombrix-pack.exe run under Wine with
             Windows paths: help that speaks of Windows, the same bytes as the
             Linux packer's from the same inputs, and the executable runs,
             read back by its ombrix-pe-inspect.exe as the Linux one reads it;
             a program packed as it is among them
  program    an ordinary program packed as it is takes the program's look:
             its subsystem, icon, version record (and from it the image's
             texts) and manifest, each unless its option is given; the
             executable runs it
"""
import argparse
import glob
import os
import re
import shutil
import struct
import subprocess
import sys
import time
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from script_checks import FRAME_HEADER, check, outcome, rva_to_offset  # noqa: E402

# Imports that Windows 7 (6.1) brought, with the DLL-directory update.
WINDOWS_7_IMPORTS = {"AddDllDirectory", "K32GetModuleFileNameExW"}
IMPORTS = {"KERNEL32.dll", "SHELL32.dll", "USER32.dll", "msvcrt.dll"}


def fresh_dir(path):
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def run(argv, env=None, **kwargs):
    full_env = dict(os.environ)
    full_env.update(env or {})
    return subprocess.run(argv, env=full_env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kwargs)


def wine(a, exe, args=(), env=None):
    return run([a.wine_run, exe, *args], env=env)


def unescape_report(value):
    """Undoes ombrix-pe-inspect's escaping: \\\\ and \\xHH."""
    out, i = bytearray(), 0
    raw = value.encode("utf-8")
    while i < len(raw):
        if raw[i:i + 2] == b"\\\\":
            out += b"\\"
            i += 2
        elif raw[i:i + 2] == b"\\x":
            out.append(int(raw[i + 2:i + 4], 16))
            i += 4
        else:
            out.append(raw[i])
            i += 1
    return out.decode("utf-8")


def inspect(a, exe):
    result = run([a.pe_inspect, exe])
    if not check(result.returncode == 0, "ombrix-pe-inspect %s: %s" % (exe, result.stderr.decode())):
        return [], {}
    lines = result.stdout.decode("utf-8").splitlines()
    strings = {}
    for line in lines:
        if line.startswith("version-string: "):
            key, value = line.split(" ", 2)[2].split("=", 1)
            strings[key] = unescape_report(value)
    return lines, strings


def sample_texts(a):
    texts = {}
    with open(a.texts, encoding="utf-8") as f:
        for line in f.read().splitlines():
            key, value = line.split("=", 1)
            texts[key] = value
    return texts


def group_image(a):
    lines, strings = inspect(a, a.exe)
    texts = sample_texts(a)
    for wanted in ["machine: x86-64", "subsystem: windows-gui", "os-version: 6.1", "subsystem-version: 6.1",
                   "dll-characteristics: high-entropy-va dynamic-base nx-compat terminal-server-aware",
                   "stack-reserve: 1048576", "stack-commit: 4096", "heap-reserve: 1048576",
                   "version-file: 2.3.4.5", "version-product: 2.3.4.5", "certificate-table: none",
                   "icon-group: id=1 language=0x0000 size=132 count=9"]:
        check(wanted in lines, "report lacks '%s'" % wanted)
    characteristics = next((l for l in lines if l.startswith("characteristics: ")), "").split()[1:]
    for flag in ["executable", "large-address-aware", "debug-stripped"]:
        check(flag in characteristics, "characteristics lack %s: %s" % (flag, characteristics))
    check("dll" not in characteristics, "the exe is marked as a DLL")
    check(not any(l.startswith("section: .debug") for l in lines), "debug sections were not stripped")
    imports = {l.split(": ", 1)[1] for l in lines if l.startswith("import: ")}
    check(imports == IMPORTS, "pe-inspect imports %s" % sorted(imports))
    dump = run([a.objdump, "-p", a.exe]).stdout.decode()
    dll_names = {l.split("DLL Name:")[1].strip() for l in dump.splitlines() if "DLL Name:" in l}
    check(dll_names == IMPORTS, "objdump imports %s" % sorted(dll_names))
    # The declared minimum Windows agrees with what the imports need: the
    # loader of an older system would refuse the image with its own message.
    functions = set(re.findall(r"^\s+[0-9a-f]+\s+\d+\s+(\w+)\s*$", dump, re.M))
    needed = max(("6.1" if name in WINDOWS_7_IMPORTS else "6.0") for name in functions) if functions else "none"
    check(needed == "6.1" and "os-version: " + needed in lines and "subsystem-version: " + needed in lines,
          "imports need Windows %s; the image declares %s" %
          (needed, [l for l in lines if l.startswith(("os-version", "subsystem-version"))]))
    expected = {"CompanyName": texts["company"], "ProductName": texts["product"],
                "FileDescription": texts["product"], "FileVersion": "2.3.4.5", "ProductVersion": "2.3.4.5",
                "InternalName": "packaged_app", "OriginalFilename": "packaged_app.exe"}
    check(strings == expected, "version strings %r, expected %r" % (strings, expected))
    manifest = "\n".join(lines[lines.index("manifest-begin") + 1:lines.index("manifest-end")]) \
        if "manifest-begin" in lines else ""
    for field in ['requestedExecutionLevel level="asInvoker" uiAccess="false"', "<longPathAware",
                  ">true</longPathAware>", 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"',
                  "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"]:
        check(field in manifest, "manifest lacks %s" % field)
    icons = [l for l in lines if l.startswith("icon: ")]
    check(len(icons) == 9, "%d icons, expected 9" % len(icons))
    check(any("png 256x256" in l for l in icons) and any("16x16" in l for l in icons), "icon sizes: %s" % icons)
    sections = [l.split()[1] for l in lines if l.startswith("section: ")]
    check(sections[-2:] == [".payload", ".rsrc"], "the last sections are %s" % sections[-2:])
    data = open(a.exe, "rb").read()
    check(len(data) == file_end(data), "%d bytes follow the last section" % (len(data) - file_end(data)))


def file_end(data):
    """Where the last section's raw data ends: a signature may follow it."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    count, optional_size = struct.unpack_from("<H", data, pe + 6)[0], struct.unpack_from("<H", data, pe + 20)[0]
    table = pe + 24 + optional_size
    return max(sum(struct.unpack_from("<II", data, table + 40 * i + 16)) for i in range(count))


def constants(lines):
    return dict(l.split(": ", 1)[1].split("=", 1) for l in lines if l.startswith("constant: "))


def group_texts(a):
    """The version record and the constants the launcher expands the
    placeholders to are written from the same texts: the odd ones of
    packaged_app.exe alike in both, and a launcher whose extraction folder
    is named by every text placeholder unpacks where the version record's
    texts say."""
    lines, strings = inspect(a, a.exe)
    values = constants(lines)
    for constant, record in [("company_name", "CompanyName"), ("product_name", "ProductName"),
                             ("version_text", "FileVersion"), ("file_version_text", "FileVersion"),
                             ("product_version_text", "ProductVersion")]:
        check(unescape_report(values.get(constant, "?")) == strings.get(record),
              "%s is %r, the version record's %s %r" % (constant, values.get(constant), record, strings.get(record)))
    scratch = fresh_dir(a.scratch)
    exe, report = os.path.join(scratch, "named.exe"), os.path.join(scratch, "report.txt")
    windows = "Z:" + scratch.replace("/", "\\")
    template = windows + "\\{COMPANY}_{PRODUCT}_{VERSION}_{FILE_VERSION}_{PRODUCT_VERSION}_{RANDOM}"
    made = run([a.pack, "-l", "1", "--company", "Cömpany 日本", "--product", "Prödüct 😀", "--app-version", "7.0.65535.1",
                "--extract-to", template, "--allow-shared-root", "-o", exe, a.testapp])
    if not check(made.returncode == 0, "packing named.exe: %s" % made.stderr.decode()):
        return
    _, strings = inspect(a, exe)
    result = wine(a, exe, env={"TESTAPP_REPORT": windows + "\\report.txt"})
    check(result.returncode == 0, "named.exe exited %d: %s" % (result.returncode, result.stderr.decode(errors="replace")))
    fields = dict(l.split("=", 1) for l in open(report).read().splitlines()) if os.path.exists(report) else {}
    module = bytes.fromhex(fields.get("module", "")).decode("utf-8")
    folder = module.split("\\")[-2] if "\\" in module else ""
    expected = "_".join([strings.get("CompanyName"), strings.get("ProductName")] +
                        [strings.get(k) for k in ("FileVersion", "FileVersion", "ProductVersion")]) + "_"
    check(folder.startswith(expected), "the launcher unpacked into %r, not %r{RANDOM}" % (folder, expected))


def exit_code_passes(a, exe, what):
    for code in [0, 42]:
        result = wine(a, exe, ["an argument"], env={"TESTAPP_EXIT": str(code)})
        check(result.returncode == code, "%s exited %d, expected %d: %s" %
              (what, result.returncode, code, result.stderr.decode(errors="replace")))


def group_run(a):
    exit_code_passes(a, a.exe, "packaged_app.exe")
    scratch = fresh_dir(a.scratch)
    payload, exe = os.path.join(scratch, "app.payload"), os.path.join(scratch, "wrapped.exe")
    made = run([a.pack, "--payload-only", "-l", "3", "-o", payload, a.testapp])
    wrapped = run([a.pack, "--payload", payload, "-o", exe])
    if check(made.returncode == 0 and wrapped.returncode == 0,
             "--payload build failed: %s" % (made.stderr + wrapped.stderr).decode()):
        exit_code_passes(a, exe, "wrapped.exe")
    # The test driver's unchecked wrap skips the check only: the same bytes,
    # with --cache too (where the image also carries what the payload holds).
    for extra in ([], ["--cache"]):
        checked, unchecked = os.path.join(scratch, "checked.exe"), os.path.join(scratch, "unchecked.exe")
        for program, output in [(a.pack, checked), (a.wrap_unchecked, unchecked)]:
            result = run([program, "--kit", a.kit, "--payload", payload, "--internal-name", "wrapped", "-o", output]
                         + extra)
            check(result.returncode == 0, "%s %s failed: %s" % (program, " ".join(extra), result.stderr.decode()))
        if os.path.exists(checked) and os.path.exists(unchecked):
            check(open(unchecked, "rb").read() == open(checked, "rb").read(),
                  "the unchecked wrap %sgives other bytes than --payload" % " ".join(extra + [""]))
        for leftover in (checked, unchecked):
            if os.path.exists(leftover):
                os.remove(leftover)
    # The application's own manifest, per-monitor DPI aware and not
    # long-path aware, replaces the launcher's: the loader takes it and the
    # application runs as before; the inspector shows it whole.
    manifest = os.path.join(scratch, "dpi.manifest")
    with open(manifest, "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                '<assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0">\n'
                '  <application xmlns="urn:schemas-microsoft-com:asm.v3">\n'
                '    <windowsSettings>\n'
                '      <dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2</dpiAwareness>\n'
                '    </windowsSettings>\n'
                '  </application>\n'
                '</assembly>\n')
    dpi = os.path.join(scratch, "dpi.exe")
    result = run([a.pack, "--payload", payload, "--manifest", manifest, "-o", dpi])
    if check(result.returncode == 0, "--manifest failed: %s" % result.stderr.decode()):
        exit_code_passes(a, dpi, "dpi.exe")
        lines, _ = inspect(a, dpi)
        shown = "\n".join(lines[lines.index("manifest-begin") + 1:lines.index("manifest-end")]) \
            if "manifest-begin" in lines else ""
        check(shown + "\n" == open(manifest).read(), "the inspector shows the manifest %r" % shown)
    # No compiler, assembler, resource compiler or linker runs: the packer
    # as built, with nothing of mingw-w64 in PATH and no --kit, writes the
    # same image.
    bare = os.path.join(scratch, "bare.exe")
    result = run([a.pack, "--payload", payload, "--internal-name", "bare", "-o", bare], env={"PATH": "/nonexistent"})
    if check(result.returncode == 0, "packing without a PATH failed: %s" % result.stderr.decode()):
        with_path = os.path.join(scratch, "with-path.exe")
        run([a.pack, "--kit", a.kit, "--payload", payload, "--internal-name", "bare", "-o", with_path])
        check(open(bare, "rb").read() == open(with_path, "rb").read(), "PATH or --kit changed the image")


def runs_on_wine(a):
    """True when the exes run under Wine: its registry has HKLM\\Software\\Wine,
    Windows' has not. Rows whose expectation differs there say so."""
    return run([a.wine_run, "reg", "query", "HKLM\\Software\\Wine"]).returncode == 0


def wine_temp_folders(a):
    """Extraction folders in the Wine prefix's temporary folders (Wine sets
    TEMP from its registry, so a run can't be pointed elsewhere from here)."""
    prefix = run([a.wine_run, "--prefix"]).stdout.decode().strip()
    return set(glob.glob(os.path.join(prefix, "drive_c", "users", "*", "Temp", "onefile_*")))


def group_long_path(a):
    scratch = fresh_dir(a.scratch)
    folder = scratch
    while len("Z:" + folder) <= 300:
        folder = os.path.join(folder, "a-rather-long-folder-name-to-pass-max-path-" + str(len(folder)))
    os.makedirs(folder)
    exe = os.path.join(folder, "packaged_app.exe")
    shutil.copy(a.exe, exe)
    check(len("Z:" + exe) > 260, "the path is only %d characters" % len("Z:" + exe))
    before = wine_temp_folders(a)
    result = wine(a, exe, env={"TESTAPP_EXIT": "7"})
    # A failed restart leaves what the parent unpacked and its run mark, by
    # design; the test removes them so the prefix's temp folder stays clean.
    for leftover in wine_temp_folders(a) - before:
        if os.path.isdir(leftover):
            shutil.rmtree(leftover, ignore_errors=True)
        else:
            os.remove(leftover)
    # The Windows expectation: with the manifest's longPathAware the run ends
    # with the application's 7. Wine difference: Wine's CreateProcessW starts
    # no program from a path over 260 characters (error 2, whatever the
    # spelling), so the parent gets as far as unpacking and then reports the
    # failed restart cleanly.
    shown = "from a %d-character path it exited %d: %s" % (len("Z:" + exe), result.returncode,
                                                         result.stderr.decode(errors="replace"))
    if runs_on_wine(a):
        check(result.returncode == 2 and
              re.fullmatch(rb"Error, couldn't launch child \(\[Error 2\] [^\r\n]+\)\r\n", result.stderr),
              "under Wine, " + shown)
    else:
        check(result.returncode == 7, shown)


def group_signed(a):
    scratch = fresh_dir(a.scratch)
    key, cert = os.path.join(scratch, "key.pem"), os.path.join(scratch, "cert.pem")
    signed = os.path.join(scratch, "signed.exe")
    made = run([a.openssl, "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                "-days", "2", "-subj", "/CN=ombrix-packaging-test", "-addext", "extendedKeyUsage=codeSigning",
                "-keyout", key, "-out", cert])
    if not check(made.returncode == 0, "openssl: %s" % made.stderr.decode()):
        return
    sign = run([a.osslsigncode, "sign", "-certs", cert, "-key", key, "-in", a.exe, "-out", signed])
    if not check(sign.returncode == 0, "osslsigncode sign: %s" % (sign.stdout + sign.stderr).decode()):
        return
    verify = run([a.osslsigncode, "verify", "-CAfile", cert, "-in", signed])
    check(verify.returncode == 0, "osslsigncode verify: %s" % (verify.stdout + verify.stderr).decode())
    lines, _ = inspect(a, signed)
    check("certificate-table: none" not in lines, "the signed exe has no certificate table")
    exit_code_passes(a, signed, "signed.exe")


def payload_bytes(a, entries, *options):
    """A payload of (name, data) entries made by make_test_payload, with its
    damage options (--bad-magic, --cut N, --no-end, --after-end TEXT,
    --window-log N)."""
    folder = os.path.join(a.scratch, "made_payload")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    named = []
    for i, (name, data) in enumerate(entries):
        with open(os.path.join(folder, str(i)), "wb") as f:
            f.write(data)
        named.append("%s=%s" % (name, os.path.join(folder, str(i))))
    output = os.path.join(folder, "payload")
    subprocess.run([a.make_payload, output, *options, *named], check=True)
    with open(output, "rb") as f:
        payload = f.read()
    shutil.rmtree(folder)
    return payload


def group_refusals(a):
    scratch = fresh_dir(a.scratch)
    temp = fresh_dir(os.path.join(scratch, "tmp"))
    out_dir = fresh_dir(os.path.join(scratch, "out"))
    testapp = open(a.testapp, "rb").read()

    def write(name, data):
        path = os.path.join(scratch, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    good_entries = [("app.dll", testapp), ("data\\x.txt", b"x")]
    good = payload_bytes(a, good_entries)
    check(good[3:9] == FRAME_HEADER, "the test's own payload has frame header %s" % good[3:9].hex())
    i386 = bytearray(testapp)
    pe = struct.unpack_from("<I", i386, 0x3C)[0]
    struct.pack_into("<H", i386, pe + 4, 0x14C)
    not_ico = write("not.ico", b"not an icon at all")
    empty_ico = write("empty.ico", bytes([0, 0, 1, 0, 0, 0]))
    cut_ico = write("cut.ico", bytes([0, 0, 1, 0, 1, 0]) + bytes([16, 16, 0, 0, 1, 0, 32, 0]) +
                    struct.pack("<II", 1000, 22))

    def kit_variant(name, change):
        """A copy of the kit with one file removed or rewritten."""
        kit = os.path.join(scratch, "kit-" + name)
        shutil.copytree(a.kit, kit)
        change(kit)
        return kit

    def without(file_name):
        return lambda kit: os.remove(os.path.join(kit, file_name))

    def replaced(file_name, source):
        return lambda kit: shutil.copy(source, os.path.join(kit, file_name))

    app = [a.testapp]
    cases = [
        ("version with three parts", ["--app-version", "1.2.3"] + app, "--app-version"),
        ("version part over 65535", ["--app-version", "1.2.3.65536"] + app, "--app-version"),
        ("version with a letter", ["--app-version", "1.2.3.x"] + app, "--app-version"),
        ("version with a sign", ["--app-version", "1.+2.3.4"] + app, "--app-version"),
        ("empty version", ["--app-version", ""] + app, "--app-version"),
        ("the version under its old name", ["--version", "1.2.3.4"] + app, "--app-version"),
        ("company with a control character", ["--company", "a\tb"] + app, "--company"),
        ("company not UTF-8", ["--company", b"\xff".decode("latin-1")] + app, "--company"),
        ("empty product", ["--product", ""] + app, "--product"),
        ("icon that is not an .ico", ["--icon", not_ico] + app, "icon"),
        ("icon listing no image", ["--icon", empty_ico] + app, "icon"),
        ("icon image outside the file", ["--icon", cut_ico] + app, "icon"),
        ("missing icon", ["--icon", os.path.join(scratch, "none.ico")] + app, "icon"),
        ("missing kit", ["--kit", os.path.join(scratch, "no-kit")] + app, "kit"),
        ("kit without its stub", ["--kit", kit_variant("stub", without("gui.stub"))] + app, "gui.stub"),
        ("kit without its manifest", ["--kit", kit_variant("manifest", without("launcher.manifest"))] + app,
         "launcher.manifest"),
        ("kit whose stub is a packed executable", ["--kit", kit_variant("packed", replaced("gui.stub", a.exe))] + app,
         "gui.stub cannot be used"),
        ("kit whose stub is the application", ["--kit", kit_variant("dll", replaced("gui.stub", a.testapp))] + app,
         "not a 64-bit Windows executable"),
        ("32-bit module", [write("x86.dll", bytes(i386))], "x86-64"),
        ("missing payload", ["--payload", os.path.join(scratch, "absent.payload")], "cannot read the payload"),
        ("payload with a bad magic", ["--payload", write("magic.payload", payload_bytes(a, good_entries, "--bad-magic"))], "QVZ"),
        ("payload with another frame header",
         ["--payload", write("header.payload", payload_bytes(a, [("app.dll", testapp)], "--window-log", "21"))],
         "28 B5"),
        ("payload with a wrong count", ["--payload", write("count.payload", good[:-1] + b"\x01")], "count"),
        ("payload with a byte after it", ["--payload", write("long.payload", good + b"\0")], "count"),
        ("payload cut inside its frame (37 bytes of it kept)",
         ["--payload", write("cut.payload", payload_bytes(a, good_entries, "--cut", str(len(good) - 3 - 37 - 9)))],
         "frame"),
        ("payload without entries", ["--payload", write("none.payload", payload_bytes(a, []))], "no entry"),
        ("payload whose first entry is in a folder",
         ["--payload", write("folder.payload", payload_bytes(a, [("sub\\app.dll", testapp)]))], "top-level"),
        ("payload whose first entry is no DLL",
         ["--payload", write("text.payload", payload_bytes(a, [("app.dll", b"text")]))], "first entry"),
        ("payload with a 32-bit first entry",
         ["--payload", write("x86.payload", payload_bytes(a, [("app.dll", bytes(i386))]))], "x86-64"),
        ("payload with an unsafe name",
         ["--payload", write("unsafe.payload", payload_bytes(a, [("app.dll", testapp), ("..\\x", b"")]))], "name"),
        ("payload without end marker",
         ["--payload", write("noend.payload", payload_bytes(a, [("app.dll", testapp)], "--no-end"))], "entry 2"),
        ("payload with data after the end marker",
         ["--payload", write("after.payload", payload_bytes(a, [("app.dll", testapp)], "--after-end", "zz"))],
         "end marker"),
        ("--payload with a module", ["--payload", write("good.payload", good), a.testapp], "not both"),
        ("payload that is a folder", ["--payload", temp], "not a regular file"),
        ("exe option with --payload-only", ["--payload-only", "--company", "Co"] + app, "cannot go with --payload-only"),
    ]
    for what, args, wanted in cases:
        output = os.path.join(out_dir, "App.exe")
        for name in os.listdir(out_dir):
            os.remove(os.path.join(out_dir, name))
        env = {"TMPDIR": temp}
        kit = [] if "--kit" in args else ["--kit", a.kit]
        argv = [a.pack, "-l", "1", *kit, "-o", output] + [x.encode("latin-1") if "\xff" in x else x for x in args]
        result = run(argv, env=env)
        err = result.stderr.decode(errors="replace")
        check(result.returncode == 1, "%s: exit %d, expected 1" % (what, result.returncode))
        check(err.startswith("error: ") and wanted in err, "%s: stderr %r lacks 'error: ... %s'" % (what, err, wanted))
        check(os.listdir(out_dir) == [], "%s: left %s" % (what, os.listdir(out_dir)))
        check(os.listdir(temp) == [], "%s: left %s in TMPDIR" % (what, os.listdir(temp)))


IMAGE_SETTINGS = ["machine", "subsystem", "os-version", "subsystem-version", "characteristics",
                  "dll-characteristics", "image-base", "stack-reserve", "stack-commit", "heap-reserve", "heap-commit"]


def image_facts(a, exe):
    """What makes an image the kind users get, read back by two tools:
    section names and characteristics (pe-inspect) and flags (objdump -h),
    imports with every function (objdump -p), the header settings, and the
    resources by type, id and language plus the manifest and icons."""
    lines, _ = inspect(a, exe)
    facts = {}
    facts["sections"] = [(f[1], f[-1]) for f in (l.split() for l in lines if l.startswith("section: "))]
    for key in IMAGE_SETTINGS:
        facts[key] = [l for l in lines if l.startswith(key + ": ")]
    facts["resources"] = [l.split(" size=")[0] for l in lines if l.startswith("resource: ")]
    facts["manifest"] = lines[lines.index("manifest-begin"):lines.index("manifest-end")] \
        if "manifest-begin" in lines else []
    facts["icons"] = [l for l in lines if l.startswith(("icon: ", "icon-group"))]
    headers = run([a.objdump, "-h", exe]).stdout.decode().splitlines()
    facts["section flags"] = [(headers[i].split()[1], headers[i + 1].strip())
                              for i in range(len(headers) - 1) if re.match(r"\s+\d+ \.", headers[i])]
    imports, dll = [], None
    for line in run([a.objdump, "-p", exe]).stdout.decode().splitlines():
        if "DLL Name:" in line:
            dll = line.split("DLL Name:")[1].strip()
        elif dll and re.match(r"\t[0-9a-f]+\t\s*\d+\s+\S+$", line):
            imports.append((dll, line.split()[-1]))
        elif not line.strip():
            dll = None
    facts["imports"] = imports
    facts["resource data"] = resource_data(exe)
    return lines, facts


def resource_data(exe):
    """Each resource's (type, id, language) and bytes, by this test's own
    walk of the resource directory (three levels of numbered entries)."""
    data = open(exe, "rb").read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    offset = rva_to_offset(data)
    root = offset(struct.unpack_from("<I", data, pe + 24 + 112 + 8 * 2)[0])
    found = []

    def walk(directory, path):
        named, numbered = struct.unpack_from("<HH", data, root + directory + 12)
        for i in range(named + numbered):
            key, target = struct.unpack_from("<II", data, root + directory + 16 + 8 * i)
            if target & 0x80000000:
                walk(target & 0x7FFFFFFF, path + [key])
            else:
                rva, size = struct.unpack_from("<II", data, root + target)
                found.append((tuple(path + [key]), data[offset(rva):offset(rva) + size]))

    walk(0, [])
    return found


def group_same_image(a):
    """e2e_app.exe, which the packer wrote, is held to what the linker and
    the resource compiler make of the launcher with its texts (the gui
    stub's link with the resources linked in): the same sections and flags,
    imports down to each function, header settings and resources byte for
    byte. One difference is by design: the linker puts .rsrc before .reloc,
    the packer after .payload, the section that grows with the payload.

    The launchers the end-to-end, reliability and benchmark tests run are
    made by ombrix_launcher_exe(); each is compared with what `ombrix-pack -o`
    makes for a user. e2e_app.exe has the same inputs as the user's build
    (testapp.dll, the e2e folder, its texts and level) and must be the same
    file; the others wrap other payloads (one unchecked) and must be the same
    kind of image."""
    scratch = fresh_dir(a.scratch)
    e2e_app = os.path.join(a.e2e_bin, "e2e_app.exe")
    _, written = image_facts(a, e2e_app)
    _, linked = image_facts(a, a.reference)
    for key in ("sections", "section flags"):
        moved = [s for s in linked[key] if s[0] != ".rsrc"] + [s for s in linked[key] if s[0] == ".rsrc"]
        linked[key] = moved
    for key in sorted(linked):
        check(written[key] == linked[key], "e2e_app.exe differs from the linked reference in %s:\n  %s\n  %s" %
              (key, written[key], linked[key]))
    check(len(written["resource data"]) == 12, "resources: %s" % [k for k, _ in written["resource data"]])
    _, strings = inspect(a, e2e_app)
    users = os.path.join(scratch, "e2e_app.exe")
    made = run([a.pack, "--kit", a.kit, "--level", a.e2e_level, "--company", strings.get("CompanyName", "?"),
                "--product", strings.get("ProductName", "?"), "--app-version", strings.get("FileVersion", "?"),
                "-o", users, a.testapp, a.e2e_data])
    if not check(made.returncode == 0, "ombrix-pack -o failed: %s" % made.stderr.decode()):
        return
    users_lines, users_facts = image_facts(a, users)
    check(users_facts["sections"] and users_facts["imports"] and users_facts["resources"],
          "the user's exe reads back empty: %s" % users_facts)
    for name in ["e2e_app", "disk_filler", "bad_magic", "no_entries"]:
        lines, facts = image_facts(a, os.path.join(a.e2e_bin, name + ".exe"))
        for key in sorted(set(users_facts) - {"resource data"}):  # the texts differ
            check(facts[key] == users_facts[key], "%s.exe differs from the user's exe in %s:\n  %s\n  %s" %
                  (name, key, facts[key], users_facts[key]))
        if name == "e2e_app":
            check(lines == users_lines, "e2e_app.exe reads back otherwise than the user's exe")
            check(open(users, "rb").read() == open(e2e_app, "rb").read(),
                  "e2e_app.exe is not byte for byte the user's exe")


RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24


def resources_of_type(data, kind):
    """The bytes of each resource of the type, in directory order."""
    return [bytes(d) for key, d in data if key[0] == kind]


def icon_look(data):
    """The first icon group with its icons' bytes in its order, ids left
    out: what the icon looks like, whatever ids it is stored under."""
    groups = resources_of_type(data, RT_GROUP_ICON)
    if not groups:
        return None
    group = groups[0]
    count = struct.unpack_from("<H", group, 4)[0]
    icons = {key[1]: bytes(d) for key, d in data if key[0] == RT_ICON}
    entries = []
    for i in range(count):
        entry = group[6 + 14 * i:6 + 14 * i + 14]
        entries.append((entry[:12], icons.get(struct.unpack_from("<H", entry, 12)[0])))
    return entries


def subsystem(a, exe):
    lines, _ = inspect(a, exe)
    return next((l for l in lines if l.startswith("subsystem: ")), "")


def group_program(a):
    """The look program (tests/packaging/look) packed as it is, with the
    packer's defaults and with each option that overrides a part of its
    look; the console test program gives a console executable by itself."""
    scratch = fresh_dir(a.scratch)
    program_data = resource_data(a.look_program)
    program_lines, program_strings = inspect(a, a.look_program)
    kit_manifest = open(os.path.join(a.kit, "launcher.manifest"), "rb").read()
    packed_icon = os.path.join(scratch, "kit.ico")
    shutil.copy(os.path.join(a.kit, "ombrix.ico"), packed_icon)

    def pack(name, *options, program=None):
        exe = os.path.join(scratch, name + ".exe")
        made = run([a.pack, "--kit", a.kit, "-l", "3", *options, "-o", exe, program or a.look_program])
        check(made.returncode == 0, "%s: ombrix-pack failed: %s" % (name, made.stderr.decode()))
        return exe, made.stderr.decode()

    exe, said = pack("looks")
    data = resource_data(exe)
    lines, strings = inspect(a, exe)
    check(subsystem(a, exe) == subsystem(a, a.look_program) == "subsystem: windows-gui",
          "subsystem %s, the program's %s" % (subsystem(a, exe), subsystem(a, a.look_program)))
    check(icon_look(data) is not None and icon_look(data) == icon_look(program_data), "the icon is not the program's")
    check(resources_of_type(data, RT_VERSION) == resources_of_type(program_data, RT_VERSION)[:1],
          "the version record is not the program's")
    check(resources_of_type(data, RT_MANIFEST) == resources_of_type(program_data, RT_MANIFEST)[:1],
          "the manifest is not the program's")
    for wanted in ["constant: company_name=Look Company", "constant: product_name=Look Product",
                   "constant: version_text=4.3.2.1"]:
        check(wanted in lines, "the image's constants lack '%s'" % wanted)
    check(strings == program_strings, "version strings %s, the program's %s" % (strings, program_strings))
    check("with look_program.exe's GUI subsystem, icon, version record and manifest" in said,
          "the summary does not say what was taken: %r" % said)
    result = wine(a, exe, env={"TESTAPP_EXIT": "0x12345678"})
    check(result.returncode == 0x78, "the packed program exited %d: %s" % (result.returncode, result.stderr))

    # Each option overrides its part alone.
    exe, _ = pack("icon", "--icon", packed_icon)
    data = resource_data(exe)
    kit_icons = icon_look(resource_data(exe))
    check(kit_icons != icon_look(program_data) and len(kit_icons) == 9, "--icon: the icon is not the given one")
    check(resources_of_type(data, RT_MANIFEST) == resources_of_type(program_data, RT_MANIFEST)[:1],
          "--icon: the manifest is no longer the program's")
    exe, _ = pack("company", "--company", "Other Company")
    _, strings = inspect(a, exe)
    check(strings.get("CompanyName") == "Other Company" and strings.get("ProductName") == "Look Product" and
          strings.get("FileVersion") == "4.3.2.1",
          "--company: the version record's texts are %s" % strings)
    check(icon_look(resource_data(exe)) == icon_look(program_data), "--company: the icon is no longer the program's")
    exe, _ = pack("manifest", "--manifest", os.path.join(a.kit, "launcher.manifest"))
    check(resources_of_type(resource_data(exe), RT_MANIFEST) == [kit_manifest], "--manifest: not the given manifest")
    exe, _ = pack("console", "--console")
    check(subsystem(a, exe) == "subsystem: windows-cui", "--console: %s" % subsystem(a, exe))

    # A console program without resources: a console executable, no icon.
    exe, said = pack("console_program", program=a.console_program)
    check(subsystem(a, exe) == "subsystem: windows-cui", "a console program gave %s" % subsystem(a, exe))
    check(not resources_of_type(resource_data(exe), RT_GROUP_ICON), "a program without an icon got one")
    check(resources_of_type(resource_data(exe), RT_MANIFEST) == [kit_manifest], "no manifest of its own: the kit's")
    result = wine(a, exe, env={"TESTAPP_STDOUT": "from the console program", "TESTAPP_EXIT": "3"})
    check(result.returncode == 3 and result.stdout == b"from the console program",
          "the packed console program: %d %r" % (result.returncode, result.stdout))
    refused = run([a.pack, "--kit", a.kit, "--splash", os.path.join(a.source, "examples", "hello", "splash.png"),
                   "-o", os.path.join(scratch, "refused.exe"), a.console_program])
    text = refused.stderr.decode()
    check(refused.returncode == 1 and "console program" in text and not os.path.exists(os.path.join(scratch, "refused.exe")),
          "--splash with a console program: %d %r" % (refused.returncode, text))


def group_example(a):
    result = wine(a, a.example, ["first", "zweite Stelle"])
    text = result.stdout.decode("utf-8", errors="replace")
    check(result.returncode == 0, "Hello.exe exited %d" % result.returncode)
    for wanted in ["Hello from a single-file application!", "argument 1: first", "argument 2: zweite Stelle",
                   "Hello from a file packed beside the application."]:
        check(wanted in text, "Hello.exe printed %r, lacking %r" % (text, wanted))


REBUILD_PROJECT = """cmake_minimum_required(VERSION 3.20)
project(rebuild_probe C)
include(%s/cmake/ombrix_onefile.cmake)
add_library(app SHARED app.c)
set_target_properties(app PROPERTIES PREFIX "")
add_library(plug SHARED plug.c)
set_target_properties(plug PROPERTIES PREFIX "")
ombrix_add_onefile(probe MODULE app DIRECTORIES one two
    ADD "$<TARGET_FILE:plug>=plugins/plug.dll" "notes/readme.txt=docs/readme.txt"
    DEPENDS plug OUTPUT Probe.exe LEVEL 1 STRICT)
"""
MODULE_SOURCE = """#include <stddef.h>
__declspec(dllexport) int run_code(int argc, wchar_t** argv, const wchar_t* path) {
    (void)argc; (void)argv; (void)path;
    return %d;
}
"""


def group_rebuild(a):
    """ombrix_add_onefile() in a project of its own, with Ninja and with
    Makefiles: two folders, a plug-in added from its target, a file added,
    DEPENDS; the build packs once, packs again after any packed file, a
    folder's list of files or the plug-in changed, and not otherwise."""
    scratch = fresh_dir(a.scratch)
    source = os.path.join(scratch, "src")
    files = {"CMakeLists.txt": REBUILD_PROJECT % a.source, "app.c": MODULE_SOURCE % 3, "plug.c": MODULE_SOURCE % 0,
             "one/a.txt": "a", "two/sub/b.txt": "b", "notes/readme.txt": "read me"}
    for name, text in files.items():
        os.makedirs(os.path.dirname(os.path.join(source, name)), exist_ok=True)
        with open(os.path.join(source, name), "w") as f:
            f.write(text)

    def edit(name, text, append=True):
        # The build tools compare modification times; a second apart, the
        # change is newer than the last output whatever the file system's
        # time granularity.
        time.sleep(1.1)
        with open(os.path.join(source, name), "a" if append else "w") as f:
            f.write(text)

    steps = [
        ("first build", None, True),
        ("nothing changed", None, False),
        ("a packed file changed", lambda: edit("one/a.txt", " more"), True),
        ("a file added to a folder", lambda: edit("two/sub/new.txt", "new"), True),
        ("the plug-in's source changed", lambda: edit("plug.c", "int more_code;\n"), True),
        ("an added file changed", lambda: edit("notes/readme.txt", " again"), True),
        ("nothing changed again", None, False),
    ]
    for generator in ["Ninja", "Unix Makefiles"]:
        build = os.path.join(scratch, generator.replace(" ", "_"))
        configured = run([a.cmake, "-S", source, "-B", build, "-G", generator,
                          "-DCMAKE_TOOLCHAIN_FILE=" + os.path.join(a.source, "cmake", "mingw-w64-x86_64.cmake"),
                          "-DOMBRIX_PACK=" + a.pack, "-DOMBRIX_KIT_DIR=" + a.kit])
        if not check(configured.returncode == 0, "%s: configure failed: %s" % (generator, configured.stderr.decode())):
            continue
        for label, change, packs in steps:
            if change is not None:
                change()
            built = run([a.cmake, "--build", build, "-j", "2"])
            text = (built.stdout + built.stderr).decode(errors="replace")
            what = "%s, %s" % (generator, label)
            if not check(built.returncode == 0, "%s: build failed:\n%s" % (what, text)):
                break
            check(("Packing" in text) == packs, "%s: %s:\n%s" % (what, "did not pack" if packs else "packed", text))
        exe = os.path.join(build, "Probe.exe")
        if generator == "Ninja" and check(os.path.isfile(exe), "%s: no Probe.exe" % generator):
            result = wine(a, exe)
            check(result.returncode == 3, "Probe.exe exited %d: %r" % (result.returncode, result.stderr))
        # Put the sources back for the next generator.
        for name, text in files.items():
            with open(os.path.join(source, name), "w") as f:
                f.write(text)
        if os.path.exists(os.path.join(source, "two/sub/new.txt")):
            os.remove(os.path.join(source, "two/sub/new.txt"))


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def path_of_testapp(a):
    return windows_path(a.testapp)


# The notices every packed executable must be shipped with: the texts of
# the code linked into the launcher (docs/application.md), and only those.
NOTICES = ["Zstandard.txt", "mingw-w64.txt"]
NOT_NOTICES = ["winpthreads.txt", "GCC-runtime-library-exception.txt"]


def check_zip_contents(a, top):
    """The inspector, the example as the repository has it, the notices,
    the guide for Windows as README, and docs that name no licence file the
    zip lacks."""
    check(os.path.isfile(os.path.join(top, "bin", "ombrix-pe-inspect.exe")), "the zip lacks bin/ombrix-pe-inspect.exe")
    example = os.path.join(a.source, "examples", "hello")
    for root, _, names in os.walk(example):
        for name in names:
            relative = os.path.relpath(os.path.join(root, name), example)
            zipped = os.path.join(top, "examples", "hello", relative)
            check(os.path.isfile(zipped) and open(zipped, "rb").read() == open(os.path.join(root, name), "rb").read(),
                  "the zip's examples/hello/%s is not the example's" % relative)
    notices_path = os.path.join(top, "THIRD-PARTY-NOTICES.txt")
    if check(os.path.isfile(notices_path), "the zip has no THIRD-PARTY-NOTICES.txt"):
        notices = open(notices_path, "rb").read()
        check(b"\n" not in notices.replace(b"\r\n", b""), "THIRD-PARTY-NOTICES.txt has lines not ended by CR LF")
        notices = notices.decode("utf-8").replace("\r\n", "\n")
        for name in NOTICES + NOT_NOTICES:
            text = open(os.path.join(a.source, "licenses", name)).read().rstrip("\n")
            check((text in notices) == (name in NOTICES), "THIRD-PARTY-NOTICES.txt %s licenses/%s" %
                  ("lacks" if name in NOTICES else "holds", name))
    # The README a Windows user opens first is the guide for Windows, with
    # every command in both shells' forms and none of the Linux set-up.
    readme_path = os.path.join(top, "README.md")
    readme = open(readme_path, "rb").read() if os.path.isfile(readme_path) else b""
    if check(readme == open(os.path.join(a.source, "docs", "windows.md"), "rb").read(),
             "the zip's README.md is not docs/windows.md"):
        guide = readme.decode("utf-8")
        check(not re.search(r"\bbash |\bapt(-get)? ", guide), "the Windows guide names a bash or apt command")
        for form, wanted in [("cmd's continued line", r" \^\n"), ("PowerShell's continued line", r" `\n"),
                             ("MSVC's module build", r"\bcl /LD ")]:
            check(re.search(wanted, guide), "the Windows guide shows no %s" % form)
    named = set()
    for doc in glob.glob(os.path.join(top, "docs", "*.md")) + [os.path.join(top, "README.md")]:
        named.update(re.findall(r"licenses[/\\]([\w.-]+\.txt)", open(doc, encoding="utf-8").read()))
    for name in sorted(named):
        check(os.path.isfile(os.path.join(top, "licenses", name)), "the zip's docs name licenses/%s, which it lacks" % name)


def check_windows_help(a, packer):
    """ombrix-pack.exe --help speaks of Windows: what stops it, and texts as
    Windows gives them."""
    helped = wine(a, packer, ["--help"])
    text = helped.stdout.decode(errors="replace")
    check(helped.returncode == 0 and "Ctrl+C" in text and "Unicode" in text, "ombrix-pack.exe --help: %r" % text[-600:])
    for linux_only in ["SIGINT", "SIGTERM", "SIGHUP", "UTF-8 without", "../share"]:
        check(linux_only not in text, "ombrix-pack.exe --help speaks of %s" % linux_only)


def group_windows_packer(a):
    """The zip for Windows as users get it: unpacked, its ombrix-pack.exe,
    run under Wine with Windows paths and no --kit (it finds its kit beside
    itself), packs the test application (a folder, --add, --icon, texts,
    --cache in a folder on a drive, hence --allow-shared-root, and once more
    with --console) into the same bytes as the Linux packer from the same
    inputs, also below a path longer than 260 characters, and the executable
    runs;
    an output that is an input by another spelling is refused."""
    scratch = fresh_dir(a.scratch)
    with zipfile.ZipFile(a.win64_zip) as archive:
        archive.extractall(os.path.join(scratch, "unzipped"))
    packers = glob.glob(os.path.join(scratch, "unzipped", "*", "bin", "ombrix-pack.exe"))
    if not check(len(packers) == 1, "the zip holds %s as bin/ombrix-pack.exe" % packers):
        return
    # The licences, as an install carries them.
    top = os.path.dirname(os.path.dirname(packers[0]))
    licence = os.path.join(top, "LICENSE")
    check(os.path.isfile(licence) and open(licence, "rb").read() == open(os.path.join(a.source, "LICENSE"), "rb").read(),
          "the zip's LICENSE is not the project's")
    copyright_path = os.path.join(top, "share", "doc", "ombrix-onefile", "copyright")
    copyright_text = open(copyright_path).read() if os.path.isfile(copyright_path) else ""
    for name in ["Zstandard.txt", "mingw-w64.txt", "winpthreads.txt", "GCC-runtime-library-exception.txt"]:
        first = open(os.path.join(a.source, "licenses", name)).read().splitlines()[0]
        check(" " + first + "\n" in copyright_text, "the zip's copyright lacks licenses/%s" % name)
    check_zip_contents(a, top)
    check_windows_help(a, packers[0])
    inputs = fresh_dir(os.path.join(scratch, "inputs"))
    with open(os.path.join(inputs, "notes.txt"), "w") as f:
        f.write("added beside the data\n")
    shutil.copy(os.path.join(a.kit, "ombrix.ico"), os.path.join(inputs, "app.ico"))
    kept = os.path.join(scratch, "kept")

    def options(path_of):
        return ["-l", "3", "--company", "Cömpany 日本", "--product", "Prödüct", "--app-version", "3.1.4.1", "--cache",
                "--extract-to", windows_path(kept), "--allow-shared-root",
                "--icon", path_of(os.path.join(inputs, "app.ico")),
                "--add", path_of(os.path.join(inputs, "notes.txt")) + "=docs/notes.txt",
                path_of(a.testapp), path_of(a.e2e_data)]

    linux = os.path.join(fresh_dir(os.path.join(scratch, "linux")), "App.exe")
    made = run([a.pack] + options(lambda p: p) + ["-o", linux])
    if not check(made.returncode == 0, "the Linux packer failed: %s" % made.stderr.decode()):
        return
    # The console launcher from the zip's kit: the same bytes too.
    linux_console = os.path.join(scratch, "linux", "Tool.exe")
    made = run([a.pack, "--console"] + options(lambda p: p) + ["-o", linux_console])
    if not check(made.returncode == 0, "the Linux packer failed with --console: %s" % made.stderr.decode()):
        return
    windows_console = os.path.join(scratch, "windows", "Tool.exe")
    os.makedirs(os.path.dirname(windows_console), exist_ok=True)
    made = wine(a, packers[0], ["--console"] + options(windows_path) + ["-o", windows_path(windows_console)])
    if check(made.returncode == 0, "ombrix-pack.exe --console failed: %s" % made.stderr.decode(errors="replace")):
        check(open(windows_console, "rb").read() == open(linux_console, "rb").read(),
              "ombrix-pack.exe --console wrote other bytes than the Linux packer")
    deep = os.path.join(scratch, "windows")
    while len(windows_path(deep)) <= 270:
        deep = os.path.join(deep, "a-folder-name-to-pass-the-old-limit-" + str(len(deep)))
    for folder in (os.path.join(scratch, "windows"), deep):
        os.makedirs(folder, exist_ok=True)
        output = os.path.join(folder, "App.exe")
        made = wine(a, packers[0], options(windows_path) + ["-o", windows_path(output)])
        what = "ombrix-pack.exe into a %d-character path" % len(windows_path(output))
        if check(made.returncode == 0, "%s failed: %s" % (what, made.stderr.decode(errors="replace"))):
            check(open(output, "rb").read() == open(linux, "rb").read(),
                  "%s wrote other bytes than the Linux packer" % what)
    # A program packed as it is: the same bytes from both packers too.
    linux_program = os.path.join(scratch, "linux", "Looks.exe")
    windows_program = os.path.join(scratch, "windows", "Looks.exe")
    made = run([a.pack, "-l", "3", "-o", linux_program, a.look_program, a.e2e_data])
    if check(made.returncode == 0, "the Linux packer failed on a program: %s" % made.stderr.decode()):
        made = wine(a, packers[0], ["-l", "3", "-o", windows_path(windows_program), windows_path(a.look_program),
                                    windows_path(a.e2e_data)])
        if check(made.returncode == 0, "ombrix-pack.exe failed on a program: %s" % made.stderr.decode(errors="replace")):
            check(open(windows_program, "rb").read() == open(linux_program, "rb").read(),
                  "ombrix-pack.exe wrote other bytes than the Linux packer for a program")
    result = wine(a, os.path.join(scratch, "windows", "App.exe"), env={"TESTAPP_EXIT": "42"})
    check(result.returncode == 42, "the executable exited %d: %s" % (result.returncode, result.stderr.decode(errors="replace")))
    # The zip's inspector reads it back as the Linux one does, byte for byte.
    inspector = os.path.join(top, "bin", "ombrix-pe-inspect.exe")
    read_back = wine(a, inspector, [windows_path(os.path.join(scratch, "windows", "App.exe"))])
    linux_read = run([a.pe_inspect, linux])
    check(read_back.returncode == 0 and b"manifest-begin" in read_back.stdout and
          read_back.stdout == linux_read.stdout,
          "ombrix-pe-inspect.exe read the exe otherwise than ombrix-pe-inspect: exit %d, %r" %
          (read_back.returncode, (read_back.stdout + read_back.stderr)[:400]))
    # Paths the packer builds itself use Windows' separator in messages.
    zip_kit = os.path.join(top, "share", "ombrix-onefile", "kit")
    stub = windows_path(os.path.join(zip_kit, "gui.stub"))
    refused = wine(a, packers[0], ["--kit", windows_path(zip_kit), "-o", stub, path_of_testapp(a)])
    text = refused.stderr.decode(errors="replace")
    check(refused.returncode == 1 and "is also an input (%s)" % stub in text and "/" not in text,
          "output over the kit's stub: %r" % text)
    other_case = windows_path(os.path.join(inputs, "APP.ICO"))
    refused = wine(a, packers[0], options(windows_path) + ["-o", other_case])
    text = refused.stderr.decode(errors="replace")
    check(refused.returncode == 1 and "is also an input" in text, "output over the icon by another case: %r" % text)
    check(sorted(os.listdir(inputs)) == ["app.ico", "notes.txt"], "the refusal left %s" % os.listdir(inputs))
    # Nor does it write over itself.
    before = open(packers[0], "rb").read()
    refused = wine(a, packers[0], options(windows_path) + ["-o", windows_path(packers[0])])
    text = refused.stderr.decode(errors="replace")
    check(refused.returncode == 1 and "the packer's own file" in text, "output over ombrix-pack.exe: %r" % text)
    check(open(packers[0], "rb").read() == before, "ombrix-pack.exe was changed")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("group")
    for name in ["pack", "kit", "pe-inspect", "objdump", "osslsigncode", "openssl", "make-payload", "wine-run", "exe",
                 "texts", "wrap-unchecked", "reference", "win64-zip", "testapp", "example", "e2e-bin", "e2e-data",
                 "e2e-level", "scratch", "source", "cmake", "look-program", "console-program"]:
        parser.add_argument("--" + name, required=True)
    a = parser.parse_args()
    groups = {"image": group_image, "texts": group_texts, "run": group_run, "long_path": group_long_path,
              "signed": group_signed, "refusals": group_refusals, "example": group_example,
              "same_image": group_same_image,
              "rebuild": group_rebuild, "windows_packer": group_windows_packer, "program": group_program}
    groups[a.group](a)
    return outcome()


if __name__ == "__main__":
    sys.exit(main())
