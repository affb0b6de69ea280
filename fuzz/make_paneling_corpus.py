#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_paneling: paneling XML as the elements file and the board
writer give it (first byte 0), with the readers' edge cases (y1 above y2, a depth of 0.0009,
a point of two numbers, a panel without profile, a missing attribute), and stored iPanelProf
tables (first byte 1: 8-byte little-endian reals) with an unknown header code and a profile
too short.

Run from anywhere; the files go to corpus/paneling/ beside this script.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "paneling")


def panel(y1="0", y2="0.022", points=None, extra=""):
    if points is None:
        points = ["0 0 15", "0.1 0 15", "0.1 0.022 15", "0 0.022 15", "0 0 -1"]
    pts = "".join('<point xym="%s"></point>' % p for p in points)
    return ('<panel %sthickness="0.022" height="0.1" x1="0" x2="0.1" y1="%s" y2="%s"><profile>%s</profile></panel>'
            % (extra, y1, y2, pts))


def paneling(*panels, attrs='thickness="0.022" height="0.1" rot="90.0" id="P-1" name=""'):
    return "<paneling %s>%s</paneling>" % (attrs, "".join(panels))


xml = {
    "one_panel": paneling(panel()),
    "two_panels_ids": paneling(panel(extra='id="a" '), panel(extra='id="b" ')),
    "arc_points": paneling(panel(points=["0 0 79", "0.05 0.01 900", "0 90 4079", "0.1 0 15", "0.1 0.02 15",
                                         "0 0 -1"])),
    "y1_above_y2": paneling(panel("0.03", "0.02")),
    "y1_equal_y2": paneling(panel("0.02", "0.02")),
    "depth_0_0009": paneling(panel("0", "0.0009")),
    "depth_0_001": paneling(panel("0", "0.001")),
    "two_numbers": paneling(panel(points=["0 0 15", "0.1 0 15", "0.1 0.02 15", "0.5 0.5"])),
    "no_profile": paneling('<panel thickness="0.02" height="0.1" x1="0" x2="0.1" y1="0" y2="0.02"/>'),
    "missing_height": paneling('<panel thickness="0.02"/>'),
    "no_panels": paneling(),
    "not_numbers": paneling(panel("nan", "inf", points=["1e999 -1e999 15", "abc 0 1", "+0.1 .5 7"])),
    "comma_decimals": paneling(panel("0,001", "0,022")),
}


def table(*values):
    return bytes([1]) + struct.pack("<%dd" % len(values), *values)


tables = {
    "table_one_panel": table(0.1, 0.022, -101, 0, 0.022, -102, 0, 0.1, -103, 0, 0, 15, 0.1, 0, 15, 0.1, 0.022, 15,
                             0, 0, -100),
    "table_unknown_code": table(1, 2, -105, 0.1, 0.02, -101, 0, 0, 15, 0.1, 0, 15, 0.1, 0.02, 15, 0, 0, -100),
    "table_short_profile": table(0.1, 0.02, -101, 0, 0, 15, 0.1, 0, 15, 0, 0, -100),
    "table_headers_only": table(0.1, 0.02, -101, 0, 0.02, -102),
    "table_partial_triple": table(0.1, 0.02, -101, 0, 0),
}

os.makedirs(OUT, exist_ok=True)
for name, text in xml.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(bytes([0]) + text.encode("utf-8"))
for name, data in tables.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
