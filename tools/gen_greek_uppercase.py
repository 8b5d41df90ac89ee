#!/usr/bin/env python3
"""Writes the composer's uppercase table of Greek letters whose Unicode
uppercase takes several characters.

Reads tools/data/greek_uppercase.txt and writes
composer/generated/CalyraGreekUpperCase.inc, the initializer of an array of
{from, to} pairs sorted by from. Checks each pair against Python's Unicode
database: from is a lowercase Greek letter whose full uppercase has more
than one character, to is an uppercase Greek letter (or a titlecase letter
with prosgegrammeni) whose first character equals that uppercase's.

Usage:
  gen_greek_uppercase.py            write the file
  gen_greek_uppercase.py --check    compare with the file on disk (all but
                                    the banner); exit 0 when equal, 1 when
                                    it differs, 2 when the data is wrong
"""

import os
import sys
import unicodedata

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
DATA = os.path.join(HERE, "data", "greek_uppercase.txt")
OUT = os.path.join(ROOT, "composer", "generated", "CalyraGreekUpperCase.inc")
sys.path.insert(0, HERE)
import generated_header  # noqa: E402
from table_generator import data_lines, write_or_check  # noqa: E402


class DataError(Exception):
    pass


def read_pairs(path):
    pairs = []
    for number, line in data_lines(path):
        fields = line.split()
        if len(fields) != 2:
            raise DataError("line %d: want FROM TO" % number)
        pairs.append((int(fields[0], 16), int(fields[1], 16)))
    return pairs


def check(pairs):
    froms = [f for f, _ in pairs]
    if froms != sorted(set(froms)):
        raise DataError("the pairs are not sorted by FROM, or repeat one")
    for f, t in pairs:
        upper = chr(f).upper()
        if len(upper) < 2:
            raise DataError("U+%04X has a one-character uppercase" % f)
        base = unicodedata.normalize("NFD", chr(t))[0]
        if base != unicodedata.normalize("NFD", upper)[0]:
            raise DataError("U+%04X -> U+%04X: not the same capital" % (f, t))
        if unicodedata.category(chr(t)) not in ("Lu", "Lt"):
            raise DataError("U+%04X is not a capital letter" % t)


def render(pairs):
    lines = [
        generated_header.header("python3 tools/gen_greek_uppercase.py",
                                ["tools/data/greek_uppercase.txt; "
                                 + generated_header.unicodedata_version()]).rstrip("\n"),
        "// {from, to}: the capital with the diacritics it keeps, sorted by from.",
    ]
    row = []
    for f, t in pairs:
        row.append("{0x%04X, 0x%04X}," % (f, t))
        if len(row) == 4:
            lines.append(" ".join(row))
            row = []
    if row:
        lines.append(" ".join(row))
    return "\n".join(lines) + "\n"


def main(argv):
    def make_text():
        pairs = read_pairs(DATA)
        check(pairs)
        return [(OUT, render(pairs))]
    return write_or_check(argv, "gen_greek_uppercase", make_text, {DataError: 2, OSError: 2})


if __name__ == "__main__":
    sys.exit(main(sys.argv))
