#!/usr/bin/python3
"""Writes the fuzz targets' seed corpora: corpus/<target>/seed-*.

Each seed is an input in its target's layout (see the target's source): a
few header bytes that choose the code page, flags, sizes or algorithm, then
text, records or font tables. The layout target's seeds hold the GSUB,
GPOS, GDEF and hmtx tables of the fixture fonts and of a few Debian fonts
(fonts-noto-core); a font that is missing is left out. Inputs the fuzzer
found are kept beside the seeds under other names (found-*); this script
never touches them.

Run: tests/fuzz/make_seeds.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def write(target, name, data):
    d = os.path.join(HERE, "corpus", target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, "seed-" + name), "wb") as f:
        f.write(data)


def u16(v):
    return struct.pack("<H", v & 0xFFFF)


def u32(v):
    return struct.pack("<I", v & 0xFFFFFFFF)


def translator(cp_index, flags, small, chunk, mode, payload):
    return bytes([cp_index]) + u16(flags) + bytes([small, chunk, mode]) + payload


def units16(text):
    return b"".join(u16(ord(c)) if ord(c) < 0x10000 else
                    u16(0xD800 | (ord(c) - 0x10000) >> 10) + u16(0xDC00 | (ord(c) - 0x10000) & 0x3FF)
                    for c in text)


def units32(text):
    return b"".join(u32(ord(c)) for c in text)


MIXED = "Office caf\u00e9 \u05d0\u05d1 \u0627\u0644\u0639 12 \u4e00 \U0001F600 \U0010FFFF\r\n"

# Mode: bits 0-1 the direction and width (0 bytes to 16-bit units, 1 bytes
# to code points, 2 units to bytes, 3 code points to bytes), bit 2 the
# simple calls too, bit 7 code points not reduced below U+110000.
def utf_seeds():
    utf8 = MIXED.encode("utf-8")
    seeds = {
        "utf8-to16": translator(0, 0, 8, 5, 4, utf8),
        "utf8-to32": translator(0, 0, 3, 1, 1, utf8),
        "utf16le-to32": translator(1, 0x8000, 7, 2, 1, MIXED.encode("utf-16-le")),
        "utf16be-to16": translator(2, 0x11, 0, 4, 0, MIXED.encode("utf-16-be")),
        "utf8-from16": translator(0, 0x8, 9, 3, 6, units16(MIXED)),
        "utf16le-from32": translator(1, 0x4000, 5, 1, 3, units32(MIXED)),
        "utf16be-from32-any": translator(2, 0, 11, 6, 0x83, units32(MIXED) + u32(0x7FFFFFFF)),
        "utf8-invalid": translator(0, 0x1, 4, 2, 1, b"\xe4\xb8\xc0\x80\xed\xa0\x80\xf4\x90\x80\x80A\xe4\xb8"),
        "utf16-lone": translator(2, 0, 4, 2, 1, b"\xdc\x00\xd8\x3d\xde\x00\xd8\x00"),
        "utf8-from-lone": translator(0, 0, 4, 2, 2, u16(0x41) + u16(0xD800) + u16(0x42)),
    }
    for name, data in seeds.items():
        write("utf", name, data)


CODE_PAGES = [708, 720, 850, 852, 862, 864, 866, 874, 1250, 1251, 1252, 1253, 1254, 1255,
              1256, 1257, 1258, 10000, 10004, 10005, 10006, 10007, 10010, 10017, 10021, 10029,
              10079, 10081, 10082, 10200, 20127, 20866, 21866, 88591, 88592, 88593, 88594,
              88595, 88596, 88597, 88598, 88599, 885981, 885910, 885913, 885915, 885916,
              0, 437, 932]


def codepage_seeds():
    cp = CODE_PAGES.index
    high = bytes(range(0x80, 0x100))
    controls = bytes(range(0x20)) + b"\r\n\r"
    seeds = {
        "1252-high": translator(cp(1252), 0, 40, 8, 1, high),
        "1252-escapes-hex": translator(cp(1252), 0x24, 9, 7, 0, b"a<4E00>b<4E0>c<00E9><10FFFF>"),
        "1252-escapes-0x": translator(cp(1252), 0x44, 9, 16, 1, b"<0x10FFFF><0x4e00><0x>x<0X7f>"),
        "1252-escape-out": translator(cp(1252), 0x24, 5, 20, 3, units32("A\u4e00B\U0010FFFF\u20ac")),
        "1252-escape-stop": translator(cp(1252), 0x84, 5, 20, 6, units16("A\u4e00B")),
        "1252-escape-01": translator(cp(1252), 0xA4, 5, 3, 2, units16("x\u0531y")),
        "1252-escape-question": translator(cp(1252), 0x64, 2, 3, 3, units32("\u0531\u0532")),
        "10005-multi-in": translator(cp(10005), 0, 4, 2, 1, b"\x81\xc0\xc7\xc8\xd6\xd7ab"),
        "10005-multi-out": translator(cp(10005), 0, 4, 3, 2,
                                      units16("\u05d9\u05d9\u05b7\u05dc\u05b9\u05d5\u05b9\u05e9\u05c2")),
        "10005-private": translator(cp(10005), 0x1000, 6, 5, 0, high),
        "10000-private": translator(cp(10000), 0x1000, 6, 5, 1, b"(a)[b]{c}" + high[:16]),
        "10200-greek": translator(cp(10200), 0x1000, 6, 5, 1, b"ABEHIKMNOPTXYZ"),
        "1252-controls-0": translator(cp(1252), 0, 8, 4, 0, controls),
        "1252-controls-1": translator(cp(1252), 0x100, 8, 4, 1, controls),
        "1252-controls-2": translator(cp(1252), 0x200, 8, 4, 0, controls + b"\xad"),
        "1252-keep-crlf": translator(cp(1252), 0x4008, 8, 4, 2, units16("a\r\nb\rc")),
        "1252-cr-to-crlf": translator(cp(1252), 0x8, 1, 1, 3, units32("\r\r\r")),
        "708-asmo": translator(cp(708), 0x10, 3, 2, 1, high),
        "88596-arabic": translator(cp(88596), 0, 30, 9, 4, high),
        "1255-hebrew-out": translator(cp(1255), 0x64, 7, 6, 2, units16("\u05d0\u05b0\u05ba\uf88d\u20aa")),
        "932-host": translator(cp(932), 0, 4, 4, 6, b"\x82\xa0" + units16("a")),
        "none": translator(cp(0), 0, 4, 4, 5, b"abc"),
    }
    for name, data in seeds.items():
        write("codepage", name, data)


def fontdb_seeds():
    main = (b"#%VERSION 1\n"
            b"\"Alpha\" type=winroman unicode=0\n"
            b"\"Beta Greek\" type=macgreek\r\n"
            b"  \t\"Gamma\" type=winroman win31=1 complementary=\"Alpha\" substitute=\"Beta Greek\"\r"
            b"\"Delta\" win31=1 type=winroman\n"
            b"# a comment\n\n"
            b"\"Epsilon\" type=macfendri other=7 unicode=1\n"
            b"Zeta type=winsahvar\n"
            b"\"Eta\" type=nosuchtype\n"
            b"\"Theta\"\n"
            b"\"Iota\" type=\"winarabic\"\n"
            b"\"Kappa\" type=simparabic restoredefault\n"
            b"\"" + b"n" * 70 + b"\" type=winroman\n"
            b"\"Lambda\" " + b" " * 260 + b"type=wince\n"
            b"\"Mu\" type=wincyrillic")
    user = (b"\"Alpha\" type=macroman\n"
            b"\"Gamma\" restoredefault\n")
    write("fontdb", "file", bytes([0]) + main)
    write("fontdb", "files", bytes([2]) + u32(len(user)) + user + main)
    write("fontdb", "built-in", bytes([1]) + main)
    write("fontdb", "built-in-long", bytes([1 | 8 | 4 << 4]) + main)
    write("fontdb", "built-in-raw", bytes([1 | 4]) + b"\x78\xda" + main[:40])
    write("fontdb", "version-2", bytes([2]) + u32(len(user)) + user + b"#%VERSION 2\n" + main)


# Recording calls: a, b, c then the kind (0 single, 1 multiple, 2 delete,
# 3 reverse, 4 move, 5 group, 6 merge, 7 ligature with one byte of
# spacing per component).
def call(kind, a=0, b=0, c=0, spacing=()):
    return bytes([a, b, c, kind]) + bytes(spacing)


def sublog_seeds():
    recorded = [
        ("singles", 6, [call(0, 1), call(0, 4)]),
        ("multiple", 5, [call(1, 3, 2), call(1, 0, 0)]),
        ("multiple-long", 4, [call(1, 200, 1)]),
        ("delete-reverse", 9, [call(2, 2, 3), call(3, 3, 1), call(0, 0)]),
        ("move-group", 12, [call(4, 1, 6, 1), call(5, 1, 2, 2), call(6, 40, 3, 4)]),
        ("ligatures", 12, [call(7, 0, 1, 0, [0, 0]), call(7, 1, 0, 2, [0, 1, 0]), call(0, 1)]),
        ("mixed", 30, [call(1, 2, 5), call(7, 2, 2, 3, [0, 1, 0, 0]), call(3, 5, 10),
                       call(4, 12, 2, 2), call(2, 1, 20), call(5, 2, 7, 3)]),
    ]
    for name, n, calls in recorded:
        tail = bytes([1, 2, 0, 3, 1, 2, 2, 1, 0, 3, 1, 2, 1, 1, 2, 0, 3, 2, 1, 0])
        write("sublog", "rec-" + name, bytes([1, n, len(calls)]) + b"".join(calls) + tail)
    # Raw word streams: in count, out count, words - 1, words.
    raw = [
        ("single", 3, 3, [0x0001]),
        ("multiple", 2, 4, [0x8103, 0x0000]),
        ("ligature", 4, 3, [0x8002, 0x0001, 0x0002, 0x8002]),
        ("long", 3, 3, [0xC500, 0x0000, 0x0002, 0xC500]),
        ("delete", 5, 3, [0x8202, 0x0001]),
        ("move", 5, 5, [0x8400, 0x0000, 0x0003, 0x0000]),
        ("group", 4, 5, [0x8602, 0x0001, 0x8603]),
        ("truncated", 4, 4, [0x8400, 0x0000]),
    ]
    for name, n, out, words in raw:
        write("sublog", "raw-" + name,
              bytes([0, n, out, len(words) - 1]) + b"".join(u16(w) for w in words) + bytes(8))


def sfnt_tables(path):
    with open(path, "rb") as f:
        data = f.read()
    n = struct.unpack(">H", data[4:6])[0]
    tables = {}
    for i in range(n):
        tag, _, off, length = struct.unpack(">4sIII", data[12 + 16 * i:28 + 16 * i])
        tables[tag.decode("latin-1")] = data[off:off + length]
    return tables


def cmap_glyphs(tables, text):
    """Glyphs of the text from a format 4 subtable (0 where missing)."""
    cmap = tables.get("cmap", b"")
    glyphs = [0] * len(text)
    if len(cmap) < 4:
        return glyphs
    for i in range(struct.unpack(">H", cmap[2:4])[0]):
        _, _, off = struct.unpack(">HHI", cmap[4 + 8 * i:12 + 8 * i])
        if struct.unpack(">H", cmap[off:off + 2])[0] != 4:
            continue
        segs = struct.unpack(">H", cmap[off + 6:off + 8])[0] // 2
        at = off + 14
        ends = struct.unpack(">%dH" % segs, cmap[at:at + 2 * segs])
        starts = struct.unpack(">%dH" % segs, cmap[at + 2 * segs + 2:at + 4 * segs + 2])
        deltas = struct.unpack(">%dh" % segs, cmap[at + 4 * segs + 2:at + 6 * segs + 2])
        ro_at = at + 6 * segs + 2
        ranges = struct.unpack(">%dH" % segs, cmap[ro_at:ro_at + 2 * segs])
        for k, ch in enumerate(text):
            c = ord(ch)
            for s in range(segs):
                if starts[s] <= c <= ends[s]:
                    if ranges[s] == 0:
                        glyphs[k] = (c + deltas[s]) & 0xFFFF
                    else:
                        p = ro_at + 2 * s + ranges[s] + 2 * (c - starts[s])
                        g = struct.unpack(">H", cmap[p:p + 2])[0]
                        glyphs[k] = (g + deltas[s]) & 0xFFFF if g else 0
                    break
        return glyphs
    return glyphs


SCRIPTS = ["latn", "arab", "hebr", "dev2", "deva", "beng", "thai", "cyrl", "grek", "DFLT",
           "syrc", "mlm2", "xxxx", ""]
TAGS = ["ccmp", "locl", "liga", "clig", "dlig", "calt", "rlig", "rclt", "init", "medi", "fina",
        "isol", "kern", "mark", "mkmk", "curs", "dist", "abvm", "blwm", "smcp", "c2sc", "salt",
        "ss01", "aalt", "akhn", "half", "pres", "abvs", "blws", "psts", "nukt", "rphf", "pref",
        "blwf", "abvf", "pstf", "cjct", "haln", "case", "frac"]


def layout_input(tables, mode, script, tags, glyphs, ranges=None):
    out = bytes([mode, SCRIPTS.index(script), 0, len(tags)])
    out += bytes(TAGS.index(t) for t in tags)
    for k in range(len(tags)):
        first, last = ranges[k] if ranges else (0, 0x7F)
        out += bytes([first & 0xFF, last & 0xFF, 0xFF])
    out += bytes([len(glyphs)]) + b"".join(u16(g) for g in glyphs)
    hmtx = tables.get("hmtx", b"")
    hhea = tables.get("hhea", b"")
    head = tables.get("head", b"")
    metrics = struct.unpack(">H", hhea[34:36])[0] if len(hhea) >= 36 else len(hmtx) // 4
    upem = struct.unpack(">H", head[18:20])[0] if len(head) >= 20 else 1000
    out += bytes([8, 0]) + u16(metrics) + u16(upem)
    for tag in ("GSUB", "GPOS", "GDEF"):
        t = tables.get(tag, b"")
        out += u32(len(t)) + t
    return out + u32(len(hmtx)) + hmtx


def layout_seeds():
    fixtures = os.path.join(ROOT, "tests", "host", "fixtures")
    latin = ["ccmp", "liga", "clig", "calt", "smcp", "salt", "ss01", "kern", "mark", "mkmk"]
    for name in sorted(os.listdir(fixtures)):
        if not name.endswith(".ttf"):
            continue
        tables = sfnt_tables(os.path.join(fixtures, name))
        glyphs = [4, 5, 1, 2, 3, 18, 4, 4, 5, 3, 1, 20, 19, 6, 7, 8, 0, 0xFFF0]
        stem = name[:-4]
        write("layout", stem, layout_input(tables, 4, "latn", latin, glyphs,
                                           [(0, 0x7F)] * 5 + [(2, 9)] + [(0, 0x7F)] * 4))
        write("layout", stem + "-rtl", layout_input(tables, 64 | 2, "DFLT", latin[::-1], glyphs[::-1]))
    noto = "/usr/share/fonts/truetype/noto/"
    real = [
        ("hebrew", "NotoSansHebrew-Regular.ttf", "hebr",
         ["ccmp", "locl", "liga", "kern", "mark", "mkmk"], "\u05e9\u05c1\u05b8\u05dc\u05d5\u05b9\u05dd fi"),
        ("arabic", "NotoNaskhArabic-Regular.ttf", "arab",
         ["ccmp", "isol", "init", "medi", "fina", "rlig", "calt", "liga", "curs", "kern", "mark", "mkmk"],
         "\u0628\u0650\u0633\u0652\u0645\u0650 \u0627\u0644\u0644\u0651\u064e\u0647\u0650 \u0644\u0627 \u0661\u0662"),
        ("devanagari", "NotoSansDevanagari-Regular.ttf", "dev2",
         ["nukt", "akhn", "rphf", "blwf", "half", "pstf", "cjct", "pres", "abvs", "blws", "psts",
          "haln", "kern", "dist", "abvm", "blwm"],
         "\u0915\u094d\u0937\u093f \u0930\u094d\u0915 \u0926\u094d\u0927 \u0939\u093f\u0902\u0926\u0940"),
        ("thai", "NotoSansThai-Regular.ttf", "thai",
         ["ccmp", "locl", "liga", "kern", "mark", "mkmk"], "\u0e01\u0e34\u0e48\u0e19\u0e49\u0e33 \u0e1b\u0e39\u0e4b"),
    ]
    for stem, font, script, tags, text in real:
        path = noto + font
        if not os.path.exists(path):
            continue
        tables = sfnt_tables(path)
        glyphs = cmap_glyphs(tables, text)
        write("layout", stem, layout_input(tables, 0, script, tags, glyphs))
        write("layout", stem + "-rtl", layout_input(tables, 64, script, tags, glyphs[::-1]))


# Bidi classes: 0 none, 1 L, 2 LRE, 3 LRO, 4 R, 5 AL, 6 RLE, 7 RLO, 8 PDF,
# 9 EN, 10 ES, 11 ET, 12 AN, 13 CS, 14 NSM, 15 BN, 16 B, 17 S, 18 WS, 19 ON.
def bidi_seeds():
    cases = {
        "r-en-on-l": (0, 5, 0, [4, 9, 19, 1]),
        "auto-al-digits": (6, 5, 0, [19, 5, 9, 9]),
        "level-from-text": (2, 1, 4, [19, 5, 9, 9, 18, 1, 13, 9]),
        "whitespace-only": (8, 5, 0, [1, 18, 4, 18, 17, 18, 15, 18]),
        "nested-rle": (0, 5, 0, [6] * 10 + [4, 1] + [8] * 11 + [1]),
        "nested-lro-rlo": (1, 1, 0, [3, 4, 7, 1, 8, 2, 5, 8, 8, 16, 1]),
        "lv2-languages": (1, 0, 4, [1, 4, 9, 10, 9, 11, 12, 13, 12, 14, 18, 19, 16]),
        "lv1": (0, 3, 4, [5, 12, 12, 13, 12, 18, 1, 14, 15, 17, 4]),
        "pk2": (1, 2, 0, [4, 9, 11, 9, 10, 1, 14, 6, 4, 8, 18, 19]),
        "lv2alt": (0, 4, 0, [11, 9, 13, 9, 4, 14, 5, 12, 18, 1]),
        "stored-classes": (0, 5, 1, [20, 21, 22, 23, 24, 25, 0xF0, 0x34, 0x12, 1]),
        "unknown-algorithm": (0, 6, 0, [1, 4, 1]),
    }
    for name, (flags, algorithm, mode, classes) in cases.items():
        write("bidi", name, bytes([flags, algorithm, mode]) + bytes(classes))


if __name__ == "__main__":
    utf_seeds()
    codepage_seeds()
    fontdb_seeds()
    sublog_seeds()
    layout_seeds()
    bidi_seeds()
