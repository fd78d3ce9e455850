#!/usr/bin/env python3
"""Writes a binary STL shaped like a lithophane: a plate 160 x 100 mm whose top is a relief
0.8 to 3 mm thick on a grid of columns x rows squares, closed by walls and a flat bottom.

Lithophane makers print such plates from pictures at a few hundredths of a millimetre per
pixel: most facets are tiny, nearly flat and face up. The defaults give 20,026,000 facets
(about 1 GB).
Usage: lithophane.py out.stl [columns rows]
"""
import math
import struct
import sys

WIDTH = 160.0
DEPTH = 100.0
RECORD = struct.Struct("<12fH")


def f32(value):
    return struct.unpack("<f", struct.pack("<f", value))[0]


def thickness(x, y):
    """A picture's worth of shapes: soft round blobs, a wave and a fine grain of paper."""
    u, v = x / WIDTH, y / DEPTH
    shade = 0.5 + 0.25 * math.sin(7.0 * u + 2.0 * math.cos(5.0 * v)) * math.cos(6.0 * v)
    shade += 0.2 * math.exp(-((u - 0.3) ** 2 + (v - 0.6) ** 2) * 40.0)
    shade -= 0.2 * math.exp(-((u - 0.7) ** 2 + (v - 0.35) ** 2) * 25.0)
    shade += 0.03 * math.sin(x * 37.1) * math.sin(y * 41.3)
    return 0.8 + 2.2 * min(1.0, max(0.0, shade))


def normal(a, b, c):
    u = (b[0] - a[0], b[1] - a[1], b[2] - a[2])
    w = (c[0] - a[0], c[1] - a[1], c[2] - a[2])
    n = (u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0])
    length = math.sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2])
    return (n[0] / length, n[1] / length, n[2] / length) if length > 0 else (0.0, 0.0, 0.0)


def write(out, a, b, c):
    out.write(RECORD.pack(*normal(a, b, c), *a, *b, *c, 0))


def main():
    if len(sys.argv) not in (2, 4):
        sys.exit(__doc__)
    columns, rows = (int(sys.argv[2]), int(sys.argv[3])) if len(sys.argv) == 4 else (4000, 2500)
    xs = [f32(WIDTH * i / columns) for i in range(columns + 1)]
    ys = [f32(DEPTH * j / rows) for j in range(rows + 1)]
    count = 2 * columns * rows + 2 * 2 * (columns + rows) + 2 * (columns + rows)
    with open(sys.argv[1], "wb") as out:
        out.write(b"lithophane-like height field".ljust(80, b" "))
        out.write(struct.pack("<I", count))
        pack = RECORD.pack
        below = [f32(thickness(x, ys[0])) for x in xs]
        first_row = below
        left, right = [below[0]], [below[-1]]
        for j in range(rows):
            y0, y1 = ys[j], ys[j + 1]
            above = [f32(thickness(x, y1)) for x in xs]
            left.append(above[0])
            right.append(above[-1])
            records = []
            for i in range(columns):
                x0, x1 = xs[i], xs[i + 1]
                za, zb, zc, zd = below[i], below[i + 1], above[i + 1], above[i]
                dx, dy = x1 - x0, y1 - y0
                # (x0,y0)-(x1,y0)-(x1,y1) and (x0,y0)-(x1,y1)-(x0,y1), both facing up.
                n = (-(zb - za) * dy, -(zc - zb) * dx, dx * dy)
                s = 1.0 / math.sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2])
                records.append(pack(n[0] * s, n[1] * s, n[2] * s,
                                    x0, y0, za, x1, y0, zb, x1, y1, zc, 0))
                n = (-(zc - zd) * dy, -(zd - za) * dx, dx * dy)
                s = 1.0 / math.sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2])
                records.append(pack(n[0] * s, n[1] * s, n[2] * s,
                                    x0, y0, za, x1, y1, zc, x0, y1, zd, 0))
            out.write(b"".join(records))
            below = above
        last_row = below
        # The walls, going round the plate anticlockwise seen from above, each square of wall
        # split along its diagonal; the bottom a fan about its middle, facing down.
        ring = [(xs[i], ys[0], first_row[i]) for i in range(columns)]
        ring += [(xs[columns], ys[j], right[j]) for j in range(rows)]
        ring += [(xs[i], ys[rows], last_row[i]) for i in range(columns, 0, -1)]
        ring += [(xs[0], ys[j], left[j]) for j in range(rows, 0, -1)]
        centre = (f32(WIDTH / 2), f32(DEPTH / 2), 0.0)
        for k, top in enumerate(ring):
            nxt = ring[(k + 1) % len(ring)]
            low, low_next = (top[0], top[1], 0.0), (nxt[0], nxt[1], 0.0)
            write(out, low, low_next, nxt)
            write(out, low, nxt, top)
            write(out, centre, low_next, low)


if __name__ == "__main__":
    main()
