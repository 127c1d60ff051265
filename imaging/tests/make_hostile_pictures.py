#!/usr/bin/env python3
"""Writes the hostile pictures of golden/hostile/ that this script names, into
the folder given (golden/hostile/ itself when none is), from the formats'
descriptions alone. The files are kept as written; run this only to see how
one was made, or to add a new one.

    python3 imaging/tests/make_hostile_pictures.py [folder]
"""
import os
import struct
import sys


def bmp_rle_cut():
    """16,384 x 16,384 pixels of 8-bit run-length data: one run of 255
    pixels, an end of line, and nothing more, no end of bitmap."""
    side = 16384
    palette = bytes((0, 0, 0, 0, 0, 0, 0xFF, 0))
    pixels_at = 14 + 40 + len(palette)
    data = bytes((0xFF, 1, 0, 0))
    info = struct.pack("<IiiHHIIiiII", 40, side, side, 1, 8, 1, len(data), 2835, 2835, 2, 0)
    return b"BM" + struct.pack("<IHHI", pixels_at + len(data), 0, 0, pixels_at) + info + palette + data


MAKERS = {
    "bmp-rle-cut.bmp": bmp_rle_cut,
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "golden", "hostile")
    for name, make in MAKERS.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(make())


if __name__ == "__main__":
    main()
