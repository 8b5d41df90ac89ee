#!/usr/bin/python3
"""Records shaping cases for tests/shape/ in hb-shape's own test format.

One case a line: FONT;OPTIONS;CODE POINTS;EXPECTED, the expected output
being what hb-shape prints for the code points on the font with the options.
Fonts are installed fonts subset to what the corpus uses, committed under
tests/shape/fonts/ (their sources in fonts/SOURCES), so that the corpus
does not depend on the installed font versions. A subset may also be of a
font's single-script copy (tools/make_script_copies.py), for a font with
both an older and a newer Indic script tag: hb-shape takes the newer one,
while an engine may ask for the older, and on the copy both shape with the
lookups the engine gets.

  record_shape_test.py [-f FONT]... [--direction=ltr|rtl] [--features=F,...]
                       [--level=N] [--script-copy=TAG] FILE.tests TEXT...
      Appends a case to FILE.tests (under tests/shape/ unless a path is
      given) for each TEXT, in order. TEXT is UTF-8 or code points
      (U+05D0,U+05B8). The case uses the first FONT that maps every
      character of the text.
      With --level=N the one TEXT is a mixed line at paragraph level N: FriBidi
      resolves its levels and each level run becomes a case of its own, in
      visual order, under a "# line" comment giving the paragraph level, the
      levels and the code points. Each run uses the first FONT that maps all
      of it and is shaped in its level's direction.
      With --script-copy=TAG the case is recorded on the copy of the font
      that keeps only the OpenType script TAG in its GSUB and GPOS; its
      subset is named STEM-TAG.ttf and SOURCES says so.
  record_shape_test.py --rerecord
      Subsets every font again and shapes every case again (use after a
      HarfBuzz or font update; the changed lines are printed).

  record_shape_test.py --check [SUBSET]...
      Shapes every case on its committed subset (all, or those named, as
      NotoSansLao-Regular.ttf) and on the subset's source font and prints
      the subsets where the two differ (status 1 if any). A SUBSET given as
      a path checks that file in place of the committed subset of its name.
      The source of a single-script subset is the source font's copy, made
      again for the check.

Every case is shaped with hb-shape's defaults and ltra, ltrm, rtla, rtlm, frac,
numr and dnom off, plus --features. A font's subset keeps the code points of
all its cases and their composed, decomposed and compatibility-decomposed
forms (HarfBuzz splits SARA AM into NIKHAHIT and SARA AA before the font's
own tables may join them again), every glyph hb-shape gives for a case on
the whole font, and whatever the font's substitutions reach from those, with
glyph names and the layout features hb-shape applies or a case asks for.
A subset is kept only when hb-shape gives every case of the font the same
glyph names, clusters and positions on it as on the whole font; otherwise
the recorder names the first case that differs and changes nothing. The
cases named in differences.txt keep their expected output (the composer's
own); their HarfBuzz output in that table is recorded again instead.

Needs fontTools (python3-fonttools), hb-shape (libharfbuzz-bin) and, for
--level, FriBidi (libfribidi0).
"""
import argparse
import atexit
import ctypes
import logging
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unicodedata

from fontTools import subset
from fontTools.ttLib import TTFont

from make_script_copies import copy_name, make_copy

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SHAPE_DIR = os.path.join(ROOT, "tests", "shape")
FONT_DIR = os.path.join(SHAPE_DIR, "fonts")
SOURCES = os.path.join(FONT_DIR, "SOURCES")
DIFFERENCES = os.path.join(SHAPE_DIR, "differences.txt")
OFF_FEATURES = ["-ltra", "-ltrm", "-rtla", "-rtlm", "-frac", "-numr", "-dnom"]


logging.getLogger("fontTools").setLevel(logging.ERROR)


def fail(msg):
    sys.exit("record_shape_test: " + msg)


def parse_code_points(field):
    return [int(u[2:], 16) for u in field.split(",") if u]


def format_code_points(cps):
    return ",".join("U+%04X" % c for c in cps)


