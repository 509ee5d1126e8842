#!/usr/bin/env python3
"""Writes hand-made payloads for the launcher's failure tests: archives the
packer would never write (a file where a folder must go, no entries, a name
too long), and damaged containers (wrong magic, a frame cut short).

    make_payload.py OUT [--bad-magic] [--cut N] [--no-end] NAME=FILE ...

NAME=FILE adds an entry NAME (backslashes separate folders) with FILE's
bytes; NAME=@N adds N zero bytes. The frame is made by the zstd command-line
tool without content size or checksum, as the packer's frames are.
"""
import struct, subprocess, sys

def main():
    args = sys.argv[1:]
    out = args.pop(0)
    bad_magic = "--bad-magic" in args
    no_end = "--no-end" in args
    cut = 0
    if "--cut" in args:
        cut = int(args[args.index("--cut") + 1])
    entries = [a for a in args if "=" in a]
    archive = bytearray()
    for entry in entries:
        name, source = entry.split("=", 1)
        if source.startswith("@"):
            data = bytes(int(source[1:]))
        else:
            data = open(source, "rb").read()
        archive += name.encode("utf-16-le") + b"\0\0" + struct.pack("<Q", len(data)) + data
    if not no_end:
        archive += b"\0\0"
    frame = subprocess.run(["zstd", "-q", "-c", "--no-check", "-3"], input=bytes(archive),
                           stdout=subprocess.PIPE, check=True).stdout
    if frame[4] & 0xC0:
        sys.exit("make_payload: the zstd tool wrote a content size; cannot make the frame")
    if cut:
        frame = frame[:len(frame) - cut]
    payload = (b"QVX" if bad_magic else b"QVZ") + frame + b"\0"
    payload += struct.pack("<Q", len(payload))
    open(out, "wb").write(payload)

if __name__ == "__main__":
    main()
