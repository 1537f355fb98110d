#!/usr/bin/env python3
"""Draws Sorvane's toolbar strips (16x16 glyphs), the play, pause and stop
button bitmaps and the program icon, and writes them beside this script."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
FACE = (192, 192, 192)
PAL = {'.': FACE, 'k': (0, 0, 0), 'w': (255, 255, 255), 'g': (128, 128, 128), 'r': (192, 0, 0),
       'b': (0, 0, 160), 'y': (255, 255, 0), 'c': (0, 128, 128), 'e': (0, 128, 0), 'o': (255, 128, 32),
       'm': (160, 0, 160), 'l': (0, 255, 0)}


def blank(w=16, h=16):
    return [['.'] * w for _ in range(h)]


def rect(img, l, t, r, b, c, fill=None):
    for y in range(t, b + 1):
        for x in range(l, r + 1):
            if y in (t, b) or x in (l, r):
                img[y][x] = c
            elif fill:
                img[y][x] = fill


def line(img, x0, y0, x1, y1, c):
    n = max(abs(x1 - x0), abs(y1 - y0), 1)
    for i in range(n + 1):
        img[y0 + (y1 - y0) * i // n][x0 + (x1 - x0) * i // n] = c


def bars(img, heights, c, x0=2, w=2, base=14):
    for i, h in enumerate(heights):
        rect(img, x0 + i * (w + 1), base - h, x0 + i * (w + 1) + w - 1, base, c, c)


def page(c='w'):
    g = blank()
    rect(g, 3, 1, 12, 14, 'k', c)
    return g


def g_new():
    g = page()
    line(g, 10, 1, 12, 3, 'k')
    return g


def g_open():
    g = blank()
    rect(g, 1, 5, 13, 13, 'k', 'y')
    rect(g, 1, 3, 6, 5, 'k', 'y')
    return g


def g_save():
    g = blank()
    rect(g, 1, 1, 14, 14, 'k', 'b')
    rect(g, 4, 1, 11, 6, 'k', 'w')
    rect(g, 4, 9, 11, 14, 'k', 'g')
    return g


def g_cut():
    g = blank()
    line(g, 4, 1, 10, 10, 'k'); line(g, 11, 1, 5, 10, 'k')
    rect(g, 2, 10, 5, 13, 'k'); rect(g, 10, 10, 13, 13, 'k')
    return g


def g_copy():
    g = blank()
    rect(g, 1, 1, 9, 10, 'k', 'w'); rect(g, 6, 5, 14, 14, 'k', 'w')
    return g


def g_paste():
    g = blank()
    rect(g, 2, 2, 12, 14, 'k', 'o'); rect(g, 6, 6, 14, 14, 'k', 'w'); rect(g, 5, 1, 9, 3, 'k', 'g')
    return g


def g_print():
    g = blank()
    rect(g, 4, 1, 11, 6, 'k', 'w'); rect(g, 1, 6, 14, 11, 'k', 'g'); rect(g, 4, 10, 11, 14, 'k', 'w')
    return g


def g_about():
    g = blank()
    rect(g, 6, 2, 9, 4, 'b', 'b'); rect(g, 6, 6, 9, 13, 'b', 'b'); rect(g, 5, 13, 10, 14, 'b', 'b')
    return g


def g_options():
    g = blank()
    rect(g, 2, 2, 13, 13, 'k', 'w')
    for y in (4, 7, 10):
        line(g, 4, y, 11, y, 'g')
        g[y][5 + (y % 5)] = 'r'; g[y - 1][5 + (y % 5)] = 'r'
    return g


def g_blank():
    return blank()


def g_reset():
    g = blank()
    rect(g, 3, 3, 12, 12, 'e')
    line(g, 12, 3, 14, 1, 'e'); rect(g, 10, 1, 14, 2, 'e', 'e')
    return g


def g_wand():
    g = blank()
    line(g, 2, 14, 11, 5, 'k'); line(g, 3, 14, 12, 5, 'k')
    for (x, y) in ((12, 1), (14, 3), (10, 2), (13, 6), (11, 4)):
        g[y][x] = 'y'
    rect(g, 11, 2, 13, 4, 'y')
    return g


def g_connect():
    g = blank()
    rect(g, 1, 6, 6, 10, 'k', 'g'); rect(g, 9, 6, 14, 10, 'k', 'g')
    line(g, 6, 8, 9, 8, 'r'); line(g, 3, 3, 3, 6, 'k'); line(g, 12, 10, 12, 13, 'k')
    return g


def g_replay():
    g = blank()
    rect(g, 1, 3, 14, 12, 'k', 'w')
    for x in range(3, 13, 3):
        line(g, x, 10, x, 6 - (x % 4), 'b')
    return g


def g_playb():
    g = blank()
    for i in range(6):
        line(g, 4 + i, 2 + i, 4 + i, 13 - i, 'e')
    return g


def g_pause():
    g = blank()
    rect(g, 4, 3, 6, 12, 'b', 'b'); rect(g, 9, 3, 11, 12, 'b', 'b')
    return g


def g_stop():
    g = blank()
    rect(g, 3, 3, 12, 12, 'r', 'r')
    return g


def letter_badge(base, c):
    g = base()
    rect(g, 10, 10, 14, 14, 'k', c)
    return g


def g_add_event():
    g = blank()
    line(g, 2, 13, 2, 3, 'k'); line(g, 2, 3, 8, 3, 'k'); line(g, 8, 3, 8, 13, 'k'); line(g, 8, 13, 13, 13, 'k')
    line(g, 12, 1, 12, 7, 'e'); line(g, 9, 4, 15, 4, 'e')
    return g


def g_add_unit():
    g = blank()
    for x, y in ((3, 9), (4, 7), (5, 3), (6, 11), (7, 12), (8, 9)):
        line(g, x, y, x + 1, 9, 'k')
    line(g, 12, 1, 12, 7, 'e'); line(g, 9, 4, 15, 4, 'e')
    return g


def clear_corner(g):
    for y in range(0, 9):
        for x in range(9, 16):
            g[y][x] = '.'


def g_del_event():
    g = g_add_event()
    clear_corner(g)
    line(g, 9, 2, 14, 7, 'r'); line(g, 14, 2, 9, 7, 'r')
    return g


def g_del_unit():
    g = g_add_unit()
    clear_corner(g)
    line(g, 9, 2, 14, 7, 'r'); line(g, 14, 2, 9, 7, 'r')
    return g


def g_auto_event():
    g = g_add_event()
    clear_corner(g)
    rect(g, 10, 1, 14, 6, 'm'); line(g, 10, 3, 14, 3, 'm')
    return g


def g_auto_unit():
    g = g_add_unit()
    clear_corner(g)
    rect(g, 10, 1, 14, 6, 'm'); line(g, 10, 3, 14, 3, 'm')
    return g


def g_view_control():
    g = blank()
    rect(g, 1, 2, 14, 13, 'k', 'w')
    for y, w in ((4, 8), (7, 5), (10, 10)):
        rect(g, 3, y, 3 + w, y + 1, 'c', 'c')
    return g


def g_view_source():
    g = g_replay()
    rect(g, 10, 10, 14, 14, 'k', 'e')
    return g


def panel(c):
    g = blank()
    rect(g, 1, 1, 14, 14, 'k', 'w')
    rect(g, 1, 1, 14, 3, 'k', c)
    return g


def g_view_binning():
    g = panel('b')
    for x in range(3, 13, 2):
        line(g, x, 6, x, 12, 'k')
    return g


def g_view_events():
    g = panel('b')
    for y in (5, 8, 11):
        line(g, 3, y, 12, y, 'k')
    g[5][2] = 'r'
    return g


def g_view_units():
    g = panel('e')
    for y in (5, 8, 11):
        line(g, 3, y, 12, y, 'k')
    return g


def activity(c, numeric=False):
    g = blank()
    rect(g, 0, 1, 15, 14, 'k', 'k')
    if numeric:
        for y in (4, 7, 10):
            line(g, 2, y, 13, y, 'l')
    else:
        for i, h in enumerate((6, 10, 4, 8)):
            rect(g, 2 + i * 3, 13 - h, 3 + i * 3, 13, c, c)
    return g


def peh(c, grid=False, numeric=False):
    g = blank()
    rect(g, 0, 0, 15, 15, 'g', 'w')
    if numeric:
        for y in range(3, 14, 3):
            line(g, 1, y, 14, y, 'g')
        for x in range(4, 14, 5):
            line(g, x, 1, x, 14, 'g')
        return g
    if grid:
        line(g, 8, 1, 8, 14, 'g'); line(g, 1, 8, 14, 8, 'g')
        for ox, oy in ((1, 1), (9, 1), (1, 9), (9, 9)):
            for i, h in enumerate((2, 5, 3)):
                line(g, ox + i * 2, oy + 5 - h, ox + i * 2, oy + 5, c)
        return g
    bars(g, (2, 4, 11, 9, 5, 3, 2, 1) if c == 'e' else (3, 6, 11, 7, 3), c, x0=1, w=1)
    return g


def g_view_3d():
    g = blank()
    for i in range(5):
        rect(g, 2 + i * 2, 12 - i * 2 - (i % 2) * 3, 4 + i * 2, 13 - i, 'k', 'c')
    return g


def tc(grid=False, numeric=False):
    g = peh('b', grid, numeric)
    if not grid and not numeric:
        line(g, 2, 9, 7, 2, 'r'); line(g, 7, 2, 13, 10, 'r')
    return g


GLYPHS = {
    57600: g_new, 57601: g_open, 57603: g_save, 57635: g_cut, 57634: g_copy, 57637: g_paste,
    57607: g_print, 57664: g_about, 32771: g_options, 32802: g_blank, 32845: g_reset, 32870: g_wand,
    32774: g_connect, 32772: g_replay, 32864: g_playb, 32863: g_pause, 32779: g_stop,
    32872: g_add_event, 32878: g_del_event, 32873: g_add_unit, 32879: g_del_unit, 32888: g_auto_event,
    32890: g_auto_unit,
    32811: g_view_control, 32833: g_view_source, 32859: g_view_events, 32858: g_view_units,
    32836: lambda: activity('l'), 32837: lambda: activity('y'), 32840: lambda: peh('l', grid=True),
    32841: lambda: peh('e'), 32842: lambda: tc(grid=True), 32843: tc, 32835: g_view_3d,
    32861: g_view_binning, 32894: lambda: activity('y', True), 32893: lambda: activity('l', True),
    32898: lambda: peh('e', numeric=True), 32897: lambda: tc(numeric=True),
}

STRIPS = {
    'file.bmp': [57600, 57601, 57603, 57635, 57634, 57637, 57607, 57664, 32771, 32802, 32845, 32870],
    'datasource.bmp': [32774, 32772, 32864, 32863, 32779],
    'eventsunits.bmp': [32872, 32878, 32873, 32879, 32888, 32890],
    'views.bmp': [32811, 32833, 32859, 32858, 32836, 32837, 32840, 32841, 32842, 32843, 32835, 32861,
                  32894, 32893, 32898, 32897],
}


def write_bmp(path, img):
    # Four bits a pixel over a colour table: the loaders map the table's
    # light grey to the button face (and the other 3-D greys to theirs), so
    # the background is the face the button is drawn on.
    keys = list(PAL)
    table = b''.join(bytes((b, g, r, 0)) for r, g, b in (PAL[k] for k in keys))
    table += b'\0' * (64 - len(table))
    h, w = len(img), len(img[0])
    stride = ((w + 1) // 2 + 3) & ~3
    data = bytearray()
    for row in reversed(img):
        idx = [keys.index(p) for p in row] + [0]
        line_bytes = bytearray((idx[x] << 4) | (idx[x + 1] if x + 1 < w else 0) for x in range(0, w, 2))
        line_bytes += b'\0' * (stride - len(line_bytes))
        data += line_bytes
    offset = 14 + 40 + len(table)
    header = struct.pack('<2sIHHI', b'BM', offset + len(data), 0, 0, offset)
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 4, 0, len(data), 2835, 2835, 16, 0)
    with open(path, 'wb') as f:
        f.write(header + info + table + data)


def strip(ids):
    img = [[] for _ in range(16)]
    for i in ids:
        g = GLYPHS[i]()
        for y in range(16):
            img[y] += g[y]
    return img


def button_bitmap(glyph):
    g = glyph()
    big = blank(32, 32)
    for y in range(16):
        for x in range(16):
            for dy in range(2):
                for dx in range(2):
                    big[y * 2 + dy][x * 2 + dx] = g[y][x]
    return big


def write_ico(path):
    size = 32
    g = button_bitmap(lambda: tc())
    xor = bytearray()
    for row in reversed(g):
        for p in row:
            r, gg, b = PAL[p]
            xor += bytes((b, gg, r, 255))
    andmask = b'\0' * (size * 4)
    bih = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, len(xor) + len(andmask), 0, 0, 0, 0)
    image = bih + xor + andmask
    header = struct.pack('<HHH', 0, 1, 1)
    entry = struct.pack('<BBBBHHII', size, size, 0, 0, 1, 32, len(image), 6 + 16)
    with open(path, 'wb') as f:
        f.write(header + entry + image)


if __name__ == '__main__':
    for name, ids in STRIPS.items():
        write_bmp(os.path.join(HERE, name), strip(ids))
    write_bmp(os.path.join(HERE, 'play.bmp'), button_bitmap(g_playb))
    write_bmp(os.path.join(HERE, 'pause.bmp'), button_bitmap(g_pause))
    write_bmp(os.path.join(HERE, 'stop.bmp'), button_bitmap(g_stop))
    write_ico(os.path.join(HERE, 'sorvane.ico'))
