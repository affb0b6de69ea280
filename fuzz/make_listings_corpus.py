#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_listings: the listings page's record "TBLI" as the page writes
it, short, unterminated and longer than 72 bytes, a preference record with a CNC script name
and one without terminator (selector 0); script tables (selector 1 gtblListings, 2 gTblCncErr)
in the target's encoding: a complete definition, one without nSorting, a definition list
ended by a number, a full error entry, one with a malformed GUID and an empty table.

Run from anywhere; the files go to corpus/listings/ beside this script.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "listings")

KEYS = ["strName", "strUIClass", "strOnInitFunc", "strOnSaveListFunc", "strFilterFunc",
        "nSorting", "nAllowSameId", "nCollectElem", "guid", "logid", "pos", "text"]


def text(s):
    b = s.encode()
    return bytes([1, len(b)]) + b


def number(v):
    return bytes([0]) + struct.pack("<d", v)


def table(fields):
    out = bytes([5, len(fields)])
    for key, value in fields:
        if isinstance(key, int):
            out += bytes([0, key - 1])
        else:
            out += bytes([1, KEYS.index(key)])
        out += value
    return out


def tbli(whole, listing, writer):
    return bytes([whole]) + bytes(7) + listing.encode().ljust(32, b"\0") + writer.encode().ljust(32, b"\0")


DEF = table([("strName", text("Material list")), ("strOnInitFunc", text("OnInit")),
             ("strOnSaveListFunc", text("")), ("nSorting", number(1))])
NO_SORT = table([("strName", text("x")), ("strOnInitFunc", text("")), ("strOnSaveListFunc", text(""))])
ERR = table([("guid", bytes([4])), ("logid", text("P12")), ("pos", number(1.2344)),
             ("text", text("drill too deep"))])
BAD_GUID = table([("guid", text("not a guid")), ("text", text("t"))])

prefs = bytearray(896)
prefs[312:312 + 20] = b"WoxbuilderCncSaw.lua"
SEEDS = {
    "tbli": b"\0" + tbli(1, "Material list", "Woxbuilder CNC"),
    "tbli_short": b"\0" + tbli(0, "Cut list", "")[:20],
    "tbli_unterminated": b"\0" + b"\0" + b"x" * 71,
    "tbli_longer": b"\0" + b"\1" + b"y" * 100,
    "prefs": b"\0" + bytes(prefs),
    "prefs_unterminated": b"\0" + b"z" * 896,
    "defs": b"\1" + table([(1, DEF), (2, DEF)]),
    "defs_missing": b"\1" + table([(1, DEF), (2, NO_SORT)]),
    "defs_ended": b"\1" + table([(1, DEF), (2, number(7)), (3, DEF)]),
    "cncerr": b"\2" + table([(1, ERR), (2, table([("text", text("only"))]))]),
    "cncerr_badguid": b"\2" + table([(1, BAD_GUID)]),
    "cncerr_nan": b"\2" + table([(1, table([("pos", number(float("nan")))]))]),
    "empty_table": b"\2" + table([]),
}

os.makedirs(OUT, exist_ok=True)
for name, data in SEEDS.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
