#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_elemoptions: option and corner blocks ("WXEU", "WESE") as
the element code writes them (two documents, empty documents, a settings text with escapes and
a code-page character in UTF-8), a block of 15 bytes, one stating a size beyond itself, a
negative string length, a string longer than the block, and a document that is not XML.

Run from anywhere; the files go to corpus/elemoptions/ beside this script.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "elemoptions")


def block(strings, count=None, total=None):
    body = b"".join(struct.pack("<i", length) + text for length, text in strings)
    size = 16 + len(body)
    padded = size + (-size) % 8
    head = struct.pack("<ii8x", len(strings) if count is None else count, padded if total is None else total)
    return head + body + b"\0" * (padded - size)


def s(text):
    return (len(text), text)


OPTIONS = (b'<elemoptions>\n\t<option id="A" state="1">x &amp;amp; y \xc3\xa4</option>\n'
           b'\t<option id="B" state="0" />\n</elemoptions>\n')
CORNERS = b'<elemcorners>\n\t<corner1 id="T1" state="1">c</corner1>\n\t<corner2 />\n</elemcorners>\n'

SEEDS = {
    "both": block([s(OPTIONS), s(CORNERS)]),
    "empty": block([s(b""), s(b"")]),
    "options_only": block([s(OPTIONS), s(b"")]),
    "short": b"\x02" + b"\0" * 14,
    "oversized": block([s(OPTIONS), s(CORNERS)], total=4000),
    "negative_second": block([s(OPTIONS), (-5, b"")]),
    "negative_first": block([(-5, b""), s(CORNERS)]),
    "too_long": block([(1000, b"<elemoptions/>")]),
    "not_xml": block([s(b"<elemoptions><option>"), s(CORNERS)]),
    "three_strings": block([s(OPTIONS), s(CORNERS), s(b"<x/>")]),
}

os.makedirs(OUT, exist_ok=True)
for name, data in SEEDS.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
