#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_rawpresets: small reinforcements nodes of a settings
document (presets with and without name or id, letter cases, numbers with units, damaged
numbers, hexadecimal texts, materials by index, pattern and name, other children)."""

import os
import sys

SEEDS = {
    "plain.xml": "<reinforcements><r name='Steel plate 8x100' id='SP8' height='0.1' thickness='0.008'/></reinforcements>",
    "cases.xml": "<reinforcements><Plate NAME='Plate' Id='pl' HEIGHT='0.3m' Thickness='8e-3' inside='1' bothSides='0'/>"
                 "</reinforcements>",
    "skipped.xml": "<reinforcements><a name='No id'/><b id='no name'/><c name='' id=''/></reinforcements>",
    "numbers.xml": "<reinforcements><r name='n' id='n' ymid='x' width='1e999' height='-0.5' thickness='.25abc'/>"
                   "</reinforcements>",
    "hexadecimal.xml": "<reinforcements><r name='h' id='h' ymid='0x10' width='-0X1p3' height=' +0x' thickness='010'/>"
                       "</reinforcements>",
    "materials.xml": "<reinforcements><r name='a' id='a' mat='3'/><r name='b' id='b' mat='Stee*|Wood?'/>"
                     "<r name='c' id='c' mat='Concrete' MAT='second'/></reinforcements>",
    "mixed.xml": "<reinforcements>text<!-- note --><r name='x' id='y' name='dup'/><?pi?><r name='z' id='w'>"
                 "<child name='inner' id='inner'/></r></reinforcements>",
}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "corpus", "rawpresets")
    os.makedirs(out, exist_ok=True)
    for name, text in SEEDS.items():
        with open(os.path.join(out, name), "w", encoding="utf-8") as f:
            f.write(text)


if __name__ == "__main__":
    main()
