#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_mctable: machining tables as the target reads them (a byte of
columns less one, a byte of rows below 16, the cells as little-endian doubles row by row, then the texts
as UTF-16 units, each ended by a 0 unit). A machining of every class as a user has it on a
plank, rows of unknown codes and zero rows, a table of ten columns, and the damaged rows of
the unit tests: nail rows whose side is no number, infinite or beyond every integer.

Run from anywhere; the files go to corpus/mctable/ beside this script.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "mctable")
NAN, INF = float("nan"), float("inf")


def table(rows, texts=(), columns=16):
    data = bytes([columns - 1, len(rows)])
    for row in rows:
        row = (list(row) + [0.0] * columns)[:columns]
        data += struct.pack("<%dd" % columns, *row)
    for t in texts:
        data += t.encode("utf-16-le") + b"\0\0"
    return data


tenon_end = [90, 90, 0, 0, 0.05, 3, 1, 0, 0.06, 0.04, 0.1]
every_class = [
    [100, 0, 0], [200, 0, 0], [101, 60, 90, 0, 0.01, 0.02], [201, 90, 90], [110, 0.05], [210, 0.05],
    [111], [211], [112] + tenon_end, [212] + tenon_end, [113, 1], [213, 3], [114, 5, 1, 0, 90, 90, 90, 90],
    [214], [301, 0.3, 0.02, 1.8, 0.02, 0.01, 0.04, 0, 1], [302, 1.5, 0.05, 0.01, 0, 3],
    [303, 3, 0.05, 2.5, 0.05, 1, 1, 0.05, 2], [304, 2.2, 0.1, 1, 0.1, 0.01, 4], [305, 1, 0.7, 0.5],
    [306, 0.7, 0.02, 3, 2, 0, 90, 0.1, 0.03, 0, 1], [307, 0.5, 0.05, 1.5, 0.05, 0.1, 0, 1],
    [400, 1.2, 0.05, 0.05, 0.04, 0.1, 0, 0, 0, 2, 1], [401, 2.5, 0.4],
]
seeds = {
    "every_class_1": table(every_class[:12], ["mark %d" % i for i in range(12)]),
    "every_class_2": table(every_class[12:], ["mark %d" % i for i in range(12, len(every_class))]),
    "unknown_and_zero_rows": table([[300] + list(range(1, 16)), [], [999, -1, -2, 1e300], [NAN, 1, 2], []],
                                   ["kept", "", "x", "nan", ""]),
    "ten_columns": table([[302, 0.5, 0.05, 0.01, 0, 1], [999] + list(range(1, 16)), []], ["drill"], columns=10),
    "marking_text": table([[303, 0.5, 0.05, 1.5, 0.05, 2, 2, 0.1, 1], []], ["a<b&\"'>\u00e4\u20ac"]),
}
for side in (NAN, INF, -INF, 1e300, 0, 7):
    seeds["nail_group_side_%s" % side] = table(
        [[302, 0.5, 0.05, 0.01, 0, 1], [306, 0.7, 0.02, 3, 2, 0, 90, 0.1, 0.03, 0, side], []], ["", "damaged"])
    seeds["nail_line_side_%s" % side] = table(
        [[307, 0.5, 0.05, 1.5, 0.05, 0.1, 0, side], [306, 0.7, 0.02, 3, 2, 0, 90, 0.1, 0.03, 0, 1], []])
os.makedirs(OUT, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
