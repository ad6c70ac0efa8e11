#!/usr/bin/env python3
"""Looks at screenshots of the strip for the end-to-end tests (no image packages needed: the
pictures are turned into raw RGB bytes with ImageMagick's convert).

  strip_image.py shift A.png B.png MAX LEFT RIGHT
                                               pixels the picture moved left from A to B
                                               (0..MAX), ignoring LEFT and RIGHT border columns
  strip_image.py count A.png RRGGBB            pixels of exactly that colour
  strip_image.py find A.png TEMPLATE.bmp       x positions where the 24-bit BMP appears
  strip_image.py same A.png B.png              exit 0 when both pictures are equal
"""
import struct
import subprocess
import sys


def load(path):
    w, h = subprocess.run(["identify", "-format", "%w %h", path], check=True,
                          capture_output=True, text=True).stdout.split()
    raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True,
                         capture_output=True).stdout
    w, h = int(w), int(h)
    return w, h, [raw[y * w * 3:(y + 1) * w * 3] for y in range(h)]


def load_bmp(path):
    data = open(path, "rb").read()
    offset, = struct.unpack_from("<I", data, 10)
    w, h = struct.unpack_from("<ii", data, 18)
    bits, = struct.unpack_from("<H", data, 28)
    assert bits == 24, "24-bit BMP expected"
    stride = (w * 3 + 3) & ~3
    rows = []
    for y in range(abs(h)):
        src = y if h < 0 else abs(h) - 1 - y
        row = data[offset + src * stride: offset + src * stride + w * 3]
        rows.append(bytes(b for i in range(w) for b in (row[3 * i + 2], row[3 * i + 1], row[3 * i])))
    return w, abs(h), rows


def shift(a, b, limit, left, right):
    # The strip is a pure translation of itself from one paint to the next, so the right
    # shift makes every row equal; the one with the most equal rows wins.
    w, h, ra = load(a)
    _, _, rb = load(b)
    usable = w - right
    best, best_s = -1, 0
    for s in range(0, limit + 1):
        span = (usable - s - left) * 3
        if span <= 0:
            break
        same = sum(1 for y in range(h)
                   if ra[y][(left + s) * 3:(left + s) * 3 + span] == rb[y][left * 3:left * 3 + span])
        if same > best:
            best, best_s = same, s
    return best_s


def main():
    cmd = sys.argv[1]
    if cmd == "shift":
        print(shift(sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5]), int(sys.argv[6])))
    elif cmd == "count":
        w, h, rows = load(sys.argv[2])
        want = bytes.fromhex(sys.argv[3])
        print(sum(1 for r in rows for i in range(0, w * 3, 3) if r[i:i + 3] == want))
    elif cmd == "find":
        w, h, rows = load(sys.argv[2])
        tw, th, tmpl = load_bmp(sys.argv[3])
        found = []
        for y in range(0, h - th + 1):
            start = 0
            while True:
                x3 = rows[y].find(tmpl[0], start)
                if x3 < 0:
                    break
                if x3 % 3 == 0 and all(rows[y + k][x3:x3 + tw * 3] == tmpl[k] for k in range(th)):
                    found.append(x3 // 3)
                start = x3 + 1
        print(" ".join(str(x) for x in sorted(set(found))))
    elif cmd == "same":
        sys.exit(0 if load(sys.argv[2])[2] == load(sys.argv[3])[2] else 1)


if __name__ == "__main__":
    main()
