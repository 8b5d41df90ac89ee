// The seam between the translator dispatcher and the 8-bit code-page
// tables.
//
// The dispatcher (ZuUnicodeTranslatorImpl::GetTranscodingParams) handles the
// UTF pages itself and asks ZuSetCodePageTables for every other code page.
// The 8-bit table code (encodings/ZuCodePage.cpp) defines
// ZuSetCodePageTables next to its tables and translators.
//
// Every translator function honours kTranscodeChunk in both directions:
// when the output overflows it restores the positions saved before the
// character and stops, so that ChunkTranslate can report the input consumed
// and the output written truly.
#pragma once

#include "zuvari/ZuTranslator.h"

// On entry the three table fields and the translator of params are null and
// params.fFlags already holds the caller's flags (kTranscodePrivateUse
// chooses the private-use variants). For an 8-bit page: set fTranslator to
// the table translator of the direction (toUnicode: bytes to Unicode), the
// high table, and the low and multi-character tables when the page has them
// (with the flags applied), and answer true. For any other page leave params
// untouched and answer false.
bool ZuSetCodePageTables(ZuTranscodingParams& params, int codePage,
                         bool toUnicode);
