#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_jointxml: the joint nodes of the shipped settings file
(data/WoxbuilderBlocks.xml: tenon, dovetail, balk wedge, balk cut and border), a settings
element holding them all, and join nodes with connection filters as operations carry them.

Run from anywhere; the files go to corpus/jointxml/ beside this script.
"""
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "jointxml")

with open(os.path.join(HERE, "..", "data", "WoxbuilderBlocks.xml"), encoding="utf-8") as f:
    blocks = f.read()
seeds = {}
for tag in ("mortisetenon", "dovetail", "balkwedge", "balkcut", "balkborder"):
    for k, node in enumerate(re.findall(r"<%s\b[^>]*/>" % tag, blocks)):
        seeds["%s_%d" % (tag, k)] = node
seeds["settings"] = "<settings>" + "".join(seeds.values()) + "</settings>"
seeds["join_endtoend"] = ('<join conntype="endtoend|endtoline" mindisttoend="0.1" disttoend="0.2" '
                          'maxdisttoend="0.3" maxdisttoendop="0.4" removepart="up" endshape="angleddelfirst"/>')
seeds["join_linex"] = '<cut conntype="linex | hasx" toend="1" endshape="straightlong" removepart="down"/>'
seeds["groove"] = ('<groove overtop="0.01" overbot="0.02" overleft="0.003" overright="0.004" overlen="0.05" '
                   'forcedepth="0.02" force90="1" forcetargetside="2"/>')
seeds["bad_conntype"] = '<join conntype="endtoend|sideways"/>'
seeds["not_numbers"] = '<dovetail len="nan" angle="1e999" bottomwidth="-inf" disttoend="abc"/>'
os.makedirs(OUT, exist_ok=True)
for name, text in seeds.items():
    with open(os.path.join(OUT, name), "w", encoding="utf-8") as f:
        f.write(text)
