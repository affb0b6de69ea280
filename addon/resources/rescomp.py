#!/usr/bin/env python3
"""Compiles the add-on's string lists (strings/<language>.tsv, UTF-8) and its dialog
resources (dialogs/gathered.tsv) into a C++ source file whose texts are in the host code
page (Windows-1252). The formats are in strings/README.md and dialogs/README.md."""

import os
import sys

LANGUAGES = ("eng", "fin", "nor", "swe", "ger")
ESCAPES = {"n": "\n", "r": "\r", "t": "\t", '"': '"', "\\": "\\"}

# The lists of a language and the English list of the same kind: (first id, English first
# id, span). Swedish uses the English menu block itself.
KINDS = {
    "fin": ((31000, 31200, 100), (31800, 31900, 100), (32500, 32550, 50)),
    "nor": ((31400, 31200, 100), (32000, 31900, 100), (32600, 32550, 50)),
    "swe": ((31600, 31200, 100), (32100, 31900, 100)),
    "ger": ((32300, 31200, 100), (32200, 31900, 100), (32700, 32550, 50)),
}


# Resource bases of the dialogs per language (dialogs/README.md).
DIALOG_BASES = {
    "language": {"fin": 31000, "eng": 31200, "nor": 31400, "swe": 31600, "ger": 32300},
    "foundation": {"fin": 31800, "eng": 31900, "nor": 32000, "swe": 32100, "ger": 32200},
}
MAIN_LIST = DIALOG_BASES["language"]
ENGLISH_MAIN_LIST = 31200
# The item id of the tab control added to a palette that holds pages; a palette that uses
# it for an item of its own is refused.
TAB_CONTROL_ITEM = 100
DIALOG_KINDS = ("palette", "tabpage", "modal")


class ResourceError(Exception):
    pass


def unescape(text, where):
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if c == "\\":
            if i + 1 >= len(text) or text[i + 1] not in ESCAPES:
                raise ResourceError(f"{where}: unknown escape in the text")
            out.append(ESCAPES[text[i + 1]])
            i += 2
            continue
        out.append(c)
        i += 1
    return "".join(out)


def parse(path):
    """{list id: {index: text}} of one language file."""
    lists = {}
    last = None
    with open(path, encoding="utf-8", newline="\n") as f:
        for number, raw in enumerate(f, 1):
            where = f"{path}:{number}"
            line = raw.rstrip("\n").rstrip("\r")
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t", 2)
            if len(fields) != 3 or not fields[0].isdigit() or not fields[1].isdigit():
                raise ResourceError(f"{where}: expected LIST<TAB>INDEX<TAB>TEXT")
            list_id, index = int(fields[0]), int(fields[1])
            if index < 1:
                raise ResourceError(f"{where}: indices count from 1")
            if last is not None and (list_id, index) <= last:
                raise ResourceError(f"{where}: lines must be sorted by list id and index, each once")
            last = (list_id, index)
            text = unescape(fields[2], where)
            try:
                text.encode("cp1252")
            except UnicodeEncodeError as e:
                raise ResourceError(f"{where}: '{e.object[e.start:e.end]}' has no Windows-1252 form")
            lists.setdefault(list_id, {})[index] = text
    return lists


class Dialog:
    def __init__(self, base, offset, kind, cls, where):
        self.base, self.offset, self.kind, self.cls, self.where = base, offset, kind, cls, where
        self.titles = {}  # lang: (title, width, height)
        self.items = []  # English items in order: dict
        self.own = {}  # (lang, item id): (text, tooltip)


def number(text, where, what, kind=int):
    if text == "":
        return None
    try:
        return kind(text)
    except ValueError:
        raise ResourceError(f"{where}: {what} must be a number: {text!r}")


