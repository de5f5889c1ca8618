#!/usr/bin/env python3
"""Draws the plug-in's images into qmls/images: flat icons, panel backgrounds
and the splash animation. Run it after changing a picture; the files it writes
are committed."""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "qmls", "images")


def png(name, width, height, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    with open(os.path.join(OUT, name + ".png"), "wb") as f:
        f.write(data)


CLEAR = (0, 0, 0, 0)
WHITE = (255, 255, 255, 255)
HOVER = (22, 130, 246, 255)


def icon(name, inside, hover_back=None):
    """A 32 x 32 icon: the shape in white, on a clear or (hover) blue ground."""

    def pixel(x, y):
        if inside(x - 15.5, y - 15.5):
            return WHITE
        return hover_back if hover_back else CLEAR

    png(name, 32, 32, pixel)


def pair(name, inside):
    icon(name, inside)
    icon(name + "_hover", inside, HOVER)


def near_line(px, py, ax, ay, bx, by, half):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy) <= half


def square_outline(x, y, left, top, size):
    inside = left <= x <= left + size and top <= y <= top + size
    core = left + 1.5 <= x <= left + size - 1.5 and top + 1.5 <= y <= top + size - 1.5
    return inside and not core


shapes = {
    "winclose": lambda x, y: near_line(x, y, -6, -6, 6, 6, 1) or near_line(x, y, -6, 6, 6, -6, 1),
    "winmin": lambda x, y: abs(y) <= 1 and abs(x) <= 7,
    "winnmax": lambda x, y: square_outline(x, y, -7, -7, 14),
    "winmax": lambda x, y: square_outline(x, y, -7, -4, 11) or (square_outline(x, y, -4, -7, 11) and not (-7 <= x <= 4 and -4 <= y <= 7)),
    "zuozhanshi": lambda x, y: any(square_outline(x, y, cx, cy, 6) for cx in (-7, 1) for cy in (-7, 1)),
    "add": lambda x, y: (abs(x) <= 1 and abs(y) <= 7) or (abs(y) <= 1 and abs(x) <= 7),
    "remove": lambda x, y: abs(y) <= 1 and abs(x) <= 7,
    "popUp": lambda x, y: near_line(x, y, -6, 3, 0, -3, 1) or near_line(x, y, 0, -3, 6, 3, 1),
    "popDown": lambda x, y: near_line(x, y, -6, -3, 0, 3, 1) or near_line(x, y, 0, 3, 6, -3, 1),
    "display": lambda x, y: square_outline(x, y, -8, -6, 16) or (abs(x) <= 3 and 9 <= y <= 10),
    "physics": lambda x, y: 5 <= math.hypot(x, y) <= 7 or math.hypot(x, y) <= 2,
    "weather": lambda x, y: math.hypot(x + 2, y + 1) <= 6 or math.hypot(x - 4, y - 2) <= 4,
}
for name, shape in shapes.items():
    pair(name, shape)

small = {
    "icon_cloud": lambda x, y: math.hypot(x + 2, y + 1) <= 5 or math.hypot(x - 4, y - 2) <= 4,
    "icon_rain": lambda x, y: any(near_line(x, y, cx, -6, cx - 2, 6, 0.8) for cx in (-5, 0, 5)),
    "icon_speed": lambda x, y: 6 <= math.hypot(x, y) <= 8 and y <= 2 or near_line(x, y, 0, 0, 5, -5, 1),
    "icon_sunlight": lambda x, y: math.hypot(x, y) <= 5 or (8 <= math.hypot(x, y) <= 10 and int(math.degrees(math.atan2(y, x)) + 360) % 45 < 12),
    "icon_vr": lambda x, y: (abs(y) <= 5 and abs(x) <= 10) and not (math.hypot(x + 5, y) <= 3 or math.hypot(x - 5, y) <= 3),
    "icon_wander": lambda x, y: near_line(x, y, -6, 6, 0, -8, 1) or near_line(x, y, 0, -8, 6, 6, 1),
    "icon_wind": lambda x, y: any(near_line(x, y, -8, cy, 6, cy, 0.8) for cy in (-5, 0, 5)),
    "combo_arrow": lambda x, y: y >= -3 and abs(x) <= 6 - (y + 3) and y <= 3,
    "checkboxNo": lambda x, y: square_outline(x, y, -8, -8, 16),
    "checkboxYes": lambda x, y: square_outline(x, y, -8, -8, 16) or near_line(x, y, -5, 0, -1, 4, 1.2) or near_line(x, y, -1, 4, 5, -4, 1.2),
}
for name, shape in small.items():
    icon(name, shape)


def background(name, width, height, top, bottom):
    def pixel(x, y):
        t = y / max(1, height - 1)
        return tuple(int(a + (b - a) * t) for a, b in zip(top, bottom)) + (235,)

    png(name, width, height, pixel)


# The title bar's ground is one flat colour, so that a test can find the bar on the screen.
png("bg_title", 8, 40, lambda x, y: (40, 44, 70, 255))
background("bg_weather", 295, 465, (51, 48, 76), (30, 34, 53))
background("bg_physics", 324, 202, (51, 48, 76), (30, 34, 53))
background("bg_display", 324, 465, (51, 48, 76), (30, 34, 53))


def gif(name, size, frames):
    """An animated GIF of a ring with a bright arc going round; uncompressed LZW
    (a clear code before the table grows), which any reader accepts."""
    palette = [(12, 12, 12), (60, 60, 70), (22, 130, 246)] + [(0, 0, 0)] * 5
    out = bytearray(b"GIF89a" + struct.pack("<HHBBB", size, size, 0xF2, 0, 0))
    out += b"".join(bytes(c) for c in palette)
    out += b"\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00"
    for frame in range(frames):
        pixels = []
        for y in range(size):
            for x in range(size):
                dx, dy = x - size / 2 + 0.5, y - size / 2 + 0.5
                r = math.hypot(dx, dy)
                if size * 0.3 <= r <= size * 0.4:
                    angle = (math.degrees(math.atan2(dy, dx)) - frame * 360 / frames) % 360
                    pixels.append(2 if angle < 90 else 1)
                else:
                    pixels.append(0)
        out += b"\x21\xf9\x04\x00\x08\x00\x00\x00"
        out += b"\x2c" + struct.pack("<HHHHB", 0, 0, size, size, 0) + b"\x03"
        # Codes of 4 bits: 8 colours, clear 8, end 9; a clear after every 5 pixels keeps the width.
        bits, nbits, data = 0, 0, bytearray()

        def emit(code):
            nonlocal bits, nbits
            bits |= code << nbits
            nbits += 4
            while nbits >= 8:
                data.append(bits & 0xFF)
                bits >>= 8
                nbits -= 8

        for i, p in enumerate(pixels):
            if i % 5 == 0:
                emit(8)
            emit(p)
        emit(9)
        if nbits:
            data.append(bits & 0xFF)
        for i in range(0, len(data), 255):
            block = data[i:i + 255]
            out += bytes([len(block)]) + block
        out += b"\x00"
    out += b"\x3b"
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(out)


gif("splash.gif", 120, 8)
