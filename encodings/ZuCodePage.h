// The 8-bit table translators: bytes to Unicode and back through the high,
// low and multi-character tables that the dispatcher puts into the
// parameter block (encodings/generated/ZuCodePageTables.h holds the tables).
//
// To Unicode, with kTranscodeEscape the translator reads back the escapes
// that the other direction writes: in mode 0x20 "<" four to six hex digits
// ">", in mode 0x40 "<0x" hex digits ">" (at most six significant digits);
// either with a value up to U+10FFFF (mode 0x40 also no surrogate). Other
// escape modes cannot be read (kTranscodeEscapeUnsupported).
//
// From Unicode a character the page lacks is written as an escape of the
// mode (at least four upper-case hex digits), or stops the translation
// (mode 0x80: kTranscodeStopped; without kTranscodeEscape:
// kTranscodeInvalidInput) with the input left at that character. A value
// above U+10FFFF is invalid input in every mode.
//
// Both directions honour kTranscodeOneChar and kTranscodeChunk (stopping
// before the first character that does not fit).
#pragma once

#include "zuvari/ZuTranslator.h"

int ZuTableToTranslator(ZuTranscodingParams& params);
int ZuTableFromTranslator(ZuTranscodingParams& params);
