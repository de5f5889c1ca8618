#!/usr/bin/env python3
"""Draws the editor's images into qmls/images1: the tree item icons, the model
library states and the tool bar icons, flat shapes on a clear ground. Run it
after changing a picture; the files it writes are committed."""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "qmls", "images1")


def png(name, size, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(size)) for y in range(size))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    path = os.path.join(OUT, name + ".png")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


CLEAR = (0, 0, 0, 0)


def icon(name, colour, inside, size=16):
    """The shape in one colour; inside takes coordinates from the centre, in pixels of a 16-pixel icon."""
    scale = 16.0 / size
    centre = (size - 1) / 2.0
    png(name, size, lambda x, y: colour if inside((x - centre) * scale, (y - centre) * scale) else CLEAR)


def near_line(px, py, ax, ay, bx, by, half):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy) <= half


def frame(x, y, half, width):
    return max(abs(x), abs(y)) <= half and max(abs(x), abs(y)) >= half - width


GREY = (216, 216, 216, 255)
BLUE = (20, 115, 230, 255)
ORANGE = (255, 102, 0, 255)
GREEN = (0, 198, 120, 255)
RED = (255, 84, 84, 255)
CYAN = (0, 198, 198, 255)

# Tree items: a component, a BIM project, a folder head and a project-data project.
icon("bar_ic_default", GREY, lambda x, y: max(abs(x), abs(y)) <= 5.5)
icon("bar_ic_bim", BLUE, lambda x, y: frame(x, y, 6.5, 2) or abs(x) <= 1 and abs(y) <= 6.5)
icon("bar_ic_default_circle", GREY, lambda x, y: 3.5 <= math.hypot(x, y) <= 6.5)
icon("bar_ic_vxm", ORANGE, lambda x, y: abs(x) + abs(y) <= 7 and (abs(x) + abs(y) >= 4.5 or abs(x) + abs(y) <= 1.5))

# Model library entry states.
icon("txt_ic_download", CYAN, lambda x, y: near_line(x, y, 0, -6, 0, 3, 1.2) or near_line(x, y, -4, 0, 0, 4.5, 1.2)
     or near_line(x, y, 4, 0, 0, 4.5, 1.2) or near_line(x, y, -6, 6.5, 6, 6.5, 1.0))
icon("txt_ic_right", GREEN, lambda x, y: near_line(x, y, -6, 0, -2, 4.5, 1.4) or near_line(x, y, -2, 4.5, 6, -4.5, 1.4))
icon("error", RED, lambda x, y: math.hypot(x, y) <= 7 and not (abs(x) <= 1 and (-5 <= y <= 1.5 or 3 <= y <= 4.5)))

# Scene model list.
icon("SceneModel/water", BLUE, lambda x, y: abs(y - 2.5 * math.sin(x / 2.0)) <= 1.2 or abs(y - 5 - 2.5 * math.sin(x / 2.0)) <= 1.2)
icon("SceneModel/mask", GREY, lambda x, y: frame(x, y, 6.5, 1.5) or near_line(x, y, -6, 6, 6, -6, 1.0))

# Tool bar: 24-pixel icons.
TOOLS = {
    "tool_select": lambda x, y: near_line(x, y, -5, -6, -5, 5, 1.2) or near_line(x, y, -5, -6, 5, 2, 1.2)
    or near_line(x, y, -5, 5, 5, 2, 1.2),
    "tool_move": lambda x, y: near_line(x, y, -7, 0, 7, 0, 1.0) or near_line(x, y, 0, -7, 0, 7, 1.0)
    or abs(x) + abs(y) <= 2.5,
    "tool_rotate": lambda x, y: 4.5 <= math.hypot(x, y) <= 6.5 and not (x > 0 and y < 0) or near_line(x, y, 1, -5.5, 5, -8, 1.0),
    "tool_scale": lambda x, y: frame(x, y, 7, 1.2) or near_line(x, y, -3, 3, 5, -5, 1.2) or abs(x + 4) + abs(y - 4) <= 2,
    "tool_undo": lambda x, y: 4 <= math.hypot(x, y - 1) <= 6 and y >= -2 or near_line(x, y, -6, 0, -8, -4, 1.2),
    "tool_redo": lambda x, y: 4 <= math.hypot(x, y - 1) <= 6 and y >= -2 or near_line(x, y, 6, 0, 8, -4, 1.2),
    "tool_save": lambda x, y: frame(x, y, 7, 1.5) or (abs(x) <= 3.5 and -7 <= y <= -2.5),
    "tool_import": lambda x, y: near_line(x, y, 0, -7, 0, 3, 1.2) or near_line(x, y, -4, -1, 0, 3, 1.2)
    or near_line(x, y, 4, -1, 0, 3, 1.2) or near_line(x, y, -7, 7, 7, 7, 1.2),
    "tool_region": lambda x, y: near_line(x, y, -7, 5, 0, -7, 1.0) or near_line(x, y, 0, -7, 7, 5, 1.0)
    or near_line(x, y, -7, 5, 7, 5, 1.0),
    "tool_terrain": lambda x, y: y >= 5 - 4 * math.exp(-((x + 2) ** 2) / 8) - 3 * math.exp(-((x - 4) ** 2) / 4) and y <= 7,
    "tool_array": lambda x, y: any(max(abs(x - cx), abs(y - cy)) <= 2 for cx in (-5, 0, 5) for cy in (-5, 0, 5)),
    "tool_datum": lambda x, y: 4.5 <= math.hypot(x, y) <= 6 or math.hypot(x, y) <= 1.5,
    "tool_cloud": lambda x, y: math.hypot(x + 3, y - 1) <= 4 or math.hypot(x - 3, y) <= 4.5 or math.hypot(x, y + 3) <= 4,
    "tool_osm": lambda x, y: frame(x, y, 7, 1.2) or (abs(x) <= 2 and y >= -2) or (abs(x - 4) <= 1.5 and y >= 1),
    "tool_eye": lambda x, y: abs(y) <= 4.5 * math.sqrt(max(0.0, 1 - (x / 7.5) ** 2)) and not 2 <= math.hypot(x, y) <= 3,
    "tool_fly": lambda x, y: near_line(x, y, -7, 6, 7, -6, 1.2) or near_line(x, y, -2, -5, 3, 1, 1.2),
    "tool_sub": lambda x, y: frame(x, y, 7, 1.2) or frame(x + 1, y + 1, 3.5, 1.2),
}
for name, inside in TOOLS.items():
    icon(name, GREY, inside, size=24)
