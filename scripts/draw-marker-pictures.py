#!/usr/bin/env python3
"""Draws the two corner pictures of the marked pages as 128 x 128 RGBA PNGs:
pages/resources/Download.png (a blue and green globe over a green arrow
pointing down) and pages/resources/Retouch.png (a paint brush with an orange
handle and a black tip, drawn diagonally). Shapes are sampled 4 x 4 per pixel
for smooth edges. Run from the repository's root; standard library only."""
import math
import struct
import sys
import zlib

SIZE = 128
SAMPLES = 4


def write_png(path, pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(row) for row in pixels)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
                  chunk(b"IEND", b""))


def render(colour_at):
    """colour_at(x, y) -> (r, g, b) or None for a sample point; averaged into
    premultiplied coverage, written straight (not premultiplied)."""
    rows = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            r = g = b = a = 0.0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = colour_at(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES)
                    if c is not None:
                        r += c[0]
                        g += c[1]
                        b += c[2]
                        a += 1
            if a:
                row += [round(r / a), round(g / a), round(b / a), round(255 * a / (SAMPLES * SAMPLES))]
            else:
                row += [0, 0, 0, 0]
        rows.append(row)
    return rows


def in_polygon(x, y, points):
    inside = False
    j = len(points) - 1
    for i in range(len(points)):
        xi, yi = points[i]
        xj, yj = points[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def distance_to_segment(x, y, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - (ax + t * dx), y - (ay + t * dy)), t


OUTLINE = (20, 40, 60)
OCEAN = (40, 110, 210)
LAND = (60, 170, 70)
ARROW = (40, 150, 50)


def download(x, y):
    cx, cy, radius = 64.0, 46.0, 40.0
    d = math.hypot(x - cx, y - cy)
    if d <= radius:
        if d > radius - 2.5:
            return OUTLINE
        # grid of the globe: the equator, two parallels, the meridian and
        # two curved meridians
        u, v = (x - cx) / radius, (y - cy) / radius
        for lat in (-0.5, 0.0, 0.5):
            if abs(v - lat) < 0.035:
                return OUTLINE
        half = math.sqrt(max(0.0, 1 - v * v))
        for lon in (-0.55, 0.0, 0.55):
            if abs(u - lon * half) < 0.035:
                return OUTLINE
        continents = [[(-0.75, -0.55), (-0.2, -0.75), (-0.05, -0.3), (-0.35, 0.1), (-0.7, 0.0)],
                      [(0.15, -0.2), (0.7, -0.45), (0.8, 0.1), (0.45, 0.65), (0.2, 0.35)],
                      [(-0.45, 0.35), (-0.1, 0.45), (-0.25, 0.85), (-0.5, 0.7)]]
        if any(in_polygon(u, v, c) for c in continents):
            return LAND
        return OCEAN
    shaft = [(55, 88), (73, 88), (73, 104), (88, 104), (64, 126), (40, 104), (55, 104)]
    if in_polygon(x, y, shaft):
        return ARROW
    return None


HANDLE = (240, 140, 30)
FERRULE = (150, 150, 160)
TIP = (15, 15, 15)


def retouch(x, y):
    # the brush lies from the lower left (handle end) to the upper right (tip)
    ax, ay, bx, by = 14.0, 114.0, 114.0, 14.0
    d, t = distance_to_segment(x, y, ax, ay, bx, by)
    if t < 0.55:
        width = 7.0 + 2.0 * t
        if d <= width:
            return HANDLE if d <= width - 1.5 else OUTLINE
    elif t < 0.68:
        if d <= 9.5:
            return FERRULE if d <= 8.0 else OUTLINE
    else:
        # bristles taper to a point
        width = 9.5 * (1 - (t - 0.68) / 0.32) ** 0.7
        if d <= width:
            return TIP
    return None


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "pages/resources"
    write_png(folder + "/Download.png", render(download))
    write_png(folder + "/Retouch.png", render(retouch))


if __name__ == "__main__":
    main()
