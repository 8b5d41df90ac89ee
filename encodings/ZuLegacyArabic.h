// Translators of the legacy Arabic font encodings (Sahvar in its Macintosh
// and Windows variants, Fendri) and the lookups the legacy Arabic font
// class shares with them.
//
// Decoding matches the longest known byte sequence at each step and puts
// the logical text of its record. Sahvar is only decoded; Fendri also
// encodes, one byte per character. Both honour kTranscodeOneChar and
// kTranscodeChunk and refuse escapes (kTranscodeOptionUnsupported).
#pragma once

#include "zuvari/ZuTranslator.h"

int ZuMacSahvarToTranslator(ZuTranscodingParams& params);
int ZuWinSahvarToTranslator(ZuTranscodingParams& params);
int ZuSahvarToTranslator(ZuTranscodingParams& params, bool windows);
// Sahvar is not written: kTranscodeNoTranslator.
int ZuMacSahvarFromTranslator(ZuTranscodingParams& params);
int ZuWinSahvarFromTranslator(ZuTranscodingParams& params);
int ZuFendriToTranslator(ZuTranscodingParams& params);
// A character without a record writes the byte 0, the translation goes on
// and answers kTranscodeInvalidInput at the end.
int ZuFendriFromTranslator(ZuTranscodingParams& params);

// The glyph bytes of a character (NUL-terminated), or null. Keys are 16-bit:
// a value above U+FFFF has none. In the Windows variant the keys of the
// Windows records are looked up there.
const char* GetSahvarMapping(unsigned int unicode, short windows);
// Null also for U+FFFF, which stands for sequences without a character.
const char* GetFendriMapping(unsigned int unicode);

// Compares a read backwards from its n-th byte with b read forwards, n
// bytes: 0 when equal, else the difference of the first differing bytes.
int revstrncmp(const char* a, const char* b, int n);
