#!/usr/bin/env python3
"""Writes a binary STL with every facet of the given one cut into four, n times.

The new corners are the midpoints of the sides, so the surface stays where it was; a scan
cut twice has the same short edges in every direction as a denser scan would.
Usage: subdivide.py in.stl out.stl [times]
"""
import struct
import sys


def facets(path):
    with open(path, "rb") as f:
        data = f.read()
    count = struct.unpack_from("<I", data, 80)[0]
    if len(data) < 84 + 50 * count:
        sys.exit(f"{path}: not a binary STL of {count} facets")
    for i in range(count):
        v = struct.unpack_from("<9f", data, 84 + 50 * i + 12)
        yield (v[0:3], v[3:6], v[6:9])


def mid(a, b):
    return tuple(struct.unpack("<3f", struct.pack("<3f", *((x + y) / 2 for x, y in zip(a, b)))))


def split(tris):
    for a, b, c in tris:
        ab, bc, ca = mid(a, b), mid(b, c), mid(c, a)
        yield a, ab, ca
        yield ab, b, bc
        yield ca, bc, c
        yield ab, bc, ca


def normal(a, b, c):
    u = [b[i] - a[i] for i in range(3)]
    v = [c[i] - a[i] for i in range(3)]
    n = (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])
    length = sum(x * x for x in n) ** 0.5
    return tuple(x / length for x in n) if length > 0 else (0.0, 0.0, 0.0)


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    times = int(sys.argv[3]) if len(sys.argv) > 3 else 2
    tris = facets(sys.argv[1])
    for _ in range(times):
        tris = split(tris)
    tris = list(tris)
    with open(sys.argv[2], "wb") as out:
        out.write(b"subdivided".ljust(80, b" "))
        out.write(struct.pack("<I", len(tris)))
        record = struct.Struct("<12fH")
        for a, b, c in tris:
            out.write(record.pack(*normal(a, b, c), *a, *b, *c, 0))


if __name__ == "__main__":
    main()
