#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_wocs: the saw dialog's record "WOCS" as the dialog writes it
for a cut by a plane and for a cut by cutters (left 10, right 12), its first 8 bytes, a longer
block, one with a gap and a plane that are not numbers, and an empty one.

Run from anywhere; the files go to corpus/wocs/ beside this script.
"""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "wocs")
NAN = struct.unpack("<d", struct.pack("<Q", 0x7FF8000000000000))[0]


def record(kind, plane1=(0, 0, 0, 0), plane2=(0, 0, 0, 0), gap=0.0, top=0.0, bottom=0.0, left=0.0, right=0.0,
           ends=0.0, follow=1, search=0, surface=1, sides=0):
    return (struct.pack("<ii", kind, 0) + struct.pack("<4d", *plane1) + struct.pack("<4d", *plane2) +
            struct.pack("<6d", gap, top, bottom, left, right, ends) +
            bytes([follow, search, surface, sides]) + bytes(36))


K = math.sqrt(0.5)
BY_PLANE = record(1, (0, K, -K, 2 * K), gap=0.01)
BY_CUTTERS = record(3, left=10, right=12, ends=0.02, search=1, surface=3, sides=1)
SEEDS = {
    "by_plane": BY_PLANE,
    "by_cutters": BY_CUTTERS,
    "short_8": BY_CUTTERS[:8],
    "longer": BY_PLANE + b"tail",
    "not_numbers": struct.pack("<ii", 2, 0) + struct.pack("<4d", NAN, 1, 0, float("inf")) + BY_PLANE[40:72] +
                   struct.pack("<d", NAN) + BY_PLANE[80:],
    "empty": b"",
}

os.makedirs(OUT, exist_ok=True)
for name, data in SEEDS.items():
    assert name == "empty" or name == "short_8" or len(data) >= 160, name
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
