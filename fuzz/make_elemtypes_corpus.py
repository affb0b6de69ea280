#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_elemtypes: the shipped elements file and small documents
with the entries' refs at work (to another type, to a boarding, in other letter case, too
long, naming nothing, with quotes and slashes) and plank numbering settings.

Run from anywhere; the files go to corpus/elemtypes/ beside this script.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "elemtypes")


def doc(types, misc=""):
    return ("<woxbuilder><elem><elemtypes>" + types + "</elemtypes><settings><plank>" + misc +
            "</plank></settings></elem></woxbuilder>\n").encode("ascii")


T1 = ("<elemtype id='T1'><layers><layer type='core' thickness='0.145'/>"
      "<boarding type='board' thickness='0.022'/></layers></elemtype>")
seeds = {
    "shipped": open(os.path.join(HERE, "..", "data", "WoxbuilderElements.xml"), "rb").read(),
    "ref_layer_and_boarding": doc(T1 + "<elemtype id='T3'><layers><layer ref='T1' thickness='0.045'/>"
                                  "<layer ref='T1'/><boarding ref='T1' studs='core'/></layers></elemtype>"),
    "ref_case": doc(T1 + "<elemtype id='T2'><layers><layer ref='t1'/></layers></elemtype>"),
    "ref_long": doc("<elemtype id='" + "L" * 40 + "'><layers><layer/></layers></elemtype>"
                    "<elemtype id='R'><layers><layer ref='" + "L" * 40 + "'/></layers></elemtype>"),
    "ref_missing": doc("<elemtype id='M'><layers><layer ref='NOPE'/></layers></elemtype>"),
    "ref_unsafe": doc(T1 + "<elemtype id='Q'><layers><layer ref=\"T1']/x[@id='y\"/><layer ref='a/b'/>"
                      "<layer ref='a->b'/><layer ref=''/></layers></elemtype>"),
    "ref_self": doc("<elemtype id='S'><layers><layer ref='S' type='core'/></layers></elemtype>"),
    "misc": doc(T1, "<misc idstr='%s-0123456789012345678901234567890123' boardidstr='%s#B' sort='XY' "
                "minlen='0.3' mindist='x'/>"),
    "misc_globxyz": doc("", "<misc sort='globxyz'/>"),
}
os.makedirs(OUT, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