def text_code_points(text):
    if re.fullmatch(r"(U\+[0-9A-Fa-f]{4,6},?)+", text):
        return parse_code_points(text)
    return [ord(c) for c in text]


def hb_shape(font, options, cps):
    env = dict(os.environ, LC_ALL="C", LANG="C")
    env.pop("LANGUAGE", None)
    # The OpenType shaper only: a whole font with Graphite tables would
    # otherwise be shaped by other rules than its subset, which has none.
    cmd = ["hb-shape", "--shapers=ot", "--unicodes=" + format_code_points(cps)] + options.split() + [font]
    res = subprocess.run(cmd, capture_output=True, text=True, env=env)
    if res.returncode != 0:
        fail("hb-shape failed: %s\n%s" % (" ".join(cmd), res.stderr))
    return res.stdout.strip()


# --- the corpus -------------------------------------------------------------

class Case:
    def __init__(self, path, index, fields):
        self.path, self.index = path, index
        self.font, self.options, cps, self.expected = fields
        self.cps = parse_code_points(cps)

    def key(self):
        return (os.path.basename(self.path), self.font, self.options, format_code_points(self.cps))

    def line(self):
        return ";".join([self.font, self.options, format_code_points(self.cps), self.expected])


def read_tests(path):
    """The file's lines, with a Case in place of each case line."""
    out = []
    with open(path, encoding="utf-8") as f:
        for i, raw in enumerate(f.read().splitlines()):
            if raw.startswith("#") or not raw.strip():
                out.append(raw)
                continue
            fields = raw.split(";")
            if len(fields) != 4:
                fail("%s:%d: not FONT;OPTIONS;CODE POINTS;EXPECTED" % (path, i + 1))
            out.append(Case(path, i, fields))
    return out


def write_tests(path, lines):
    with open(path, "w", encoding="utf-8") as f:
        for l in lines:
            f.write((l.line() if isinstance(l, Case) else l) + "\n")


def read_differences():
    """Lines of the table; 'case' lines as [name, file, Case]."""
    out = []
    if not os.path.exists(DIFFERENCES):
        return out
    with open(DIFFERENCES, encoding="utf-8") as f:
        for i, raw in enumerate(f.read().splitlines()):
            m = re.match(r"case (\S+) (\S+\.tests): (.*)$", raw)
            if m:
                fields = m.group(3).split(";")
                if len(fields) != 4:
                    fail("%s:%d: bad case" % (DIFFERENCES, i + 1))
                out.append([m.group(1), m.group(2), Case(DIFFERENCES, i, fields)])
            else:
                out.append(raw)
    return out


def write_differences(lines):
    with open(DIFFERENCES, "w", encoding="utf-8") as f:
        for l in lines:
            if isinstance(l, list):
                f.write("case %s %s: %s\n" % (l[0], l[1], l[2].line()))
            else:
                f.write(l + "\n")


def all_tests_files():
    return sorted(os.path.join(SHAPE_DIR, n) for n in os.listdir(SHAPE_DIR) if n.endswith(".tests"))


# --- fonts ------------------------------------------------------------------

class Source:
    """Where a subset comes from: an installed font, or the copy of one
    that keeps only the OpenType script tag."""

    def __init__(self, path, tag=None):
        self.path, self.tag = path, tag
        self._copy = None

    def __eq__(self, other):
        return (self.path, self.tag) == (other.path, other.tag)

    def installed(self):
        return os.path.exists(self.path)

    def font(self):
        """The file the subset must shape as: the installed font, or its
        single-script copy, made once a run in a folder removed at exit."""
        if self.tag is None:
            return self.path
        if self._copy is None:
            folder = tempfile.mkdtemp(prefix="record_shape_test-")
            atexit.register(shutil.rmtree, folder, True)
            path = os.path.join(folder, copy_name(self.path, self.tag))
            if not make_copy(self.path, self.tag, path):
                fail("%s has no script %s" % (self.path, self.tag))
            self._copy = path
        return self._copy


COPY_FIELD = "single-script-copy="


