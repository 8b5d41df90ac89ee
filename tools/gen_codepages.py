#!/usr/bin/env python3
"""Writes the library's 8-bit code-page tables.

Reads tools/data/codepages_inline.txt (the format is described at its top),
takes each table's base values from Python's codecs or the system iconv
(tools/codepage_tables.py), applies the file's changes and writes

  encodings/generated/ZuCodePageTables.h
  encodings/generated/ZuCodePageTables.cpp

Usage:
  gen_codepages.py            write the two files
  gen_codepages.py --check    compare with the files on disk; exit 0 when
                              equal, 1 when they differ, 2 when a source is
                              missing on this machine
"""

import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # the source tree stays clean
sys.path.insert(0, HERE)
import codepage_tables  # noqa: E402
import generated_header  # noqa: E402
from table_generator import data_lines, write_or_check  # noqa: E402

ROOT = os.path.dirname(HERE)
DATA = os.path.join(HERE, "data", "codepages_inline.txt")
OUT_DIR = os.path.join(ROOT, "encodings", "generated")
OUT_H = os.path.join(OUT_DIR, "ZuCodePageTables.h")
OUT_CPP = os.path.join(OUT_DIR, "ZuCodePageTables.cpp")

# kind: (number of entries, first byte)
KINDS = {"high": (128, 0x80), "low": (128, 0x00), "control": (32, 0x00)}


class DataError(Exception):
    pass


class Table:
    def __init__(self, name, kind, source, undefined, line):
        self.name, self.kind, self.source = name, kind, source
        self.undefined, self.line = undefined, line
        self.values_tokens = []   # inline source
        self.changes = []         # (first byte, last byte, values or None=self)
        self.values = None


def hexnum(tok, where):
    try:
        return int(tok, 16)
    except ValueError:
        raise DataError("%s: not a hex number: %r" % (where, tok)) from None


def expand_values(tokens, where):
    """Value tokens with ranges "A-B" and "(N values)" checks."""
    out = []
    i = 0
    while i < len(tokens):
        tok = tokens[i]
        if "-" in tok:
            a, b = (hexnum(t, where) for t in tok.split("-", 1))
            if b < a:
                raise DataError("%s: backward range %s" % (where, tok))
            run = list(range(a, b + 1))
            if i + 1 < len(tokens) and tokens[i + 1].startswith("("):
                m = re.fullmatch(r"\((\d+)", tokens[i + 1])
                if not m or i + 2 >= len(tokens) or tokens[i + 2] != "values)":
                    raise DataError("%s: bad count after %s" % (where, tok))
                if int(m.group(1)) != len(run):
                    raise DataError("%s: %s holds %d values, not %s"
                                    % (where, tok, len(run), m.group(1)))
                i += 2
            out.extend(run)
        else:
            out.append(hexnum(tok, where))
        i += 1
    return out


def parse(path):
    tables, aliases, multis = [], [], []
    cur = None
    for n, line in data_lines(path):
        where = "%s:%d" % (os.path.basename(path), n)
        words = line.split()
        if cur is None:
            if words[0] == "table":
                if len(words) not in (4, 5) or words[2] not in KINDS:
                    raise DataError("%s: bad table line" % where)
                undefined = None
                if len(words) == 5:
                    m = re.fullmatch(r"undefined=(self|zero|FFFD)", words[4])
                    if not m:
                        raise DataError("%s: bad %r" % (where, words[4]))
                    undefined = m.group(1)
                cur = Table(words[1], words[2], words[3], undefined, where)
                tables.append(cur)
            elif words[0] == "alias" and len(words) == 3:
                aliases.append((words[1], words[2], where))
            elif words[0] == "multi" and len(words) == 2:
                cur = ("multi", words[1], [])
                multis.append(cur)
            else:
                raise DataError("%s: unexpected %r" % (where, line))
            continue
        if words == ["end"]:
            cur = None
            continue
        if isinstance(cur, tuple):
            group = [hexnum(w, where) for w in words]
            if len(group) < 2 or not 0x80 <= group[0] <= 0xFF:
                raise DataError("%s: bad multi group" % where)
            cur[2].append(group)
            continue
        if words[0] == "values":
            if cur.source != "inline":
                raise DataError("%s: values in a non-inline table" % where)
            cur.values_tokens.extend(words[1:])
            continue
        if len(words) != 2:
            raise DataError("%s: bad change line" % where)
        bytes_tok, val_tok = words
        if "-" in bytes_tok:
            b0, b1 = (hexnum(t, where) for t in bytes_tok.split("-", 1))
        else:
            b0 = b1 = hexnum(bytes_tok, where)
        count = b1 - b0 + 1
        if val_tok == "self":
            vals = None
        elif "-" in val_tok:
            vals = expand_values([val_tok], where)
            if len(vals) != count:
                raise DataError("%s: %d bytes but %d values"
                                % (where, count, len(vals)))
        else:
            vals = [hexnum(val_tok, where)] * count
        cur.changes.append((b0, b1, vals, where))
    if cur is not None:
        raise DataError("missing end at the end of %s" % path)
    return tables, aliases, multis


