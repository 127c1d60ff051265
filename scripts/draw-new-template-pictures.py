#!/usr/bin/env python3
"""Draws the pictures of the designer's New dialog as 128 x 128 RGBA PNGs
with a transparent ground, so that the button's own colour shows around
them: designer/ui/resources/NewItemStrip.png (a package page with the narrow
strip printed under it) and designer/ui/resources/NewOrderHeader.png (a page
whose top is the order's header band above its order lines). The PNG writer
and the 4 x 4 sampling are those of draw-marker-pictures.py. Run from the
repository's root; standard library only."""
import importlib.util
import os
import sys

_spec = importlib.util.spec_from_file_location(
    "marker_pictures", os.path.join(os.path.dirname(os.path.abspath(__file__)), "draw-marker-pictures.py"))
_pictures = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_pictures)

OUTLINE = (64, 64, 64)
PAPER = (255, 255, 255)
PHOTO = (70, 130, 200)
STRIP = (250, 200, 90)
BAND = (40, 90, 160)
TEXT = (90, 90, 90)
LIGHT_TEXT = (235, 240, 250)


def in_box(x, y, left, top, right, bottom):
    return left <= x < right and top <= y < bottom


def framed(x, y, left, top, right, bottom, fill):
    """A rectangle with a 3-pixel outline; None outside it."""
    if not in_box(x, y, left, top, right, bottom):
        return None
    if in_box(x, y, left + 3, top + 3, right - 3, bottom - 3):
        return fill
    return OUTLINE


def text_lines(x, y, left, top, widths, colour):
    """Bars 5 pixels high, 9 apart, as lines of text."""
    for i, width in enumerate(widths):
        if in_box(x, y, left, top + 9 * i, left + width, top + 9 * i + 5):
            return colour
    return None


def item_strip(x, y):
    if in_box(x, y, 40, 20, 88, 72):
        return PHOTO
    if y < 92:
        return framed(x, y, 22, 6, 106, 92, PAPER)
    strip = framed(x, y, 14, 98, 114, 124, STRIP)
    if strip is STRIP:
        return text_lines(x, y, 24, 104, [60, 40], TEXT) or STRIP
    return strip


def order_header(x, y):
    page = framed(x, y, 18, 6, 110, 122, PAPER)
    if page is not PAPER:
        return page
    if y < 44:
        return text_lines(x, y, 28, 15, [56, 36], LIGHT_TEXT) or BAND
    return text_lines(x, y, 28, 56, [70, 52, 64, 44, 58, 30], TEXT) or PAPER


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "designer/ui/resources"
    _pictures.write_png(folder + "/NewItemStrip.png", _pictures.render(item_strip))
    _pictures.write_png(folder + "/NewOrderHeader.png", _pictures.render(order_header))


if __name__ == "__main__":
    main()
