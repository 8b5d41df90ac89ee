#!/usr/bin/env python3
"""Writes the tables of the legacy Arabic font encodings.

Reads tools/data/legacy_arabic.txt (the format is described at its top),
derives each record's logical text from Python's Unicode database and
writes

  encodings/generated/ZuLegacyArabicTables.h
  encodings/generated/ZuLegacyArabicTables.cpp

with the Sahvar records (Macintosh and Windows), the Fendri records, the
allograph tables of the two Sahvar variants and the two ligature streams.

Usage:
  gen_legacy_arabic.py            write the two files
  gen_legacy_arabic.py --check    compare with the files on disk (all but
                                  the banner); exit 0 when equal, 1 when
                                  they differ, 2 when the data is wrong
"""

import os
import sys
import unicodedata

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import generated_header  # noqa: E402
from table_generator import data_lines, write_or_check  # noqa: E402
ROOT = os.path.dirname(HERE)
DATA = os.path.join(HERE, "data", "legacy_arabic.txt")
OUT_DIR = os.path.join(ROOT, "encodings", "generated")
OUT_H = os.path.join(OUT_DIR, "ZuLegacyArabicTables.h")
OUT_CPP = os.path.join(OUT_DIR, "ZuLegacyArabicTables.cpp")

MAX_TEXT = 40          # units of logical text a record may stand for
NO_CHARACTER = 0xFFFF  # key of a byte sequence without a single character
FORM_TAGS = ("<isolated>", "<initial>", "<medial>", "<final>")
# Characters whose one string stands for every form.
REPEATED = set(range(0x064B, 0x0653)) | {0x0640, 0x0674, 0x06D6}


class DataError(Exception):
    pass


def hexes(text, where):
    try:
        return [int(t, 16) for t in text.split()]
    except ValueError:
        raise DataError("%s: not hexadecimal: %r" % (where, text)) from None


def read_data(path):
    sections = {}
    current = None
    for number, line in data_lines(path):
        where = "%s:%d" % (os.path.basename(path), number)
        if line.startswith("[") and line.endswith("]"):
            current = sections.setdefault(line[1:-1], [])
            continue
        if current is None:
            raise DataError("%s: text before the first section" % where)
        current.append((line, where))
    return sections


def records(lines):
    """(key, bytes, explicit text or None) per line."""
    out = []
    for line, where in lines:
        head, _, text = line.partition("=")
        values = hexes(head, where)
        if len(values) < 2:
            raise DataError("%s: a key and its bytes" % where)
        key, data = values[0], values[1:]
        if any(not 0 < b <= 0xFF for b in data):
            raise DataError("%s: bytes are 01..FF" % where)
        explicit = hexes(text, where) if text.strip() else None
        if (key == NO_CHARACTER) != (explicit is not None):
            raise DataError("%s: only FFFF records give their text" % where)
        out.append((key, data, explicit, where))
    return out


def decomposition(cp):
    """The one-level decomposition of a presentation form, or None."""
    d = unicodedata.decomposition(chr(cp)).split()
    if not d or not d[0].startswith("<"):
        return None
    return [int(t, 16) for t in d[1:]]


def is_presentation_form(cp):
    return 0xFB50 <= cp <= 0xFDFF or 0xFE70 <= cp <= 0xFEFF


def logical_text(key, explicit, sahvar):
    """The units a record stands for; None when the key itself is the text."""
    if explicit is not None:
        return explicit
    if sahvar and key < 0x100:
        return [0xF200 + key]
    if is_presentation_form(key):
        d = decomposition(key)
        if d:
            return d
    return None


def forms_of():
    """Each letter's presentation forms: {letter: {form index: form}}."""
    forms = {}
    for cp in list(range(0xFB50, 0xFE00)) + list(range(0xFE70, 0xFF00)):
        d = unicodedata.decomposition(chr(cp)).split()
        if len(d) == 2 and d[0] in FORM_TAGS:
            forms.setdefault(int(d[1], 16), {})[FORM_TAGS.index(d[0])] = cp
    return forms


def rows_of(lines):
    rows = []
    for line, where in lines:
        for tok in line.split():
            if ".." in tok:
                a, b = (int(t, 16) for t in tok.split(".."))
                rows.extend(range(a, b + 1))
            else:
                rows.append(int(tok, 16))
    if rows != sorted(set(rows)):
        raise DataError("allograph rows out of order or repeated")
    return rows


