// UTF-16 and UTF-8 translator functions and their one-character steps.
#include "encodings/ZuUTF.h"

namespace {

inline unsigned int Byte(const TranscodingBuffer<char>& in, int k) {
  return static_cast<uint8_t>(in.Current(k));
}

inline bool IsSurrogate(unsigned int c) { return c >= 0xD800 && c <= 0xDFFF; }

// Runs a decoding step over the bytes until they end (or once), putting each
// code point. In chunk mode a character that does not fit is taken back and
// the translation stops before it.
template <class Step>
int DecodeLoop(ZuTranscodingParams& p, Step step) {
  bool chunk = p.fFlags & kTranscodeChunk;
  bool stoppedFull = false;
  int result = kTranscodeOK;
  while (!p.fBytes.AtEnd()) {
    if (chunk) p.Save();
    unsigned int c = 0;
    int used = step(p.fBytes, c);
    if (used == 0) {
      result = kTranscodeInvalidInput;
      break;
    }
    p.fBytes.Eat(used);
    p.fUnicode.Put(c);
    if (chunk && p.fUnicode.Overflow()) {
      p.Restore();
      stoppedFull = true;
      break;
    }
    if (p.fFlags & kTranscodeOneChar) break;
  }
  if (result != kTranscodeOK) return result;
  if ((stoppedFull || p.fUnicode.Overflow()) && p.fUnicode.GetSize() != 0)
    return kTranscodeOutputTooSmall;
  return kTranscodeOK;
}

// The same for encoding: read a code point, write its bytes.
template <class Step>
int EncodeLoop(ZuTranscodingParams& p, Step step) {
  bool chunk = p.fFlags & kTranscodeChunk;
  bool stoppedFull = false;
  int result = kTranscodeOK;
  while (!p.fUnicode.AtEnd()) {
    if (chunk) p.Save();
    int before = p.fUnicode.GetCurrentIndex();
    unsigned int c = p.fUnicode.Get();
    if (step(c, p.fBytes) == 0) {
      // Leave the input at the character that could not be written.
      p.fUnicode.Eat(before - p.fUnicode.GetCurrentIndex());
      result = kTranscodeInvalidInput;
      break;
    }
    if (chunk && p.fBytes.Overflow()) {
      p.Restore();
      stoppedFull = true;
      break;
    }
    if (p.fFlags & kTranscodeOneChar) break;
  }
  if (result != kTranscodeOK) return result;
  if ((stoppedFull || p.fBytes.Overflow()) && p.fBytes.GetSize() != 0)
    return kTranscodeOutputTooSmall;
  return kTranscodeOK;
}

// Writes the bytes of a sequence, as many as fit; all are counted.
void PutSequence(TranscodingBuffer<char>& out, const uint8_t* b, int n) {
  for (int i = 0; i < n; ++i) out.Put(static_cast<char>(b[i]));
}

}  // namespace

int UTF16ToUnicode(TranscodingBuffer<char>& in, bool littleEndian,
                   unsigned int& c) {
  auto unit = [&](int k, unsigned int& hi, unsigned int& lo) {
    if (in.Left() < k + 2) return false;
    unsigned int b0 = Byte(in, k), b1 = Byte(in, k + 1);
    hi = littleEndian ? b1 : b0;
    lo = littleEndian ? b0 : b1;
    return true;
  };
  unsigned int hi1, lo1;
  if (!unit(0, hi1, lo1)) return 0;
  if (hi1 >= 0xD8 && hi1 <= 0xDB) {
    unsigned int hi2, lo2;
    if (!unit(2, hi2, lo2)) return 0;
    if (hi2 < 0xDC || hi2 > 0xDF) return 0;
    c = 0x10000 + ((hi1 & 3) << 18 | lo1 << 10 | (hi2 & 3) << 8 | lo2);
    return 4;
  }
  if (hi1 >= 0xDC && hi1 <= 0xDF) return 0;
  c = hi1 << 8 | lo1;
  return 2;
}

int UnicodeToUTF16(unsigned int c, TranscodingBuffer<char>& out,
                   bool littleEndian) {
  if (c > 0x10FFFF) return 0;
  uint8_t b[4];
  int n = 0;
  auto unit = [&](unsigned int u) {
    uint8_t hi = uint8_t(u >> 8), lo = uint8_t(u);
    b[n++] = littleEndian ? lo : hi;
    b[n++] = littleEndian ? hi : lo;
  };
  if (c > 0xFFFF) {
    unsigned int v = c - 0x10000;
    unit(0xD800 | (v >> 10));
    unit(0xDC00 | (v & 0x3FF));
  } else {
    unit(c);  // a lone surrogate stays as it is
  }
  PutSequence(out, b, n);
  return n;
}

int UTF8ToUnicode(TranscodingBuffer<char>& in, unsigned int& c) {
  if (in.AtEnd()) return 0;
  unsigned int lead = Byte(in, 0);
  if (lead < 0x80) {
    c = lead;
    return 1;
  }
  int n;
  unsigned int v, min;
  if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2, v = lead & 0x1F, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3, v = lead & 0x0F, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4, v = lead & 0x07, min = 0x10000;
  } else {
    return 0;  // a continuation byte, C0, C1 or F5-FF
  }
  if (in.Left() < n) return 0;
  for (int k = 1; k < n; ++k) {
    unsigned int b = Byte(in, k);
    if ((b & 0xC0) != 0x80) return 0;
    v = v << 6 | (b & 0x3F);
  }
  if (v < min || v > 0x10FFFF || IsSurrogate(v)) return 0;
  c = v;
  return n;
}

int UnicodeToUTF8(unsigned int c, TranscodingBuffer<char>& out) {
  if (c > 0x10FFFF || IsSurrogate(c)) return 0;
  uint8_t b[4];
  int n;
  if (c < 0x80) {
    b[0] = uint8_t(c);
    n = 1;
  } else if (c < 0x800) {
    b[0] = uint8_t(0xC0 | c >> 6);
    b[1] = uint8_t(0x80 | (c & 0x3F));
    n = 2;
  } else if (c < 0x10000) {
    b[0] = uint8_t(0xE0 | c >> 12);
    b[1] = uint8_t(0x80 | (c >> 6 & 0x3F));
    b[2] = uint8_t(0x80 | (c & 0x3F));
    n = 3;
  } else {
    b[0] = uint8_t(0xF0 | (c >> 18 & 7));
    b[1] = uint8_t(0x80 | (c >> 12 & 0x3F));
    b[2] = uint8_t(0x80 | (c >> 6 & 0x3F));
    b[3] = uint8_t(0x80 | (c & 0x3F));
    n = 4;
  }
  PutSequence(out, b, n);
  return n;
}

int ZuUTF16ToTranslator(ZuTranscodingParams& params) {
  bool le = params.fFlags & kTranscodeLittleEndian;
  return DecodeLoop(params, [le](TranscodingBuffer<char>& in, unsigned int& c) {
    return UTF16ToUnicode(in, le, c);
  });
}

int ZuUTF16FromTranslator(ZuTranscodingParams& params) {
  bool le = params.fFlags & kTranscodeLittleEndian;
  return EncodeLoop(params, [le](unsigned int c, TranscodingBuffer<char>& out) {
    return UnicodeToUTF16(c, out, le);
  });
}

int ZuUTF8ToTranslator(ZuTranscodingParams& params) {
  return DecodeLoop(params, UTF8ToUnicode);
}

int ZuUTF8FromTranslator(ZuTranscodingParams& params) {
  return EncodeLoop(params, UnicodeToUTF8);
}
