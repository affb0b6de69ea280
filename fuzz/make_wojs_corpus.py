#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_wojs: a version byte and the join-to-side dialog's record
"WOJS" as the dialog writes it (a tenon with a double tenon, a hidden shoe), a short one, a
longer block, another version, codes outside their popups, a shoe id without its terminator,
a length that is not a number, and an empty block.

Run from anywhere; the files go to corpus/wojs/ beside this script.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "wojs")


def put(buf, offset, fmt, *values):
    struct.pack_into("<" + fmt, buf, offset, *values)


def record(kind, shoe=b"", anchor=3, join_to=0, anchor_side=1, double=0):
    buf = bytearray(264)
    put(buf, 0, "i", kind)
    put(buf, 8, "d", 50.0)
    put(buf, 48, "dddd", 0.05, 0.02, 0.02, 0.01)
    put(buf, 112, "d", 0.7853981633974483)
    buf[120] = 1
    buf[124] = 1
    buf[125] = 1
    buf[128:128 + len(shoe)] = shoe
    put(buf, 164, "i", anchor_side)
    put(buf, 176, "i", anchor)
    buf[181] = join_to & 0xFF
    buf[216] = double
    put(buf, 224, "d", 0.1)
    return bytes(buf)


TENON = record(1, anchor=2, join_to=2, double=1)
SEEDS = {
    "tenon": b"\x00" + TENON,
    "shoe": b"\x00" + record(3, b"S100", anchor_side=4),
    "short_56": b"\x00" + TENON[:56],
    "longer": b"\x00" + TENON + b"tail",
    "version_1": b"\x01" + TENON,
    "codes_outside": b"\x00" + record(9, anchor=99, join_to=5, anchor_side=7),
    "shoe_unterminated": b"\x00" + record(3, b"X" * 24),
    "len_nan": b"\x00" + TENON[:48] + struct.pack("<Q", 0x7FF8000000000000) + TENON[56:],
    "empty": b"\x00",
}

os.makedirs(OUT, exist_ok=True)
for name, data in SEEDS.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
