#!/usr/bin/env python3
"""Walks the object tables of the imaging golden files.

Checks, from the published layout of the formats alone:
  stand-alone form: 16-byte root class GUID, then a PMVO document;
  PMVO document: "PMVO", u16 major 1, u16 minor, u32 object count,
    u32 root index; per object a 16-byte class GUID, u32 payload length,
    and payload fields {u16 tag, u32 length, bytes} that fill the payload
    exactly; the document ends after the last object;
  "@Dir": u16 version, u32 count, entries {u16 length + UTF-16 name,
    u32 number, u8 has-preview}; every entry has its "I%05u" stream, and a
    "P%05u" stream exactly when it has a preview.
Prints each table and exits non-zero on the first fault.
"""
import os
import struct
import sys
import uuid


class Fault(Exception):
    pass


def guid(raw):
    # Windows memory layout: the first three groups are little-endian.
    return str(uuid.UUID(bytes_le=bytes(raw))).upper()


def walk_document(data, where):
    if len(data) < 16 or data[:4] != b"PMVO":
        raise Fault(f"{where}: not a PMVO document")
    major, minor, count, root = struct.unpack_from("<HHII", data, 4)
    if major != 1:
        raise Fault(f"{where}: major version {major}")
    if count == 0 or root >= count:
        raise Fault(f"{where}: root {root} outside {count} objects")
    pos = 16
    classes = []
    for index in range(count):
        if len(data) - pos < 20:
            raise Fault(f"{where}: object {index} is cut off")
        class_id = guid(data[pos:pos + 16])
        (length,) = struct.unpack_from("<I", data, pos + 16)
        pos += 20
        end = pos + length
        if end > len(data):
            raise Fault(f"{where}: object {index} runs past the end")
        tags = []
        while pos < end:
            if end - pos < 6:
                raise Fault(f"{where}: object {index} has a cut field header")
            tag, flen = struct.unpack_from("<HI", data, pos)
            pos += 6
            if pos + flen > end:
                raise Fault(f"{where}: field 0x{tag:04X} of object {index} overruns its object")
            tags.append(f"{tag:04X}:{flen}")
            pos += flen
        classes.append(class_id)
        print(f"  [{index}] {{{class_id}}} {length} bytes, fields {' '.join(tags)}")
    if pos != len(data):
        raise Fault(f"{where}: {len(data) - pos} bytes after the last object")
    print(f"  {count} objects, major {major} minor {minor}, root {root}")
    return classes[root]


def walk_stand_alone(path):
    data = open(path, "rb").read()
    print(f"{os.path.basename(path)}: root class {{{guid(data[:16])}}}")
    root_class = walk_document(data[16:], path)
    if root_class != guid(data[:16]):
        raise Fault(f"{path}: the stream's class id differs from its root object's")


def walk_collection(folder):
    data = open(os.path.join(folder, "@Dir"), "rb").read()
    version, count = struct.unpack_from("<HI", data, 0)
    pos = 6
    print(f"@Dir version {version}, {count} entries")
    streams = {"@Dir"}
    for _ in range(count):
        (chars,) = struct.unpack_from("<H", data, pos)
        pos += 2
        name = data[pos:pos + 2 * chars].decode("utf-16-le")
        pos += 2 * chars
        number, has_preview = struct.unpack_from("<IB", data, pos)
        pos += 5
        item = f"I{number:05d}"
        preview = f"P{number:05d}"
        print(f"  {name!r} -> {item}, preview {bool(has_preview)}")
        streams.add(item)
        walk_stand_alone(os.path.join(folder, item))
        if has_preview:
            streams.add(preview)
            if open(os.path.join(folder, preview), "rb").read(4) != b"PMVB":
                raise Fault(f"{preview} is not a format-17 picture")
    if pos != len(data):
        raise Fault("@Dir has bytes after its entries")
    present = set(os.listdir(folder))
    if present != streams:
        raise Fault(f"collection streams {sorted(present)} differ from the directory's {sorted(streams)}")


def main():
    golden = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "golden")
    try:
        for name in sorted(os.listdir(golden)):
            path = os.path.join(golden, name)
            if name.endswith(".pmvo"):
                walk_stand_alone(path)
            elif os.path.isdir(path) and os.path.exists(os.path.join(path, "@Dir")):
                walk_collection(path)
    except (Fault, struct.error) as fault:
        print(f"FAULT: {fault}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