def build(tables):
    done = {}
    for t in tables:
        size, first = KINDS[t.kind]
        kind, _, arg = t.source.partition(":")
        if kind in ("codec", "iconv"):
            ref = codepage_tables.source_table(t.source)[first:first + size]
        elif kind == "inline":
            ref = expand_values(t.values_tokens, t.line)
            if len(ref) != size:
                raise DataError("%s: %s has %d values, not %d"
                                % (t.line, t.name, len(ref), size))
        elif kind == "copy":
            if arg not in done:
                raise DataError("%s: unknown table %r" % (t.line, arg))
            ref = list(done[arg].values)
        elif kind == "offset":
            off = int(arg, 16)
            ref = [first + i + off for i in range(size)]
        elif kind == "fill":
            ref = [int(arg, 16)] * size
        else:
            raise DataError("%s: unknown source %r" % (t.line, t.source))
        vals = list(ref)
        for b0, b1, new, where in t.changes:
            if not (first <= b0 <= b1 < first + size):
                raise DataError("%s: bytes outside the table" % where)
            for b in range(b0, b1 + 1):
                vals[b - first] = b if new is None else new[b - b0]
        for i, v in enumerate(vals):
            if v is None:
                if t.undefined is None:
                    raise DataError("%s: byte %02X of %s is undefined"
                                    % (t.line, first + i, t.name))
                vals[i] = {"self": first + i, "zero": 0,
                           "FFFD": 0xFFFD}[t.undefined]
            if not 0 <= vals[i] <= 0xFFFF:
                raise DataError("%s: value out of range" % t.line)
        t.values = vals
        done[t.name] = t
    return done


def header():
    return generated_header.header(
        "tools/gen_codepages.py",
        ["tools/data/codepages_inline.txt with %s's codecs and the %s"
         % (generated_header.python_version(), generated_header.iconv_version())])


def render(tables, aliases, multis):
    h = [header(), "#pragma once\n", "#include <cstdint>\n"]
    c = [header(), '#include "encodings/generated/ZuCodePageTables.h"\n']
    for t in tables:
        size, first = KINDS[t.kind]
        h.append("extern const uint16_t %s[%d];" % (t.name, size))
        c.append("const uint16_t %s[%d] = {" % (t.name, size))
        for row in range(0, size, 8):
            vals = ", ".join("0x%04X" % v for v in t.values[row:row + 8])
            c.append("    %s,  // %02X" % (vals, first + row))
        c.append("};\n")
    for name, target, where in aliases:
        t = next((t for t in tables if t.name == target), None)
        if t is None:
            raise DataError("%s: unknown table %r" % (where, target))
        size = KINDS[t.kind][0]
        h.append("extern const uint16_t (&%s)[%d];" % (name, size))
        c.append("const uint16_t (&%s)[%d] = %s;\n" % (name, size, target))
    # Reverse index of every high table, for encoding: (code point << 8 |
    # byte) for each value from U+0080, sorted, the first byte of a value
    # only (values below U+0080 always encode as themselves).
    h.append("")
    h.append("// Sorted (code point << 8 | byte) entries of one high table.")
    h.append("struct ZuCodePageReverse {")
    h.append("  const uint16_t* fHighTable;")
    h.append("  const uint32_t* fEntries;")
    h.append("  int fCount;")
    h.append("};")
    h.append("extern const ZuCodePageReverse gCodePageReverse[];")
    h.append("extern const int gCodePageReverseCount;")
    highs = [t for t in tables if t.kind == "high"]
    for t in highs:
        first = {}
        for i, v in enumerate(t.values):
            if v >= 0x80 and v not in first:
                first[v] = 0x80 + i
        entries = sorted((v << 8) | b for v, b in first.items())
        t.reverse_count = len(entries)
        if not entries:
            continue
        c.append("static const uint32_t k%sReverse[%d] = {" % (t.name, len(entries)))
        for row in range(0, len(entries), 6):
            c.append("    %s," % ", ".join("0x%06X" % e for e in entries[row:row + 6]))
        c.append("};\n")
    c.append("const ZuCodePageReverse gCodePageReverse[] = {")
    for t in highs:
        if t.reverse_count:
            c.append("    {%s, k%sReverse, %d}," % (t.name, t.name, t.reverse_count))
        else:
            c.append("    {%s, nullptr, 0}," % t.name)
    c.append("};\n")
    c.append("const int gCodePageReverseCount = %d;\n" % len(highs))
    for _, name, groups in multis:
        h.append("extern const uint16_t %s[];" % name)
        c.append("const uint16_t %s[] = {" % name)
        for g in groups:
            c.append("    %s, 0," % ", ".join("0x%04X" % v for v in g))
        c.append("    0,")
        c.append("};\n")
    return "\n".join(h) + "\n", "\n".join(c)


def generate():
    tables, aliases, multis = parse(DATA)
    build(tables)
    return render(tables, aliases, multis)


def main(argv):
    def make_outputs():
        h, cpp = generate()
        return [(OUT_H, h), (OUT_CPP, cpp)]
    # The banner names the versions of the codecs and iconv the tables come
    # from: the check compares it too.
    return write_or_check(argv, "gen_codepages", make_outputs,
                          {codepage_tables.SourceUnavailable: 2, DataError: 1},
                          usage=__doc__, whole=True)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
