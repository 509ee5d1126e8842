#!/usr/bin/env python3
"""Writes the splash benchmark's picture: a PNG of WIDTH x HEIGHT pixels,
opaque, with a gradient and a translucent border, so that the packer's
premultiplying and the window's blending have work as a real picture gives
them.

    make_picture.py OUT.png WIDTH HEIGHT
"""
import struct
import sys
import zlib


def pixel(x, y, width, height):
    border = x < 8 or y < 8 or x >= width - 8 or y >= height - 8
    return bytes((x * 255 // width, y * 255 // height, 160, 128 if border else 255))


def png(width, height):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + b"".join(pixel(x, y, width, height) for x in range(width)) for y in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: make_picture.py OUT.png WIDTH HEIGHT")
    with open(sys.argv[1], "wb") as out:
        out.write(png(int(sys.argv[2]), int(sys.argv[3])))


if __name__ == "__main__":
    main()
