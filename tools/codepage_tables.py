#!/usr/bin/env python3
"""Byte-to-Unicode tables of 8-bit code pages from public references.

Two readers, both returning a list of 256 entries (one per byte value), each
entry a code point or None where the reference leaves the byte undefined:

  codec_table(name)  Python's own codecs (cp1252, mac_roman, iso8859_5, ...)
  iconv_table(name)  the system's iconv program (MAC-UK, ...), for pages
                     Python has no codec for

A byte that decodes to more than one code point is an error here: every page
these tables serve is a one-byte, one-character page.

As a program it prints one table, for the tests that compare the library's
tables with the references:
  codepage_tables.py codec:cp1252     one line per byte: "XX VVVV" or "XX -"
  codepage_tables.py iconv:MAC-UK
Exit status 2 when the source is not available on this machine.
"""

import codecs
import shutil
import subprocess
import sys


class SourceUnavailable(Exception):
    """The codec or the iconv program (or its page) is not on this machine."""


def codec_table(name):
    try:
        codecs.lookup(name)
    except LookupError as e:
        raise SourceUnavailable("no Python codec %r" % name) from e
    table = []
    for b in range(256):
        try:
            s = bytes([b]).decode(name)
        except UnicodeDecodeError:
            table.append(None)
            continue
        if len(s) != 1:
            raise ValueError("%s: byte %02X decodes to %d characters"
                             % (name, b, len(s)))
        table.append(ord(s))
    return table


def iconv_table(name):
    prog = shutil.which("iconv")
    if prog is None:
        raise SourceUnavailable("no iconv program")
    # Every page served here has ASCII letters; a failure on one means iconv
    # does not know the page at all.
    probe = subprocess.run([prog, "-f", name, "-t", "UTF-32BE"],
                           input=b"A", capture_output=True)
    if probe.returncode != 0:
        raise SourceUnavailable("iconv lacks %r" % name)
    table = []
    for b in range(256):
        r = subprocess.run([prog, "-f", name, "-t", "UTF-32BE"],
                           input=bytes([b]), capture_output=True)
        if r.returncode != 0:
            table.append(None)
            continue
        out = r.stdout
        if len(out) != 4:
            raise ValueError("%s: byte %02X decodes to %d bytes of UTF-32"
                             % (name, b, len(out)))
        table.append(int.from_bytes(out, "big"))
    return table


def source_table(source):
    """source is "codec:NAME" or "iconv:NAME"."""
    kind, _, name = source.partition(":")
    if kind == "codec":
        return codec_table(name)
    if kind == "iconv":
        return iconv_table(name)
    raise ValueError("unknown source kind %r" % source)


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 1
    try:
        table = source_table(argv[1])
    except SourceUnavailable as e:
        sys.stderr.write("%s\n" % e)
        return 2
    for b, v in enumerate(table):
        print("%02X %s" % (b, "-" if v is None else "%04X" % v))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
