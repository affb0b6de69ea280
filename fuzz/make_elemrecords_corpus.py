#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_elemrecords: element settings records ("WXES", selector 0)
as the element code writes them, a short record of 600 bytes, a record with text fields of no
terminator; source lists ("WXET", selector 1) of three GUIDs, one stating five but holding
three, counts below 0 and too large for 32 bits, and a list of 15 bytes.

Run from anywhere; the files go to corpus/elemrecords/ beside this script.
"""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "elemrecords")


def settings(type_id=b"", host_layer=b"", tilt=math.pi / 2, written=1):
    rec = bytearray(664)
    rec[0:len(type_id)] = type_id
    struct.pack_into("<d", rec, 40, 1.25)  # bottom level
    struct.pack_into("<d", rec, 120, tilt)
    rec[136:136 + len(host_layer)] = host_layer
    rec[506] = written
    rec[522] = written
    return bytes(rec)


def sources(count, held):
    out = struct.pack("<ii8x", count, 0)
    for i in range(held):
        out += struct.pack("<I12x", i + 1)
    return out


seeds = {
    "wxes_written": b"\x00" + settings(b"TF145-3", "Wände".encode("utf-8")),
    "wxes_old": b"\x02" + settings(b"TF145", written=0),
    "wxes_600": b"\x00" + settings(b"W1")[:600],
    "wxes_no_terminators": b"\x02" + bytes(b"A" * 664),
    "wxet_three": b"\x01" + sources(3, 3),
    "wxet_five_stated": b"\x01" + sources(5, 3),
    "wxet_negative": b"\x01" + sources(-1, 3),
    "wxet_huge": b"\x01" + sources(0x7FFFFFFF, 3),
    "wxet_15_bytes": b"\x03" + bytes(15),
}
os.makedirs(OUT, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
