#!/usr/bin/env python3
"""Reads a stored list of look-up tables and prints one line per entry:
id, name, length of the LUT bytes, the LUT's class id, its mode and the
sums of its four curves. Written from the record layout alone:

list:   u16 version 0x0100, i32 count, entries
entry:  u16 0x0100, string id, string name, byte '*', i32 N, N bytes
string: u8 length (< 0xFF) and 8-bit text, or 0xFF 0xFFFE, a count and
        UTF-16LE units
LUT:    16-byte class GUID (first three groups little-endian), then "PMVO",
        u16 major, u16 minor, u32 object count, u32 root, and per object a
        16-byte GUID, u32 payload length, fields {u16 tag, u32 length, bytes};
        tag 0x0121 the mode (i32), 0x0122 the four curves (1024 bytes).
"""
import struct
import sys
import uuid


class Reader:
    def __init__(self, data):
        self.data, self.at = data, 0

    def take(self, n):
        if n < 0 or self.at + n > len(self.data):
            raise SystemExit("short record at %d" % self.at)
        chunk = self.data[self.at:self.at + n]
        self.at += n
        return chunk

    def u8(self):
        return self.take(1)[0]

    def u16(self):
        return struct.unpack("<H", self.take(2))[0]

    def i32(self):
        return struct.unpack("<i", self.take(4))[0]

    def string(self):
        n = self.u8()
        wide = False
        if n == 0xFF:
            n = self.u16()
            if n == 0xFFFE:
                wide = True
                n = self.u8()
                if n == 0xFF:
                    n = self.u16()
        if wide:
            return self.take(2 * n).decode("utf-16-le")
        return self.take(n).decode("latin-1")


def read_lut(data):
    r = Reader(data)
    class_id = uuid.UUID(bytes_le=r.take(16))
    if r.take(4) != b"PMVO":
        raise SystemExit("no PMVO document")
    major, _minor, count, root = struct.unpack("<HHII", r.take(12))
    if major != 1 or count < 1 or root >= count:
        raise SystemExit("bad PMVO table")
    mode, sums = None, None
    for index in range(count):
        r.take(16)
        end = r.at + struct.unpack("<I", r.take(4))[0]
        while r.at < end:
            tag, length = struct.unpack("<HI", r.take(6))
            value = r.take(length)
            if index == root and tag == 0x0121:
                mode = struct.unpack("<i", value)[0]
            elif index == root and tag == 0x0122:
                sums = [sum(value[k * 256:(k + 1) * 256]) for k in range(4)]
    return class_id, mode, sums


def main(path):
    r = Reader(open(path, "rb").read())
    if r.u16() != 0x0100:
        raise SystemExit("bad list version")
    for _ in range(r.i32()):
        if r.u16() != 0x0100:
            raise SystemExit("bad id version")
        entry_id, name = r.string(), r.string()
        if r.take(1) != b"*":
            raise SystemExit("bad marker")
        n = r.i32()
        line = "%s|%s|%d" % (entry_id, name, n)
        if n:
            class_id, mode, sums = read_lut(r.take(n))
            line += "|{%s}|%s|%s" % (str(class_id).upper(), mode, ",".join(map(str, sums)))
        print(line)
    if r.at != len(r.data):
        raise SystemExit("bytes after the list")


main(sys.argv[1])
