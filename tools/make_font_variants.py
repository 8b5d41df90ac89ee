#!/usr/bin/python3
"""Makes copies of an installed font with layout tables taken away, for the
end-to-end tests of the paths the library takes for fonts that lack them.

  make_font_variants.py SOURCE OUTDIR [--without-gsub-script TAG]...
                        [--without-table TAG]... --name NAME

Writes OUTDIR/NAME: SOURCE without the GSUB scripts named (the font's other
scripts keep their features) and without the tables named ("GPOS"). The
font's names get NAME's stem appended to the family and PostScript names,
so that a host holding the original and the copy tells them apart. Nothing
is written and the exit status is 0 when fontTools is missing (the tests
that need the copy then report it missing).

Needs fontTools (Debian's python3-fonttools).
"""
import argparse
import os
import sys


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("source")
    parser.add_argument("outdir")
    parser.add_argument("--name", required=True)
    parser.add_argument("--without-gsub-script", action="append", default=[])
    parser.add_argument("--without-table", action="append", default=[])
    args = parser.parse_args()
    try:
        from fontTools.ttLib import TTFont
    except ImportError:
        print("fontTools is missing: no copy of %s made" % args.source, file=sys.stderr)
        return 0
    font = TTFont(args.source)
    for tag in args.without_table:
        if tag in font:
            del font[tag]
    if args.without_gsub_script and "GSUB" in font:
        scripts = font["GSUB"].table.ScriptList
        scripts.ScriptRecord = [r for r in scripts.ScriptRecord
                                if r.ScriptTag not in args.without_gsub_script]
        scripts.ScriptCount = len(scripts.ScriptRecord)
    stem = os.path.splitext(args.name)[0]
    suffix = stem.split("-")[-1]
    for record in font["name"].names:
        if record.nameID in (1, 4, 16):
            record.string = "%s %s" % (record.toUnicode(), suffix)
        elif record.nameID == 6:
            record.string = stem
    os.makedirs(args.outdir, exist_ok=True)
    font.save(os.path.join(args.outdir, args.name))
    return 0


if __name__ == "__main__":
    sys.exit(main())
