#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_offsets: the first byte chooses the form (0 an offsets
file, 1 the payload of a last-path block "WEOO"/"WEOE", 2 a group id as the file writes it),
the rest is its content: files with groups of several items, the same id twice, missing
attributes and sides, sides in other letter case, entities, accented and long ids, a file
cut before its end tags, one that is no XML; blocks of 0, 100, 260 and 300 bytes with and
without a zero; ids with the five XML characters and long ones.

Run from anywhere; the files go to corpus/offsets/ beside this script.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "offsets")


def item(kind, index, sides=None):
    sides = sides or [("left", 1, "0.0100"), ("right", 0, "0.0000"), ("bottom", 1, "-0.0200"), ("top", 0, "0")]
    body = "".join('<%s is="%d" off="%s"/>\n' % s for s in sides)
    return '<offitem layertype="%s" layerind="%d">\n%s</offitem>\n' % (kind, index, body)


def group(gid, items):
    return '<offsetgroup id="%s">\n%s</offsetgroup>\n' % (gid, "".join(items))


def offitems(groups, close=True):
    return ("<offitems>\n" + "".join(groups) + ("</offitems>\n" if close else "")).encode("utf-8")


FILES = {
    "three": offitems([group("A", [item("ext", -1), item("core", 0), item("int", 1)]),
                       group("b", [item("core", 0)]), group("C", [])]),
    "same_id": offitems([group("A", [item("one", 0)]), group("A", [item("two", 0), item("three", 1)])]),
    "missing": offitems([group("A", [item("ext", 0, [("left", 1, "0")])]),
                         '<offsetgroup><offitem layertype="x" layerind="0"/></offsetgroup>\n',
                         group("B", ['<offitem layerind="0"><left is="1" off="0"/></offitem>'])]),
    "cases": offitems([group("A", [item("ext", 0, [("LEFT", 2, "0.00004"), ("Right", 0, "1e3"),
                                                   ("bottom", -1, "nan"), ("top", 1, "inf")])])]),
    "entities": offitems([group("A&amp;&quot;B&lt;&gt;&apos;", [item("t&amp;", 0)]),
                          group("\u00e4\u00f6 \u20ac", [item("\u00e9", 2)])]),
    "huge": offitems([group("H", [item("core", 0, [("left", 1, "-1e308"), ("right", 1, "1.7976931348623157e308"),
                                                   ("bottom", 1, "4.9e-324"), ("top", 1, "-0")])])]),
    "deep": b"<a>" * 40 + b"<offitems>" + group("D", []).encode(),
    "long": offitems([group("x" * 300, [item("y" * 300, 0)])]),
    "cut": offitems([group("A", [item("core", 0)]), '<offsetgroup id="B">'], close=False),
    "other_root": b"<root><other/><OffsetGroup id='X'/>" + group("Z", []).encode() + b"</root>",
    "not_xml": b"not xml <<",
}
BLOCKS = {
    "block_empty": b"",
    "block_100": b"c:\\x\\" + b"p" * 95,
    "block_zero": b"c:\\woxout\\own\\three.xml" + b"\0" * (260 - 24),
    "block_260": b"p" * 260,
    "block_300": b"q" * 300,
}
IDS = {
    "id_plain": b"Wall offsets",
    "id_xml": b"A&\"B<'>",
    "id_long": b"\"" * 60,
    "id_accents": "\u00e4\u00f6".encode("cp1252"),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, data in FILES.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(b"\0" + data)
    for name, data in BLOCKS.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(b"\1" + data)
    for name, data in IDS.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(b"\2" + data)


if __name__ == "__main__":
    main()