def ligatures(lines):
    out = []
    for line, where in lines:
        parts = [p.strip() for p in line.split(";")]
        if len(parts) != 5:
            raise DataError("%s: first; further; ligature; flag; type" % where)
        first = hexes(parts[0], where)
        further = hexes(parts[1], where)
        lig = hexes(parts[2], where)
        flag, kind = int(parts[3]), int(parts[4])
        if len(first) != 1 or len(lig) != 1 or not 1 <= len(further) <= 4:
            raise DataError("%s: one first code, one ligature" % where)
        out.append((first[0], further, lig[0], flag, kind))
    return out


def search(keys, key):
    """The binary search of the library's lookup: an index or -1."""
    low, high = -1, len(keys)
    while high - low > 1:
        middle = (low + high) // 2
        if keys[middle] == key:
            return middle
        if key > keys[middle]:
            low = middle
        else:
            high = middle
    return -1


class Tables:
    def __init__(self, sections):
        def need(name):
            if name not in sections:
                raise DataError("section [%s] missing" % name)
            return sections[name]

        self.forms = forms_of()
        self.sahvar = self.table(records(need("sahvar")), True)
        self.windows = self.table(records(need("sahvar-windows")), True)
        self.fendri = self.table(records(need("fendri")), False)
        self.place_search_hit(self.sahvar, 0xF5)
        self.rows = rows_of(need("allograph-rows"))
        self.mac_lacks = set(rows_of(need("allograph-mac-lacks")))
        self.exceptions = {}
        for key, data, _, where in records(need("allograph-exceptions")):
            self.exceptions[key] = data
        self.required = ligatures(need("ligatures-required"))
        self.standard = ligatures(need("ligatures-standard"))
        self.validate()
        self.allographs_mac = self.allographs(False)
        self.allographs_win = self.allographs(True)

    @staticmethod
    def table(recs, sahvar):
        out = []
        for key, data, explicit, where in recs:
            text = logical_text(key, explicit, sahvar)
            if text is not None and not 1 <= len(text) <= MAX_TEXT:
                raise DataError("%s: 1 to %d units of text" % (where, MAX_TEXT))
            out.append((key, data, text))
        # Sorted by key; records of one key keep their order in the file.
        out.sort(key=lambda r: r[0])
        return out

    @staticmethod
    def place_search_hit(table, byte):
        """Among the FFFF records, put the one of the byte where the
        lookup's binary search lands."""
        keys = [r[0] for r in table]
        hit = search(keys, NO_CHARACTER)
        if hit < 0:
            return
        at = [i for i, r in enumerate(table) if r[0] == NO_CHARACTER and r[1] == [byte]]
        if at:
            table[hit], table[at[0]] = table[at[0]], table[hit]

    def sahvar_bytes(self, key, windows):
        table = self.sahvar
        if windows and any(r[0] == key for r in self.windows):
            table = self.windows
        i = search([r[0] for r in table], key)
        return table[i][1] if i >= 0 else None

    def allographs(self, windows):
        out = []
        for c in self.rows:
            if not windows and c in self.mac_lacks:
                continue
            forms = [None] * 4
            if c in self.exceptions:
                forms[0] = self.exceptions[c]
            elif c in self.forms and c not in REPEATED:
                for k, form in self.forms[c].items():
                    forms[k] = self.sahvar_bytes(form, windows)
            else:
                data = self.sahvar_bytes(c, windows)
                forms[0] = data
                if c in REPEATED:
                    forms = [data] * 4
            out.append((c, forms))
        return out

    def validate(self):
        keys = [r[0] for r in self.sahvar]
        plain = [k for k in keys if k != NO_CHARACTER]
        if len(plain) != len(set(plain)):
            raise DataError("a Sahvar key appears twice")
        win_bytes = {r[1][0] for r in self.windows}
        for key, data, _ in self.sahvar:
            if data[0] in win_bytes and not any(w[0] == key for w in self.windows):
                raise DataError("Sahvar %04X begins with a byte that only the "
                                "Windows records may begin with" % key)
        for key, data, _ in self.fendri:
            if len(data) != 1:
                raise DataError("Fendri %04X: one byte per record" % key)
        # Every ligature's glyph has a record.
        single = {tuple(r[1]) for r in self.sahvar}
        for first, further, lig, _, _ in self.required + self.standard:
            if (lig,) not in single:
                raise DataError("ligature byte %02X has no record" % lig)

    # --- writing ---------------------------------------------------------

    def render(self):
        banner = generated_header.header(
            "python3 tools/gen_legacy_arabic.py",
            ["tools/data/legacy_arabic.txt; " + generated_header.unicodedata_version() + "."])
        return banner + HEADER, banner + self.source()

    def source(self):
        out = ['#include "encodings/generated/ZuLegacyArabicTables.h"', ""]
        texts = {}

        def text_name(text):
            t = tuple(text)
            if t not in texts:
                texts[t] = "kText%d" % len(texts)
            return texts[t]

        bodies = []
        for name, table in (("gVexalTable", self.sahvar),
                            ("gWinVexalTable", self.windows),
                            ("gFendriTable", self.fendri)):
            body = ["extern const ZuLegacyArabicMapping %s[] = {" % name]
            for key, data, text in table:
                t = text_name(text) if text is not None else "nullptr"
                body.append("    {0x%04X, %s, %s}," % (key, t, cstr(data)))
            body.append("};")
            body.append("extern const int %sCount = %d;" % (name, len(table)))
            body.append("")
            bodies.append("\n".join(body))

        out.append("namespace {")
        out.append("// Logical texts: 16-bit units, high byte first, ended by 0.")
        for t, name in texts.items():
            units = "".join("0x%02X, 0x%02X, " % (u >> 8, u & 0xFF) for u in t)
            out.append("const unsigned char %s[] = {%s0, 0};" % (name, units))
        out.append("}  // namespace")
        out.append("")
        out.extend(bodies)

        for name, table in (("gVexalMappingWin", self.allographs_win),
                            ("gVexalMappingMac", self.allographs_mac)):
            out.append("extern const ZuVexalAllograph %s[] = {" % name)
            for c, forms in table:
                out.append("    {0x%04X, {%s}}," % (
                    c, ", ".join(cstr(f) if f else "nullptr" for f in forms)))
            out.append("};")
            out.append("extern const int %sCount = %d;" % (name, len(table)))
            out.append("")

        for name, table in (("gVexalReqLigatureTable", self.required),
                            ("gVexalLigatureTable", self.standard)):
            out.append("extern const unsigned short %s[] = {" % name)
            for first, further, lig, flag, kind in table:
                words = [len(further) + 1, first, flag] + further + [lig, kind]
                out.append("    " + ", ".join("0x%02X" % w if i not in (0, 2, len(words) - 1)
                                              else str(w) for i, w in enumerate(words)) + ",")
            out.append("    0, 0,")
            out.append("};")
            out.append("")
        return "\n".join(out)


