#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_templates: the first byte chooses the form (0 the user
file's text, 1 the payload of the project block "WEET", 2 that of the preference block
"WEMR", 3 a template's text), the rest is its content: instance lists with layers and
composites, the same id twice, missing attributes, CDATA values, entities and long values;
string lists sound, short, cut and with negative lengths; template texts with tags, CDATA
sections and unclosed ones.

Run from anywhere; the files go to corpus/templates/ beside this script.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "templates")


def string_list(strings):
    body = b"".join(struct.pack("<i", len(s)) + s for s in strings)
    total = 16 + len(body)
    total += (8 - total % 8) % 8
    out = struct.pack("<ii", len(strings), total) + b"\0" * 8 + body
    return out + b"\0" * (total - len(out))


def layer(i, thickness, extra=""):
    return ("<layer based='TL' id='%s' type='layer'%s><strings><replace source='id'>%s</replace>"
            "<replace source='thickness;type=length'>%s</replace></strings></layer>\n" % (i, extra, i, thickness))


def lst(body):
    return ("<templateinstances>\n" + body + "</templateinstances>\n").encode("utf-8")


COMPOSITE = ("<composite based='TC' id='C'><layers><layer ref='A' anchorname1='f' anchorname2='' type='core' "
             "studs='' spacepre='0'/><boarding ref='B' anchorname1='' anchorname2='b' type='extstud2' "
             "studs='core' spacepre='0.1'/></layers><elemoptions><option id='o' state='1'>text</option>"
             "<option id='p' state='0'/></elemoptions><extra keep='1'/></composite>\n")
LISTS = {
    "layers": lst(layer("A", "0.1") + layer("b", "0.2") + layer("B", "0.3", " local='1'")),
    "composite": lst(layer("A", "0.1") + COMPOSITE),
    "same_id": lst(layer("X", "0.1") + layer("Y", "0.2") + layer("X", "0.3")),
    "missing": lst("<layer based='TL' id='N'><strings><replace>1</replace></strings></layer>\n<layer based='TL'/>\n"
                   "<composite id='K'><layers><layer ref='a'/></layers></composite>\n" + layer("Good", "1")),
    "cdata_entities": lst("<layer based='TL' id='E&amp;&lt;'><strings><replace source='v'><![CDATA[<a&b>]]></replace>"
                          "<replace source='w'>&#32;&#13;\t</replace></strings></layer>\n"),
    "long": lst(layer("L" * 300, "&amp;<" * 0 + "&amp;&lt;" * 400)),
    "latin": "<templateinstances><layer based='TL' id='Wänd'><strings><replace source='n'>Åsa €</replace>"
             "</strings></layer></templateinstances>".encode("utf-8"),
}
seeds = {}
for name, text in LISTS.items():
    seeds["file_" + name] = b"\0" + text
    seeds["weet_" + name] = b"\1" + string_list([text])
seeds["weet_short"] = b"\1" + string_list([LISTS["layers"]])[:12]
seeds["weet_cut"] = b"\1" + string_list([LISTS["layers"]])[:-8]
bad = bytearray(string_list([LISTS["layers"]]))
bad[16:20] = struct.pack("<i", -5)
seeds["weet_negative"] = b"\1" + bytes(bad)
seeds["weet_two"] = b"\1" + string_list([b"", LISTS["layers"]])
seeds["wemr_recent"] = b"\2" + string_list([("C%d" % i).encode() for i in range(25)])
seeds["wemr_empty"] = b"\2" + string_list([])
seeds["tpl_tags"] = (b"\3<elemtemplate templateid='T' id='[id]'><layers><layer thickness='[thickness;type=length;"
                     b"default=0.045;prompt=Thickness]' m='[matid;type=matid]'/></layers><v>[a;;type=real][ b ]"
                     b"[;x][c;default=@a]</v></elemtemplate>")
seeds["tpl_cdata"] = b"\3<t><s><![CDATA[a[x] ]]>[y]</s></t>"
seeds["tpl_open_cdata"] = b"\3<t>[a]<![CDATA[ open [b]</t>"

os.makedirs(OUT, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
