#!/usr/bin/env python3
"""Writes the tables of the Tamil, Telugu, Kannada, Malayalam, Sinhala,
Tibetan and Myanmar engines.

Reads tools/data/indic_south_tables.txt (the format of
tools/data/indic_tables.txt, read by that generator's reader) and writes
scripts/indic/generated/ZuIndicSouthTables.inc. Checks the data against
Python's Unicode database as that generator does: no range overlaps another,
and each letter category holds characters of the general categories it
names. The engines' categories depart from current Unicode in a few places;
those are listed below and kept, and the check fails when the departures
differ from the list, so that each new one is decided.

Usage:
  gen_indic_south_tables.py            write the file
  gen_indic_south_tables.py --check    compare with the file on disk (all
                                       but the banner); exit 0 when equal,
                                       1 when it differs, 2 when the data is
                                       wrong
"""

import os
import sys
import unicodedata

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import gen_indic_tables  # noqa: E402
import gen_sea_tables  # noqa: E402
from table_generator import write_or_check  # noqa: E402

ROOT = os.path.dirname(HERE)
DATA = os.path.join(HERE, "data", "indic_south_tables.txt")
OUT = os.path.join(ROOT, "scripts", "indic", "generated", "ZuIndicSouthTables.inc")
DataError = gen_indic_tables.DataError

# Characters whose letter category does not fit their general category:
# the Tamil aytham (a letter) read as a visarga, Tamil and Tibetan numbers
# read as digits, Tibetan marks of punctuation (So, Ps, Pe) read as dandas,
# the Myanmar vocalic signs U+1056..U+1059 read as consonants.
DEPARTURES = {
    "kTamilLetterCategories": "0B83 0BF0 0BF1 0BF2",
    "kTibetanLetterCategories": "0F13 0F2A 0F2B 0F2C 0F2D 0F2E 0F2F 0F30 0F31 0F32 0F33 "
                                "0F3A 0F3B 0F3C 0F3D",
    "kMyanmarLetterCategories": "1056 1057 1058 1059",
}


def check(tables):
    ranged = [t for t in tables if t["kind"] == "table"]
    gen_sea_tables.check(ranged)
    for t in ranged:
        if not t["name"].endswith("LetterCategories"):
            continue
        found = set()
        for first, last, value in t["ranges"]:
            wanted = gen_indic_tables.CATEGORY_RULES.get(value)
            for c in range(first, last + 1):
                category = unicodedata.category(chr(c))
                if wanted and category != "Cn" and category not in wanted:
                    found.add(c)
        want = {int(c, 16) for c in DEPARTURES.get(t["name"], "").split()}
        if found != want:
            raise DataError("%s: characters outside their general category are %s, listed %s"
                            % (t["name"], " ".join("%04X" % c for c in sorted(found)),
                               " ".join("%04X" % c for c in sorted(want))))


def render(tables):
    return gen_indic_tables.render(tables, "python3 tools/gen_indic_south_tables.py",
                                   "tools/data/indic_south_tables.txt")


def main(argv):
    def make_text():
        tables = gen_indic_tables.read_tables(DATA)
        check(tables)
        return [(OUT, render(tables))]
    return write_or_check(argv, "gen_indic_south_tables", make_text, {DataError: 2})


if __name__ == "__main__":
    sys.exit(main(sys.argv))
