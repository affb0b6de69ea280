#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_wodr: the drill tool's record "WODR" as the dialog writes it
in the click mode and in the crossing mode, with the sides 6 and -1, a record of 16 bytes, a
longer block, one with a diameter that is not a number, and an empty one.

Run from anywhere; the files go to corpus/wodr/ beside this script.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "wodr")


def record(mode, side, x, y, depth, diameter):
    return struct.pack("<iidddd", mode, side, x, y, depth, diameter)


CROSSING = record(1, 3, 0.05, 0.03, 0.07, 0.012)
SEEDS = {
    "click": record(0, 0, 0.0, 0.0, 0.03, 0.02),
    "crossing": CROSSING,
    "side_6": record(0, 6, 0.01, 0.02, 0.03, 0.04),
    "side_minus_1": record(0, -1, 0.01, 0.02, 0.03, 0.04),
    "short_16": CROSSING[:16],
    "longer": CROSSING + b"tail",
    "diameter_nan": CROSSING[:32] + struct.pack("<Q", 0x7FF8000000000000),
    "empty": b"",
}

os.makedirs(OUT, exist_ok=True)
for name, data in SEEDS.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
