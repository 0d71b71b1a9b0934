#!/usr/bin/env python3
"""Draws the translation editor's six action icons as 32x32 ICO files.

Run from this folder: python3 draw_icons.py. The icons are plain shapes:
an arrow into a tray (import), a disk (save), a cross (exit), a magnifier
with a plus or a minus (zoom in, zoom out) and a frame with four corner
marks (fit).
"""
import math
import struct

S = 32


def canvas():
    return [[(0, 0, 0, 0) for _ in range(S)] for _ in range(S)]


def put(img, x, y, c):
    if 0 <= x < S and 0 <= y < S:
        img[y][x] = c


def rect(img, x0, y0, x1, y1, c):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            put(img, x, y, c)


def line(img, x0, y0, x1, y1, c, w=2):
    n = max(abs(x1 - x0), abs(y1 - y0)) * 2 + 1
    for i in range(n + 1):
        t = i / n
        x = x0 + (x1 - x0) * t
        y = y0 + (y1 - y0) * t
        for dx in range(-(w // 2), w - w // 2):
            for dy in range(-(w // 2), w - w // 2):
                put(img, int(round(x)) + dx, int(round(y)) + dy, c)


def ring(img, cx, cy, r, w, c):
    for y in range(S):
        for x in range(S):
            d = math.hypot(x - cx, y - cy)
            if r - w <= d <= r:
                put(img, x, y, c)


BLUE = (40, 90, 200, 255)
DARK = (40, 40, 50, 255)
RED = (200, 40, 40, 255)
GREEN = (40, 150, 70, 255)
GREY = (150, 150, 160, 255)
WHITE = (250, 250, 250, 255)


def import_icon():
    img = canvas()
    rect(img, 4, 22, 27, 27, GREY)
    line(img, 16, 3, 16, 19, GREEN, 4)
    for i in range(7):
        line(img, 16 - i, 19 - i, 16 + i, 19 - i, GREEN, 1)
    return img


def save_icon():
    img = canvas()
    rect(img, 4, 4, 27, 27, BLUE)
    rect(img, 9, 4, 22, 12, WHITE)
    rect(img, 18, 6, 20, 10, DARK)
    rect(img, 8, 17, 23, 27, WHITE)
    return img


def exit_icon():
    img = canvas()
    line(img, 6, 6, 25, 25, RED, 4)
    line(img, 25, 6, 6, 25, RED, 4)
    return img


def magnifier(sign):
    img = canvas()
    ring(img, 13, 13, 10, 3, DARK)
    line(img, 20, 20, 28, 28, DARK, 4)
    line(img, 9, 13, 17, 13, BLUE, 2)
    if sign == '+':
        line(img, 13, 9, 13, 17, BLUE, 2)
    return img


def fit_icon():
    img = canvas()
    rect(img, 9, 9, 22, 22, GREY)
    for (x, y, dx, dy) in ((3, 3, 1, 1), (28, 3, -1, 1), (3, 28, 1, -1), (28, 28, -1, -1)):
        line(img, x, y, x + 6 * dx, y, DARK, 2)
        line(img, x, y, x, y + 6 * dy, DARK, 2)
    return img


def write_ico(path, img):
    # One 32x32 image, 32 bits per pixel, bottom-up rows, then the AND mask.
    pixels = b''.join(struct.pack('BBBB', b, g, r, a)
                      for row in reversed(img) for (r, g, b, a) in row)
    mask_row = (S + 31) // 32 * 4
    mask = b''.join(
        bytes(int(''.join('0' if img[S - 1 - y][x][3] else '1' for x in range(i * 8, i * 8 + 8)), 2)
              for i in range(S // 8)) + b'\0' * (mask_row - S // 8)
        for y in range(S))
    header = struct.pack('<IiiHHIIiiII', 40, S, 2 * S, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    data = header + pixels + mask
    icondir = struct.pack('<HHH', 0, 1, 1)
    entry = struct.pack('<BBBBHHII', S, S, 0, 0, 1, 32, len(data), 6 + 16)
    with open(path, 'wb') as f:
        f.write(icondir + entry + data)


for name, img in (('Import', import_icon()), ('Save', save_icon()), ('Exit', exit_icon()),
                  ('ZoomIn', magnifier('+')), ('ZoomOut', magnifier('-')), ('ZoomFit', fit_icon())):
    write_ico('TranslatorSkin/%s.ico' % name, img)
