#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_elemrefs: "WXRE" payloads as the target reads them (a byte
choosing the version, 0x81 for version 1 with keep-missing, 0x80 for version 0, then the
payload): no references, one of each family of kinds, a cover reference beside an ordinary
one to the same element, an entry stored twice, a string list, and version 0's short entries.

Run from anywhere; the files go to corpus/elemrefs/ beside this script.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "elemrefs")


def guid(n):
    return bytes([n] * 16)


def ref(kind, target, value=0, flags=0, values=(0, 0, 0), old=False):
    head = struct.pack("<iBB2x", kind, value, flags) + guid(target)
    return head if old else head + struct.pack("<3i", *values)


def strings(texts):
    body = b"".join(struct.pack("<i", len(t)) + t for t in texts)
    total = 16 + len(body)
    total += (-total) % 8
    return struct.pack("<ii8x", len(texts), total) + body + bytes(total - 16 - len(body))


def payload(refs, texts=(), old=False):
    return struct.pack("<Ii", len(refs), 1) + b"".join(refs) + strings(list(texts))


seeds = {
    "none": b"\x81" + payload([]),
    "master_with_projection_number": b"\x81" + payload([ref(2000, 7, value=3, flags=1)]),
    "copies_and_projections": b"\x81" + payload([ref(1000, 2), ref(1002, 3), ref(1003, 4), ref(2001, 5)]),
    "cover_beside_ordinary": b"\x81" + payload([ref(1000, 9), ref(5100, 9), ref(5102, 9, values=(1, 2, 3))]),
    "entry_twice": b"\x81" + payload([ref(3001, 6), ref(3001, 6)]),
    "with_strings": b"\x81" + payload([ref(2002, 8)], [b"group", b"", b"\xe4\xf6"]),
    "version0": b"\x80" + payload([ref(2000, 7, old=True), ref(1002, 1, old=True)]),
    "count_too_large": b"\x81" + struct.pack("<Ii", 0xFFFFFFFF, 1) + ref(1000, 2),
    "unknown_version": b"\x82" + payload([ref(1000, 2)]),
}
os.makedirs(OUT, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
