#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_wogrwolj: each file is a version byte (0 for version 0,
0xF1 for version 1) followed by the stored bytes: the groove dialog's record "WOGR" as the
dialog writes it, its first 16 bytes, a longer block, one whose top oversize is not a number,
one of version 1; the lap dialog's record "WOLJ" as written, its first 20 bytes (a real cut
in two), cut side 7 with adjusting 5, and an empty block.

Run from anywhere; the files go to corpus/wogrwolj/ beside this script.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "wogrwolj")


def wogr(top=0.0625, head=bytes([0, 1, 1, 1, 2, 3, 0, 0])):
    return (head + struct.pack("<10d", top, 0.125, 0.25, 0.5, 0.25, -0.125, 0.0625, 2.0, 1.0, 0.5) + bytes(64))


def wolj(side=3, follow=0, adjust=2):
    return struct.pack("<iBb2x5d", side, follow, adjust, 0.5, 0.25, -0.125, 0.0625, 2.0) + bytes(8)


V0 = b"\x00"
SEEDS = {
    "wogr": V0 + wogr(),
    "wogr_short_16": V0 + wogr()[:16],
    "wogr_longer": V0 + wogr() + b"tail" * 4,
    "wogr_top_nan": V0 + wogr()[:8] + struct.pack("<Q", 0x7FF8000000000000) + wogr()[16:],
    "wogr_version_1": b"\xF1" + wogr(),
    "wolj": V0 + wolj(),
    "wolj_short_20": V0 + wolj()[:20],
    "wolj_side_7_adjust_5": V0 + wolj(7, 1, 5),
    "empty": V0,
}

assert len(wogr()) == 152 and len(wolj()) == 56
os.makedirs(OUT, exist_ok=True)
for name, data in SEEDS.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
