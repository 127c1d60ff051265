#!/usr/bin/env python3
"""An independent reader of the PDF files the writer makes, written from the
file layout alone (header, objects, one cross-reference table, trailer).

  check_pdf.py structure FILE...   checks every file; the files' identifiers
                                   must differ from one another
  check_pdf.py content FILE N      prints the decoded content stream of page N
                                   (1-based, in the order of the pages tree)
"""
import re
import sys
import zlib

EOL = b"\r\n"


def fail(path, message):
    sys.exit(f"{path}: {message}")


def parse_xref(path, data):
    tail = re.search(rb"startxref\r\n(\d+)\r\n%%EOF\Z", data)
    if not tail:
        fail(path, "does not end with startxref, its position and %%EOF")
    xref = int(tail.group(1))
    if data[xref:xref + 6] != b"xref\r\n":
        fail(path, f"startxref {xref} does not point at 'xref'")
    head = re.compile(rb"0 (\d+)\r\n").match(data, xref + 6)
    if not head:
        fail(path, "no '0 N' line after 'xref'")
    count = int(head.group(1))
    pos = head.end()
    offsets = {}
    for number in range(count):
        entry = data[pos:pos + 20]
        m = re.fullmatch(rb"(\d{10}) (\d{5}) ([fn])\r\n", entry)
        if not m:
            fail(path, f"cross-reference entry {number} is not 20 bytes of the fixed form: {entry!r}")
        offset, generation, kind = int(m.group(1)), int(m.group(2)), m.group(3)
        if number == 0:
            if (offset, generation, kind) != (0, 65535, b"f"):
                fail(path, f"entry 0 is not the free-list head: {entry!r}")
        else:
            if (generation, kind) != (0, b"n"):
                fail(path, f"entry {number} is not in use with generation 0: {entry!r}")
            header = b"%d 0 obj\r\n" % number
            if data[offset:offset + len(header)] != header:
                fail(path, f"entry {number} points at {data[offset:offset + 16]!r}, not at its object")
            offsets[number] = offset
        pos += 20
    if data[pos:pos + 9] != b"trailer\r\n":
        fail(path, "no trailer after the table")
    trailer = data[pos + 9:data.rindex(b"\r\nstartxref")]
    return count, offsets, trailer


def object_text(data, offsets, number):
    start = offsets[number]
    end = data.index(b"\r\nendobj\r\n", start)
    return data[start:end]


def dictionary_of(text):
    """The object's own dictionary text (before 'stream', if any)."""
    body = text.split(b" 0 obj\r\n", 1)[1]
    return body.split(b"\r\nstream\r\n", 1)[0]


def ref(text, key):
    m = re.search(rb"/" + key + rb" (\d+) 0 R", text)
    return int(m.group(1)) if m else None


def stream_bytes(data, offsets, number):
    start = offsets[number]
    text = data[start:]
    head = text.index(b"\r\nstream\r\n")
    dictionary = text[:head]
    length_ref = ref(dictionary, b"Length")
    if length_ref is not None:
        length = int(object_text(data, offsets, length_ref).split(b"\r\n")[1])
    else:
        length = int(re.search(rb"/Length (\d+)", dictionary).group(1))
    body = text[head + 10:head + 10 + length]
    after = text[head + 10 + length:]
    expected = (EOL if length else b"") + b"endstream\r\nendobj\r\n"
    if not after.startswith(expected):
        fail("stream", f"object {number}: Length {length} does not end at 'endstream'")
    # An empty content is written without bytes, compressed or not.
    if b"/Filter /FlateDecode" in dictionary and body:
        body = zlib.decompress(body)
    return body


def structure(paths):
    ids = {}
    for path in paths:
        data = open(path, "rb").read()
        if not re.match(rb"%PDF-1\.\d\r\n%\x7f\x80\x81\x82\r\n\r\n", data):
            fail(path, "header is not %PDF-1.n, the binary comment and an empty line")
        count, offsets, trailer = parse_xref(path, data)
        size = re.search(rb"/Size (\d+)", trailer)
        if not size or int(size.group(1)) != count:
            fail(path, f"trailer Size is not the table's {count} entries")
        root = ref(trailer, b"Root")
        if root is None or b"/Type /Catalog" not in object_text(data, offsets, root):
            fail(path, "Root is no catalog")
        m = re.search(rb"/ID \[ <([0-9a-f]{32})> <([0-9a-f]{32})> \]", trailer)
        if not m or m.group(1) != m.group(2):
            fail(path, "ID is not two equal 32-digit lower-case hexadecimal strings")
        if m.group(1) in ids:
            fail(path, f"has the same ID as {ids[m.group(1)]}")
        ids[m.group(1)] = path


def pages(data, offsets, trailer):
    catalog = object_text(data, offsets, ref(trailer, b"Root"))
    tree = object_text(data, offsets, ref(catalog, b"Pages"))
    kids = re.search(rb"/Kids \[([^\]]*)\]", tree).group(1)
    return [int(n) for n in re.findall(rb"(\d+) 0 R", kids)]


def content(path, page):
    data = open(path, "rb").read()
    _, offsets, trailer = parse_xref(path, data)
    number = pages(data, offsets, trailer)[page - 1]
    contents = ref(dictionary_of(object_text(data, offsets, number)), b"Contents")
    sys.stdout.buffer.write(stream_bytes(data, offsets, contents))


if __name__ == "__main__":
    if len(sys.argv) >= 3 and sys.argv[1] == "structure":
        structure(sys.argv[2:])
    elif len(sys.argv) == 4 and sys.argv[1] == "content":
        content(sys.argv[2], int(sys.argv[3]))
    else:
        sys.exit(__doc__)
