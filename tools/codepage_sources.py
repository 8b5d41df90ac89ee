"""Macintosh 8-bit code pages as the library's translators use them.

The tables are the ones tools/gen_codepages.py builds for the translators
(the published mappings from Python's codecs or iconv, with the library's
changes from tools/data/codepages_inline.txt applied), so the locale maps
and the translators share one source.

    high_table(code_page) -> list of 128 code points for bytes 0x80-0xFF
                             (0 where the byte has no character)
    repertoire(code_page) -> set of the code points the page holds
    MAC_CODE_PAGES        -> the Macintosh code pages this module knows

Bytes 0x00-0x7F are ASCII in every page.
"""

import functools
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_codepages  # noqa: E402

# The translators' table of each Macintosh code page.
_MAC_TABLES = {
    10000: "gMacRomanCP2UC",
    10004: "gMacArabicCP2UC",
    10005: "gMacHebrewCP2UC",
    10006: "gMacGreekCP2UC",
    10007: "gMacCyrillicCP2UC",
    10010: "gMacRomanianCP2UC",
    10017: "gMacUkrainianCP2UC",
    10029: "gMacEasternEuroCP2UC",
    10079: "gMacIcelandicCP2UC",
    10081: "gMacTurkishCP2UC",
    10082: "gMacCroatianCP2UC",
}

MAC_CODE_PAGES = tuple(sorted(_MAC_TABLES))


@functools.lru_cache(maxsize=None)
def _built_tables():
    tables, _aliases, _multis = gen_codepages.parse(gen_codepages.DATA)
    return gen_codepages.build(tables)


def high_table(code_page):
    values = _built_tables()[_MAC_TABLES[code_page]].values
    assert len(values) == 128
    return list(values)


def repertoire(code_page):
    chars = set(range(0x80))
    chars.update(cp for cp in high_table(code_page) if cp)
    return chars
