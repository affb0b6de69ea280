#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_pagerecords: for each record a selector byte, a version byte
and the block as the pages write it (their defaults, a record with values of its own, a short
and a damaged one), and the convert page's back-link.

Selectors: 0 TBAD, 1 TBBA, 2 TBGR, 3 TBCO, 4 TBAE, 5 TBJE, 6 TBSI, 7 WOJS, 8 WXCO.
Run from anywhere; the files go to corpus/pagerecords/ beside this script.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "pagerecords")


def seed(selector, block, version=0):
    return bytes([selector, version & 0xFF]) + block


def put(buf, offset, fmt, *values):
    struct.pack_into("<" + fmt, buf, offset, *values)
    return buf


def text(buf, offset, value):
    buf[offset:offset + len(value)] = value
    return buf


# "Adjust planks" (112 bytes): gap, cut, end shape, switches, lines, surface, text, positions, font.
adjust = bytearray(112)
put(adjust, 0, "dii", 0.02, 3, 4)
adjust[16:19] = b"\x01\x01\x00"
put(adjust, 24, "ii", 1, 2)
text(adjust, 32, b"Nr <ID>")
put(adjust, 96, "iid", 2, 0, 2.5)

# Balk joints (168 bytes).
balk = bytearray(168)
put(balk, 0, "i", 2)
put(balk, 8, "ddddddd", 50.0, 0.001, 0.002, 0.003, 0.004, 0.005, 0.006)
put(balk, 72, "d", 0.007)
balk[81:83] = b"\x00\x01"
put(balk, 104, "d", 0.006)

# Grooves (272 bytes): switches, ten lengths, the I-beam oversizes.
groove = bytearray(272)
groove[0:6] = b"\x01\x01\x00\x01\x02\x01"
put(groove, 8, "10d", *[0.001 * (i + 1) for i in range(10)])
for part in range(3):
    put(groove, 152 + 40 * part, "ddddB", 0.01, 0.0, 0.002, 0.004, part & 1)

# Converting elements (304 bytes).
convert = bytearray(304)
text(convert, 0, b"C24")
put(convert, 32, "iiii", 2, 0, 1, 1)
text(convert, 48, b"Structure")

# Adding and editing planks (2744 bytes) with two presets.
plankdef = bytearray(2744)
text(plankdef, 0, b"C24")
put(plankdef, 32, "dd", 0.1, 0.05)
put(plankdef, 52, "idddd", 1, 0.25, 1.0, 0.0, 0.0)
text(plankdef, 88, b"Walls")
put(plankdef, 216, "d", 6.0)
plankdef[256] = 2
plankdef[260:263] = b"\x08\x03\x01"
text(plankdef, 264, b"P1")
for i, name in enumerate([b"P1", b"P2"]):
    at = 344 + 120 * i
    text(plankdef, at, name)
    text(plankdef, at + 32, b"C24")
    put(plankdef, at + 64, "ddd", 0.1 + i, 0.05, 6.0)

# Joint settings (264 bytes): a dovetail with its shoe id.
joint = bytearray(264)
put(joint, 0, "iid", 2, 1, 50.0)
put(joint, 48, "9d", 0.05, 0.05, 0.05, 0.01, 0.0225, 0.003, 0.001, 0.0, 0.2)
joint[120] = 1
text(joint, 128, b"SHOE-12")
put(joint, 184, "d", 0.05)

guid = bytes(range(1, 17))
seeds = {
    "adjust": seed(0, bytes(adjust)),
    "adjust_short": seed(0, bytes(adjust[:17])),
    "adjust_nan_gap": seed(0, bytes(put(bytearray(adjust), 0, "d", float("nan")))),
    "balk": seed(1, bytes(balk)),
    "balk_other_version": seed(1, bytes(balk), 1),
    "groove": seed(2, bytes(groove)),
    "groove_short": seed(2, bytes(groove[:32])),
    "convert": seed(3, bytes(convert)),
    "plankdef": seed(4, bytes(plankdef)),
    "plankdef_short": seed(4, bytes(plankdef[:40])),
    "joinend": seed(5, struct.pack("<d", 0.003)),
    "joint_tbsi": seed(6, bytes(joint)),
    "joint_wojs": seed(7, bytes(joint)),
    "joint_inf": seed(7, bytes(put(bytearray(joint), 48, "d", float("inf")))),
    "link": seed(8, guid + bytes(16)),
    "link_short": seed(8, guid[:15]),
}
os.makedirs(OUT, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
