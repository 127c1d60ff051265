#!/usr/bin/env python3
"""Keys of arrangement requests, computed on their own from the byte list of
the key: reads a JSON list of requests on stdin, prints "version key" per
request.

A request: {"blocks": [block...], "groupNames": [[number, [names]]...],
"groups": [{"names": [...], "number": n, "count": n, "holders": [...]}...],
"blockGroup": [[holder, group]...], "subjectGroup": [[subject, group]...],
"transform": [scaleX, scaleY, offsetX, offsetY], "cellAspect": [units, w, h, r],
"itemCount": n, "flags": n, "ownGroup": [...], "boardSize": [units, w, h, r],
"overlap": [x, y]}; a block: {"frame": [units, cx, cy, w, h, r],
"obstacles": [frame...], "boardPlace", "grouped", "groupNames", "align",
"place", "placeBottomUp", "vAlign", "placeHead", "placeFeet", "fill"}.
Sets and maps come in any order; they are fed in their sorted order.
"""
import base64
import hashlib
import json
import struct
import sys


def w(value):
    return struct.pack("<H", value & 0xFFFF)


def d(value):
    return struct.pack("<d", value)


def t(text):
    return text.lower().encode("utf-16-le") + b"\0\0"


def frame(f):
    return w(f[0]) + b"".join(d(v) for v in f[1:6])


def names(values):
    ordered = sorted(values)
    return w(len(ordered)) + b"".join(t(n) for n in ordered)


def version(req):
    blocks = req["blocks"]
    row_type = req["flags"] & 0x0F
    overlaps = bool(req["flags"] & 0x10)

    def any_block(test):
        return any(test(b) for b in blocks)

    if row_type == 3 or any_block(lambda b: b["boardPlace"] != 0):
        return 11
    if any_block(lambda b: b["placeHead"] != 0 or b["placeFeet"] != 0):
        return 10
    if any_block(lambda b: b["fill"] == 1):
        return 9
    if any_block(lambda b: b["place"] in (3, 4)) and overlaps:
        return 8
    if any_block(lambda b: b["vAlign"] != 0):
        return 7
    if any_block(lambda b: b["place"] != 0):
        return 6
    if any_block(lambda b: b["place"] in (3, 4)):
        return 5
    if any_block(lambda b: b["align"] != 0) or row_type == 2:
        return 4
    if any_block(lambda b: b["align"] == 0 or b["place"] == 0) or overlaps:
        return 3
    if len(blocks) > 1:
        return 2
    return 1


def key_bytes(req):
    v = version(req)
    out = w(v) + w(len(req["blocks"]))
    for b in req["blocks"]:
        out += frame(b["frame"])
        out += w(len(b["obstacles"])) + b"".join(frame(o) for o in b["obstacles"])
        out += w(b["boardPlace"]) + w(1 if b["grouped"] else 0) + names(b["groupNames"])
        if v >= 3:
            out += w(b["align"]) + w(b["place"])
        if v >= 5:
            out += w(b["placeBottomUp"])
        if v >= 7:
            out += w(b["vAlign"])
        if v >= 10:
            out += w(b["placeHead"]) + w(b["placeFeet"])
    group_names = sorted(req["groupNames"], key=lambda e: e[0])
    out += w(len(group_names))
    for number, members in group_names:
        out += w(number) + names(members)
    groups = sorted(req["groups"], key=lambda g: sorted(g["names"]))
    out += w(len(groups))
    for g in groups:
        out += names(g["names"]) + w(g["number"]) + w(g["count"])
        out += b"".join(w(h) for h in sorted(g["holders"]))
    block_group = sorted(req["blockGroup"])
    out += w(len(block_group)) + b"".join(w(h) + w(g) for h, g in block_group)
    subject_group = sorted(req["subjectGroup"])
    out += w(len(subject_group)) + b"".join(t(s) + w(g) for s, g in subject_group)
    out += b"".join(d(v) for v in req["transform"])
    aspect = req["cellAspect"]
    out += w(aspect[0]) + d(aspect[1]) + d(aspect[2]) + d(aspect[3])
    out += w(req["itemCount"]) + w(req["flags"])
    out += names(req["ownGroup"])
    board = req["boardSize"]
    out += w(board[0]) + d(board[1]) + d(board[2]) + d(board[3])
    if v >= 3:
        out += d(req["overlap"][0]) + d(req["overlap"][1])
    return v, out


def main():
    for req in json.load(sys.stdin):
        v, data = key_bytes(req)
        digest = hashlib.md5(data).digest()
        key = base64.urlsafe_b64encode(digest).decode("ascii")[:22]
        print(v, key)


if __name__ == "__main__":
    main()
