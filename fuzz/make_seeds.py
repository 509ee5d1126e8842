#!/usr/bin/env python3
"""Writes the seed corpora under fuzz/corpus/ (committed; rerun by hand
after a change of input layout, never at test time). The payload layout is
the one of payload/archive_format.h; some seeds break it on purpose (a huge
claimed size, an unsafe name). Payload frames come from the zstd
command-line tool, fed through a pipe so that, like the packer's, they carry
no content size."""
import os
import struct
import subprocess
import sys

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def save(target, name, data):
    folder = os.path.join(root, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def utf16(text):
    return text.encode("utf-16-le")


def entry(name, contents):
    return utf16(name) + b"\0\0" + struct.pack("<Q", len(contents)) + contents


END = b"\0\0"


def frame(archive):
    return subprocess.run(["zstd", "-q", "-c", "--no-check", "-3"], input=archive,
                          stdout=subprocess.PIPE, check=True).stdout


def payload(archive):
    body = frame(archive)
    return body + b"\0" + struct.pack("<Q", 3 + len(body) + 1)


def pe_image(names, pe32=False):
    """A PE image of one section (raw data at 0x200, RVA 0x1000) holding the
    import table, its terminator and the names, as the launcher's reader and
    the tools' both read it."""
    table = len(names) * 20 + 20
    blob = bytearray(table)
    for i, name in enumerate(names):
        struct.pack_into("<III", blob, i * 20 + 0, 0x2000, 0, 0)
        struct.pack_into("<II", blob, i * 20 + 12, 0x1000 + len(blob), 0x3000)
        blob += name + b"\0"
    blob += b"\0" * (-len(blob) % 0x200)
    directories = 96 if pe32 else 112
    optional = bytearray(directories + 16 * 8)
    struct.pack_into("<H", optional, 0, 0x10B if pe32 else 0x20B)
    struct.pack_into("<I", optional, directories - 4, 16)
    struct.pack_into("<II", optional, directories + 8, 0x1000 if names else 0, table)
    coff = struct.pack("<HHIIIHH", 0x14C if pe32 else 0x8664, 1, 0, 0, 0, len(optional), 0x2022)
    section = b".idata\0\0" + struct.pack("<IIIIIIHHI", len(blob), 0x1000, len(blob), 0x200, 0, 0, 0, 0, 0xC0000040)
    headers = bytearray(b"MZ" + b"\0" * 0x3A + struct.pack("<I", 0x40)) + b"PE\0\0" + coff + optional + section
    return bytes(headers + b"\0" * (0x200 - len(headers)) + blob)


def main():
    two = entry("app.dll", bytes(range(100))) + entry("data\\x.txt", b"ab" * 20000) + END
    save("payload_walk", "raw_two_entries", b"\0" + payload(two))
    save("payload_walk", "raw_empty_archive", b"\0" + payload(END))
    save("payload_walk", "raw_cut_frame", b"\0" + payload(two)[:40])
    small = entry("app.dll", bytes(range(100))) + entry("data\\x.txt", b"ab" * 200) + END
    save("payload_walk", "plain_two_entries", b"\1" + small)
    save("payload_walk", "plain_unsafe_name", b"\1" + entry("..\\evil.dll", b"x") + END)
    save("payload_walk", "plain_huge_size", b"\1" + utf16("big") + b"\0\0" + b"\xff" * 8 + b"abc")

    def template_input(flags, *fields):
        return struct.pack("<H", flags) + b"\0\0" + b"\0\0".join(utf16(f) for f in fields)

    temp, program = "C:\\Users\\u\\AppData\\Local\\Temp\\", "C:\\Apps\\Tool.exe"
    save("path_template", "extraction", template_input(
        0, "{TEMP}\\onefile_{PID}_{TIME_US}_{RANDOM}", temp, program, "C:\\Users\\u", "C:\\Users\\u\\AppData\\Local"))
    save("path_template", "child_with_variables", template_input(
        0, "{TEMP}\\onefile_{PID}_{TIME_US}_{RANDOM}", temp, program, "", "", "0042", "abcdefghijk", "123456"))
    save("path_template", "every_name", template_input(
        0, "{program}|{PROGRAM_BASE}|{program_dir}|{HOME}|{CACHE_DIR}|{COMPANY}|{PRODUCT}|{VERSION}|"
           "{FILE_VERSION}|{PRODUCT_VERSION}|{TIME}|{TIME_US}", temp, "tool.exe.exe", "C:\\H\\\\", "C:\\L"))
    save("path_template", "braces", template_input(0, "}{AB{PID}x{}{TEMP", temp, program))
    save("path_template", "run_folder_name", template_input(
        0, "{PRODUCT}_{pid}{TIME}-{RANDOM}_{TIME_US}}", temp, program))
    save("path_template", "failing_queries", template_input(3, "a{TEMP}b{HOME}", temp, program))

    def arguments(*args):
        return b"\0\0".join(utf16(a) for a in args)

    save("command_line", "plain", arguments("C:\\Apps\\Tool.exe", "one", "two"))
    save("command_line", "quoting", arguments("C:\\Apps\\Tool.exe", "a b", "", "say \"hi\"", "tab\there"))
    save("command_line", "backslashes", arguments("C:\\x\\t.exe", "C:\\dir\\", "a\\\\\"b", "\\\\server\\share\\ x"))

    save("module_imports", "pe32_plus_two_imports", pe_image([b"KERNEL32.dll", b"left_out.dll"]))
    save("module_imports", "pe32_one_import", pe_image([b"msvcrt.dll"], pe32=True))
    save("module_imports", "no_imports", pe_image([]))
    save("module_imports", "cut_in_names", pe_image([b"KERNEL32.dll", b"USER32.dll"])[:0x230])

    save("entry_name", "utf16_nested", b"\0" + utf16("lib\\site\\module.pyd"))
    save("entry_name", "utf16_device", b"\0" + utf16("data\\com1.txt"))
    save("entry_name", "utf16_device_blank", b"\0" + utf16("data\\CON .txt"))
    save("entry_name", "utf16_device_superscript", b"\0" + utf16("lpt\u00b2 ..log"))
    save("entry_name", "utf16_dots", b"\0" + utf16("a\\..\\b. \\c"))
    save("entry_name", "path_nested", b"\1" + "lib/Ünï/日本.dll".encode())
    save("entry_name", "path_bad_utf8", b"\1" + b"lib/\xc3(/x\\y")
    return 0


if __name__ == "__main__":
    sys.exit(main())
