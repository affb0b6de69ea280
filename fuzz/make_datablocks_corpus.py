#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_datablocks: configuration files and bare stores.

Run from anywhere; the files go to corpus/datablocks/ beside this script.
"""
import os
import struct

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "datablocks")
WIN, MAC = 22359, 19789


def block(tag, payload, version, order="<"):
    padded = (len(payload) + 7) // 8 * 8
    head = tag + struct.pack(order + "iih", len(payload), version, WIN) + b"\0\0" + struct.pack(order + "ii", padded, 0)
    return head + payload + b"\0" * (padded - len(payload))


def store(blocks, order="<", index=0, fmt=1):
    if fmt == 0:
        return struct.pack(order + "ii", 0, index) + b"".join(blocks)
    return struct.pack(order + "ii", 1, index) + b"\0" * 16 + b"cAcAdEd\0" + b"".join(blocks)


def cfg(body, order="<", sign=WIN):
    return struct.pack(order + "Iiii", 0xB86372AF, sign, 0, len(body)) + body


def strings(items):
    body = b"".join(struct.pack("<i", len(s)) + s for s in items)
    total = (16 + len(body) + 7) // 8 * 8
    data = struct.pack("<ii", len(items), total) + b"\0" * 8 + body
    return data + b"\0" * (total - len(data))


prefs = bytes(range(64))
seeds = {
    "cfg_three_blocks": cfg(store([block(b"WXS1", prefs, 3), block(b"TB01", b"tool", 1), block(b"WCxx", b"", 2)])),
    "cfg_string_list": cfg(store([block(b"WEET", strings([b"template", b"", b"Wand 12cm"]), 1)])),
    "cfg_big_endian": cfg(store([block(b"WXS1", b"abcdefghij", 4, ">")], ">"), ">", MAC),
    "cfg_empty_last_block": cfg(store([block(b"WXS1", b"abc", 1), block(b"WXEU", b"", 1)])),
    "store_element": store([block(b"WXES", b"\1\2\3\4", 2), block(b"WXRE", strings([b"{0}", b"ref"]), 1)], index=7),
    "store_format0": store([block(b"WXES", b"old", 1)], fmt=0, index=3),
}
os.makedirs(OUT, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