def cstr(data):
    return '"' + "".join("\\x%02X" % b for b in data) + '"'


HEADER = """
// The tables of the legacy Arabic font encodings, shared by their
// translators and the legacy Arabic font class.
#pragma once

#include <cstdint>

// One record: a character (or 0xFFFF for a byte sequence without one), the
// logical text it stands for (16-bit units stored high byte first and ended
// by 0; null when the key itself is the text) and its glyph bytes.
struct ZuLegacyArabicMapping {
  uint16_t fUnicode;
  const unsigned char* fText;
  const char* fBytes;
};

// Sahvar (Macintosh; sorted by key), the records that replace some of its
// keys in the Windows variant, and Fendri (sorted by key, some keys twice).
extern const ZuLegacyArabicMapping gVexalTable[];
extern const int gVexalTableCount;
extern const ZuLegacyArabicMapping gWinVexalTable[];
extern const int gWinVexalTableCount;
extern const ZuLegacyArabicMapping gFendriTable[];
extern const int gFendriTableCount;

// The glyph bytes of a character in each of its forms (isolated, initial,
// medial, final; null where the form does not exist), sorted by character.
struct ZuVexalAllograph {
  uint32_t fUnicode;
  const char* fForms[4];
};
extern const ZuVexalAllograph gVexalMappingWin[];
extern const int gVexalMappingWinCount;
extern const ZuVexalAllograph gVexalMappingMac[];
extern const int gVexalMappingMacCount;

// Ligatures as 16-bit words, entry after entry: component count n, the first
// component's byte, a flag (1 letter ligature, 0 mark ligature), the n - 1
// further components, the ligature's byte, a type word; ended by two 0
// words.
extern const unsigned short gVexalReqLigatureTable[];
extern const unsigned short gVexalLigatureTable[];
"""


def main(argv):
    def make_outputs():
        header, source = Tables(read_data(DATA)).render()
        return [(OUT_H, header), (OUT_CPP, source + "\n")]
    return write_or_check(argv, "gen_legacy_arabic", make_outputs, {DataError: 2, OSError: 2})


if __name__ == "__main__":
    sys.exit(main(sys.argv))
