#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_idtemplate: three bytes (range begin, range end, IDs to
take), a template text, a NUL byte and an element ID: the templates of the renumbering tests
(P-F2-001, 12a, A7B99C, letters, P-A with its range, the F2 range, 50%, empty), the element
templates of the elements document (%s-001, %s#01, %d-%s, %s%s, %%) and digit runs of 18 and
20 digits.

Run from anywhere; the files go to corpus/idtemplate/ beside this script.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "idtemplate")

CASES = [
    ("p-f2-001", -1, -1, 5, b"P-F2-001", b""),
    ("12a", -1, -1, 5, b"12a", b""),
    ("a7b99c", -1, -1, 5, b"A7B99C", b""),
    ("letters-A", -1, -1, 30, b"A", b""),
    ("letters-Zz", -1, -1, 3, b"Zz", b""),
    ("letters-zz", -1, -1, 3, b"zz", b""),
    ("p-a", -1, -1, 3, b"P-A", b""),
    ("p-a-range", 2, 3, 3, b"P-A", b""),
    ("f2-range", 2, 4, 3, b"P-F2-001", b""),
    ("percent", -1, -1, 3, b"50%", b""),
    ("empty", -1, -1, 1, b"", b""),
    ("elem-default", -1, -1, 3, b"%s-001", b"W12"),
    ("elem-boards", -1, -1, 3, b"%s#01", b"A7"),
    ("elem-d-s", -1, -1, 3, b"%d-%s", b"W12"),
    ("elem-s-s", -1, -1, 3, b"%s%s", b"W12"),
    ("elem-percent", -1, -1, 3, b"%%%s-1", b"W12"),
    ("digits-18", -1, -1, 3, b"X999999999999999998", b""),
    ("digits-20", -1, -1, 3, b"P-12345678901234567890", b""),
    ("elem-id-digits", -1, -1, 3, b"%s-A", b"12345678901234567890"),
]


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, begin, end, takes, text, elem in CASES:
        data = bytes([begin & 0xFF, end & 0xFF, takes]) + text + b"\0" + elem
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
