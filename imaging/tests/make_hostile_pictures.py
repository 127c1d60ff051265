#!/usr/bin/env python3
"""Writes the hostile pictures of golden/hostile/ that this script names, into
the folder given (golden/hostile/ itself when none is), from the formats'
descriptions alone; the JPEGs in arithmetic codes from cjpeg's, the one
encoder of those codes at hand. The files are kept as written; run this only
to see how one was made, or to add a new one.

    python3 imaging/tests/make_hostile_pictures.py [folder]
"""
import os
import struct
import subprocess
import sys
import zlib


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png_2bit_bad_filter():
    """20,000 x 20,000 pixels of 2-bit grey, every check sum right; the last
    row's filter type is 5, which PNG does not have. 97 KB inflating to
    100 MB of rows."""
    width = height = 20000
    row = bytes((width * 2 + 7) // 8)
    packer = zlib.compressobj(9)
    data = b"".join(packer.compress(b"\0" + row) for _ in range(height - 1))
    data += packer.compress(b"\5" + row) + packer.flush()
    header = struct.pack(">IIBBBBB", width, height, 2, 0, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + png_chunk(b"IDAT", data) + png_chunk(b"IEND", b"")


class MsbBits:
    """Codes packed from the high bit down, as TIFF LZW writes them."""

    def __init__(self):
        self.out = bytearray()
        self.value = 0
        self.count = 0

    def put(self, code, width):
        self.value = (self.value << width) | code
        self.count += width
        while self.count >= 8:
            self.count -= 8
            self.out.append((self.value >> self.count) & 0xFF)
        self.value &= (1 << self.count) - 1

    def bytes(self):
        tail = bytes([(self.value << (8 - self.count)) & 0xFF]) if self.count else b""
        return bytes(self.out) + tail


def lzw_zero_runs(size_at_least):
    """TIFF LZW codes of zero bytes as the densest conforming encoder writes
    them: after each clear code a literal 0, then codes 258, 259, ... each
    naming the entry the code before it made, one byte longer every time, up
    to the last code a writer uses before clearing (4093). About 1,360 bytes
    for each byte of codes. Returns the codes and the bytes they hold."""
    bits = MsbBits()
    held = 0
    width = 9
    code = 4094
    while len(bits.out) < size_at_least:
        if code == 4094:
            bits.put(256, width)  # clear
            bits.put(0, 9)
            held += 1
            code = 258
        # The width the decoder reads with once `code` is the next entry:
        # TIFF widens a code early, at 511, 1023 and 2047.
        width = 9 if code <= 510 else 10 if code <= 1022 else 11 if code <= 2046 else 12
        bits.put(code, width)
        held += code - 256
        code += 1
    bits.put(257, width)  # end of information
    return bits.bytes(), held


def tiff_lzw_third():
    """11,585 x 11,585 RGB pixels (402 MB) in one LZW strip of 98 KB whose
    codes hold 134 MB: a third of them."""
    side = 11585
    strip, held = lzw_zero_runs(98400)
    assert side * side * 0.9 < held < side * side * 1.1
    entries = [
        (256, 4, 1, side),  # width
        (257, 4, 1, side),  # length
        (258, 3, 3, None),  # bits per sample: 8, 8, 8
        (259, 3, 1, 5),  # LZW
        (262, 3, 1, 2),  # RGB
        (273, 4, 1, None),  # strip offset
        (277, 3, 1, 3),  # samples per pixel
        (278, 4, 1, side),  # rows per strip
        (279, 4, 1, len(strip)),  # strip byte count
        (284, 3, 1, 1),  # chunky
    ]
    tail_at = 8 + 2 + 12 * len(entries) + 4
    bits_at = tail_at
    strip_at = bits_at + 6
    directory = struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        if tag == 258:
            value = bits_at
        elif tag == 273:
            value = strip_at
        packed = struct.pack("<H", value) + b"\0\0" if kind == 3 and count == 1 else struct.pack("<I", value)
        directory += struct.pack("<HHI", tag, kind, count) + packed
    directory += struct.pack("<I", 0)
    return b"II*\0" + struct.pack("<I", 8) + directory + struct.pack("<HHH", 8, 8, 8) + strip


def bmp_rle_cut():
    """16,384 x 16,384 pixels of 8-bit run-length data: one run of 255
    pixels, an end of line, and nothing more, no end of bitmap."""
    side = 16384
    palette = bytes((0, 0, 0, 0, 0, 0, 0xFF, 0))
    pixels_at = 14 + 40 + len(palette)
    data = bytes((0xFF, 1, 0, 0))
    info = struct.pack("<IiiHHIIiiII", 40, side, side, 1, 8, 1, len(data), 2835, 2835, 2, 0)
    return b"BM" + struct.pack("<IHHI", pixels_at + len(data), 0, 0, pixels_at) + info + palette + data


def jpeg_segment(marker, payload):
    return struct.pack(">BBH", 0xFF, marker, len(payload) + 2) + payload


def jpeg_refinement_scans():
    """4,096 x 4,096 grey pixels in 500 progressive scans: the DC
    coefficients (a one-bit code a block), a first scan of the AC band, then
    498 refinements of it. Every band is empty, so each AC scan is 16 runs of
    end-of-band codes over 16,384 blocks each (a one-bit code and 14 bits of
    run), 30 bytes passing over all 262,144 blocks. 52 KB."""
    side = 4096
    blocks = (side // 8) ** 2
    run_bits = 14
    dc_data = bytes((blocks + 7) // 8)
    ac_data = bytes(((blocks >> run_bits) * (1 + run_bits) + 7) // 8)

    def one_code(symbol):
        return bytes([1] + [0] * 15 + [symbol])

    jpeg = b"\xff\xd8"
    jpeg += jpeg_segment(0xDB, bytes([0] + [1] * 64))
    jpeg += jpeg_segment(0xC2, struct.pack(">BHHBBBB", 8, side, side, 1, 1, 0x11, 0))
    jpeg += jpeg_segment(0xC4, b"\x00" + one_code(0) + b"\x10" + one_code(run_bits << 4))
    jpeg += jpeg_segment(0xDA, bytes([1, 1, 0, 0, 0, 0])) + dc_data
    jpeg += jpeg_segment(0xDA, bytes([1, 1, 0, 1, 63, 0x01])) + ac_data
    for _ in range(498):
        jpeg += jpeg_segment(0xDA, bytes([1, 1, 0, 1, 63, 0x10])) + ac_data
    return jpeg + b"\xff\xd9"


def arithmetic_jpeg():
    """640 x 480 pixels of smooth gradients, 4:2:0 at quality 90, in
    arithmetic codes (cjpeg), and where its one scan's data starts."""
    width, height = 640, 480
    rows = bytearray()
    for y in range(height):
        for x in range(width):
            rows += bytes((x * 255 // (width - 1), y * 255 // (height - 1), (x + y) * 255 // (width + height - 2)))
    ppm = b"P6\n%d %d\n255\n" % (width, height) + bytes(rows)
    jpeg = subprocess.run(["cjpeg", "-quality", "90", "-sample", "2x2", "-arithmetic"], input=ppm,
                          stdout=subprocess.PIPE, check=True).stdout
    scan = jpeg.index(b"\xff\xda")
    return jpeg, scan + 2 + struct.unpack(">H", jpeg[scan + 2:scan + 4])[0]


def jpeg_arithmetic_cut():
    """The arithmetic JPEG cut after a third of its data, no end marker."""
    jpeg, data_at = arithmetic_jpeg()
    data_end = len(jpeg) - 2
    return jpeg[:data_at + (data_end - data_at) // 3]


def jpeg_arithmetic_huge_cut():
    """The arithmetic JPEG's first 208 bytes (its headers and 5 bytes of
    data), its frame claiming 20,000 x 19,999 pixels."""
    jpeg, data_at = arithmetic_jpeg()
    cut = bytearray(jpeg[:data_at + 5])
    frame = cut.index(b"\xff\xc9")
    cut[frame + 5:frame + 9] = struct.pack(">HH", 19999, 20000)
    return bytes(cut)


MAKERS = {
    "png-2bit-bad-filter.png": png_2bit_bad_filter,
    "tiff-lzw-third.tif": tiff_lzw_third,
    "bmp-rle-cut.bmp": bmp_rle_cut,
    "jpeg-refinement-scans.jpg": jpeg_refinement_scans,
    "jpeg-arithmetic-cut.jpg": jpeg_arithmetic_cut,
    "jpeg-arithmetic-huge-cut.jpg": jpeg_arithmetic_huge_cut,
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "golden", "hostile")
    for name, make in MAKERS.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(make())


if __name__ == "__main__":
    main()
