#!/usr/bin/env python3
"""Generates the library's character database and its Macintosh encoding map.

Sources:
  - the Unicode Character Database 15.0 as Debian's unicode-data package
    installs it (UnicodeData.txt, SpecialCasing.txt, BidiMirroring.txt,
    Scripts.txt, DerivedNormalizationProps.txt; ArabicShaping.txt to
    cross-check the Arabic forms),
  - tools/data/private_use.txt, the library's own private-use characters,
  - the Macintosh code pages of tools/codepage_sources.py.

Outputs (under --out, default: the repository's unicode/generated):
  ZuUnicodeTables.h    sizes of the inflated tables
  ZuUnicodeTables.cpp  the three zlib streams and the page index
  ZuMacBestEncoding.cpp  the best-Macintosh-encoding ranges

Repertoire: every code point U+0000..U+2FFFF that UnicodeData.txt lists on a
line of its own (not inside a First/Last range), plus the private-use
characters.

Record (36 bytes, little-endian): name offset u32, script i16, bidi class
u16, decomposition tag u16, pool index u16, list flags u16, filler u16,
then five u32 mapping words (decomposition, upper, lower, title, mirror).
A mapping word is one code point (0xFFFFFFFF: none) or, when its flag bit
is set, the length of its list in the pool.  Lists lie back to back from
the pool index in flag-bit order; the Arabic forms (isolated, initial,
medial, final; 0 for a missing form) come last.

Script codes of the UCD scripts:
  Latin 0, Hiragana and Katakana 1 (Japanese), Bopomofo 2 (traditional
  Chinese), Hangul 3, Arabic 4, Hebrew 5, Greek 6, Cyrillic 7,
  Devanagari 9, Gurmukhi 10, Gujarati 11, Oriya 12, Bengali 13, Tamil 14,
  Telugu 15, Kannada 16, Malayalam 17, Sinhala 18, Myanmar 19, Khmer 20,
  Thai 21, Lao 22, Georgian 23, Armenian 24, Han 25 (Chinese, as the
  language maps default it), Tibetan 26, Mongolian 27, Ethiopic 28,
  Syriac 86, Thaana 87, Yi 88, Cherokee 89; Common and Inherited -1;
  every other script 0.

Bidi classes: as in UnicodeData.txt; LRI, RLI, FSI and PDI are stored as
ON.  U+002B and U+002D are stored as 22, U+002F as 23, U+00AD as 24 and
U+2044 as 25: the classes these four had in Unicode 3.2 differ from
today's, and the queries fold them either way.

Case: the simple mappings of UnicodeData.txt (a character that maps to
itself has no mapping); where SpecialCasing.txt has
an unconditional mapping of two or more code points, that list instead.

Decomposition lists of canonically decomposable characters hold every
canonically equivalent sequence, separated by the value 1: the character's
own decomposition first, then its full canonical decomposition (NFD), then
every other sequence reachable by swapping adjacent marks of different
non-zero combining classes and by composing adjacent pairs into primary
composites, longest first and in ascending code-point order within a
length.  A compatibility decomposition is listed alone.
"""

import argparse
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # the source tree stays clean
sys.path.insert(0, HERE)
import codepage_sources  # noqa: E402
import generated_header  # noqa: E402
import table_generator  # noqa: E402

ROOT = os.path.dirname(HERE)
DEFAULT_UCD = "/usr/share/unicode"
UCD_FILES = ("UnicodeData.txt", "SpecialCasing.txt", "BidiMirroring.txt",
             "Scripts.txt", "DerivedNormalizationProps.txt",
             "ArabicShaping.txt")
PRIVATE_USE = os.path.join(HERE, "data", "private_use.txt")
LAST_CODE_POINT = 0x2FFFF
PAGE_COUNT = (LAST_CODE_POINT + 1) >> 8
NONE = 0xFFFFFFFF

BIDI = {"L": 1, "LRE": 2, "LRO": 3, "R": 4, "AL": 5, "RLE": 6, "RLO": 7,
        "PDF": 8, "EN": 9, "ES": 10, "ET": 11, "AN": 12, "CS": 13, "NSM": 14,
        "BN": 15, "B": 16, "S": 17, "WS": 18, "ON": 19,
        "LRI": 19, "RLI": 19, "FSI": 19, "PDI": 19}
