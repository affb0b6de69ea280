#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_templatepath: the composite dialog's last path record as the
dialog writes it (260 bytes, the path and zeros), a short record, 260 bytes without a zero and a
record longer than the buffer.

Run from anywhere; the files go to corpus/templatepath/ beside this script.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "templatepath")

SEEDS = {
    "written": b"c:\\woxout\\own\\types.xml".ljust(260, b"\0"),
    "short": b"c:\\types.xml".ljust(100, b"\0"),
    "unterminated": b"A" * 260,
    "longer": b"B" * 300,
    "empty": b"",
}

os.makedirs(OUT, exist_ok=True)
for name, data in SEEDS.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