def read_sources():
    src = {}
    if os.path.exists(SOURCES):
        with open(SOURCES, encoding="utf-8") as f:
            for raw in f:
                if raw.startswith("#") or not raw.strip():
                    continue
                fields = raw.split()
                tag = next((x[len(COPY_FIELD):] for x in fields[4:] if x.startswith(COPY_FIELD)), None)
                src[fields[0]] = Source(fields[1], tag)
    return src


def package_of(path):
    res = subprocess.run(["dpkg-query", "-S", path], capture_output=True, text=True)
    if res.returncode != 0:
        return "-", "-"
    pkg = res.stdout.split(":")[0]
    ver = subprocess.run(["dpkg-query", "-W", "-f=${Version}", pkg],
                         capture_output=True, text=True).stdout.strip()
    return pkg, ver or "-"


def write_sources(src):
    with open(SOURCES, "w", encoding="utf-8") as f:
        f.write("# subset  source font  Debian package  version"
                " (written by tools/record_shape_test.py); \"%sTAG\" after them:\n"
                "# the subset is of the source's single-script copy, which keeps only the\n"
                "# OpenType script TAG (tools/make_script_copies.py)\n" % COPY_FIELD)
        for name in sorted(src):
            pkg, ver = package_of(src[name].path)
            copy = " %s%s" % (COPY_FIELD, src[name].tag) if src[name].tag else ""
            f.write("%s %s %s %s%s\n" % (name, src[name].path, pkg, ver, copy))


def glyph_names(output):
    """The glyph names of hb-shape's output, "[name=0+10|...]"."""
    return [g.split("=")[0] for g in output.strip("[]").split("|") if g]


def case_closure(case, cmap):
    """The code points a case's subset must map, as far as the font maps
    them: the text, its decomposed and compatibility-decomposed forms, and
    the composed form of every piece of the decomposed text (HarfBuzz
    composes a base and its marks one mark at a time, and stops where the
    font lacks a step)."""
    text = "".join(chr(x) for x in case.cps)
    nfd = unicodedata.normalize("NFD", text)
    forms = [text, nfd, unicodedata.normalize("NFKD", text)]
    forms += [unicodedata.normalize("NFC", nfd[i:j])
              for i in range(len(nfd)) for j in range(i + 1, len(nfd) + 1)]
    return {ord(x) for form in forms for x in form if ord(x) in cmap}


def subset_font(name, source, cases):
    """Subsets source to the code points, glyphs and features of the cases
    into a trial file beside the committed one: (trial path, None) when every
    case shapes on it as on source, else (None, what differs)."""
    font = TTFont(source, recalcTimestamp=False)
    cmap = font.getBestCmap()
    order = set(font.getGlyphOrder())
    cps, glyphs, features = set(), set(), set()
    for c in cases:
        cps |= case_closure(c, cmap)
        glyphs.update(g for g in glyph_names(hb_shape(source, c.options, c.cps)) if g in order)
        for opt in c.options.split():
            if opt.startswith("--features="):
                for f in opt[len("--features="):].split(","):
                    tag = re.match(r"[+]?([A-Za-z0-9 ]{4})", f)
                    if tag and not f.startswith("-"):
                        features.add(tag.group(1))
    opts = subset.Options()
    opts.layout_features = sorted(set(opts.layout_features) | features)
    opts.glyph_names = True
    opts.notdef_outline = True
    opts.hinting = False
    opts.name_IDs = [0, 1, 2, 3, 4, 5, 6, 13, 14]
    sub = subset.Subsetter(options=opts)
    sub.populate(unicodes=sorted(cps), glyphs=sorted(glyphs))
    sub.subset(font)
    trial = os.path.join(FONT_DIR, name + ".new")
    subset.save_font(font, trial, opts)
    bad = first_unlike(trial, source, cases)
    if bad:
        os.remove(trial)
        return None, "the subset %s would not shape as %s does:\n%s" % (name, source, bad)
    return trial, None


