#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_mcwrite: stored machining tables and a list written over them,
as the target reads them (a byte of kinds, iMc's rows, columns and handle doubles, iMcStr's rows
and columns, the list's row count, iMcStr's handle units; then iMc's cells, iMcStr's units, the
list's rows of sixteen doubles and its texts). Whole tables holding the list, a row less or
more, tables whose handles hold fewer cells or texts than they count, no handles, a NaN cell,
negative counts, ten and twenty columns, tables of the wrong kinds, and lists read from the
table itself.

Run from anywhere; the files go to corpus/mcwrite/ beside this script.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "mcwrite")
NAN = float("nan")

ROWS = [
    [101, 80, 90, 0, 0.01, 0.02],
    [302, 1.0, 0.05, 0.01, 0, 1],
    [303, 0.5, 0.05, 1.5, 0.05, 2, 2, 0.1, 1],
    [300] + list(range(1, 16)),
]
TEXTS = ["", "drill", "a<b", "kept"]


def pad(row, n=16):
    return (list(row) + [0.0] * n)[:n]


def seed(stored_rows, stored_texts, list_rows, list_texts, kinds=0, columns=16, num_rows=None,
         num_cells=None, text_rows=None, text_units=None, text_columns=1, from_table=False):
    cells = b"".join(struct.pack("<%dd" % columns, *pad(r, columns)) for r in stored_rows)
    if num_rows is None:
        num_rows = len(stored_rows)
    if num_cells is None:
        num_cells = len(cells) // 8
    cells = (cells + b"\0" * 8 * num_cells)[:8 * num_cells]
    units = b"".join(t.encode("utf-16-le") + b"\0\0" for t in stored_texts)
    if text_rows is None:
        text_rows = len(stored_texts)
    if text_units is None:
        text_units = len(units) // 2
    units = (units + b"\0" * 2 * text_units)[:2 * text_units]
    if from_table:
        kinds |= 0x40
    head = bytes([kinds, num_rows & 0xFF, columns % 21, num_cells, text_rows & 0xFF, text_columns,
                  len(list_rows), text_units])
    body = b"".join(struct.pack("<16d", *pad(r)) for r in list_rows)
    body += b"".join(t.encode("utf-16-le") + b"\0\0" for t in list_texts)
    return head + cells + units + body


stored = ROWS[:3] + [[]]
stored_texts = TEXTS[:3] + [""]
seeds = {
    "as_stored": seed(stored, stored_texts, ROWS[:3], TEXTS[:3]),
    "as_stored_from_table": seed(stored, stored_texts, [], [], from_table=True),
    "a_row_more": seed(stored, stored_texts, ROWS, TEXTS),
    "a_row_less": seed(stored, stored_texts, ROWS[:2], TEXTS[:2]),
    "empty_list": seed(stored, stored_texts, [], []),
    "other_text": seed(stored, stored_texts, ROWS[:3], ["x", "drill", "a<b"]),
    "short_cells": seed(stored, stored_texts, ROWS[:3], TEXTS[:3], num_cells=40),
    "short_cells_from_table": seed(stored, stored_texts, [], [], num_cells=40, from_table=True),
    "short_texts": seed(stored, stored_texts, ROWS[:3], TEXTS[:3], text_units=8),
    "texts_count_more": seed(stored, stored_texts, ROWS[:3], TEXTS[:3], text_rows=9),
    "no_handles": seed([], [], ROWS[:2], TEXTS[:2], kinds=0x30, num_rows=4, text_rows=4),
    "nan_cell": seed([[302, NAN, 0.05, 0.01, 0, 1], []], ["", ""], [ROWS[1]], [""]),
    "negative_counts": seed(stored, stored_texts, ROWS[:2], TEXTS[:2], num_rows=-3, text_rows=-1),
    "ten_columns": seed([r[:10] for r in stored], stored_texts, ROWS, TEXTS, columns=10),
    "twenty_columns": seed(stored, stored_texts, ROWS[:3], TEXTS[:3], columns=20),
    "two_text_columns": seed(stored, stored_texts + [""] * 4, ROWS[:3], TEXTS[:3], text_columns=2, text_rows=4),
    "integer_table": seed(stored, stored_texts, ROWS[:3], TEXTS[:3], kinds=1),
    "text_as_numbers": seed(stored, stored_texts, ROWS[:3], TEXTS[:3], kinds=2),
    "numbers_as_texts": seed(stored, stored_texts, ROWS[:3], TEXTS[:3], kinds=8),
}
os.makedirs(OUT, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
