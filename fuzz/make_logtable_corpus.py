#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_logtable: a log's old machining tables as the target reads
them (a byte choosing the cut and begin offset, a byte of columns less one, a byte of rows
below 16, the cells as little-endian doubles row by row, then the texts as UTF-16 units, each
ended by a 0 unit): a row of every old form with the texts that carry its kind, rows of the
machining table's codes, a narrow table, and damaged rows.

Run from anywhere; the files go to corpus/logtable/ beside this script.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "logtable")
NAN, INF = float("nan"), float("inf")


def table(cut, rows, texts=(), columns=10):
    data = bytes([cut, columns - 1, len(rows)])
    for row in rows:
        row = (list(row) + [0.0] * columns)[:columns]
        data += struct.pack("<%dd" % columns, *row)
    for t in texts:
        data += t.encode("utf-16-le") + b"\0\0"
    return data


old_forms = [
    [4, 0.3, 0.02, 1.8, 0.02, 0.01, 0.04, 0, 1, 0],
    [110, 0.05, 0.02, 0.1, 0.03, 80, 90, 0, 0, 5],
    [210, 0.05, 0.02, 0.1, 0.03, 90, 90, 0, 0, 0],
    [111, 0.1, 0.02, 0.03, 0.04, 0.05, 0.06, 0.07, 0.08, 0.09],
    [211],
    [400, 1.2, 0.05, 0.05, 0.04, 0.1, 0.01, 0.02, 5],
    [401, 2.5, 0.4, 0.02, 0.02, 0.01],
    [302, 0.5, 0.05, 0.01, 0, 1],
    [306, 0.7, 0.02, 3, 2, 0, 90, 0.1, 0.03],
    [],
]
texts = ["groove", "DR", "TS", "3Shoe", "", "DBR", "balk", "", "", ""]
seeds = {
    "old_forms_whole_log": table(0, old_forms, texts),
    "old_forms_upper_half_offset": table(5, old_forms, texts),
    "old_forms_lower_half": table(2, old_forms, texts),
    "narrow_table": table(0, [[110, 0.05], [4, 1, 2]], ["D", "x"], columns=3),
    "damaged_rows": table(0, [[4, NAN, 0.02, INF, 0.02, 0.01, 0.04, 0, 1e300], [400, 1e300, 0, 0, 0, 0, 0, 0, NAN],
                              [111, 0, 0, 0, 0, 0, 0, 0, 0, INF], [NAN, 1, 2]], ["", "T5S", "\u00e4bc", "x"]),
}
os.makedirs(OUT, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