def first_unlike(subset_path, source, cases):
    """The first case hb-shape shapes differently on the subset than on the
    whole font, with both outputs, or None."""
    for c in cases:
        mine = hb_shape(subset_path, c.options, c.cps)
        whole = hb_shape(source, c.options, c.cps)
        if mine != whole:
            return "  %s %s\n  subset     %s\n  whole font %s" % (
                format_code_points(c.cps), c.options, mine, whole)
    return None


def covers(source, cps):
    cmap = TTFont(source, lazy=True).getBestCmap()
    return all(c in cmap for c in cps)


# --- bidi -------------------------------------------------------------------

def fribidi_levels(cps, paragraph_level):
    lib = ctypes.CDLL("libfribidi.so.0")
    n = len(cps)
    text = (ctypes.c_uint32 * n)(*cps)
    types = (ctypes.c_uint32 * n)()
    brackets = (ctypes.c_uint32 * n)()
    levels = (ctypes.c_int8 * n)()
    lib.fribidi_get_bidi_types(text, n, types)
    lib.fribidi_get_bracket_types(text, n, types, brackets)
    base = ctypes.c_uint32(0x111 if paragraph_level % 2 else 0x110)  # RTL / LTR
    if lib.fribidi_get_par_embedding_levels_ex(types, brackets, n, ctypes.byref(base), levels) == 0:
        fail("FriBidi failed")
    return list(levels)


def level_runs_visual(levels):
    """(start, end, level) of each level run, in visual order."""
    runs, i = [], 0
    while i < len(levels):
        j = i
        while j < len(levels) and levels[j] == levels[i]:
            j += 1
        runs.append((i, j, levels[i]))
        i = j
    top = max(levels)
    lowest_odd = min(l for l in levels) | 1
    for lvl in range(top, lowest_odd - 1, -1):
        k = 0
        while k < len(runs):
            if runs[k][2] >= lvl:
                m = k
                while m < len(runs) and runs[m][2] >= lvl:
                    m += 1
                runs[k:m] = runs[k:m][::-1]
                k = m
            else:
                k += 1
    return runs


# --- recording --------------------------------------------------------------

def options_for(direction, features):
    return "--direction=%s --features=%s" % (direction, ",".join(OFF_FEATURES + features))


def font_field(name):
    return "fonts/" + name


def cases_of(name, files, table, new_cases=()):
    """Every case shaped on the subset name: the corpus's, the table's and
    the new ones."""
    cases = [c for ls in files.values() for c in ls
             if isinstance(c, Case) and c.font == font_field(name)]
    cases += [l[2] for l in table if isinstance(l, list) and l[2].font == font_field(name)]
    cases += [c for c in new_cases if c.font == font_field(name)]
    return cases


def refresh(fonts, sources, new_cases=()):
    """Subsets the fonts again and shapes every case on them again. When a
    subset would shape a case otherwise than its source font, nothing is
    written."""
    files = {p: read_tests(p) for p in all_tests_files()}
    table = read_differences()
    named = {(l[1],) + l[2].key()[1:]: l[2] for l in table if isinstance(l, list)}
    trials = {}
    for name in fonts:
        trial, bad = subset_font(name, sources[name].font(), cases_of(name, files, table, new_cases))
        if bad:
            for t in trials.values():
                os.remove(t)
            fail(bad + "\nnothing was written")
        trials[name] = trial
    for name, trial in trials.items():
        os.replace(trial, os.path.join(FONT_DIR, name))
    for path, lines in files.items():
        changed = False
        for c in lines:
            if not isinstance(c, Case) or c.font[len("fonts/"):] not in fonts:
                continue
            target = named.get(c.key(), c)
            now = hb_shape(os.path.join(SHAPE_DIR, c.font), c.options, c.cps)
            if now != target.expected:
                print("%s: %s\n  was %s\n  now %s" % (os.path.basename(path), format_code_points(c.cps),
                                                     target.expected, now))
                target.expected = now
                changed = True
        if changed:
            write_tests(path, lines)
    write_differences(table)


