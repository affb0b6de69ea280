#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_ibeam: profile tables (iMatProfileTbl) as float64 cells,
little-endian, three a vertex (u, v, 15) and the first vertex again with -1 closing the
contour: the I-beams of the grooves page's tests, a T, a rectangle, two contours, and an I with
a coordinate that is not a number.

Run from anywhere; the files go to corpus/ibeam/ beside this script.
"""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "ibeam")


def table(*contours):
    cells = []
    for outline in contours:
        for u, v in outline:
            cells += [u, v, 15.0]
        cells += [outline[0][0], outline[0][1], -1.0]
    return struct.pack("<%dd" % len(cells), *cells)


def plain_i(w1=-0.005, w2=0.005):
    return [(-0.05, 0), (0.05, 0), (0.05, 0.02), (w2, 0.02), (w2, 0.18), (0.05, 0.18),
            (0.05, 0.2), (-0.05, 0.2), (-0.05, 0.18), (w1, 0.18), (w1, 0.02), (-0.05, 0.02)]


def filleted_i():
    c = 0.01 * (1 - math.sqrt(0.5))
    return [(-0.05, 0), (0.05, 0), (0.05, 0.02), (0.015, 0.02), (0.005 + c, 0.02 + c),
            (0.005, 0.03), (0.005, 0.17), (0.005 + c, 0.18 - c), (0.015, 0.18), (0.05, 0.18),
            (0.05, 0.2), (-0.05, 0.2), (-0.05, 0.18), (-0.015, 0.18), (-0.005 - c, 0.18 - c),
            (-0.005, 0.17), (-0.005, 0.03), (-0.005 - c, 0.02 + c), (-0.015, 0.02), (-0.05, 0.02)]


tall_web_t = [(-0.005, 0), (0.005, 0), (0.005, 0.12), (0.02, 0.15), (0.05, 0.18),
              (0.05, 0.2), (-0.05, 0.2), (-0.05, 0.18), (-0.02, 0.15), (-0.005, 0.12)]
t_profile = [(-0.05, 0), (0.05, 0), (0.05, 0.02), (0.005, 0.02), (0.005, 0.2), (-0.005, 0.2),
             (-0.005, 0.02), (-0.05, 0.02)]
rectangle = [(-0.05, 0), (0.05, 0), (0.05, 0.2), (-0.05, 0.2)]
hole = [(-0.01, 0.05), (0.01, 0.05), (0.01, 0.15), (-0.01, 0.15)]
damaged = plain_i()
damaged[3] = (float("nan"), 0.02)

seeds = {
    "plain_i": table(plain_i()),
    "web_off_middle": table(plain_i(0.01, 0.03)),
    "filleted_i": table(filleted_i()),
    "tall_web_t": table(tall_web_t),
    "t": table(t_profile),
    "rectangle": table(rectangle),
    "rectangle_with_hole": table(rectangle, hole),
    "i_with_nan": table(damaged),
}
os.makedirs(OUT, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
