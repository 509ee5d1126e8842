#!/usr/bin/env python3
"""Makes the benchmark corpus: a folder shaped like a packaged desktop
application, generated from a fixed seed, so every clone measures the same
bytes and nothing outside the repository is read.

    make_corpus.py OUT_DIR

OUT_DIR gets 968 files of about 245 MB in 46 folders (the benchmark adds its
application module as the first archive entry, 969 in all):

  - at the top: a 94 MB core library, four large libraries (one of them mostly
    data tables) and 34 mid-sized ones, named .dll and .pyd;
  - tzdata/zoneinfo/: 600 small files in the binary time-zone format;
  - gui/fonts/: 20 fonts in four families; gui/plugins/group0..5/: 60 plug-ins;
  - lib/: 248 program sources in packages; certificates/ca-bundle.pem: a PEM bundle.

The contents imitate what such files hold, so that zstd meets the kind of
redundancy real files have: machine code made of recurring instruction idioms
with fresh call targets and constants, a vocabulary that drifts through the
file, symbol and message strings, pointer and unwind tables, property tables,
glyph outlines, base64 certificates and program text. At level 19 with a
2^27 window the whole folder packs to a little over a quarter of its size,
as a real application of this shape does.

OUT_DIR.MANIFEST.txt lists every file with its size. The bytes depend only
on this file and on Python's random module (scripts/bench.sh keys its cache
on both).
"""
import argparse
import base64
import itertools
import random
import shutil
import struct
import sys
from pathlib import Path

SEED = 969


def rng_for(name):
    """One generator per file or group of files, so that changing one recipe
    leaves the other files' bytes as they were."""
    return random.Random(f"{SEED}:{name}")


def zipf_weights(count, exponent):
    """Cumulative weights for random.choices: rank r drawn in proportion to r^-exponent."""
    return list(itertools.accumulate(rank ** -exponent for rank in range(1, count + 1)))


# ---------------------------------------------------------------- words

SYLLABLES = [c + v for c in "bcdfghjklmnprstvwz" for v in ("a", "e", "i", "o", "u", "ai", "ou", "ar", "en", "il")]
COMMON_WORDS = ("the of to and a in is it for that on with as be this by not or are from at an "
                "if no can all will when which value data list name file path size type error count "
                "index buffer state result object table entry node item text line key module default "
                "return none true false self init get set add new read write open close find check").split()


def make_words(rng, count):
    words, seen = [], set()
    while len(words) < count:
        word = "".join(rng.choice(SYLLABLES) for _ in range(rng.choice((1, 2, 2, 2, 3, 3, 4))))
        if word not in seen:
            seen.add(word)
            words.append(word)
    return words


def word_picker(rng, own_words, exponent=1.05):
    """Draws words with a Zipf law over the common words followed by this
    file's own ones, as identifiers and prose do."""
    vocabulary = COMMON_WORDS + own_words
    weights = zipf_weights(len(vocabulary), exponent)
    return lambda k: rng.choices(vocabulary, cum_weights=weights, k=k)


# ---------------------------------------------------------------- machine code

# x86-64 opcodes and the operand form that follows them; the weight is how
# often a compiler emits them, roughly.
OPCODES = [
    (b"\x48\x89", "modrm", 30), (b"\x48\x8b", "modrm", 30), (b"\x89", "modrm", 14), (b"\x8b", "modrm", 14),
    (b"\x48\x8d", "modrm", 12), (b"\x4c\x89", "modrm", 8), (b"\x4c\x8b", "modrm", 8), (b"\x49\x89", "modrm", 5),
    (b"\x48\x85", "modrm", 7), (b"\x85", "modrm", 7), (b"\x39", "modrm", 5), (b"\x48\x39", "modrm", 5),
    (b"\x31", "modrm", 4), (b"\x48\x01", "modrm", 3), (b"\x48\x29", "modrm", 3), (b"\x0f\xb6", "modrm", 4),
    (b"\x0f\xb7", "modrm", 2), (b"\x88", "modrm", 2), (b"\x66\x89", "modrm", 2),
    (b"\x48\x83\xec", "imm8", 3), (b"\x48\x83\xc4", "imm8", 3), (b"\x83\xf8", "imm8", 4), (b"\x48\x83\xf8", "imm8", 3),
    (b"\x83\xc0", "imm8", 3), (b"\x48\x83\xc0", "imm8", 3), (b"\x48\xc1\xe0", "imm8", 2), (b"\x83\xe0", "imm8", 2),
    (b"\xe8", "rel32", 22), (b"\xe9", "rel32", 5), (b"\x0f\x84", "rel32", 6), (b"\x0f\x85", "rel32", 6),
    (b"\x74", "rel8", 12), (b"\x75", "rel8", 12), (b"\xeb", "rel8", 8), (b"\x7e", "rel8", 2), (b"\x7f", "rel8", 2),
    (b"\x72", "rel8", 2), (b"\x77", "rel8", 2),
    (b"\x48\x8b\x05", "rip32", 5), (b"\x48\x8d\x0d", "rip32", 4), (b"\x48\x8d\x15", "rip32", 4),
    (b"\x48\x8d\x35", "rip32", 3), (b"\x48\x8d\x3d", "rip32", 4), (b"\xff\x15", "rip32", 6), (b"\x48\x8b\x0d", "rip32", 3),
    (b"\xc7\x44\x24", "disp8_imm32", 3), (b"\xc7\x45", "disp8_imm32", 2), (b"\xb8", "imm32", 4), (b"\xba", "imm32", 3),
    (b"\x41\xb8", "imm32", 3), (b"\xb9", "imm32", 2),
    (b"\x55", "", 3), (b"\x53", "", 4), (b"\x41\x54", "", 3), (b"\x41\x55", "", 2), (b"\x41\x56", "", 3),
    (b"\x41\x57", "", 3), (b"\x5d", "", 3), (b"\x5b", "", 4), (b"\x41\x5c", "", 3), (b"\x41\x5d", "", 2),
    (b"\x41\x5e", "", 3), (b"\x41\x5f", "", 3), (b"\xc3", "", 6), (b"\x31\xc0", "", 5), (b"\x31\xd2", "", 2),
    (b"\x48\x89\xe5", "", 1), (b"\xc9", "", 1), (b"\x90", "", 1), (b"\x48\x89\xc7", "", 4), (b"\x48\x89\xde", "", 3),
    (b"\xc5\xf8\x57\xc0", "", 1), (b"\xf3\x0f\x10", "modrm", 2), (b"\xf2\x0f\x11", "modrm", 2),
    (b"\x66\x0f\x6f", "modrm", 1), (b"\x0f\x28", "modrm", 1), (b"\xf2\x0f\x59", "modrm", 1),
]
OPCODE_WEIGHTS = list(itertools.accumulate(weight for _, _, weight in OPCODES))
# ModR/M forms: register to register, [reg+disp8], [rsp+disp8] with its SIB.
MODRM_FORMS = [bytes([m]) for m in (0xc0, 0xc7, 0xc6, 0xd8, 0xe8, 0xf8, 0xc3, 0xd0, 0xc1, 0xfe, 0xef)] * 3 + \
              [bytes([m]) + b"\x00" for m in (0x43, 0x47, 0x45, 0x46, 0x41, 0x7b, 0x7d, 0x5d, 0x73, 0x50)] * 2 + \
              [bytes([m]) + b"\x24\x00" for m in (0x44, 0x4c, 0x54, 0x5c, 0x74, 0x7c)]
