#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_boarding: boarding nodes as element types give them (board
sizes with and without cost, a paneling reference, a missing height, a size of 0) and board
pens nodes (text pens, channel fractions, colChar, other children).

Run from anywhere; the files go to corpus/boarding/ beside this script.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "boarding")

seeds = {
    "two_sizes": "<boarding type='board' studs='core' overlap='1' boardingtype='3'>"
                 "<board width='1.2' height='2.7' id='G27'/><board width='1.2' height='2.5' id='G25'/></boarding>",
    "costs": "<boarding><board width='2.5' height='1.2' cost='10' id='A'/><board width='1.2' height='2.5' cost='5' id='B'/>"
             "<board width='0.6' height='0.6' cost='0' id='C'/></boarding>",
    "paneling": "<boarding><board width='1.2' height='2.7' panelingref='P-1'/></boarding>",
    "missing_height": "<boarding><board width='1.2' id='A'/></boarding>",
    "zero_size": "<boarding><board width='0' height='1' id='A'/></boarding>",
    "pens": "<settings><boardpens><pen r='200' g='0' b='0' rpen='1'/><pen r='0' g='200' b='0' gpen='1' colChar='0.5'/>"
            "<pen r='0' g='0' b='200'>12</pen><colour>3</colour></boardpens></settings>",
    "pens_colchar": "<boardpens><pen colChar='1'/><pen rpen='0.999' gpen='x' bpen='-3'/><pen> 7 </pen></boardpens>",
}

os.makedirs(OUT, exist_ok=True)
for name, text in seeds.items():
    with open(os.path.join(OUT, name), "w") as f:
        f.write(text)
