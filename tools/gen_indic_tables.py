#!/usr/bin/env python3
"""Writes the tables of the North Indian engines.

Reads tools/data/indic_tables.txt (code point ranges that share a value,
and matra split tables) and writes scripts/indic/generated/ZuIndicTables.inc,
one constant array a table. Checks the data against Python's Unicode
database: no range of a table overlaps another, and of the assigned code
points each letter category holds characters of the general categories it
names (independent vowels and consonants letters, matras, nuktas and
viramas marks, digits digits), and the assigned characters the tables
leave out are exactly those listed below.

Usage:
  gen_indic_tables.py            write the file
  gen_indic_tables.py --check    compare with the file on disk (all but the
                                 banner); exit 0 when equal, 1 when it
                                 differs, 2 when the data is wrong
"""

import os
import sys
import unicodedata

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import generated_header  # noqa: E402
import gen_sea_tables  # noqa: E402
from gen_sea_tables import render_table  # noqa: E402
from table_generator import data_lines, write_or_check  # noqa: E402

ROOT = os.path.dirname(HERE)
DATA = os.path.join(HERE, "data", "indic_tables.txt")
OUT = os.path.join(ROOT, "scripts", "indic", "generated", "ZuIndicTables.inc")

# General categories each letter category must hold.
CATEGORY_RULES = {
    0x0001: ("Mn", "Mc"),
    0x0002: ("Lo",),
    0x0004: ("Lo",),
    0x0008: ("Mn",),
    0x0020: ("Mn", "Mc"),
    0x0040: ("Mn",),
    0x0080: ("Po",),
    0x0100: ("Nd",),
    0x0200: ("Mn",),
    0x2000: ("Mn", "Mc"),
}
# Assigned characters of the blocks that the tables leave outside every
# cluster (category 0), kept as the engines were designed; the check fails
# when the Unicode database assigns more, so that each is decided.
UNLISTED = {
    "kDevanagariLetterCategories": "0900 0904 093A 093B 094E 094F 0955 0956 0957 0971 "
                                   "0972 0973 0974 0975 0976 0977 0978 0979 097A",
    "kBengaliLetterCategories": "0980 09BD 09FB 09FC 09FD 09FE",
    "kGurmukhiLetterCategories": "0A51 0A75 0A76",
    "kGujaratiLetterCategories": "0A8C 0AE1 0AE2 0AE3 0AF0 0AF1 0AF9 0AFA 0AFB 0AFC 0AFD "
                                 "0AFE 0AFF",
    "kOriyaLetterCategories": "0B35 0B44 0B55 0B62 0B63 0B71 0B72 0B73 0B74 0B75 0B76 0B77",
}
POSITIONS = {"pre": 0, "below": 1, "above": 2, "post": 3, "extra": 4}


DataError = gen_sea_tables.DataError


def read_tables(path):
    tables = []
    for number, line in data_lines(path):
        fields = line.split()
        if fields[0] == "table":
            if len(fields) != 5:
                raise DataError("line %d: want table NAME TYPE BASE SIZE" % number)
            tables.append({"kind": "table", "name": fields[1], "type": fields[2],
                           "base": int(fields[3], 16), "size": int(fields[4]),
                           "ranges": []})
            continue
        if fields[0] == "matras":
            if len(fields) != 5:
                raise DataError("line %d: want matras NAME BLOCK FIRST COUNT" % number)
            count = int(fields[4])
            tables.append({"kind": "matras", "name": fields[1],
                           "block": int(fields[2], 16), "first": int(fields[3], 16),
                           "count": count, "rows": [[0] * 5 for _ in range(count)],
                           "seen": set()})
            continue
        if not tables:
            raise DataError("line %d: outside a table" % number)
        t = tables[-1]
        if t["kind"] == "table":
            if len(fields) != 3:
                raise DataError("line %d: want FIRST LAST VALUE" % number)
            t["ranges"].append((int(fields[0], 16), int(fields[1], 16),
                                int(fields[2], 0)))
        elif fields[0] == "split":
            pairs = list(zip(fields[2::2], fields[3::2]))
            if (len(fields) not in (6, 8) or
                    any(position not in POSITIONS for position, _ in pairs)):
                raise DataError("line %d: want split OFFSET POSITION CODE POSITION CODE"
                                " [POSITION CODE]" % number)
            row = matra_row(t, int(fields[1], 16), number)
            for position, code in pairs:
                row[POSITIONS[position]] = int(code, 16)
        else:
            if len(fields) != 3 or fields[0] not in POSITIONS:
                raise DataError("line %d: want POSITION FIRST LAST" % number)
            for offset in range(int(fields[1], 16), int(fields[2], 16) + 1):
                row = matra_row(t, offset, number)
                row[POSITIONS[fields[0]]] = t["block"] + offset
    return tables


