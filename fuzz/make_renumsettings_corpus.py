#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_renumsettings: a selector byte (0 TBRP, 1 TBRE, 2 TBRT), a
version byte and the block as the renumber dialog writes it (the defaults, choices of its own,
a short block, a start ID of 32 letters with no end, a longer block and another version).

Run from anywhere; the files go to corpus/renumsettings/ beside this script.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "renumsettings")


def block(start_id, unique=0, order=0, reverse=0):
    return start_id.ljust(32, b"\0")[:32] + bytes([unique, order, reverse]) + bytes(5)


def seed(selector, data, version=0):
    return bytes([selector, version & 0xFF]) + data


SEEDS = {
    "planks_defaults": seed(0, block(b"")),
    "planks_values": seed(0, block(b"P-F2-001", 1, 3, 1)),
    "elems_short": seed(1, block(b"E-01", 1, 4, 1)[:34]),
    "elems_32_letters": seed(1, block(b"K" * 32, 0, 1, 0)),
    "trusses_long": seed(2, block(b"T-1", 0, 4, 0) + b"\x7f" * 24),
    "trusses_version1": seed(2, block(b"X-1", 1, 3, 1), 1),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
