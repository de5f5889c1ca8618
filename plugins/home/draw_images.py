#!/usr/bin/env python3
"""Draws the home page's images into images/ and lists them in images.qrc:
flat icons whose shape follows the name's subject and whose colour follows
its state (hover, selected, disabled). Run it after changing a picture; the
files it writes are committed."""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "images")

NAMES = """bar_ic_bim bar_ic_bim_hover bar_ic_default bar_ic_default_circle bar_ic_hover bar_ic_scene
bar_ic_scene_hover bar_ic_seach bar_ic_shouqi bar_ic_zhankai box_ic_down box_ic_down_hover box_ic_eidt
box_ic_eidt_hove box_ic_up box_ic_up_hover bt_ic_add bt_ic_add_hover card_ic_big card_ic_bim
card_ic_bim_disable card_ic_bim_hover card_ic_bim_selected card_ic_default card_ic_del card_ic_list
card_ic_list_disable card_ic_list_hover card_ic_list_selected card_ic_transition card_ic_transition_disable
card_ic_transition_hover card_ic_transition_selected card_ic_update card_ic_update_disable card_ic_update_hover
card_ic_update_selected card_ic_upload card_ic_upload_disable card_ic_upload_hover card_ic_upload_selected
card_ic_web card_ic_web_disable card_ic_web_hover card_ic_web_selected checkBox checkBox_selected conflict fail
head_ic_close head_ic_close_hover head_ic_close_selected head_ic_maximum head_ic_maximum_02 head_ic_maximum_hover
head_ic_maximum_hover_02 head_ic_maximum_selected head_ic_maximum_selected_02 head_ic_minimum head_ic_minimum_hover
head_ic_minimum_selected help ic_change ic_company ic_company_hover ic_project ic_project_hover ic_refresh
ic_refresh_hover ic_update ic_update_disable ic_update_hover ic_update_selected ic_wait ic_xiala ic_xiala_hover
ic_xuanzhong modify pop_box_export pop_box_ic__export_hover pop_box_ic_checked pop_box_ic_file
pop_box_ic_file_hover pop_box_ic_zhankai pop_bt_ic_add pop_bt_ic_add_disable pop_bt_ic_add_hover
pop_bt_ic_add_selected pop_bt_ic_defeat pop_bt_ic_defeat_disable pop_bt_ic_defeat_hover pop_bt_ic_defeat_selected
pop_bt_ic_del pop_bt_ic_del_disable pop_bt_ic_del_hover pop_bt_ic_del_selected pop_bt_ic_down
pop_bt_ic_down_disable pop_bt_ic_down_hover pop_bt_ic_down_selected pop_bt_ic_muxing pop_bt_ic_prosperity
pop_bt_ic_prosperity_disable pop_bt_ic_prosperity_hover pop_bt_ic_prosperity_selected pop_bt_ic_translation
pop_bt_ic_translation_hover pop_bt_ic_translationl_disable pop_bt_ic_translationl_selected pop_bt_ic_up
pop_bt_ic_up_disable pop_bt_ic_up_hover pop_bt_ic_up_selected pop_bt_ic_update pop_bt_ic_update_disable
pop_bt_ic_update_hover pop_bt_ic_update_selected pop_ic_close pop_ic_close_hover pop_ic_close_selected
pop_ic_xiazailiebiao state_ic_matched state_ic_unmatched tab_bt_ic_del tab_bt_ic_del_disable tab_bt_ic_del_hover
tab_bt_ic_del_selected tab_bt_ic_disable tab_bt_ic_dwg tab_bt_ic_dwg_disable tab_bt_ic_dwg_hover
tab_bt_ic_dwg_selected tab_bt_ic_edit tab_bt_ic_fbx tab_bt_ic_fbx_disable tab_bt_ic_fbx_hover
tab_bt_ic_fbx_selected tab_bt_ic_hover tab_bt_ic_import tab_bt_ic_selected update update2 upload2""".split()


def png_bytes(size, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(size)) for y in range(size))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    return data + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def near_line(px, py, ax, ay, bx, by, half):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy) <= half


def frame(x, y, left, top, size):
    inside = left <= x <= left + size and top <= y <= top + size
    return inside and not (left + 1.5 <= x <= left + size - 1.5 and top + 1.5 <= y <= top + size - 1.5)


def cross(x, y):
    return near_line(x, y, -6, -6, 6, 6, 1) or near_line(x, y, -6, 6, 6, -6, 1)


def plus(x, y):
    return (abs(x) <= 1 and abs(y) <= 7) or (abs(y) <= 1 and abs(x) <= 7)


def chevron(up):
    s = -1 if up else 1
    return lambda x, y: near_line(x, y, -6, -3 * s, 0, 3 * s, 1) or near_line(x, y, 0, 3 * s, 6, -3 * s, 1)