def parse_dialogs(path):
    """The dialogs of gathered.tsv in file order; those without an offset are left out
    (they have no resource number yet)."""
    dialogs = []
    current = None
    with open(path, encoding="utf-8", newline="\n") as f:
        for line_no, raw in enumerate(f, 1):
            where = f"{path}:{line_no}"
            line = raw.rstrip("\n").rstrip("\r")
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t")
            if fields[0] == "D":
                if len(fields) != 9:
                    raise ResourceError(f"{where}: a D line has 9 fields")
                _, base, offset, kind, cls, lang, title, width, height = fields
                if base not in DIALOG_BASES:
                    raise ResourceError(f"{where}: unknown base {base!r}")
                if kind not in DIALOG_KINDS:
                    raise ResourceError(f"{where}: unknown dialog kind {kind!r}")
                if lang not in LANGUAGES:
                    raise ResourceError(f"{where}: unknown language {lang!r}")
                off = number(offset, where, "the offset")
                key = (base, off, kind, cls)
                if current is None or (current.base, current.offset, current.kind, current.cls) != key or current.items:
                    if lang != "eng":
                        raise ResourceError(f"{where}: a dialog starts with its English line")
                    current = Dialog(base, off, kind, cls, where)
                    dialogs.append(current)
                # Every line: a title of several lines holds the variants the dialog chooses from.
                title = unescape(title, where)
                current.titles[lang] = (title, number(width, where, "the width"), number(height, where, "the height"))
            elif fields[0] == "I":
                if current is None:
                    raise ResourceError(f"{where}: an item before any dialog")
                if len(fields) != 13:
                    raise ResourceError(f"{where}: an I line has 13 fields")
                _, item, kind, lang, text, tooltip, mn, mx, group, x, y, w, h = fields
                item_id = number(item, where, "the item id")
                if item_id is None or item_id < 1:
                    raise ResourceError(f"{where}: item ids count from 1")
                text = unescape(text, where).replace("&&", "&")
                tooltip = unescape(tooltip, where).replace("&&", "&")
                if lang == "eng":
                    if any(i["id"] == item_id for i in current.items):
                        raise ResourceError(f"{where}: item {item_id} is given twice")
                    current.items.append({
                        "id": item_id, "kind": kind, "text": text, "tooltip": tooltip,
                        "min": number(mn, where, "min", float) or 0.0, "max": number(mx, where, "max", float) or 0.0,
                        "group": number(group, where, "the group") or 0,
                        "x": number(x, where, "x") or 0, "y": number(y, where, "y") or 0,
                        "w": number(w, where, "w") or 0, "h": number(h, where, "h") or 0,
                        "where": where,
                    })
                elif lang in LANGUAGES:
                    current.own[(lang, item_id)] = (text, tooltip)
                else:
                    raise ResourceError(f"{where}: unknown language {lang!r}")
            else:
                raise ResourceError(f"{where}: a line starts with D, I or #")
    return [d for d in dialogs if d.offset is not None]


def resolve_text(text, lang, lists, where):
    """`@STRS n`: entry n of the language's main string list (English where it has none)."""
    if not text.startswith("@STRS "):
        return text
    index = number(text[6:].strip(), where, "the string index")
    for list_id in (MAIN_LIST[lang], ENGLISH_MAIN_LIST):
        entry = lists.get(list_id, {}).get(index)
        if entry is not None:
            return entry
    raise ResourceError(f"{where}: {text} names no string")


def build_dialogs(dialogs, lists):
    """[(resource id, kind, title, width, height, [items])] for every language."""
    palettes = sorted((d.base, d.offset) for d in dialogs if d.kind == "palette")

    def has_pages(palette):
        # The pages of a palette follow it in its base, up to the next palette.
        base, offset = palette.base, palette.offset
        following = [o for b, o in palettes if b == base and o > offset]
        end = min(following) if following else None
        return any(p.kind == "tabpage" and p.base == base and p.offset > offset and (end is None or p.offset < end)
                   for p in dialogs)

    result = []
    for d in dialogs:
        items = list(d.items)
        # A palette shows its pages in a tab control of its own.
        if d.kind == "palette" and has_pages(d):
            if any(i["id"] == TAB_CONTROL_ITEM for i in items):
                raise ResourceError(f"{d.where}: item {TAB_CONTROL_ITEM} is kept for the tab control")
            title, width, height = d.titles["eng"]
            items.append({"id": TAB_CONTROL_ITEM, "kind": "tabcontrol", "text": "", "tooltip": "", "min": 0.0,
                          "max": 0.0, "group": 0, "x": 0, "y": 0, "w": width or 0, "h": height or 0,
                          "where": d.where})
        for lang in LANGUAGES:
            title, width, height = d.titles.get(lang, d.titles["eng"])
            out = []
            for i in items:
                text, tooltip = d.own.get((lang, i["id"]), (i["text"], i["tooltip"]))
                text = resolve_text(text, lang, lists, i["where"])
                for t in (text, tooltip, title):
                    try:
                        t.encode("cp1252")
                    except UnicodeEncodeError as e:
                        raise ResourceError(f"{i['where']}: '{e.object[e.start:e.end]}' has no Windows-1252 form")
                out.append(dict(i, text=text, tooltip=tooltip))
            result.append((DIALOG_BASES[d.base][lang] + d.offset, d.kind, title, width or 0, height or 0, out))
    ids = [r[0] for r in result]
    if len(ids) != len(set(ids)):
        raise ResourceError("two dialogs have the same resource number")
    return sorted(result, key=lambda r: r[0])


