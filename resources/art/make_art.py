#!/usr/bin/env python3
"""Draws the ticker's icons and bitmaps and writes them as .ico/.bmp next to marquella.rc.

Plain Python 3, no packages: every picture is a grid of palette letters below, and the file
bytes (BMP 24-bit for bitmaps, 16-colour ICO for icons) are written by hand. Run it after
changing a picture and commit its outputs:  python3 resources/art/make_art.py
"""
import os
import struct

OUT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

# The 16 colours of the standard VGA palette; icons must use only these.
VGA = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
# Letters used in the pictures -> VGA index ('.' is transparent in icons, white in bitmaps).
PALETTE = {"K": 0, "r": 1, "b": 4, "g": 8, "s": 7, "R": 9, "B": 12, "W": 15, "Y": 11, ".": 15}

# 5 x 7 capitals for the logo.
FONT = {
    "M": ["#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"],
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "Q": [".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"],
    "U": ["#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
}


def blank(width, height, fill="."):
    return [[fill] * width for _ in range(height)]


def logo():
    """Bitmap 105, 109 x 13: a red badge with two chevrons, then the name in dark blue."""
    img = blank(109, 13)
    for y in range(13):
        for x in range(13):
            corner = (x in (0, 12)) and (y in (0, 12))
            img[y][x] = "." if corner else "R"
    for y in range(3, 10):  # two white chevrons pointing right
        d = abs(y - 6)
        for x0 in (2, 6):
            for w in range(2):
                img[y][x0 + (3 - d) + w] = "W"
    x = 17
    for letter in "MARQUELLA":
        for row, bits in enumerate(FONT[letter]):
            for col, bit in enumerate(bits):
                if bit == "#":
                    img[3 + row][x + col] = "b"
                    img[3 + row][x + col + 1] = "b"  # bold: each stroke two pixels wide
        x += 10
    return img


def separator():
    """Bitmap 109, 34 x 13: a slanted stroke from the lower left to the upper right."""
    img = blank(34, 13)
    for y in range(13):
        left = 10 + (12 - y)  # one pixel to the right per row upwards
        for x in range(left, left + 4):
            img[y][x] = "R" if x < left + 3 else "r"
    return img


def bullet():
    """Bitmap 106, 13 x 13: a grey square bullet."""
    img = blank(13, 13)
    for y in range(3, 10):
        for x in range(3, 10):
            img[y][x] = "g" if y in (3, 9) or x in (3, 9) else "s"
    return img


def expander(opened):
    """Bitmaps 113 (open group, a minus) and 114 (closed group, a plus), 16 x 16."""
    img = blank(16, 16)
    for y in range(3, 13):
        for x in range(3, 13):
            if y in (3, 12) or x in (3, 12):
                img[y][x] = "g"
    for x in range(5, 11):
        img[7][x] = img[8][x] = "K"
    if not opened:
        for y in range(5, 11):
            img[y][7] = img[y][8] = "K"
    return img


def app_icon(background):
    """Icons 100 and 101, 16 x 16: a rounded badge with a white 'M'."""
    img = blank(16, 16)
    for y in range(1, 15):
        for x in range(1, 15):
            if (x in (1, 14)) and (y in (1, 14)):
                continue
            img[y][x] = background
    for row, bits in enumerate(FONT["M"]):
        for col, bit in enumerate(bits):
            if bit == "#":
                img[4 + row][3 + 2 * col] = "W"
                img[4 + row][4 + 2 * col] = "W"
    # A scroll line under the letter, as on the strip.
    for x in range(3, 13):
        img[12][x] = "Y"
    return img


def write_bmp(name, img):
    height, width = len(img), len(img[0])
    stride = (width * 3 + 3) & ~3
    pixels = bytearray()
    for row in reversed(img):  # bottom-up
        line = bytearray()
        for ch in row:
            r, g, b = VGA[PALETTE[ch]]
            line += bytes((b, g, r))
        line += b"\0" * (stride - len(line))
        pixels += line
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(head + info + pixels)


def write_ico(name, img):
    height, width = len(img), len(img[0])
    xor = bytearray()
    mask = bytearray()
    for row in reversed(img):
        line = bytearray()
        for x in range(0, width, 2):
            hi = PALETTE[row[x]] if row[x] != "." else 0
            lo = PALETTE[row[x + 1]] if row[x + 1] != "." else 0
            line.append(hi << 4 | lo)
        line += b"\0" * (((width * 4 + 31) // 32) * 4 - len(line))
        xor += line
        bits = bytearray((width + 7) // 8)
        for x, ch in enumerate(row):
            if ch == ".":
                bits[x // 8] |= 0x80 >> (x % 8)
        bits += b"\0" * (((width + 31) // 32) * 4 - len(bits))
        mask += bits
    palette = b"".join(bytes((b, g, r, 0)) for r, g, b in VGA)
    info = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 4, 0, len(xor) + len(mask), 0, 0, 16, 0)
    image = info + palette + xor + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", width, height, 16, 0, 1, 4, len(image), 6 + 16)
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(directory + entry + image)


def main():
    write_ico("app.ico", app_icon("B"))
    write_ico("tray.ico", app_icon("R"))
    write_bmp("logo.bmp", logo())
    write_bmp("bullet.bmp", bullet())
    write_bmp("separator.bmp", separator())
    write_bmp("group_open.bmp", expander(True))
    write_bmp("group_closed.bmp", expander(False))


if __name__ == "__main__":
    main()
