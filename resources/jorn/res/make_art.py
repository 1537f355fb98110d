#!/usr/bin/env python3
"""Draws Jorn's toolbar strip, cursors and icon from the small pictures below
and writes them as toolbar.bmp, *.cur and jorn.ico beside this script."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# 3x5 digits and letters for the cursor tags and toolbar glyphs.
GLYPHS = {
    '1': [".#.", "##.", ".#.", ".#.", "###"], '2': ["##.", "..#", ".#.", "#..", "###"],
    '3': ["##.", "..#", ".#.", "..#", "##."], '4': ["#.#", "#.#", "###", "..#", "..#"],
    '5': ["###", "#..", "##.", "..#", "##."], '6': [".##", "#..", "###", "#.#", "###"],
    '7': ["###", "..#", ".#.", ".#.", ".#."], 'S': [".##", "#..", ".#.", "..#", "##."],
    'F': ["###", "#..", "##.", "#..", "#.."], 'B': ["##.", "#.#", "##.", "#.#", "##."],
    'O': [".#.", "#.#", "#.#", "#.#", ".#."], 'R': ["##.", "#.#", "##.", "#.#", "#.#"],
    'A': [".#.", "#.#", "###", "#.#", "#.#"], 'T': ["###", ".#.", ".#.", ".#.", ".#."],
    '+': ["...", ".#.", "###", ".#.", "..."], '-': ["...", "...", "###", "...", "..."],
    'X': ["#.#", "#.#", ".#.", "#.#", "#.#"], 'a': [".#.", "#.#", "###", "#.#", "#.#"],
    '?': ["##.", "..#", ".#.", "...", ".#."], 'i': [".#.", "...", ".#.", ".#.", ".#."],
}

# ---- toolbar: 16 buttons of 16x15 on the button face (192,192,192) ----
FACE = (192, 192, 192)
COLOURS = {'.': FACE, 'k': (0, 0, 0), 'w': (255, 255, 255), 'g': (128, 128, 128), 'r': (192, 0, 0),
           'b': (0, 0, 160), 'y': (255, 255, 0), 'c': (0, 128, 128), 'e': (0, 128, 0), 'o': (255, 128, 32)}


def blank(w, h, fill='.'):
    return [[fill] * w for _ in range(h)]


def put(img, x, y, text, c='k', scale=1):
    for ch in text:
        g = GLYPHS[ch]
        for gy, row in enumerate(g):
            for gx, p in enumerate(row):
                if p == '#':
                    for sy in range(scale):
                        for sx in range(scale):
                            yy, xx = y + gy * scale + sy, x + gx * scale + sx
                            if 0 <= yy < len(img) and 0 <= xx < len(img[0]):
                                img[yy][xx] = c
        x += 4 * scale


def rect(img, l, t, r, b, c, fill=None):
    for y in range(t, b + 1):
        for x in range(l, r + 1):
            if y in (t, b) or x in (l, r):
                img[y][x] = c
            elif fill:
                img[y][x] = fill


def line(img, x0, y0, x1, y1, c):
    n = max(abs(x1 - x0), abs(y1 - y0))
    for i in range(n + 1):
        img[y0 + (y1 - y0) * i // max(n, 1)][x0 + (x1 - x0) * i // max(n, 1)] = c


def button_new():
    b = blank(16, 15)
    rect(b, 3, 1, 12, 14, 'k', 'w')
    for y in range(2, 5):
        for x in range(13 - (5 - y), 13):
            b[y][x] = '.'
    line(b, 9, 1, 12, 4, 'k')
    return b


def button_open():
    b = blank(16, 15)
    rect(b, 1, 4, 13, 13, 'k', 'y')
    rect(b, 1, 3, 6, 4, 'k', 'y')
    line(b, 9, 1, 14, 1, 'k')
    line(b, 14, 1, 14, 4, 'k')
    return b


def button_save():
    b = blank(16, 15)
    rect(b, 1, 1, 14, 13, 'k', 'b')
    rect(b, 4, 1, 11, 6, 'k', 'w')
    rect(b, 4, 9, 11, 13, 'k', 'g')
    return b


def button_cross(tag):
    b = blank(16, 15)
    put(b, 1, 1, tag, 'b')
    line(b, 3, 7, 13, 13, 'r')
    line(b, 4, 7, 14, 13, 'r')
    line(b, 13, 7, 3, 13, 'r')
    line(b, 14, 7, 4, 13, 'r')
    return b


def button_resend():
    b = blank(16, 15)
    for y in range(3, 12):
        b[y][3] = 'e'
        b[y][4] = 'e'
    line(b, 3, 2, 12, 2, 'e')
    line(b, 3, 3, 12, 3, 'e')
    line(b, 10, 0, 13, 2, 'e')
    line(b, 10, 5, 13, 3, 'e')
    line(b, 3, 11, 12, 11, 'e')
    line(b, 3, 12, 12, 12, 'e')
    return b


def button_font(sign):
    b = blank(16, 15)
    put(b, 1, 2, 'A', 'k', 2)
    put(b, 10, 5, sign, 'r')
    return b


def button_trode(n):
    b = blank(16, 15)
    xs = {1: [7], 2: [4, 10], 4: [2, 6, 10, 14]}[n]
    for x in xs:
        for y in range(2, 11):
            b[y][x] = 'k'
        b[11][x] = 'o'
        b[12][x] = 'o'
    return b


def button_range():
    b = blank(16, 15)
    for i, x in enumerate(range(1, 15, 3)):
        rect(b, x, 5, x + 1, 9, 'k', 'c')
    line(b, 1, 12, 14, 12, 'k')
    line(b, 1, 11, 1, 13, 'k')
    line(b, 14, 11, 14, 13, 'k')
    put(b, 6, 0, 'R', 'b')
    return b


def button_options():
    b = blank(16, 15)
    rect(b, 1, 1, 14, 13, 'k', 'w')
    for y in (4, 7, 10):
        line(b, 3, y, 12, y, 'g')
        rect(b, 5 + (y % 3) * 2, y - 1, 6 + (y % 3) * 2, y + 1, 'k', 'b')
    return b


def button_about():
    b = blank(16, 15)
    put(b, 3, 2, '?', 'b', 2)
    return b


def write_bmp24(path, pixels):
    h, w = len(pixels), len(pixels[0])
    row = (w * 3 + 3) & ~3
    data = bytearray()
    for y in range(h - 1, -1, -1):
        line_ = bytearray()
        for x in range(w):
            r, g, b = pixels[y][x]
            line_ += bytes((b, g, r))
        line_ += b'\0' * (row - len(line_))
        data += line_
    header = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, 'wb') as f:
        f.write(b'BM' + struct.pack('<IHHI', 14 + len(header) + len(data), 0, 0, 14 + len(header)))
        f.write(header + data)


def toolbar():
    buttons = [button_new(), button_open(), button_save(), button_cross('R'), button_cross('O'),
               button_cross('B'), button_cross('A'), button_resend(), button_font('+'), button_font('-'),
               button_trode(1), button_trode(2), button_trode(4), button_range(), button_options(), button_about()]
    strip = [[COLOURS[buttons[i // 16][y][i % 16]] for i in range(16 * len(buttons))] for y in range(15)]
    write_bmp24(os.path.join(HERE, 'toolbar.bmp'), strip)


# ---- cursors: 32x32 monochrome, an arrow with a tag beside its point ----
ARROW = [
    "#", "##", "#w#", "#ww#", "#www#", "#wwww#", "#wwwww#", "#wwwwww#", "#wwwwwww#", "#wwwwwwww#",
    "#wwwww#####", "#ww#ww#", "#w# #ww#", "##  #ww#", "#    #ww#", "     #ww#", "      ##",
]


def cursor(path, tag):
    # '#' black, 'w' white, anything else transparent.
    img = [[' '] * 32 for _ in range(32)]
    for y, row in enumerate(ARROW):
        for x, p in enumerate(row):
            if p in '#w':
                img[y][x] = p
    # the tag: white box with a black border and the glyph doubled
    l, t = 12, 14
    wide = 4 * 2 * len(tag) + 3
    for y in range(t, t + 15):
        for x in range(l, l + wide):
            img[y][x] = '#' if y in (t, t + 14) or x in (l, l + wide - 1) else 'w'
    g = blank(32, 32, ' ')
    put(g, l + 2, t + 2, tag, '#', 2)
    for y in range(32):
        for x in range(32):
            if g[y][x] == '#':
                img[y][x] = '#'
    xor = bytearray()
    andm = bytearray()
    for y in range(31, -1, -1):
        xb = ab = 0
        xrow = bytearray()
        arow = bytearray()
        for x in range(32):
            p = img[y][x]
            xb = (xb << 1) | (1 if p == 'w' else 0)
            ab = (ab << 1) | (1 if p == ' ' else 0)
            if x % 8 == 7:
                xrow.append(xb)
                arow.append(ab)
                xb = ab = 0
        xor += xrow
        andm += arow
    header = struct.pack('<IiiHHIIiiII', 40, 32, 64, 1, 1, 0, len(xor) + len(andm), 0, 0, 2, 0)
    palette = bytes((0, 0, 0, 0, 255, 255, 255, 0))
    image = header + palette + xor + andm
    with open(path, 'wb') as f:
        f.write(struct.pack('<HHH', 0, 2, 1))
        f.write(struct.pack('<BBBBHHII', 32, 32, 0, 0, 0, 0, len(image), 6 + 16))
        f.write(image)


# ---- icon: 32x32, 24 bits: a box with a reference row and channel cells ----
def icon(path):
    ref = [(128, 255, 255), (255, 255, 128), (128, 255, 128), (192, 192, 255), (255, 128, 32), (255, 64, 64),
           (0, 128, 255)]
    px = [[(128, 128, 192)] * 32 for _ in range(32)]
    for y in range(32):
        for x in range(32):
            if x in (0, 31) or y in (0, 31):
                px[y][x] = (0, 0, 0)
    for r in range(7):
        for y in range(3, 8):
            for x in range(2 + r * 4, 5 + r * 4):
                px[y][x] = ref[r]
    for row in range(5):
        for col in range(5):
            colour = ref[(row + col) % 7] if (row * 5 + col) % 3 else (192, 192, 192)
            for y in range(10 + row * 4, 13 + row * 4):
                for x in range(3 + col * 6, 8 + col * 6):
                    px[y][x] = colour
    xor = bytearray()
    for y in range(31, -1, -1):
        for x in range(32):
            r, g, b = px[y][x]
            xor += bytes((b, g, r))
    andm = bytes(32 * 4)
    header = struct.pack('<IiiHHIIiiII', 40, 32, 64, 1, 24, 0, len(xor) + len(andm), 0, 0, 0, 0)
    image = header + xor + andm
    with open(path, 'wb') as f:
        f.write(struct.pack('<HHH', 0, 1, 1))
        f.write(struct.pack('<BBBBHHII', 32, 32, 0, 0, 1, 24, len(image), 6 + 16))
        f.write(image)


if __name__ == '__main__':
    toolbar()
    for r in range(7):
        cursor(os.path.join(HERE, 'ref%d.cur' % (r + 1)), str(r + 1))
    cursor(os.path.join(HERE, 'spike.cur'), 'S')
    cursor(os.path.join(HERE, 'fp.cur'), 'F')
    cursor(os.path.join(HERE, 'bnc.cur'), 'B')
    cursor(os.path.join(HERE, 'out.cur'), 'O')
    icon(os.path.join(HERE, 'jorn.ico'))