def check(sources, names):
    """Every committed subset named (all when none are) shapes every case of
    its font as the source font does; prints those that do not."""
    files = {p: read_tests(p) for p in all_tests_files()}
    table = read_differences()
    bad = 0
    for given in names or sorted(sources):
        name = os.path.basename(given)
        path = given if os.sep in given else os.path.join(FONT_DIR, name)
        if name not in sources:
            print("%s: no such subset in %s" % (name, SOURCES))
            bad += 1
            continue
        if not sources[name].installed():
            print("%s: the source font %s is not installed" % (name, sources[name].path))
            bad += 1
            continue
        unlike = first_unlike(path, sources[name].font(), cases_of(name, files, table))
        if unlike:
            print("%s:\n%s" % (name, unlike))
            bad += 1
    return 1 if bad else 0


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("-f", "--font", action="append", default=[])
    ap.add_argument("--direction", choices=["ltr", "rtl"], default="ltr")
    ap.add_argument("--features", default="")
    ap.add_argument("--level", type=int)
    ap.add_argument("--script-copy", metavar="TAG")
    ap.add_argument("--missing-ok", action="store_true")
    ap.add_argument("--rerecord", action="store_true")
    ap.add_argument("--check", nargs="*", metavar="SUBSET")
    ap.add_argument("tests", nargs="?")
    ap.add_argument("text", nargs="*")
    a = ap.parse_args()
    sources = read_sources()
    if a.check is not None:
        sys.exit(check(sources, a.check))
    if a.rerecord:
        refresh(sorted(sources), sources)
        return
    if not a.tests or not a.text or not a.font:
        ap.error("FILE.tests, TEXT and at least one --font are needed")
    path = a.tests if os.sep in a.tests else os.path.join(SHAPE_DIR, a.tests)
    if not path.endswith(".tests"):
        ap.error("the corpus file must end in .tests")
    if a.script_copy is not None and not re.fullmatch(r"[A-Za-z0-9 ]{4}", a.script_copy):
        ap.error("--script-copy takes a four-letter script tag")
    if a.level is not None and len(a.text) != 1:
        ap.error("--level takes one TEXT")
    extra = [f for f in a.features.split(",") if f]

    def pick(run):
        for src in a.font:
            if covers(src, run):
                return src
        if a.missing_ok:
            return a.font[0]
        fail("no font maps all of %s" % format_code_points(run))

    new_cases, header = [], None
    if a.level is None:
        runs = [(text_code_points(t), a.direction) for t in a.text]
    else:
        cps = text_code_points(a.text[0])
        levels = fribidi_levels(cps, a.level)
        runs = [(cps[s:e], "rtl" if lvl % 2 else "ltr") for s, e, lvl in level_runs_visual(levels)]
        header = "# line level=%d levels=%s: %s" % (a.level, ",".join(map(str, levels)),
                                                   format_code_points(cps))
    touched = set()
    for run, direction in runs:
        path_of_font = pick(run)
        src = Source(path_of_font, a.script_copy)
        name = copy_name(path_of_font, a.script_copy) if a.script_copy else os.path.basename(path_of_font)
        if sources.get(name, src) != src:
            fail("%s is already the subset of %s" % (name, sources[name].path))
        sources[name] = src
        touched.add(name)
        new_cases.append(Case(path, -1, [font_field(name), options_for(direction, extra),
                                         format_code_points(run), ""]))
    if os.path.exists(path) and a.level is None:
        have = {c.key() for c in read_tests(path) if isinstance(c, Case)}
        for c in new_cases:
            if c.key() in have:
                fail("%s already holds %s on %s" % (os.path.basename(path),
                                                   format_code_points(c.cps), c.font))
            have.add(c.key())
    os.makedirs(FONT_DIR, exist_ok=True)
    refresh(sorted(touched), sources, new_cases)
    write_sources(sources)
    lines = read_tests(path) if os.path.exists(path) else []
    if header:
        lines.append(header)
    for c in new_cases:
        c.expected = hb_shape(os.path.join(SHAPE_DIR, c.font), c.options, c.cps)
        lines.append(c)
        print(c.line())
    write_tests(path, lines)


if __name__ == "__main__":
    main()