def english_kind(lang, list_id):
    for first, eng_first, span in KINDS.get(lang, ()):
        if first <= list_id < first + span:
            return eng_first + (list_id - first)
    return None


def merge(by_language):
    """All lists; a language's entries missing are taken from the English list of the
    same kind. Returns {list id: {index: text}}."""
    english = by_language.get("eng", {})
    result = {}
    for lang, lists in by_language.items():
        for list_id, entries in lists.items():
            if list_id in result:
                raise ResourceError(f"string list {list_id} is given by more than one language")
            result[list_id] = dict(entries)
    for lang in LANGUAGES:
        if lang == "eng":
            continue
        for eng_id, entries in english.items():
            for first, eng_first, span in KINDS.get(lang, ()):
                if eng_first <= eng_id < eng_first + span:
                    own = result.setdefault(first + (eng_id - eng_first), {})
                    for index, text in entries.items():
                        own.setdefault(index, text)
    return result


def c_literal(text):
    out = ['"']
    for b in text.encode("cp1252"):
        ch = chr(b)
        if ch in '"\\?' or b < 0x20 or b >= 0x7F:
            out.append("\\%03o" % b)
        else:
            out.append(ch)
    out.append('"')
    return "".join(out)


def c_number(v):
    return repr(float(v))


def generate_dialogs(dialogs):
    lines = [
        "namespace {",
        "struct ItemRow {",
        "    int32_t id;",
        "    const char* kind;",
        "    const char* text;",
        "    const char* tooltip;",
        "    double minValue, maxValue;",
        "    int32_t group, x, y, width, height;",
        "};",
        "struct DialogRow {",
        "    int32_t id;",
        "    const char* kind;",
        "    const char* title;",
        "    int32_t width, height;",
        "    int32_t firstItem, itemCount;",
        "};",
        "const ItemRow kItems[] = {",
    ]
    rows = []
    first = 0
    for rid, kind, title, width, height, items in dialogs:
        for i in items:
            lines.append(f"    {{{i['id']}, \"{i['kind']}\", {c_literal(i['text'])}, {c_literal(i['tooltip'])}, "
                         f"{c_number(i['min'])}, {c_number(i['max'])}, {i['group']}, {i['x']}, {i['y']}, "
                         f"{i['w']}, {i['h']}}},")
        rows.append(f"    {{{rid}, \"{kind}\", {c_literal(title)}, {width}, {height}, {first}, {len(items)}}},")
        first += len(items)
    if first == 0:
        lines.append('    {0, "", "", "", 0.0, 0.0, 0, 0, 0, 0, 0},')
    lines += ["};", "const DialogRow kDialogs[] = {"] + (rows or ['    {0, "", "", 0, 0, 0, 0},']) + [
        "};",
        "}  // namespace",
        "",
        "void RegisterCompiledDialogs()",
        "{",
        "    for (const DialogRow& d : kDialogs) {",
        "        if (d.id == 0)",
        "            continue;",
        "        GS::DialogResource r;",
        "        r.id = d.id;",
        "        r.kind = d.kind;",
        "        r.title = d.title;",
        "        r.width = d.width;",
        "        r.height = d.height;",
        "        for (int32_t k = d.firstItem; k < d.firstItem + d.itemCount; ++k) {",
        "            const ItemRow& i = kItems[k];",
        "            GS::DialogItemResource item;",
        "            item.id = i.id;",
        "            item.kind = i.kind;",
        "            item.text = i.text;",
        "            item.tooltip = i.tooltip;",
        "            item.minValue = i.minValue;",
        "            item.maxValue = i.maxValue;",
        "            item.group = i.group;",
        "            item.x = i.x;",
        "            item.y = i.y;",
        "            item.width = i.width;",
        "            item.height = i.height;",
        "            r.items.push_back(item);",
        "        }",
        "        GS::RegisterDialog(r);",
        "    }",
        "}",
        "",
        "std::vector<int32_t> CompiledDialogIds()",
        "{",
        "    std::vector<int32_t> ids;",
        "    for (const DialogRow& d : kDialogs)",
        "        if (d.id != 0)",
        "            ids.push_back(d.id);",
        "    return ids;",
        "}",
        "",
    ]
    return lines