def matra_row(t, offset, number):
    r = offset - t["first"]
    if r < 0 or r >= t["count"]:
        raise DataError("line %d: offset %X outside %s" % (number, offset, t["name"]))
    if offset in t["seen"]:
        raise DataError("line %d: offset %X listed twice" % (number, offset))
    t["seen"].add(offset)
    return t["rows"][r]


def check(tables):
    ranged = [t for t in tables if t["kind"] == "table"]
    # Ranges inside their tables, none listed twice.
    gen_sea_tables.check(ranged)
    for t in ranged:
        if not t["name"].endswith("LetterCategories"):
            continue
        for first, last, value in t["ranges"]:
            wanted = CATEGORY_RULES.get(value)
            for c in range(first, last + 1):
                category = unicodedata.category(chr(c))
                if category == "Cn" or not wanted:
                    continue
                if category not in wanted:
                    raise DataError("%s: U+%04X is %s, not %s" % (t["name"], c, category,
                                                                 "/".join(wanted)))


def check_unlisted(tables):
    for t in tables:
        if t["kind"] != "table" or t["name"] not in UNLISTED:
            continue
        listed = set()
        for first, last, _ in t["ranges"]:
            listed.update(range(first, last + 1))
        left = {c for c in range(t["base"], t["base"] + t["size"])
                if c not in listed and unicodedata.category(chr(c)) != "Cn"}
        want = {int(c, 16) for c in UNLISTED[t["name"]].split()}
        if left != want:
            raise DataError("%s: characters outside every cluster are %s, listed %s"
                            % (t["name"], " ".join("%04X" % c for c in sorted(left)),
                               " ".join("%04X" % c for c in sorted(want))))


def render_matras(t):
    last = t["block"] + t["first"] + t["count"] - 1
    lines = ["", "// U+%04X..U+%04X: pre, below, above, post, extra."
             % (t["block"] + t["first"], last),
             "constexpr uint32_t %s[%d][5] = {" % (t["name"], t["count"])]
    for r, row in enumerate(t["rows"]):
        cells = ", ".join("0x%04X" % v for v in row)
        lines.append("    {%s},  // %04X" % (cells, t["block"] + t["first"] + r))
    lines.append("};")
    return lines


def render(tables, command="python3 tools/gen_indic_tables.py",
           data="tools/data/indic_tables.txt"):
    """The generated file of `tables`, read from `data` by `command`."""
    lines = [
        generated_header.header(command,
                                [data + "; " + generated_header.unicodedata_version()])
        .rstrip("\n"),
    ]
    for t in tables:
        lines.extend(render_table(t) if t["kind"] == "table" else render_matras(t))
    return "\n".join(lines) + "\n"


def main(argv):
    def make_text():
        tables = read_tables(DATA)
        check(tables)
        check_unlisted(tables)
        return [(OUT, render(tables))]
    return write_or_check(argv, "gen_indic_tables", make_text, {DataError: 2})


if __name__ == "__main__":
    sys.exit(main(sys.argv))