LEGACY_BIDI = {0x002B: 22, 0x002D: 22, 0x002F: 23, 0x00AD: 24, 0x2044: 25}

TAGS = {"font": 2, "noBreak": 3, "initial": 4, "medial": 5, "final": 6,
        "isolated": 7, "circle": 8, "super": 9, "sub": 10, "vertical": 11,
        "wide": 12, "narrow": 13, "small": 14, "square": 15, "fraction": 16,
        "compat": 17}
FORM_TAGS = ("isolated", "initial", "medial", "final")

SCRIPTS = {
    "Latin": 0, "Hiragana": 1, "Katakana": 1, "Bopomofo": 2, "Hangul": 3,
    "Arabic": 4, "Hebrew": 5, "Greek": 6, "Cyrillic": 7, "Devanagari": 9,
    "Gurmukhi": 10, "Gujarati": 11, "Oriya": 12, "Bengali": 13, "Tamil": 14,
    "Telugu": 15, "Kannada": 16, "Malayalam": 17, "Sinhala": 18,
    "Myanmar": 19, "Khmer": 20, "Thai": 21, "Lao": 22, "Georgian": 23,
    "Armenian": 24, "Han": 25, "Tibetan": 26, "Mongolian": 27,
    "Ethiopic": 28, "Syriac": 86, "Thaana": 87, "Yi": 88, "Cherokee": 89,
    "Common": -1, "Inherited": -1,
}

FLAG_DECOMPOSITION, FLAG_UPPER, FLAG_LOWER, FLAG_TITLE, FLAG_MIRROR, \
    FLAG_ARABIC = (1 << i for i in range(6))

MAC_MASK_BITS = (10000, 10004, 10005, 10006, 10007, 10010, 10017, 10029,
                 10079, 10081, 10082)


class GenError(Exception):
    pass


def data_lines(path):
    """The ";"-separated fields of each line of a UCD file."""
    for _, line in table_generator.data_lines(path):
        yield [field.strip() for field in line.split(";")]


def hexes(text):
    return [int(x, 16) for x in text.split()]


class Char:
    __slots__ = ("cp", "name", "script", "bidi", "ccc", "tag", "decomp",
                 "upper", "lower", "title", "mirror", "forms", "full")

    def __init__(self, cp):
        self.cp = cp
        self.name = None
        self.script = 0
        self.bidi = 1
        self.ccc = 0
        self.tag = 0
        self.decomp = []
        self.upper = self.lower = self.title = []
        self.mirror = None
        self.forms = None
        self.full = None


def parse_decomposition(text):
    if not text:
        return 0, []
    parts = text.split()
    if parts[0].startswith("<"):
        tag = parts[0][1:-1]
        if tag not in TAGS:
            raise GenError("unknown decomposition tag %s" % tag)
        return TAGS[tag], hexes(" ".join(parts[1:]))
    return 1, hexes(text)


