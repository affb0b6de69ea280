#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_webo: the boards page's record "WEBO" as the page writes it
(each cut shape and keep value), a one-byte record, a keep value of 3, reserved bytes set, a
longer block and an empty one.

Run from anywhere; the files go to corpus/webo/ beside this script.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "webo")

SEEDS = {
    "line_both": bytes(8),
    "polygon_left": bytes([1, 1]) + bytes(6),
    "line_right": bytes([0, 2]) + bytes(6),
    "one_byte": bytes([1]),
    "keep_3": bytes([0, 3]) + bytes(6),
    "reserved_set": bytes([5, 2]) + bytes([0xFF] * 6),
    "longer": bytes([1, 2]) + bytes(6) + b"tail",
    "empty": b"",
}

os.makedirs(OUT, exist_ok=True)
for name, data in SEEDS.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
