#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_mcrecords: a selector byte (0 WORF, 1 WOMT), a version byte
and the block as the dialogs write it (their defaults, a record with values of its own, a
short one, one with a shape type the dialog does not offer and one with a real that is not a
number).

Run from anywhere; the files go to corpus/mcrecords/ beside this script.
"""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "mcrecords")


def seed(selector, block, version=0):
    return bytes([selector, version & 0xFF]) + block


def worf(switches, shape, a, b, c, h, d, e, f):
    return bytes(switches) + b"\0\0" + struct.pack("<i", shape) + b"\0" * 4 + struct.pack("<7d", a, b, c, h, d, e, f)


def womt(sawn, greater, mat, thickness, height, beams, top, bottom):
    out = bytes([sawn, greater]) + b"\0" * 6 + mat.ljust(32, b"\0")[:32]
    out += struct.pack("<2d", thickness, height) + bytes([beams]) + b"\0" * 7 + struct.pack("<2d", top, bottom)
    return out


SEEDS = {
    "worf_defaults": seed(0, worf([0, 1, 0, 0, 0, 0], 0, 0.05, 0.05, math.pi / 6, 0, 0, 0, 0)),
    "worf_values": seed(0, worf([1, 1, 1, 1, 1, 0], 2, 0.1, 0.2598, math.pi / 4, 0.2, 0.1, math.pi / 4, 0.015)),
    "worf_short": seed(0, worf([1, 0, 1, 0, 0, 0], 1, 0.07, 0, 0, 0, 0, 0, 0)[:24]),
    "worf_bad_type": seed(0, worf([0, 1, 0, 0, 0, 0], 7, 0.05, 0.05, 0.5, 0, 0, 0, 0)),
    "worf_nan": seed(0, worf([0, 1, 0, 0, 0, 0], 0, float("nan"), 0.05, float("inf"), 0, 0, 0, 0)),
    "worf_version1": seed(0, worf([0, 1, 0, 0, 0, 0], 0, 0.05, 0.05, 0.5, 0, 0, 0, 0), 1),
    "womt_zero": seed(1, bytes(80)),
    "womt_values": seed(1, womt(1, 1, b"C24-45x195", 0.045, 0.195, 0, 0.01, -0.01)),
    "womt_long_id": seed(1, womt(0, 0, b"X" * 32, 0.1, 0.2, 1, 0, 0)),
    "womt_short": seed(1, womt(1, 0, b"RAFT", 0.1, 0.2, 0, 0, 0)[:20]),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
