#!/usr/bin/python3
"""Makes single-script copies of fonts, for comparisons with HarfBuzz.

  make_script_copies.py OUTDIR SOURCE=TAG[=NAME]...

For each SOURCE writes OUTDIR/NAME (default: SOURCE's stem, "-", TAG,
".ttf"): the font with only the OpenType script TAG left in its GSUB and
GPOS script lists (the other scripts, "DFLT" too, are taken away; features
and lookups stay). HarfBuzz prefers a font's newer Indic script tag when it
has both, while an engine may ask for the older one; a copy that keeps
only the engine's tag makes HarfBuzz shape with the lookups the engine
gets. The copies' family and PostScript names get the tag appended, so
that a host holding the original and the copy tells them apart. Nothing is
written and the exit status is 0 when fontTools is missing (the tests that
need the copies then report them missing); a source without the tag gives
status 1.

Needs fontTools (Debian's python3-fonttools).
"""
import os
import sys


def keep_script(font, tag):
    """Leaves only the script tag in font's GSUB and GPOS script lists;
    answers whether either table had it."""
    found = False
    for table in ("GSUB", "GPOS"):
        if table not in font:
            continue
        scripts = font[table].table.ScriptList
        kept = [r for r in scripts.ScriptRecord if r.ScriptTag == tag]
        found = found or bool(kept)
        scripts.ScriptRecord = kept
        scripts.ScriptCount = len(kept)
    return found


def copy_name(source, tag):
    """The file name of source's copy keeping only tag."""
    return "%s-%s.ttf" % (os.path.splitext(os.path.basename(source))[0], tag)


def make_copy(source, tag, path):
    """Writes to path the copy of source keeping only the script tag, its
    names marked with the tag; answers False (and writes nothing) when the
    source has no such script."""
    from fontTools.ttLib import TTFont
    font = TTFont(source, recalcTimestamp=False)
    if not keep_script(font, tag):
        return False
    stem = os.path.splitext(os.path.basename(source))[0]
    for record in font["name"].names:
        if record.nameID in (1, 4, 16):
            record.string = "%s %s" % (record.toUnicode(), tag)
        elif record.nameID == 6:
            record.string = "%s-%s" % (stem, tag)
    font.save(path)
    return True


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 1
    try:
        import fontTools  # noqa: F401
    except ImportError:
        print("fontTools is missing: no copies made", file=sys.stderr)
        return 0
    outdir = argv[1]
    os.makedirs(outdir, exist_ok=True)
    status = 0
    for spec in argv[2:]:
        parts = spec.split("=")
        if len(parts) not in (2, 3) or len(parts[1]) != 4:
            sys.stderr.write("make_script_copies.py: bad copy %r\n" % spec)
            return 1
        source, tag = parts[0], parts[1]
        name = parts[2] if len(parts) == 3 else copy_name(source, tag)
        if not make_copy(source, tag, os.path.join(outdir, name)):
            sys.stderr.write("make_script_copies.py: %s has no script %s\n" % (source, tag))
            status = 1
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
