#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_markings. The target draws the markings node from the input's
bytes (which sides, which children, attribute names from the end, values and texts from the
front), so any bytes make a node; the seeds are a few fixed byte strings of several lengths,
made by a seeded generator so that the corpus is the same every time.

Run from anywhere; the files go to corpus/markings/ beside this script.
"""
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "markings")

rng = random.Random(5132)
os.makedirs(OUT, exist_ok=True)
for n, length in enumerate([4, 8, 16, 32, 64, 128, 256, 512, 1024]):
    with open(os.path.join(OUT, "seed_%d_%d" % (n, length)), "wb") as f:
        f.write(bytes(rng.randrange(256) for _ in range(length)))
