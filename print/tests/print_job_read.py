"""Reads a print-job file with olefile and prints what it holds as JSON.

  print_job_read.py FILE

The layout: "@Header" (magic, kind, version, GUID, reserved, user, computer,
created, application, job, check word, colour profiles when the version is
1024, page count, then the page records) and "@Cutter" (name, description,
order count, then the order records).
"""
import json
import struct
import sys

import olefile


class Reader:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def take(self, n):
        if self.pos + n > len(self.data):
            raise ValueError("short record at %d" % self.pos)
        chunk = self.data[self.pos:self.pos + n]
        self.pos += n
        return chunk

    def u8(self):
        return self.take(1)[0]

    def u16(self):
        return struct.unpack("<H", self.take(2))[0]

    def i32(self):
        return struct.unpack("<i", self.take(4))[0]

    def u32(self):
        return struct.unpack("<I", self.take(4))[0]

    def f64(self):
        return struct.unpack("<d", self.take(8))[0]

    def count(self):
        first = self.u8()
        if first < 0xFF:
            return first, False
        word = self.u16()
        if word == 0xFFFE:
            return self.count()[0], True
        if word < 0xFFFF:
            return word, False
        return self.u32(), False

    def string(self):
        n, wide = self.count()
        if wide:
            return self.take(2 * n).decode("utf-16-le")
        return self.take(n).decode("ascii")


def guid_text(raw):
    d1, d2, d3 = struct.unpack("<IHH", raw[:8])
    tail = raw[8:].hex().upper()
    return "{%08X-%04X-%04X-%s-%s}" % (d1, d2, d3, tail[:4], tail[4:])


def profile(r):
    code = r.i32()
    entry = {"code": code}
    if code == -2:
        length = r.u32()
        entry["bytes"] = r.take(length).hex()
    return entry


def header(data):
    r = Reader(data)
    out = {"magic": r.take(5).decode("ascii"), "kind": r.string(), "version": r.u16()}
    raw = r.take(16)
    out["guid"] = guid_text(raw)
    reserved = r.i32()
    out["reserved"] = reserved
    out["user"] = r.string()
    out["computer"] = r.string()
    out["created"] = r.f64()
    out["application"] = r.string()
    out["job"] = r.string()
    check = r.u16()
    words = sum(struct.unpack("<8H", raw)) & 0xFFFF
    out["check_ok"] = check == (words ^ ((reserved >> 16) & 0xFFFF) ^ (reserved & 0xFFFF))
    profiles = []
    if out["version"] == 1024:
        n = r.i32()
        if n == 1:
            profiles.append({"type": r.i32(), **profile(r)})
        else:
            for _ in range(n):
                kind = r.i32()
                profiles.append({"type": kind, **profile(r)})
    out["profiles"] = profiles
    out["page_count"] = r.i32()
    pages = []
    while r.pos < len(data):
        page = {"kind": r.u16(), "composite": r.i32(), "caption": r.string(), "name": r.string(),
                "copies": r.i32(), "width": r.f64(), "height": r.f64()}
        version = r.u16()
        axis = r.u8()
        units = r.i32()
        marks = [(r.f64(), r.u8()) for _ in range(r.i32())]
        page["cut_marks"] = {"version": version, "axis": axis, "units": units, "marks": marks}
        page["align"] = r.i32()
        page["reserved"] = r.i32()
        page["variant_type"] = r.u16()
        pages.append(page)
    out["pages"] = pages
    return out


def cutter(data):
    r = Reader(data)
    out = {"name": r.string(), "description": r.string(), "order_count": r.i32()}
    orders = []
    while r.pos < len(data):
        orders.append({"first_page": r.i32(), "lines": r.string()})
    out["orders"] = orders
    return out


def main():
    with olefile.OleFileIO(sys.argv[1]) as ole:
        out = {"elements": sorted("/".join(e) for e in ole.listdir(streams=True, storages=True))}
        out["header"] = header(ole.openstream("@Header").read())
        if ole.exists("@Cutter"):
            out["cutter"] = cutter(ole.openstream("@Cutter").read())
    print(json.dumps(out))


if __name__ == "__main__":
    main()