def ring(x, y):
    return 5 <= math.hypot(x, y) <= 7


# The first subject word found in a name picks its shape.
SHAPES = [
    ("close", cross), ("del", cross), ("defeat", cross), ("fail", cross),
    ("minimum", lambda x, y: abs(y) <= 1 and abs(x) <= 7),
    ("maximum_02", lambda x, y: frame(x, y, -7, -4, 11) or (frame(x, y, -4, -7, 11) and not (-7 <= x <= 4 and -4 <= y <= 7))),
    ("maximum", lambda x, y: frame(x, y, -7, -7, 14)),
    ("add", plus), ("help", lambda x, y: ring(x, y) or (abs(x) <= 1 and -2 <= y <= 3)),
    ("zhankai", chevron(False)), ("xiala", chevron(False)), ("down", chevron(False)),
    ("shouqi", chevron(True)), ("up", chevron(True)),
    ("company", lambda x, y: frame(x, y, -7, -5, 12) or (abs(x) <= 1 and -8 <= y <= -5)),
    ("project", lambda x, y: frame(x, y, -7, -7, 14) or abs(y) <= 0.8 and abs(x) <= 7),
    ("bim", lambda x, y: frame(x, y, -6, -8, 12) or abs(y - 2) <= 0.8 and abs(x) <= 6),
    ("scene", lambda x, y: ring(x, y) or abs(y) <= 0.8 and abs(x) <= 7),
    ("refresh", lambda x, y: ring(x, y) and not (x > 2 and y < -2)),
    ("update", lambda x, y: ring(x, y) or (abs(x) <= 1 and abs(y) <= 4)),
    ("upload", lambda x, y: chevron(True)(x, y + 3) or (abs(x) <= 1 and -2 <= y <= 7)),
    ("seach", lambda x, y: 3 <= math.hypot(x + 2, y + 2) <= 5 or near_line(x, y, 2, 2, 7, 7, 1)),
    ("eidt", lambda x, y: near_line(x, y, -6, 6, 6, -6, 1.5)), ("edit", lambda x, y: near_line(x, y, -6, 6, 6, -6, 1.5)),
    ("checked", lambda x, y: near_line(x, y, -6, 0, -2, 5, 1) or near_line(x, y, -2, 5, 6, -5, 1)),
    ("xuanzhong", lambda x, y: near_line(x, y, -6, 0, -2, 5, 1) or near_line(x, y, -2, 5, 6, -5, 1)),
    ("matched", lambda x, y: math.hypot(x, y) <= 5), ("unmatched", ring),
    ("file", lambda x, y: frame(x, y, -6, -7, 12)), ("export", lambda x, y: frame(x, y, -6, -7, 12) or near_line(x, y, 0, 0, 7, -7, 1)),
    ("wait", lambda x, y: ring(x, y) or near_line(x, y, 0, 0, 0, -4, 0.8) or near_line(x, y, 0, 0, 3, 0, 0.8)),
]


def shape_of(name):
    for word, shape in SHAPES:
        if word in name:
            return shape
    return lambda x, y: frame(x, y, -7, -7, 14)


def colour_of(name):
    if "disable" in name:
        return (110, 110, 110, 255)
    if "selected" in name or name.endswith("_checked"):
        return (20, 115, 230, 255)
    if "hover" in name or name.endswith("_hove"):
        return (255, 255, 255, 255)
    if name in ("conflict", "fail"):
        return (230, 70, 60, 255)
    if name in ("modify", "update", "update2"):
        return (230, 170, 40, 255)
    return (190, 190, 190, 255)


def icon_bytes(name):
    inside, colour = shape_of(name), colour_of(name)
    return png_bytes(32, lambda x, y: colour if inside(x - 15.5, y - 15.5) else (0, 0, 0, 0))


def ico_bytes(png):
    # One 32 x 32 image stored as PNG, as icon files allow.
    return struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", 32, 32, 0, 0, 1, 32, len(png), 22) + png


def main():
    os.makedirs(OUT, exist_ok=True)
    files = []
    for name in NAMES:
        with open(os.path.join(OUT, name + ".png"), "wb") as f:
            f.write(icon_bytes(name))
        files.append(name + ".png")
    logo = png_bytes(32, lambda x, y: (20, 115, 230, 255) if math.hypot(x - 15.5, y - 15.5) <= 14 else (0, 0, 0, 0))
    with open(os.path.join(OUT, "logo.ico"), "wb") as f:
        f.write(ico_bytes(logo))
    files.append("logo.ico")
    lines = ["<RCC>", '    <qresource prefix="/">'] + ["        <file>images/%s</file>" % n for n in sorted(files)]
    with open(os.path.join(HERE, "images.qrc"), "w") as f:
        f.write("\n".join(lines + ["    </qresource>", "</RCC>", ""]))


main()
