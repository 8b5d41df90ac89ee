#!/usr/bin/env python3
"""Writes the letter tables of the Thai, Lao and Khmer engines.

Reads tools/data/sea_tables.txt (code point ranges that share a value) and
writes scripts/sea/generated/ZuSeaTables.inc, one constant array a table.
Checks the data against Python's Unicode database: no range of a table
overlaps another, and of the assigned code points consonants are letters
(Lo), vowel signs, tone marks and mark classes are non-spacing or spacing
marks (Mn, Mc), digits are digits.

Usage:
  gen_sea_tables.py            write the file
  gen_sea_tables.py --check    compare with the file on disk (all but the
                               banner); exit 0 when equal, 1 when it
                               differs, 2 when the data is wrong
"""

import os
import sys
import unicodedata

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import generated_header  # noqa: E402
from table_generator import data_lines, write_or_check  # noqa: E402
ROOT = os.path.dirname(HERE)
DATA = os.path.join(HERE, "data", "sea_tables.txt")
OUT = os.path.join(ROOT, "scripts", "sea", "generated", "ZuSeaTables.inc")

# Values whose code points must be of these general categories.
CATEGORY_RULES = {
    ("kThaiLetterCategories", 0x0004): ("Lo",),
    ("kThaiLetterCategories", 0x0020): ("Mn", "Mc"),
    ("kThaiLetterCategories", 0x0040): ("Mn", "Mc"),
    ("kThaiLetterCategories", 0x0100): ("Nd",),
    ("kLaoLetterCategories", 0x0004): ("Lo",),
    ("kLaoLetterCategories", 0x0020): ("Mn", "Mc"),
    ("kLaoLetterCategories", 0x0040): ("Mn", "Mc"),
    ("kLaoLetterCategories", 0x0100): ("Nd",),
    ("kKhmerLetterCategories", 0x0002): ("Lo",),
    ("kKhmerLetterCategories", 0x0400): ("Nd", "No"),
}
MARK_TABLES = ("kThaiDiacProps", "kLaoDiacProps")


class DataError(Exception):
    pass


def read_tables(path):
    tables = []
    for number, line in data_lines(path):
        fields = line.split()
        if fields[0] == "table":
            if len(fields) != 5:
                raise DataError("line %d: want table NAME TYPE BASE SIZE" % number)
            tables.append({"name": fields[1], "type": fields[2],
                           "base": int(fields[3], 16), "size": int(fields[4]),
                           "ranges": []})
            continue
        if not tables or len(fields) != 3:
            raise DataError("line %d: want FIRST LAST VALUE inside a table" % number)
        tables[-1]["ranges"].append((int(fields[0], 16), int(fields[1], 16),
                                     int(fields[2], 0)))
    return tables


def check(tables):
    for t in tables:
        seen = set()
        for first, last, value in t["ranges"]:
            if first > last or first < t["base"] or last >= t["base"] + t["size"]:
                raise DataError("%s: range %04X..%04X outside the table" % (t["name"], first, last))
            for c in range(first, last + 1):
                if c in seen:
                    raise DataError("%s: U+%04X listed twice" % (t["name"], c))
                seen.add(c)
                category = unicodedata.category(chr(c))
                # The ranges are whole blocks of letters: code points not
                # assigned yet take the value of their neighbours.
                if category == "Cn":
                    continue
                wanted = CATEGORY_RULES.get((t["name"], value))
                if t["name"] in MARK_TABLES:
                    wanted = ("Mn", "Mc")
                if wanted and category not in wanted:
                    raise DataError("%s: U+%04X is %s, not %s" % (t["name"], c, category,
                                                                 "/".join(wanted)))


def render(tables):
    lines = [
        generated_header.header("python3 tools/gen_sea_tables.py",
                                ["tools/data/sea_tables.txt; "
                                 + generated_header.unicodedata_version()]).rstrip("\n"),
    ]
    for t in tables:
        lines.extend(render_table(t))
    return "\n".join(lines) + "\n"


def render_table(t):
    """The lines of one table: a blank line, its range and the array."""
    values = [0] * t["size"]
    for first, last, value in t["ranges"]:
        for c in range(first, last + 1):
            values[c - t["base"]] = value
    signed = t["type"].startswith("int")
    lines = ["", "// U+%04X..U+%04X." % (t["base"], t["base"] + t["size"] - 1),
             "constexpr %s %s[%d] = {" % (t["type"], t["name"], t["size"])]
    for row in range(0, t["size"], 8):
        cells = values[row:row + 8]
        text = ", ".join(str(v) if signed else "0x%04X" % v for v in cells)
        lines.append("    %s,  // %04X" % (text, t["base"] + row))
    lines.append("};")
    return lines


def main(argv):
    def make_text():
        tables = read_tables(DATA)
        check(tables)
        return [(OUT, render(tables))]
    return write_or_check(argv, "gen_sea_tables", make_text, {DataError: 2})


if __name__ == "__main__":
    sys.exit(main(sys.argv))
