#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_parampoly: parameter polygon tables as the target reads them
(a byte of columns less one, then the cells as little-endian doubles row by row), the tables
of the reader's unit tests: rectangles with and without an edge offset, a hole whose edge
moves, a table of three columns, and damaged cells.

Run from anywhere; the files go to corpus/parampoly/ beside this script.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "parampoly")


def table(rows, columns=4):
    data = bytes([columns - 1])
    for row in rows:
        data += struct.pack("<%dd" % columns, *row[:columns])
    return data


nan, inf = float("nan"), float("inf")
seeds = {
    "rect_no_offset": table([(0, 0, 0, 0), (2, 0, 0, 0), (2, 1, 0, 0), (0, 1, -1, 0)]),
    "rect_first_edge_out": table([(0, 0, 0, 0.1), (2, 0, 0, 0), (2, 1, 0, 0), (0, 1, -1, 0)]),
    "rect_closed_third_edge_in": table([(0, 0, 0, 0), (2, 0, 0, 0), (2, 1, 0, -0.5), (0, 1, 0, 0), (0, 0, -1, 0)]),
    "hole_edge": table([(0, 0, 0, 0), (4, 0, 0, 0), (4, 4, 0, 0), (0, 4, -1, 0),
                        (1, 1, 0, 0), (1, 3, 0, 0), (3, 3, 0, 0.25), (3, 1, -1, 0)]),
    "three_columns": table([(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, -1)], 3),
    "nan_cell": table([(0, 0, 0, 0.1), (2, nan, 0, 0), (2, 1, 0, 0), (0, 1, -1, 0)]),
    "infinite_offset": table([(0, 0, 0, inf), (2, 0, 0, 0), (2, 1, 0, 0), (0, 1, -1, 0)]),
    "huge_point": table([(0, 0, 0, 0.1), (1e300, 0, 0, 0), (2, 1, 0, 0), (0, 1, -1, 0)]),
    "narrow_wedge": table([(0, 0, 0, 0), (10, 0, 0, 1), (10, 1e-9, 0, 0), (0, 1e-9, -1, 0)]),
}
os.makedirs(OUT, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
