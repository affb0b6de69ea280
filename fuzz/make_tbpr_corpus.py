#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_tbpr: the drawing tool's record "TBPR" as the tool writes it,
blocks of 200 and 100 bytes, one without terminator in its name, one cutting a UTF-8 character
at byte 127, one longer than 272 bytes, one with the runtime flags set and an empty block.

Run from anywhere; the files go to corpus/tbpr/ beside this script.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "tbpr")


def tbpr(name, story=0, flags=(0, 0, 0), width=80.0):
    b = name.ljust(128, b"\0")[:128]
    b += struct.pack("<i", story) + bytes([0]) + bytes(flags) + struct.pack("<d", width)
    return b + bytes(128)


FULL = tbpr(b"Drawings", 2, (0, 0, 0), 25.0)
SEEDS = {
    "record": FULL,
    "short_200": FULL[:200],
    "short_100": FULL[:100],
    "unterminated": tbpr(b"n" * 128, 1),
    "utf8_at_127": tbpr(b"a" * 126 + "\u20ac".encode()[:2]),
    "utf8_name": tbpr("Zeichnungen \u00e4\u20ac".encode(), 0, (0, 0, 0), 0.0),
    "flags": tbpr(b"x", 5, (1, 1, 1), float("inf")),
    "longer": FULL + b"tail" * 10,
    "empty": b"",
}

os.makedirs(OUT, exist_ok=True)
for name, data in SEEDS.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
