#!/usr/bin/env python3
"""Writes the small pictures the control tests embed (run from this folder).

PNG 155-158: check-box states, 18 x 17 RGBA (hover, unchecked, checked, under-layer).
PNG 166-169: button states, 93 x 25 RGBA (normal, hover, pressed, disabled).
PNG 188:     54 x 24 palette picture without alpha.
BMP 151:     270 x 25 slider channel on white; BMP 154: 13 x 10 thumb triangle on white.
"""
import struct
import zlib


def png(path, width, height, pixel, palette=None):
    rows = b""
    for y in range(height):
        rows += b"\0"
        for x in range(width):
            rows += bytes(pixel(x, y))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    colour_type = 3 if palette else 6
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0))
    if palette:
        out += chunk(b"PLTE", b"".join(bytes(c) for c in palette))
    out += chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(out)


def bmp(path, width, height, pixel):
    stride = (width * 3 + 3) & ~3
    data = b""
    for y in reversed(range(height)):
        row = b"".join(bytes(reversed(pixel(x, y))) for x in range(width))
        data += row + b"\0" * (stride - len(row))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def box(fill, border=None):
    # A filled box whose four corner pixels are fully transparent.
    def pixel(x, y, w, h):
        if x in (0, w - 1) and y in (0, h - 1):
            return (0, 0, 0, 0)
        if border and (x in (0, w - 1) or y in (0, h - 1)):
            return border
        return fill
    return pixel


def make_box(path, w, h, fill, border=None):
    p = box(fill, border)
    png(path, w, h, lambda x, y: p(x, y, w, h))


# Check-box states. The unchecked interior is (R, G, B, A) = (50, 100, 200, 128).
make_box("check_hover.png", 18, 17, (255, 255, 0, 255))
make_box("check_unchecked.png", 18, 17, (50, 100, 200, 128), (255, 255, 255, 255))
make_box("check_checked.png", 18, 17, (220, 0, 0, 255))
png("check_under.png", 18, 17, lambda x, y: (0, 0, 255, 255))

# Button states.
make_box("button_normal.png", 93, 25, (0, 128, 0, 255))
make_box("button_hover.png", 93, 25, (0, 0, 160, 255))
make_box("button_pressed.png", 93, 25, (128, 0, 0, 255))
make_box("button_disabled.png", 93, 25, (90, 90, 90, 255))

# Palette picture, left half one colour, right half another.
png("palette.png", 54, 24, lambda x, y: (0 if x < 27 else 1,), palette=[(10, 20, 30), (200, 150, 100)])

# Slider channel: white with a dark groove on rows 12..15; thumb: a downward triangle.
bmp("channel.bmp", 270, 25, lambda x, y: (40, 40, 40) if 12 <= y <= 15 else (255, 255, 255))
bmp("thumb.bmp", 13, 10, lambda x, y: (255, 128, 0) if abs(x - 6) <= (9 - y) * 6 // 9 else (255, 255, 255))
