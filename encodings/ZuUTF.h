// Translator functions of the Unicode byte encodings: UTF-16 (code page 1200
// little-endian, flag kTranscodeLittleEndian; 1201 big-endian) and UTF-8
// (65001).
//
// They honour kTranscodeOneChar and kTranscodeChunk (stopping before the
// first character that does not fit) and ignore the escape and control
// flags. Decoding is strict: an overlong UTF-8 form, an encoded surrogate, a
// value above U+10FFFF, a stray continuation byte, a sequence cut short, or
// a UTF-16 surrogate that is not part of a pair is invalid input. Encoding:
// a value above U+10FFFF is invalid input; a lone surrogate is written to
// UTF-16 as it is and is unmappable in UTF-8. On invalid input the
// translator stops there with kTranscodeInvalidInput; what came before it
// stays translated.
#pragma once

#include "zuvari/ZuTranslator.h"

int ZuUTF16ToTranslator(ZuTranscodingParams& params);
int ZuUTF16FromTranslator(ZuTranscodingParams& params);
int ZuUTF8ToTranslator(ZuTranscodingParams& params);
int ZuUTF8FromTranslator(ZuTranscodingParams& params);

// One-character steps. The decoders answer the bytes consumed and the code
// point, or 0 for invalid or incomplete input (nothing consumed). The
// encoders answer the bytes written (counted also beyond the end of the
// buffer), or 0 for a value they cannot write (nothing written).
int UTF16ToUnicode(TranscodingBuffer<char>& in, bool littleEndian,
                   unsigned int& c);
int UnicodeToUTF16(unsigned int c, TranscodingBuffer<char>& out,
                   bool littleEndian);
int UTF8ToUnicode(TranscodingBuffer<char>& in, unsigned int& c);
int UnicodeToUTF8(unsigned int c, TranscodingBuffer<char>& out);
