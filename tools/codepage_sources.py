"""Macintosh 8-bit code pages as the library's translators use them.

Each table is the published Macintosh mapping as Python's codecs carry it,
with the library's own changes applied (the values the library has always
used where Apple later changed a byte, or where an older revision of a
mapping is kept).  Mac OS Hebrew has no Python codec, so its high half is
listed here in full.

    high_table(code_page) -> list of 128 code points for bytes 0x80-0xFF
                             (0 where the byte has no character)
    repertoire(code_page) -> set of the code points the page holds
    MAC_CODE_PAGES        -> the Macintosh code pages this module knows

Bytes 0x00-0x7F are ASCII in every page.
"""

import codecs

# Codec and byte changes of each page: {byte: code point}.
_MAC_SOURCES = {
    10000: ("mac_roman", {0xBD: 0x2126}),
    10004: ("mac_arabic", {0xC0: 0x066D, 0xF6: 0x06C1}),
    10006: ("mac_greek", {0x9C: 0x00AD, 0xAF: 0x0387, 0xFF: 0xF8A0}),
    10007: ("mac_cyrillic", {0xA2: 0x00A2, 0xB6: 0x2202}),
    10010: ("mac_romanian", {0xAF: 0x015E, 0xBD: 0x2126, 0xBF: 0x015F,
                             0xDB: 0x00A4, 0xDE: 0x0162, 0xDF: 0x0163}),
    10017: ("mac_cyrillic", {0xFF: 0x00A4}),
    10029: ("mac_latin2", {}),
    10079: ("mac_iceland", {0xBD: 0x2126, 0xDB: 0x00A4}),
    10081: ("mac_turkish", {0xBD: 0x2126}),
    10082: ("mac_croatian", {0xBD: 0x2126, 0xDB: 0x00A4}),
}


def _expand(text):
    """Expands 'AAAA-BBBB' ranges in a list of hex words."""
    out = []
    for item in text.split():
        if "-" in item:
            a, b = (int(x, 16) for x in item.split("-"))
            out.extend(range(a, b + 1))
        else:
            out.append(int(item, 16))
    return out


# Mac OS Hebrew, bytes 0x80-0xFF.  The private-use values stand for the
# glyphs that Unicode lacks; 0x81 and a few others also start multi-character
# sequences, which the translator handles separately.
_MAC_HEBREW_HIGH = _expand(
    "00C4 FB1F 00C7 00C9 00D1 00D6 00DC 00E1 00E0 00E2 00E4 00E3 00E5 00E7"
    " 00E9 00E8 00EA 00EB 00ED 00EC 00EE 00EF 00F1 00F3 00F2 00F4 00F6 00F5"
    " 00FA 00F9 00FB 00FC 0020-0025 20AA 0027 0029 0028 002A-003F F89A 201E"
    " F89B F89C F89D F89E 05BC FB4B FB35 2026 00A0 05B8 05B7 05B5 05B6 05B4"
    " 05BE 2014 201C 201D 2018 2019 FB2A FB2B 05BF 05B0 05B2 05B1 05BB 05B9"
    " F89F 05B3 05D0-05EA 007B 005B 007D 005D 007C")
assert len(_MAC_HEBREW_HIGH) == 128

MAC_CODE_PAGES = (10000, 10004, 10005, 10006, 10007, 10010, 10017, 10029,
                  10079, 10081, 10082)


def high_table(code_page):
    if code_page == 10005:
        return list(_MAC_HEBREW_HIGH)
    name, changes = _MAC_SOURCES[code_page]
    decoding = codecs.decode(bytes(range(0x80, 0x100)), name, "replace")
    table = [0 if ch == "\ufffd" else ord(ch) for ch in decoding]
    assert len(table) == 128
    for byte, cp in changes.items():
        table[byte - 0x80] = cp
    return table


def repertoire(code_page):
    chars = set(range(0x80))
    chars.update(cp for cp in high_table(code_page) if cp)
    return chars