COMMON_CONSTANTS = [0, 1, 2, 3, 4, 8, 0x10, 0x20, 0x40, 0x80, 0xff, 0x100, 0x1000, 0xffffffff, 0x7fffffff, 0x80000000]


def make_instruction(rng, parts, kinds):
    """Appends one instruction to the idiom under construction: fixed bytes to
    parts[-1], and an operand to be drawn afresh at each use as a new kind."""
    opcode, form, _ = rng.choices(OPCODES, cum_weights=OPCODE_WEIGHTS)[0]
    parts[-1] += opcode
    if form == "modrm":
        modrm = bytearray(rng.choice(MODRM_FORMS))
        if len(modrm) > 1:
            modrm[-1] = rng.choice((8, 0x10, 0x18, 0x20, 0x28, 0x30, 0x38, 0x40, 0x48, 0x50, 0x58, 0x60, 0x68, 0x78))
        parts[-1] += modrm
    elif form == "imm8":
        parts[-1].append(rng.choice((1, 2, 4, 8, 0x10, 0x18, 0x20, 0x28, 0x38, 0x48, 0x58, 0x68, 0x78)))
    elif form == "rel8":
        parts[-1].append(rng.randrange(2, 0x60) if rng.random() < 0.8 else rng.randrange(0xa0, 0x100))
    elif form in ("rel32", "rip32"):
        kinds.append(form)
        parts.append(bytearray())
    elif form in ("imm32", "disp8_imm32"):
        if form == "disp8_imm32":
            parts[-1].append(rng.choice((0x20, 0x28, 0x30, 0x38, 0x40, 0x48, 0xf8, 0xf0, 0xe8)))
        if rng.random() < 0.5:
            parts[-1] += struct.pack("<I", rng.choice(COMMON_CONSTANTS))
        else:
            kinds.append("imm32")
            parts.append(bytearray())


def make_idiom(rng):
    """A short instruction sequence compilers emit again and again (a call
    with its argument set-up, a test and branch, a spill), as fixed byte runs
    between operands drawn at each use."""
    parts, kinds = [bytearray()], []
    for _ in range(rng.choice((2, 3, 3, 4, 4, 5, 6, 7, 9))):
        make_instruction(rng, parts, kinds)
    return [bytes(p) for p in parts], kinds


def operand(rng, kind, span):
    if kind == "rel32":
        return struct.pack("<i", rng.randrange(-span, span))
    if kind == "rip32":
        return struct.pack("<i", rng.randrange(0, 2 * span))
    bits = rng.choice((8, 12, 16, 16, 24, 32))
    return struct.pack("<I", rng.getrandbits(bits))


PADDING = (b"\xcc" * 15, b"\x90" * 15, b"\x66\x0f\x1f\x44\x00\x00" + b"\x90" * 9)