def generate(lists, dialogs):
    lines = [
        "// Generated by addon/resources/rescomp.py from addon/resources/strings/; do not edit.",
        '#include "shell/Resources.h"',
        "",
        "#include <algorithm>",
        "#include <iterator>",
        "#include <utility>",
        "#include <vector>",
        "",
        '#include "GSResources.h"',
        "",
        "namespace wox {",
        "",
        "namespace {",
        "// Indices below a list's last one that the list does not give.",
        "const std::pair<int32_t, int32_t> kGaps[] = {",
    ]
    gaps = []
    for list_id in sorted(lists):
        entries = lists[list_id]
        gaps += [(list_id, i) for i in range(1, max(entries) + 1) if i not in entries]
    lines += [f"    {{{a}, {b}}}," for a, b in gaps] or ["    {0, 0},"]
    lines += ["};", "}  // namespace", ""]
    lines += generate_dialogs(dialogs)
    lines += ["void RegisterCompiledResources()", "{"]
    for list_id in sorted(lists):
        entries = lists[list_id]
        lines.append("    {")
        lines.append("        GS::StringListResource l;")
        lines.append(f"        l.id = {list_id};")
        for i in range(1, max(entries) + 1):
            s = entries.get(i, "")
            lines.append(f"        l.strings.emplace_back({c_literal(s)}, size_t({len(s.encode('cp1252'))}));")
        lines.append("        GS::RegisterStringList(l);")
        lines.append("    }")
    lines += [
        "    RegisterCompiledDialogs();",
        "}",
        "",
        "bool IsCompiledStringPresent(int32_t listId, int32_t index)",
        "{",
        "    return !std::binary_search(std::begin(kGaps), std::end(kGaps), std::make_pair(listId, index));",
        "}",
        "",
        "}  // namespace wox",
        "",
    ]
    return "\n".join(lines)


def main(argv):
    args = argv[1:]
    dialog_files = []
    while len(args) >= 2 and args[0] == "--dialogs":
        dialog_files.append(args[1])
        args = args[2:]
    if len(args) < 2:
        print("usage: rescomp.py [--dialogs DIALOGS.tsv] OUTPUT.cpp STRINGS/LANG.tsv...", file=sys.stderr)
        return 2
    output = args[0]
    try:
        by_language = {}
        for path in args[1:]:
            lang = os.path.splitext(os.path.basename(path))[0]
            if lang not in LANGUAGES:
                raise ResourceError(f"{path}: the file name must be a language: {', '.join(LANGUAGES)}")
            by_language[lang] = parse(path)
        lists = merge(by_language)
        dialogs = []
        for path in dialog_files:
            dialogs += parse_dialogs(path)
        text = generate(lists, build_dialogs(dialogs, lists))
    except (ResourceError, UnicodeDecodeError, OSError) as e:
        print(f"rescomp: {e}", file=sys.stderr)
        return 1
    try:
        with open(output, encoding="ascii") as f:
            if f.read() == text:
                return 0
    except OSError:
        pass
    with open(output, "w", encoding="ascii") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