def load(ucd):
    chars = {}
    ccc = {}
    canonical = {}
    for f in data_lines(os.path.join(ucd, "UnicodeData.txt")):
        cp = int(f[0], 16)
        ccc[cp] = int(f[3])
        tag, dec = parse_decomposition(f[5])
        if tag == 1:
            canonical[cp] = dec
        if cp > LAST_CODE_POINT or f[1].startswith("<") and f[1] != "<control>":
            continue  # outside the repertoire, or a First/Last range line
        c = Char(cp)
        c.name = f[1]
        if f[4] not in BIDI:
            raise GenError("unknown bidi class %s at U+%04X" % (f[4], cp))
        c.bidi = LEGACY_BIDI.get(cp, BIDI[f[4]])
        c.ccc = ccc[cp]
        c.tag, c.decomp = tag, dec
        # A mapping to the character itself is no mapping.
        c.upper, c.lower, c.title = (
            [] if m == [cp] else m for m in (hexes(f[12]), hexes(f[13]), hexes(f[14])))
        chars[cp] = c

    for f in data_lines(PRIVATE_USE):
        cp = int(f[0], 16)
        if cp in chars:
            raise GenError("private-use U+%04X is already assigned" % cp)
        c = Char(cp)
        c.name = f[1]
        c.script = int(f[2])
        c.bidi = BIDI[f[3]]
        c.tag, c.decomp = parse_decomposition(f[4])
        if c.tag == 1:
            canonical[cp] = c.decomp
        chars[cp] = c

    for f in data_lines(os.path.join(ucd, "SpecialCasing.txt")):
        if len(f) > 4 and f[4]:
            continue  # conditional mapping
        cp = int(f[0], 16)
        if cp not in chars:
            continue
        c = chars[cp]
        lower, title, upper = hexes(f[1]), hexes(f[2]), hexes(f[3])
        if len(lower) > 1:
            c.lower = lower
        if len(title) > 1:
            c.title = title
        if len(upper) > 1:
            c.upper = upper

    for f in data_lines(os.path.join(ucd, "BidiMirroring.txt")):
        cp = int(f[0], 16)
        if cp in chars:
            chars[cp].mirror = int(f[1], 16)

    for f in data_lines(os.path.join(ucd, "Scripts.txt")):
        first, _, last = f[0].partition("..")
        first = int(first, 16)
        last = int(last, 16) if last else first
        code = SCRIPTS.get(f[1], 0)
        for cp in range(first, min(last, LAST_CODE_POINT) + 1):
            if cp in chars:
                chars[cp].script = code

    exclusions = set()
    for f in data_lines(os.path.join(ucd, "DerivedNormalizationProps.txt")):
        if f[1] == "Full_Composition_Exclusion":
            first, _, last = f[0].partition("..")
            first = int(first, 16)
            last = int(last, 16) if last else first
            exclusions.update(range(first, last + 1))

    build_arabic_forms(chars, ucd)
    build_full_decompositions(chars, ccc, canonical, exclusions)
    return chars


def build_arabic_forms(chars, ucd):
    forms = {}
    for cp, c in sorted(chars.items()):
        if not (0xFB50 <= cp <= 0xFDFF or 0xFE70 <= cp <= 0xFEFF):
            continue
        tag_names = {v: k for k, v in TAGS.items()}
        tag = tag_names.get(c.tag)
        if tag not in FORM_TAGS or len(c.decomp) != 1:
            continue
        slot = FORM_TAGS.index(tag)
        row = forms.setdefault(c.decomp[0], [0, 0, 0, 0])
        if row[slot] == 0:  # the first presentation form of a kind wins
            row[slot] = cp
    # Cross-check: a letter with an initial or medial form joins on both
    # sides (ArabicShaping.txt D), one with only final forms joins to the
    # right (R).
    joining = {}
    for f in data_lines(os.path.join(ucd, "ArabicShaping.txt")):
        joining[int(f[0], 16)] = f[2]
    for base, row in forms.items():
        if base not in chars:
            raise GenError("Arabic forms of unlisted U+%04X" % base)
        jt = joining.get(base)
        if (row[1] or row[2]) and jt not in ("D", None):
            raise GenError("U+%04X has initial forms but joining %s" % (base, jt))
        if row[3] and not (row[1] or row[2]) and jt not in ("R", "D", None):
            raise GenError("U+%04X has final forms but joining %s" % (base, jt))
        chars[base].forms = row


def build_full_decompositions(chars, ccc, canonical, exclusions):
    compose = {}
    for cp, dec in canonical.items():
        if len(dec) == 2 and cp not in exclusions and cp in chars \
                and not 0xE000 <= cp <= 0xF8FF:
            compose[tuple(dec)] = cp

    def nfd(seq):
        out = []
        for cp in seq:
            if cp in canonical:
                out.extend(nfd(canonical[cp]))
            else:
                out.append(cp)
        # canonical ordering: stable sort of each run of non-starters
        i = 0
        while i < len(out):
            if ccc.get(out[i], 0) == 0:
                i += 1
                continue
            j = i
            while j < len(out) and ccc.get(out[j], 0) != 0:
                j += 1
            out[i:j] = sorted(out[i:j], key=lambda x: ccc.get(x, 0))
            i = j
        return out

    def neighbours(seq):
        for i in range(len(seq) - 1):
            a, b = seq[i], seq[i + 1]
            ca, cb = ccc.get(a, 0), ccc.get(b, 0)
            if ca and cb and ca != cb:
                yield seq[:i] + (b, a) + seq[i + 2:]
            p = compose.get((a, b))
            if p is not None:
                yield seq[:i] + (p,) + seq[i + 2:]

    for cp, c in chars.items():
        if c.tag != 1:
            c.full = [c.decomp] if len(c.decomp) > 1 else None
            continue
        own = tuple(c.decomp)
        target = nfd(c.decomp)
        seen = {own, tuple(target)}
        todo = [own, tuple(target)]
        while todo:
            seq = todo.pop()
            for nxt in neighbours(seq):
                if nxt not in seen:
                    seen.add(nxt)
                    todo.append(nxt)
        seen.discard((cp,))
        for seq in seen:
            if nfd(seq) != target:
                raise GenError("U+%04X: %s is not equivalent" % (cp, seq))
        rest = sorted(seen - {own, tuple(target)}, key=lambda s: (-len(s), s))
        ordered = [own] + ([tuple(target)] if tuple(target) != own else []) + rest
        if len(ordered) == 1 and len(own) == 1:
            c.full = None
        else:
            c.full = [list(s) for s in ordered]