def machine_code(rng, size, style):
    """Functions made of idioms from a table drawn with a Zipf law, starting
    at 16-byte boundaries. With probability style["drift"] per idiom use a
    table entry is replaced by a new idiom, so the vocabulary changes through
    the file as from one source file to the next; with probability
    style["reuse"] a function is a copy of an earlier one with a few operands
    changed, as template instances and inlined helpers are."""
    idiom_count = style["idioms"]
    idioms = [make_idiom(rng) for _ in range(idiom_count)]
    weights = zipf_weights(idiom_count, style["exponent"])
    prologues = [make_idiom(rng) for _ in range(12)]
    span = max(size, 1 << 16)
    padding = rng.choice(PADDING)
    functions = []
    out = bytearray()
    while len(out) < size:
        if functions and rng.random() < style["reuse"]:
            function = bytearray(functions[-1 - min(int(rng.expovariate(1 / 300)), len(functions) - 1)])
            for _ in range(1 + len(function) // 48):
                at = rng.randrange(len(function) - 3)
                function[at:at + 4] = operand(rng, "rel32", span)
        else:
            function = bytearray()
            chosen = [rng.choice(prologues)]
            chosen += [idioms[i] for i in rng.choices(range(idiom_count), cum_weights=weights, k=rng.randrange(3, 30))]
            for parts, kinds in chosen:
                function += parts[0]
                for part, kind in zip(parts[1:], kinds):
                    function += operand(rng, kind, span)
                    function += part
                if rng.random() < style["drift"]:
                    idioms[rng.randrange(idiom_count)] = make_idiom(rng)
            function += b"\xc3"
            functions.append(bytes(function))
            if len(functions) > 4000:
                del functions[:1000]
        out += function
        out += padding[: -len(out) % 16]
    return out[:size]


# ---------------------------------------------------------------- data sections

def strings_section(rng, pick, size):
    """Exported symbol names (plain and mangled) and messages, NUL-separated."""
    out = bytearray()
    namespaces = ["_".join(pick(2)) for _ in range(24)]
    while len(out) < size:
        form = rng.random()
        if form < 0.45:
            text = rng.choice(namespaces) + "_" + "_".join(pick(rng.randrange(1, 4)))
        elif form < 0.75:
            names = [rng.choice(namespaces)] + pick(rng.randrange(1, 4))
            text = "_ZN" + "".join(f"{len(n)}{n}" for n in names) + "E" + rng.choice(("v", "Pv", "RKS_", "i", "PKcm", "m"))
        else:
            words = pick(rng.randrange(3, 10))
            text = words[0].capitalize() + " " + " ".join(words[1:]) + rng.choice((": %s", " (%d)", ".", ": %s (%s)", ""))
        out += text.encode() + b"\0"
    return out[:size]


def pointer_table(rng, size, base):
    """Absolute addresses into the image, mostly in ascending runs: vtables,
    relocations and import slots."""
    out = bytearray()
    address = base
    while len(out) < size:
        if rng.random() < 0.08:
            address = base + rng.randrange(0, 1 << 24) * 16
        address += rng.choice((8, 8, 16, 16, 16, 24, 32, 48, 64, 96, 128, 0x1a0))
        out += struct.pack("<Q", address)
        if rng.random() < 0.1:
            out += bytes(8 * rng.randrange(1, 4))
    return out[:size]


UNWIND_PROGRAMS = [b"\x41\x0e\x10\x86\x02\x43\x0d\x06", b"\x42\x0e\x10\x8f\x02\x42\x0e\x18\x8e\x03",
                   b"\x44\x0e\x20", b"\x41\x0e\x10\x83\x02", b"\x02\x4a\x0e\x08", b"\x45\x0e\x30\x83\x03\x86\x02",
                   b"\x42\x0e\x10\x8c\x02\x41\x0e\x18\x86\x03\x41\x0e\x20\x83\x04", b"\x0e\x08\x47\x0b"]


def unwind_table(rng, size):
    """Call-frame records: a length, a back reference, the function's start
    and length, and a short program from a small repertoire."""
    out = bytearray()
    while len(out) < size:
        program = rng.choice(UNWIND_PROGRAMS) + (rng.choice(UNWIND_PROGRAMS) if rng.random() < 0.3 else b"")
        body = struct.pack("<iHH", rng.randrange(-(1 << 22), 0), rng.randrange(8, 2400), 0) + b"\x00" + program
        body += bytes(-(len(body) + 8) % 4)
        out += struct.pack("<II", len(body) + 4, len(out) + 4) + body
    return out[:size]


def constant_tables(rng, size):
    """Read-only constants: jump tables, small integer arrays, doubles, and
    now and then a table of hashes that nothing compresses."""
    out = bytearray()
    while len(out) < size:
        form = rng.random()
        count = rng.randrange(4, 64)
        if form < 0.35:
            start = rng.randrange(-(1 << 16), 0)
            out += b"".join(struct.pack("<i", start + rng.randrange(0, 4096)) for _ in range(count))
        elif form < 0.65:
            out += b"".join(struct.pack("<I", rng.choice(COMMON_CONSTANTS) if rng.random() < 0.5 else rng.randrange(0, 300))
                            for _ in range(count))
        elif form < 0.85:
            out += b"".join(struct.pack("<d", rng.choice((0.0, 0.5, 1.0, 2.0, -1.0, 1e-9, 255.0, 3.141592653589793))
                                        if rng.random() < 0.6 else round(rng.uniform(-100, 100), 3)) for _ in range(count))
        else:
            out += rng.randbytes(4 * count)
    return out[:size]


def property_tables(rng, size):
    """Character-property-like tables: 16-bit values in runs, sorted 32-bit
    keys with small steps, and UTF-16 resource keys."""
    out = bytearray()
    values = [rng.randrange(0, 1 << 16) for _ in range(96)]
    value_weights = zipf_weights(len(values), 1.2)
    pick = word_picker(rng, make_words(rng, 500), 1.0)
    while len(out) < size:
        form = rng.random()
        if form < 0.55:
            run = []
            for value in rng.choices(values, cum_weights=value_weights, k=rng.randrange(64, 512)):
                run.append(struct.pack("<H", value) * rng.choice((1, 1, 1, 2, 3, 4, 8, 16)))
            out += b"".join(run)
        elif form < 0.8:
            key = rng.randrange(0, 1 << 20)
            keys = []
            for _ in range(rng.randrange(64, 512)):
                key += rng.choice((1, 1, 1, 2, 3, 5, 8, 13, 40))
                keys.append(struct.pack("<II", key, rng.randrange(0, 1 << 12)))
            out += b"".join(keys)
        elif form < 0.95:
            out += "\0".join(pick(rng.randrange(20, 200))).encode("utf-16-le")
        else:
            out += rng.randbytes(rng.randrange(256, 4096))
    return out[:size]


# ---------------------------------------------------------------- libraries

def library_header(rng):
    """A DOS stub, a PE header and a section table: what every module starts with."""
    head = bytearray(b"MZ\x90\x00\x03\x00\x00\x00\x04\x00\x00\x00\xff\xff\x00\x00\xb8" + bytes(43) + struct.pack("<I", 0x80))
    head += b"\x0e\x1f\xba\x0e\x00\xb4\x09\xcd\x21\xb8\x01\x4c\xcd\x21This program cannot be run in DOS mode.\r\r\n$"
    head += bytes(0x80 - len(head))
    head += b"PE\0\0" + struct.pack("<HHIIIHH", 0x8664, 6, rng.getrandbits(32), 0, 0, 0xf0, 0x2022)
    head += rng.randbytes(16) + bytes(0xf0 - 16)
    for section in (b".text", b".rdata", b".data", b".pdata", b".rsrc", b".reloc"):
        head += section.ljust(8, b"\0") + struct.pack("<IIIIIIHHI", rng.randrange(1 << 16, 1 << 24), rng.randrange(1 << 12, 1 << 24) & ~0xfff,
                                                       rng.randrange(1 << 12, 1 << 24) & ~0x1ff, rng.randrange(1 << 10, 1 << 24) & ~0x1ff,
                                                       0, 0, 0, 0, 0x40000040)
    head += bytes(-len(head) % 0x400)
    return head


# Share of a code library taken by each section, in file order.
CODE_LAYOUT = (("code", 0.64), ("strings", 0.10), ("constants", 0.05), ("unwind", 0.09), ("pointers", 0.07), ("strings", 0.05))
DATA_LAYOUT = (("code", 0.03), ("properties", 0.85), ("strings", 0.12))


def library(rng, size, layout, style):
    """A module of exactly `size` bytes: the header, then the layout's
    sections, each starting at a 512-byte boundary."""
    pick = word_picker(rng, make_words(rng, 3000))
    base = 0x180000000 + rng.randrange(0, 1 << 12) * 0x10000
    makers = {"code": lambda n: machine_code(rng, n, style), "strings": lambda n: strings_section(rng, pick, n),
              "constants": lambda n: constant_tables(rng, n), "unwind": lambda n: unwind_table(rng, n),
              "pointers": lambda n: pointer_table(rng, n, base), "properties": lambda n: property_tables(rng, n)}
    out = library_header(rng)
    for kind, share in layout:
        out += makers[kind](max(int(size * share), 256))
        out += bytes(-len(out) % 512)
    out += bytes(max(0, size - len(out)))
    return out[:size]


# ---------------------------------------------------------------- small data files

REGIONS = ["Africa", "America", "Antarctica", "Asia", "Atlantic", "Australia", "Europe", "Indian", "Pacific"]
SUBREGIONS = {"America": ["North", "South"]}


def zone_rules(rng):
    """A daylight-saving rule family: standard offset and the dates it moves on."""
    return {"offset": rng.choice((-10, -8, -7, -6, -5, -4, -3, 0, 1, 2, 3, 5, 8, 9, 10)) * 3600 + rng.choice((0, 0, 0, 1800)),
            "shift": rng.choice((0, 3600, 3600, 3600, 1800)),
            "spring": rng.randrange(60, 100) * 86400 + rng.choice((3600, 7200)),
            "autumn": rng.randrange(270, 310) * 86400 + rng.choice((3600, 7200)),
            "names": (rng.choice(SYLLABLES).upper()[:2] + "T", rng.choice(SYLLABLES).upper()[:2] + "ST")}


def zone_file(rng, rules, leap_seconds):
    """A zone in the binary time-zone format, version 2: a header and 32-bit
    transition times, the same again with 64-bit times, then the rule text.
    The history: local mean time, a few changes of standard offset, then
    years of daylight saving that stop at some year or go on to 2037; the
    leap-second-aware variant adds the table of leap seconds."""
    first = rng.randrange(1916, 1990)
    if not rules["shift"]:
        last = first - 1
    elif rng.random() < 0.35:
        last = 2037
    else:
        last = first + rng.randrange(0, 40)
    times, kinds = [], []
    year = rng.randrange(1880, 1915)
    for _ in range(rng.randrange(1, 7)):
        times.append((year - 1970) * 31556952 + rng.randrange(0, 365) * 86400)
        kinds.append(rng.randrange(0, 2))
        year = min(first - 1, year + rng.randrange(1, 20))
    for year in range(first, last + 1):
        start = (year - 1970) * 31556952
        times += [start + rules["spring"] - rules["offset"], start + rules["autumn"] - rules["offset"]]
        kinds += [2, 1]
    types = [(rng.randrange(-43200, 43200), 0, 0), (rules["offset"], 0, 4), (rules["offset"] + rules["shift"], 1, 8)]
    names = b"LMT\0" + rules["names"][0].encode() + b"\0" + rules["names"][1].encode() + b"\0"
    tail = bytes(kinds) + b"".join(struct.pack(">iBB", *t) for t in types) + names
    leaps = [(78796800 + 15778800 * i + 86400 * (i % 3), i + 1) for i in range(27 if leap_seconds else 0)]

    def block(time_format, earliest):
        header = b"TZif2" + bytes(15) + struct.pack(">6I", 0, 0, len(leaps), len(times), len(types), len(names))
        return (header + b"".join(struct.pack(time_format, max(t, earliest)) for t in times) + tail +
                b"".join(struct.pack(time_format + "i", t, n) for t, n in leaps))

    rule = f"{rules['names'][0]}{-rules['offset'] // 3600}"
    if last == 2037:
        rule += f"{rules['names'][1]},M{3 + rules['spring'] // 86400 // 31}.{rng.randrange(1, 6)}.0,M10.5.0"
    return block(">i", -(1 << 31)) + block(">q", -(1 << 63)) + f"\n{rule}\n".encode()


def zone_names(rng, count):
    """Etc/GMT offsets, a few names at the top, cities in regions, and at the
    end a second tree for leap-second-aware copies of some of them."""
    names, seen = [], set()
    while len(names) < count:
        region = rng.choice(REGIONS if len(names) < 520 else REGIONS[:2])
        city = "_".join("".join(rng.choices(SYLLABLES, k=rng.choice((2, 2, 3)))).capitalize() for _ in range(rng.choice((1, 1, 2))))
        parts = [region] + ([rng.choice(SUBREGIONS[region])] if region in SUBREGIONS and rng.random() < 0.25 else []) + [city]
        if len(names) < 40:
            parts = ["Etc", f"GMT{len(names) - 14:+d}"] if len(names) < 27 else [city]
        if len(names) >= 520:
            parts = ["right"] + parts
        key = "/".join(parts).lower()
        if key not in seen:
            seen.add(key)
            names.append(parts)
    return names


def time_zones(add):
    """Zones share rule families; some names are links to another zone's
    data, and the leap-second tree repeats zones of the main one."""
    rng = rng_for("tzdata")
    families = [zone_rules(rng) for _ in range(140)]
    weights = zipf_weights(len(families), 0.9)
    made = []  # (region, seed, rules) of each zone of the main tree
    for parts in zone_names(rng, 600):
        leap_seconds = parts[0] == "right"
        if leap_seconds:
            _, seed, rules = rng.choice([z for z in made if z[0] == parts[1]])
        elif made and rng.random() < 0.12:
            _, seed, rules = rng.choice(made)
        else:
            seed, rules = "tz/" + "/".join(parts), rng.choices(families, cum_weights=weights)[0]
        if not leap_seconds:
            made.append((parts[0], seed, rules))
        add(["tzdata", "zoneinfo"] + parts, zone_file(rng_for(seed), rules, leap_seconds))


# ---------------------------------------------------------------- fonts

def glyph_outlines(rng, count):
    """Glyphs as contours of (x, y, on-curve) points in font units."""
    glyphs = []
    for _ in range(count):
        contours = []
        for _ in range(rng.choice((1, 1, 2, 2, 3))):
            x, y = rng.randrange(50, 1200), rng.randrange(-200, 1500)
            points = []
            for _ in range(rng.randrange(4, 40)):
                x += rng.choice((0, 0, rng.randrange(-120, 120)))
                y += rng.choice((0, 0, rng.randrange(-120, 120)))
                points.append((x, y, rng.random() < 0.6))
            contours.append(points)
        glyphs.append(contours)
    return glyphs


def encode_glyph(contours, weight, slant, width, hinting):
    """The glyph-table form: bounding box, contour ends, hinting program,
    flags, then x and y deltas in one or two bytes."""
    points = [(int(x * width + y * slant) + weight * (1 if on else -1), y, on) for contour in contours for x, y, on in contour]
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    out = bytearray(struct.pack(">hhhhh", len(contours), min(xs), min(ys), max(xs), max(ys)))
    end = -1
    for contour in contours:
        end += len(contour)
        out += struct.pack(">H", end)
    out += struct.pack(">H", len(hinting)) + hinting
    flags, xb, yb = bytearray(), bytearray(), bytearray()
    last_x = last_y = 0
    for x, y, on in points:
        dx, dy = x - last_x, y - last_y
        last_x, last_y = x, y
        flag = 1 if on else 0
        if dx == 0:
            flag |= 0x10
        elif -255 <= dx <= 255:
            flag |= 0x02 | (0x10 if dx > 0 else 0)
            xb.append(abs(dx))
        else:
            xb += struct.pack(">h", dx)
        if dy == 0:
            flag |= 0x20
        elif -255 <= dy <= 255:
            flag |= 0x04 | (0x20 if dy > 0 else 0)
            yb.append(abs(dy))
        else:
            yb += struct.pack(">h", dy)
        flags.append(flag)
    out += flags + xb + yb
    out += bytes(-len(out) % 2)
    return out


# (family, style, weight, slant, width, glyph count)
FONTS = [("UiSans", "", 0, 0.0, 1.0, 3500), ("UiSans", "-Bold", 24, 0.0, 1.0, 3250), ("UiSans", "-Oblique", 0, 0.2, 1.0, 2900),
         ("UiSans", "-BoldOblique", 24, 0.2, 1.0, 2950), ("UiSans", "-ExtraLight", -12, 0.0, 1.0, 1600),
         ("UiSansCondensed", "", 0, 0.0, 0.9, 3100), ("UiSansCondensed", "-Bold", 24, 0.0, 0.9, 3050),
         ("UiSansCondensed", "-Oblique", 0, 0.2, 0.9, 2750), ("UiSansCondensed", "-BoldOblique", 24, 0.2, 0.9, 2800),
         ("UiSansMono", "", 0, 0.0, 1.0, 1550), ("UiSansMono", "-Bold", 24, 0.0, 1.0, 1550),
         ("UiSansMono", "-Oblique", 0, 0.2, 1.0, 1150), ("UiSansMono", "-BoldOblique", 24, 0.2, 1.0, 1150),
         ("UiSerif", "", 0, 0.0, 1.0, 1750), ("UiSerif", "-Bold", 24, 0.0, 1.0, 1600), ("UiSerif", "-Italic", 0, 0.25, 1.0, 1600),
         ("UiSerif", "-BoldItalic", 24, 0.25, 1.0, 1600), ("UiSerifCondensed", "-Bold", 24, 0.0, 0.9, 1500),
         ("UiSerifCondensed", "-BoldItalic", 24, 0.25, 0.9, 1600), ("UiMath", "", 0, 0.0, 1.0, 2650)]


def font_family(name):
    """What the styles of one family share: outlines, each glyph's hinting
    program, the character map and the kerning pairs."""
    rng = rng_for("font family/" + name)
    glyphs = glyph_outlines(rng, 3600)
    pieces = [rng.randbytes(rng.randrange(2, 12)) for _ in range(300)]
    weights = zipf_weights(len(pieces), 1.1)
    hinting = [b"".join(rng.choices(pieces, cum_weights=weights, k=rng.randrange(2, 30))) for _ in glyphs]
    cmap = b"".join(struct.pack(">HHH", c, c + rng.randrange(1, 40), rng.randrange(len(glyphs))) for c in range(0, 3 * len(glyphs), 3))
    kerning = [(rng.randrange(len(glyphs)), rng.randrange(len(glyphs)), rng.randrange(-200, 40)) for _ in range(len(glyphs))]
    return {"glyphs": glyphs, "hinting": hinting, "pieces": pieces, "cmap": cmap, "kerning": kerning}


def font_file(family_data, family, style, weight, slant, width, count):
    """A TrueType-shaped file: table directory, header tables, glyph data with
    hinting programs, the location and metrics tables and a naming table. A
    style draws the family's outlines bolder, slanted or narrower and hints a
    share of its glyphs anew."""
    rng = rng_for("font/" + family + style)
    glyf, loca = bytearray(), []
    for contours, hinting in zip(family_data["glyphs"][:count], family_data["hinting"]):
        loca.append(len(glyf))
        if rng.random() < 0.3:
            hinting = b"".join(rng.choices(family_data["pieces"], k=rng.randrange(2, 30)))
        glyf += encode_glyph(contours, weight, slant, width, hinting)
    loca.append(len(glyf))
    tables = {
        b"glyf": bytes(glyf),
        b"loca": b"".join(struct.pack(">I", o) for o in loca),
        b"hmtx": b"".join(struct.pack(">Hh", int(rng.randrange(400, 1400) * width), rng.randrange(-50, 150)) for _ in range(count)),
        b"kern": b"".join(struct.pack(">HHh", left, right, value + weight // 4) for left, right, value in family_data["kerning"][:count]),
        b"name": "\0".join(f"{family}{style} {word} Copyright the {family} authors version 2.37" for word in
                           ("Regular", "Unique", "Full", "Version", "PostScript", "License")).encode("utf-16-be"),
        b"head": struct.pack(">IIIIHH", 0x10000, 0x25c28f, rng.getrandbits(32), 0x5f0f3cf5, 0x1f, 2048) + bytes(38),
        b"maxp": struct.pack(">IH", 0x10000, count) + bytes(26),
        b"cmap": family_data["cmap"][:6 * count],
    }
    directory = struct.pack(">IHHHH", 0x10000, len(tables), 128, 7, 0)
    offset = 12 + 16 * len(tables)
    body = bytearray()
    for tag, data in tables.items():
        directory += tag + struct.pack(">III", sum(data[:64]) & 0xffffffff, offset + len(body), len(data))
        body += data + bytes(-len(data) % 4)
    return directory + body


def fonts(add):
    families = {}
    for family, style, weight, slant, width, count in FONTS:
        base = family.replace("Condensed", "")
        if base not in families:
            families[base] = font_family(base)
        add(["gui", "fonts", f"{family}{style}.ttf"], font_file(families[base], family, style, weight, slant, width, count))


# ---------------------------------------------------------------- certificates

def der(tag, content):
    n = len(content)
    length = bytes([n]) if n < 128 else (bytes([0x81, n]) if n < 256 else bytes([0x82]) + struct.pack(">H", n))
    return bytes([tag]) + length + content


NAME_ATTRIBUTES = {"C": b"\x55\x04\x06", "O": b"\x55\x04\x0a", "OU": b"\x55\x04\x0b", "CN": b"\x55\x04\x03"}
SIGNATURES = [b"\x2a\x86\x48\x86\xf7\x0d\x01\x01\x0b", b"\x2a\x86\x48\x86\xf7\x0d\x01\x01\x0c", b"\x2a\x86\x48\xce\x3d\x04\x03\x03"]


def certificate(rng, pick):
    """A self-signed root as DER: names, validity, an RSA or EC key, the usual
    extensions and a signature; keys and signatures are noise."""
    organisation = " ".join(w.capitalize() for w in pick(2)) + rng.choice((" Inc.", " Ltd", " Trust Services", " GmbH", ""))
    name = der(0x30, b"".join(der(0x31, der(0x30, der(0x06, NAME_ATTRIBUTES[k]) + der(0x13 if k == "C" else 0x0c, v.encode())))
                              for k, v in (("C", rng.choice(("US", "DE", "GB", "JP", "ES", "NL", "CH"))), ("O", organisation),
                                           ("CN", organisation + " Root CA " + rng.choice(("1", "2", "G2", "R3", "2021", "EV"))))))
    year = rng.randrange(0, 22)
    validity = der(0x30, der(0x17, f"{year:02d}0{rng.randrange(1, 10)}{rng.randrange(10, 29)}000000Z".encode()) +
                   der(0x17, f"{(year + 25) % 100:02d}1231235959Z".encode()))
    ec = rng.random() < 0.3
    signature_oid = der(0x30, der(0x06, SIGNATURES[2] if ec else rng.choice(SIGNATURES[:2])) + (b"" if ec else b"\x05\x00"))
    if ec:
        key = der(0x30, der(0x30, der(0x06, b"\x2a\x86\x48\xce\x3d\x02\x01") + der(0x06, b"\x2b\x81\x04\x00\x22")) +
                  der(0x03, b"\x00\x04" + rng.randbytes(96)))
    else:
        bits = rng.choice((256, 512, 512))
        key = der(0x30, der(0x30, der(0x06, b"\x2a\x86\x48\x86\xf7\x0d\x01\x01\x01") + b"\x05\x00") +
                  der(0x03, b"\x00" + der(0x30, der(0x02, b"\x00" + rng.randbytes(bits)) + der(0x02, b"\x01\x00\x01"))))
    key_id = rng.randbytes(20)
    extensions = der(0xa3, der(0x30, der(0x30, der(0x06, b"\x55\x1d\x13") + b"\x01\x01\xff" + der(0x04, b"\x30\x03\x01\x01\xff")) +
                               der(0x30, der(0x06, b"\x55\x1d\x0f") + b"\x01\x01\xff" + der(0x04, b"\x03\x02\x01\x06")) +
                               der(0x30, der(0x06, b"\x55\x1d\x0e") + der(0x04, der(0x04, key_id)))))
    body = der(0x30, b"\xa0\x03\x02\x01\x02" + der(0x02, rng.randbytes(16)) + signature_oid + name + validity + name + key + extensions)
    signature = der(0x03, b"\x00" + (der(0x30, der(0x02, rng.randbytes(48)) + der(0x02, rng.randbytes(48))) if ec else rng.randbytes(bits)))
    return der(0x30, body + signature_oid + signature)


def certificate_bundle(add):
    rng = rng_for("certificates")
    pick = word_picker(rng, make_words(rng, 400))
    out = []
    while sum(len(p) for p in out) < 219_000:
        text = base64.b64encode(certificate(rng, pick)).decode()
        lines = "\n".join(text[i:i + 64] for i in range(0, len(text), 64))
        out.append(f"-----BEGIN CERTIFICATE-----\n{lines}\n-----END CERTIFICATE-----\n")
    add(["certificates", "ca-bundle.pem"], "".join(out).encode())


# ---------------------------------------------------------------- program sources

PACKAGES = ["", "", "", "", "events", "containers", "tasks", "tasks/pool", "ffi", "terminal", "storage",
            "tools", "tools/command", "mail", "mail/mime", "codecs", "json", "xml", "xml/dom", "xml/parsers"]


def source_file(rng, pick, notice, size):
    """Program text: often a notice shared by the package, a docstring,
    imports, then classes and functions whose bodies mix assignments, calls,
    conditions, loops, comments and strings."""
    lines = (notice if rng.random() < 0.6 else []) + ['"""' + " ".join(pick(rng.randrange(4, 12))).capitalize() + ".", ""]
    lines += [" ".join(pick(rng.randrange(6, 14))) for _ in range(rng.randrange(0, 6))]
    lines += ['"""', ""]
    lines += [rng.choice(("import ", "from ")) + ".".join(pick(rng.randrange(1, 3))) for _ in range(rng.randrange(1, 8))]
    text_size = sum(len(line) + 1 for line in lines)
    while text_size < size:
        block = ["", ""]
        indent = ""
        if rng.random() < 0.3:
            block.append(f"class {''.join(w.capitalize() for w in pick(2))}({rng.choice(('object', 'Exception', 'dict', pick(1)[0].capitalize()))}):")
            indent = "    "
        for _ in range(rng.randrange(1, 6)):
            args = ", ".join((["self"] if indent else []) + pick(rng.randrange(0, 4)))
            block += ["", f"{indent}def {'_'.join(pick(rng.randrange(1, 3)))}({args}):"]
            block.append(f'{indent}    """{" ".join(pick(rng.randrange(3, 12))).capitalize()}."""')
            depth = 1
            for _ in range(rng.randrange(2, 16)):
                pad = indent + "    " * depth
                form = rng.random()
                if form < 0.3:
                    block.append(f"{pad}{pick(1)[0]} = {pick(1)[0]}({', '.join(pick(rng.randrange(0, 3)))})")
                elif form < 0.45 and depth < 4:
                    block.append(f"{pad}if {pick(1)[0]} {rng.choice(('is None', '==', 'in', '<', 'is not None'))}"
                                 f"{'' if rng.random() < 0.4 else ' ' + pick(1)[0]}:")
                    depth += 1
                elif form < 0.55 and depth < 4:
                    block.append(f"{pad}for {pick(1)[0]} in {pick(1)[0]}:")
                    depth += 1
                elif form < 0.65:
                    block.append(f"{pad}# {' '.join(pick(rng.randrange(4, 14)))}")
                elif form < 0.75:
                    block.append(f"{pad}raise {rng.choice(('ValueError', 'TypeError', 'KeyError', 'OSError'))}"
                                 f"(\"{' '.join(pick(rng.randrange(2, 8)))} %r\" % ({pick(1)[0]},))")
                    depth = max(1, depth - 1)
                elif form < 0.85:
                    block.append(f"{pad}return {pick(1)[0]}")
                    depth = max(1, depth - 1)
                else:
                    block.append(f"{pad}self.{pick(1)[0]} = {pick(1)[0]}")
        lines += block
        text_size += sum(len(line) + 1 for line in block)
    return ("\n".join(lines) + "\n").encode()[:size]


def program_sources(add):
    rng = rng_for("lib")
    pick = word_picker(rng, make_words(rng, 600), 1.5)
    notice = ["# " + " ".join(pick(rng.randrange(6, 12))) for _ in range(6)] + [""]
    names, seen = [], set()
    while len(names) < 248:
        package = rng.choice(PACKAGES)
        name = ("_" if rng.random() < 0.15 else "") + "_".join(pick(rng.randrange(1, 3))) + ".py"
        parts = ["lib"] + (package.split("/") if package else []) + [name]
        if rng.random() < 0.05:
            parts[-1] = "__init__.py"
        key = "/".join(parts)
        if key not in seen:
            seen.add(key)
            names.append(parts)
    for parts in names:
        # Sizes spread like a standard library's: most a few KB, some past 100 KB.
        size = int(min(230_000, max(119, rng.lognormvariate(8.9, 1.25))))
        add(parts, source_file(rng_for("/".join(parts)), pick, notice, size))


# ---------------------------------------------------------------- the application

LIBRARY_WORDS = ["audio", "video", "image", "text", "net", "crypto", "xml", "json", "regex", "math", "font", "shape",
                 "layout", "gfx", "ui", "print", "sql", "zip", "sound", "locale", "codec", "vector", "raster", "event",
                 "thread", "io", "ssl", "http", "color", "spell", "search", "sync", "cache", "script", "scan", "bidi",
                 "media", "input", "power", "access"]

def code_style(idioms, exponent, drift, reuse):
    return {"idioms": idioms, "exponent": exponent, "drift": drift, "reuse": reuse}


# The large libraries repeat themselves more than the small ones, as real
# ones do (more template instances, more inlined helpers).
LARGE_LIBRARIES = [("core_runtime.pyd", 94_447_104, CODE_LAYOUT, code_style(6000, 1.1, 0.02, 0.75)),
                   ("unicode_data.dll", 31_262_256, DATA_LAYOUT, code_style(3000, 1.1, 0.02, 0.5)),
                   ("compiler_frontend.dll", 30_626_592, CODE_LAYOUT, code_style(6000, 1.1, 0.02, 0.8)),
                   ("render_driver.pyd", 25_762_552, CODE_LAYOUT, code_style(6000, 1.05, 0.04, 0.5)),
                   ("vector_graphics.dll", 11_070_952, CODE_LAYOUT, code_style(6000, 1.1, 0.03, 0.55)),
                   ("media_pipeline.dll", 1_371_216, CODE_LAYOUT, code_style(3000, 1.0, 0.08, 0.3))]
SMALL_LIBRARY = code_style(1500, 1.0, 0.1, 0.25)
MID_LIBRARIES = 33
PLUGINS = 60


def application(add):
    for name, size, layout, style in LARGE_LIBRARIES:
        add([name], library(rng_for(name), size, layout, style))
    rng = rng_for("names")
    names = rng.sample(LIBRARY_WORDS, len(LIBRARY_WORDS))
    for i in range(MID_LIBRARIES):
        name = f"{names[i]}{rng.choice(('', '_core', '_base', '2', '_utils'))}{'.pyd' if i % 3 == 2 else '.dll'}"
        size = rng.randrange(218_000, 310_000) // 8 * 8
        add([name], library(rng_for(name), size, CODE_LAYOUT, SMALL_LIBRARY))
    for i in range(PLUGINS):
        name = f"{rng.choice(LIBRARY_WORDS)}_{rng.choice(LIBRARY_WORDS)}_plugin{i}.dll"
        size = rng.randrange(340_000, 555_000) // 8 * 8
        add(["gui", "plugins", f"group{i % 6}", name], library(rng_for(name), size, CODE_LAYOUT, SMALL_LIBRARY))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out")
    out = Path(parser.parse_args().out)
    if out.exists():
        shutil.rmtree(out)
    out.mkdir(parents=True)
    manifest = []

    def add(parts, data):
        path = out.joinpath(*parts)
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)
        manifest.append(f"{len(data)}\t{chr(92).join(parts)}")

    application(add)
    time_zones(add)
    fonts(add)
    certificate_bundle(add)
    program_sources(add)
    total = sum(int(line.split("\t")[0]) for line in manifest)
    (out.parent / (out.name + ".MANIFEST.txt")).write_text("\n".join(manifest) + "\n")
    print(f"{len(manifest)} files, {total} bytes in {out}")


if __name__ == "__main__":
    sys.exit(main())
