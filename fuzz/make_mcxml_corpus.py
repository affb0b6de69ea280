#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_mcxml: pasted machining texts, an "mc" element with par0 to
par15 and a text, as the text form writes them: a machining of several classes, the five XML
entities and a text in the code page, values that are no number or infinite, an attribute
missing, a code of 0 and an unknown code.

Run from anywhere; the files go to corpus/mcxml/ beside this script.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "mcxml")


def mc(values, text="", skip=None):
    values = (list(values) + [0] * 16)[:16]
    attrs = "".join(' par%d="%s"' % (i, v) for i, v in enumerate(values) if i != skip)
    return ("<mc%s>%s</mc>\n" % (attrs, text)).encode("cp1252")


seeds = {
    "marking": mc([303, 0.10000000000000001, 0.050000000000000003, 1.5], "a&lt;b&amp;&quot;"),
    "drill": mc([302, 0.5, 0.05, 0.01, 0, 1]),
    "nail_group": mc([306, 0.7, 0.02, 3, 2, 0, 90, 0.1, 0.03, 0, 1]),
    "nail_line_side_nan": mc([307, 0.5, 0.05, 1.5, 0.05, 0.1, 0, "nan"]),
    "nail_group_side_inf": mc([306, 0.7, 0.02, 3, 2, 0, 90, 0.1, 0.03, 0, "inf"]),
    "tenon_ending": mc([212, 90, 90, 0.1, 0, 0, 3, 1, 0, 0.06, 0.04, 0.1, 0.005, 3]),
    "unknown_code": mc([300] + list(range(1, 16)), "kept"),
    "code_page_text": mc([303, 1], "\u00e4\u00f6 \u20ac"),
    "attribute_missing": mc([303, 1, 2], skip=7),
    "code_zero": mc([0]),
    "huge_values": mc([301, 1e300, -1e300, 2, 0, 0.02, 0.05, 0, 1]),
}
os.makedirs(OUT, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