def build_tables(chars):
    names = bytearray()
    name_offsets = {}
    pool = []
    records = bytearray()
    numbers = {}
    for number, cp in enumerate(sorted(chars), 1):
        if number > 0xFFFF:
            raise GenError("record number %d does not fit 16 bits" % number)
        c = chars[cp]
        numbers[cp] = number
        name = c.name.encode("ascii")
        if name not in name_offsets:
            name_offsets[name] = len(names)
            names += name + b"\0"
        lists = []
        flags = 0
        words = []

        def mapping(seq, flag):
            nonlocal flags
            if len(seq) > 1:
                flags |= flag
                lists.extend(seq)
                if len(seq) > 0xFFFF:
                    raise GenError("list of U+%04X too long" % cp)
                return len(seq)
            return seq[0] if seq else NONE

        if c.full is not None:
            flat = []
            for i, seq in enumerate(c.full):
                if i:
                    flat.append(1)
                flat.extend(seq)
            words.append(mapping(flat, FLAG_DECOMPOSITION))
        else:
            words.append(mapping(c.decomp, FLAG_DECOMPOSITION))
        words.append(mapping(c.upper, FLAG_UPPER))
        words.append(mapping(c.lower, FLAG_LOWER))
        words.append(mapping(c.title, FLAG_TITLE))
        words.append(NONE if c.mirror is None else c.mirror)
        if c.forms is not None:
            flags |= FLAG_ARABIC
            lists.extend(c.forms)
        pool_index = 0xFFFF
        if lists:
            pool_index = len(pool)
            if pool_index >= 0xFFFF:
                raise GenError("pool index %d does not fit 16 bits" % pool_index)
            pool.extend(lists)
        records += struct.pack("<IhHHHHH5I", name_offsets[name], c.script,
                               c.bidi, c.tag, pool_index, flags, 0, *words)
    assert len(records) == 36 * len(chars)
    pool_bytes = struct.pack("<%dI" % len(pool), *pool)
    return records, bytes(names), pool_bytes, numbers


def c_bytes(data):
    lines = []
    for i in range(0, len(data), 20):
        lines.append("    " + ",".join("0x%02x" % b for b in data[i:i + 20]) + ",")
    return "\n".join(lines)


# Files whose first line names the version of the database.
UCD_VERSIONED = ("SpecialCasing.txt", "BidiMirroring.txt", "Scripts.txt",
                 "DerivedNormalizationProps.txt", "ArabicShaping.txt")


def make_header(ucd):
    try:
        version = generated_header.ucd_version(ucd, UCD_VERSIONED)
    except generated_header.VersionError as e:
        raise GenError(str(e)) from None
    return generated_header.header(
        "tools/gen_unicode.py --ucd %s" % ucd,
        ["the Unicode Character Database %s in %s," % (version, ucd),
         "tools/data/private_use.txt, and the Macintosh code pages of",
         "tools/data/codepages_inline.txt with %s's codecs and the %s;"
         % (generated_header.python_version(), generated_header.iconv_version()),
         "compressed with %s" % generated_header.zlib_version()])


