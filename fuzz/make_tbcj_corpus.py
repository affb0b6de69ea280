#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_tbcj: the cut-and-join record "TBCJ" as the cut page writes
it, as the machining cut dialog writes it for a scarf, a record of 64 bytes, a longer block,
one with a gap that is not a number, and an empty one.

Run from anywhere; the files go to corpus/tbcj/ beside this script.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "tbcj")


def record(kind, cut, gap, follow=0, a=0.0, b=0.0, dia=0.0, drills=0, side=0, mid=0.0, reserved=bytes(16)):
    return (struct.pack("<iid", kind, cut, gap) + bytes([follow]) + bytes(7) +
            struct.pack("<dddiid", a, b, dia, drills, side, mid) + reserved)


SCARF = record(3, 1, 0.01, 1, 0.2, 0.05, 0.012, 2, 3, 0.03, bytes([0xAA] * 16))
SEEDS = {
    "page": record(2, 2, 0.004),
    "scarf": SCARF,
    "short_64": SCARF[:64],
    "longer": SCARF + b"tail",
    "gap_nan": struct.pack("<ii", 1, 2) + struct.pack("<Q", 0x7FF8000000000000) + SCARF[16:],
    "empty": b"",
}

os.makedirs(OUT, exist_ok=True)
for name, data in SEEDS.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