def emit_unicode(chars, out_dir, header):
    records, names, pool, numbers = build_tables(chars)
    zrec = zlib.compress(records, 9)
    znames = zlib.compress(names, 9)
    zpool = zlib.compress(pool, 9)
    h = [header, "#pragma once\n\n",
         "// Sizes of the tables the streams inflate to.\n",
         "constexpr unsigned kZuUDRecordCount = %du;\n" % (len(records) // 36),
         "constexpr unsigned kZuUDStringPoolSize = %du;\n" % len(names),
         "constexpr unsigned kZuUDCharacterPoolCount = %du;\n" % (len(pool) // 4),
         "constexpr unsigned kZuUDZippedDatabaseSize = %du;\n" % len(zrec),
         "constexpr unsigned kZuUDZippedStringPoolSize = %du;\n" % len(znames),
         "constexpr unsigned kZuUDZippedCharacterPoolSize = %du;\n" % len(zpool),
         "constexpr unsigned kZuUDPageCount = %du;\n" % PAGE_COUNT]
    cpp = [header, '#include "unicode/generated/ZuUnicodeTables.h"\n',
           '#include "zuvari/ZuUnicodeData.h"\n\n']
    for name, data in (("gZippedUnicodeDatabase", zrec),
                       ("gZippedStringPool", znames),
                       ("gZippedCharacterPool", zpool)):
        cpp.append("const unsigned char %s[%d] = {\n%s\n};\n\n"
                   % (name, len(data), c_bytes(data)))
    pages = {}
    for cp, number in numbers.items():
        pages.setdefault(cp >> 8, [0] * 256)[cp & 0xFF] = number
    cpp.append("namespace {\n")
    for page in sorted(pages):
        entries = pages[page]
        cpp.append("const unsigned short subtable%04X[256] = {\n" % page)
        for i in range(0, 256, 16):
            cpp.append("    " + ",".join(str(v) for v in entries[i:i + 16]) + ",\n")
        cpp.append("};\n")
    cpp.append("}  // namespace\n\n")
    cpp.append("const unsigned short* const gUnicodeDatabaseMainTable[%d] = {\n"
               % PAGE_COUNT)
    for page in range(PAGE_COUNT):
        cpp.append("    %s,\n" % ("subtable%04X" % page if page in pages else "nullptr"))
    cpp.append("};\n")
    write(out_dir, "ZuUnicodeTables.h", "".join(h))
    write(out_dir, "ZuUnicodeTables.cpp", "".join(cpp))


def mac_ranges():
    reps = [codepage_sources.repertoire(cp) for cp in MAC_MASK_BITS]
    ranges = []
    for ch in range(0x10000):
        mask = 0
        for bit, rep in enumerate(reps):
            if ch in rep:
                mask |= 1 << bit
        if ranges and ranges[-1][2] == mask:
            ranges[-1][1] = ch
        else:
            ranges.append([ch, ch, mask])
    return ranges


def emit_mac(out_dir, header):
    ranges = mac_ranges()
    cpp = [header, '#include "zuvari/ZuPlatformUtils.h"\n\n',
           "// Ranges of UTF-16 units and the Macintosh encodings that hold\n"
           "// them: bit 0 Roman, 1 Arabic, 2 Hebrew, 3 Greek, 4 Cyrillic,\n"
           "// 5 Romanian, 6 Ukrainian, 7 Central European, 8 Icelandic,\n"
           "// 9 Turkish, 10 Croatian.\n",
           "const unsigned short gMacBestEncodingTable[%d][3] = {\n" % len(ranges)]
    for first, last, mask in ranges:
        cpp.append("    {0x%04X, 0x%04X, 0x%04X},\n" % (first, last, mask))
    cpp.append("};\n\nconst int gMacMaskTableSize = %d;\n" % len(ranges))
    write(out_dir, "ZuMacBestEncoding.cpp", "".join(cpp))


def write(out_dir, name, text):
    with open(os.path.join(out_dir, name), "w", encoding="ascii", newline="\n") as f:
        f.write(text)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--ucd", default=DEFAULT_UCD)
    ap.add_argument("--out", default=os.path.join(ROOT, "unicode", "generated"))
    args = ap.parse_args()
    for name in UCD_FILES:
        if not os.path.exists(os.path.join(args.ucd, name)):
            print("missing %s in %s" % (name, args.ucd), file=sys.stderr)
            return 2
    try:
        header = make_header(args.ucd)
        chars = load(args.ucd)
        os.makedirs(args.out, exist_ok=True)
        emit_unicode(chars, args.out, header)
        emit_mac(args.out, header)
    except GenError as e:
        print("gen_unicode: %s" % e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
