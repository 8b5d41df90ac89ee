// UTF-16 and UTF-8 translator functions and their one-character steps.
//
// Besides the steps, each translator has a run: a loop over local pointers
// that translates the characters it can while the output has room for them
// whole, and leaves anything else (invalid or cut input, no room) to the
// steps, which answer for it as they always do.
#include "encodings/ZuUTF.h"

#include <bit>
#include <cstring>

namespace {

inline unsigned int Byte(const TranscodingBuffer<char>& in, int k) {
  return static_cast<uint8_t>(in.Current(k));
}

inline bool IsSurrogate(unsigned int c) { return c >= 0xD800 && c <= 0xDFFF; }

// Runs a decoding step over the bytes until they end (or once), putting each
// code point. In chunk mode a character that does not fit is taken back and
// the translation stops before it.
template <class Step, class Run>
int DecodeLoop(ZuTranscodingParams& p, Step step, Run run) {
  bool chunk = p.fFlags & kTranscodeChunk;
  bool oneChar = p.fFlags & kTranscodeOneChar;
  bool stoppedFull = false;
  int result = kTranscodeOK;
  while (!p.fBytes.AtEnd()) {
    if (!oneChar && p.fUnicode.Room() > 0) {
      const uint8_t* in = reinterpret_cast<const uint8_t*>(p.fBytes.CurrentPtr());
      int used = 0, written = 0;
      if (unsigned short* out = p.fUnicode.Units16()) {
        run(in, p.fBytes.Left(), out, p.fUnicode.Room(), used, written);
      } else {
        run(in, p.fBytes.Left(), p.fUnicode.Units32(), p.fUnicode.Room(), used, written);
      }
      p.fBytes.Eat(used);
      p.fUnicode.Eat(written);
      if (p.fBytes.AtEnd()) break;
    }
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
template <class Step, class Run>
int EncodeLoop(ZuTranscodingParams& p, Step step, Run run) {
  bool chunk = p.fFlags & kTranscodeChunk;
  bool oneChar = p.fFlags & kTranscodeOneChar;
  bool stoppedFull = false;
  int result = kTranscodeOK;
  while (!p.fUnicode.AtEnd()) {
    if (!oneChar && p.fBytes.Room() > 0 && p.fUnicode.Room() > 0) {
      uint8_t* out = reinterpret_cast<uint8_t*>(p.fBytes.CurrentPtr());
      int used = 0, written = 0;
      if (const unsigned short* in = p.fUnicode.Units16()) {
        run(in, p.fUnicode.Room(), out, p.fBytes.Room(), used, written);
      } else {
        run(p.fUnicode.Units32(), p.fUnicode.Room(), out, p.fBytes.Room(), used, written);
      }
      p.fUnicode.Eat(used);
      p.fBytes.Eat(written);
      if (p.fUnicode.AtEnd()) break;
    }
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

inline bool IsLeadUnit(unsigned int u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool IsTrailUnit(unsigned int u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Puts a code point as one unit, or as a surrogate pair into 16-bit
// output; false when there is no room for it whole.
template <class U>
inline bool PutWhole(unsigned int c, U* out, int room, int& o) {
  if (sizeof(U) == 2 && c > 0xFFFF) {
    if (o + 2 > room) return false;
    unsigned int v = c - 0x10000;
    out[o++] = U(0xD800 | (v >> 10));
    out[o++] = U(0xDC00 | (v & 0x3FF));
    return true;
  }
  out[o++] = U(c);
  return true;
}

// The length of a sequence by its lead byte's high nibble, four bits each:
// 1 for ASCII and for the continuation bytes, which the lead check refuses.
constexpr uint64_t kLengthByNibble = 0x4322111111111111ull;
constexpr uint32_t kLeadMask[5] = {0, 0x7F, 0x1F, 0x0F, 0x07};
constexpr uint32_t kLowest[5] = {0, 0, 0x80, 0x800, 0x10000};
// Continuation bits of bytes 1-3 of a little-endian load, by length.
constexpr uint32_t kFollowMask[5] = {0, 0, 0xC000, 0xC0C000, 0xC0C0C000};
constexpr uint32_t kFollowBits[5] = {0, 0, 0x8000, 0x808000, 0x80808000};

// Writes the first count (1-7) bytes as units: two stores of four or two
// that overlap, so that nothing past them is touched.
template <class U>
inline void PutAscii(const uint8_t* in, U* out, unsigned count) {
  auto put = [&](unsigned at, unsigned k) {
    for (unsigned j = 0; j < k; ++j) out[at + j] = U(in[at + j]);
  };
  if (count >= 4) {
    put(0, 4);
    put(count - 4, 4);
  } else if (count >= 2) {
    put(0, 2);
    put(count - 2, 2);
  } else {
    out[0] = U(in[0]);
  }
}

// Reads the sequence that opens four loaded bytes (little-endian) without
// branching on its length: false when it is not a whole, shortest form of
// a scalar value (ASCII included).
inline bool ReadSequence(uint32_t w, uint32_t& v, int& len) {
  uint32_t b0 = w & 0xFF;
  // A continuation byte as lead reads as length 1 and is refused with the
  // other bytes that start no sequence (C0, C1, F5-FF).
  len = int(kLengthByNibble >> (4 * (b0 >> 4)) & 0xF);
  bool lead = (b0 < 0x80) | (b0 - 0xC2 <= 0xF4 - 0xC2);
  v = ((b0 & kLeadMask[len]) << 18 | (w >> 8 & 0x3F) << 12 | (w >> 16 & 0x3F) << 6 |
       (w >> 24 & 0x3F)) >>
      (6 * (4 - len));
  bool bad = !lead | ((w & kFollowMask[len]) != kFollowBits[len]) | (v < kLowest[len]) |
             (v > 0x10FFFF) | (v - 0xD800 <= 0xDFFF - 0xD800);
  return !bad;
}

inline uint32_t Load4(const uint8_t* p) {
  uint32_t w;
  std::memcpy(&w, p, 4);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap32(w);
  return w;
}

// UTF-8 bytes to code points, as strict as UTF8ToUnicode. While eight bytes
// and eight units of room are left (units never outnumber bytes), each turn
// takes the ASCII bytes that open the next eight at once, then one
// sequence by ReadSequence. Then sequence by sequence while four bytes are
// left, and the last three bytes one by one while they are ASCII.
struct UTF8DecodeRun {
  template <class U>
  void operator()(const uint8_t* in, int n, U* out, int room, int& used, int& written) const {
    int i = 0, o = 0;
    uint32_t v;
    int len;
    while (n - i >= 8 && room - o >= 8) {
      uint64_t w8;
      std::memcpy(&w8, in + i, 8);
      if constexpr (std::endian::native == std::endian::big) w8 = __builtin_bswap64(w8);
      uint64_t high = w8 & 0x8080808080808080ull;
      if (!high) {
        for (int k = 0; k < 8; ++k) out[o + k] = U(in[i + k]);
        i += 8;
        o += 8;
        continue;
      }
      // The ASCII bytes before the first that is not (none to seven).
      unsigned ascii = unsigned(std::countr_zero(high)) >> 3;
      if (ascii) {
        PutAscii(in + i, out + o, ascii);
        i += int(ascii);
        o += int(ascii);
      }
      if (n - i < 4 || !ReadSequence(Load4(in + i), v, len)) break;
      if (sizeof(U) == 2 && v > 0xFFFF) {
        if (!PutWhole(v, out, room, o)) break;
      } else {
        out[o++] = U(v);
      }
      i += len;
    }
    while (o < room) {
      if (n - i < 4) {
        // The last bytes: ASCII here, the rest to the steps.
        if (i == n || in[i] >= 0x80) break;
        out[o++] = U(in[i++]);
        continue;
      }
      if (!ReadSequence(Load4(in + i), v, len)) break;
      if (sizeof(U) == 2 && v > 0xFFFF) {
        if (!PutWhole(v, out, room, o)) break;
      } else {
        out[o++] = U(v);
      }
      i += len;
    }
    used = i;
    written = o;
  }
};

// Code points to UTF-8: what UnicodeToUTF8 writes, for characters whose
// bytes fit whole.
struct UTF8EncodeRun {
  template <class U>
  void operator()(const U* in, int n, uint8_t* out, int room, int& used, int& written) const {
    int i = 0, o = 0;
    while (i < n) {
      unsigned int c = in[i];
      int units = 1;
      if (c < 0x80) {
        if (o >= room) break;
        out[o++] = uint8_t(c);
        ++i;
        continue;
      }
      if (sizeof(U) == 2 && IsLeadUnit(c) && i + 1 < n && IsTrailUnit(in[i + 1])) {
        c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00);
        units = 2;
      }
      if (c > 0x10FFFF || IsSurrogate(c)) break;
      if (c < 0x800) {
        if (o + 2 > room) break;
        out[o++] = uint8_t(0xC0 | c >> 6);
        out[o++] = uint8_t(0x80 | (c & 0x3F));
      } else if (c < 0x10000) {
        if (o + 3 > room) break;
        out[o++] = uint8_t(0xE0 | c >> 12);
        out[o++] = uint8_t(0x80 | (c >> 6 & 0x3F));
        out[o++] = uint8_t(0x80 | (c & 0x3F));
      } else {
        if (o + 4 > room) break;
        out[o++] = uint8_t(0xF0 | (c >> 18 & 7));
        out[o++] = uint8_t(0x80 | (c >> 12 & 0x3F));
        out[o++] = uint8_t(0x80 | (c >> 6 & 0x3F));
        out[o++] = uint8_t(0x80 | (c & 0x3F));
      }
      i += units;
    }
    used = i;
    written = o;
  }
};

// UTF-16 bytes to code points, as UTF16ToUnicode reads them.
struct UTF16DecodeRun {
  bool le;
  template <class U>
  void operator()(const uint8_t* in, int n, U* out, int room, int& used, int& written) const {
    int i = 0, o = 0;
    auto unit = [&](int k) {
      return le ? unsigned(in[k]) | unsigned(in[k + 1]) << 8 : unsigned(in[k]) << 8 | in[k + 1];
    };
    while (n - i >= 2 && o < room) {
      unsigned int u = unit(i);
      if (IsLeadUnit(u)) {
        if (n - i < 4) break;
        unsigned int t = unit(i + 2);
        if (!IsTrailUnit(t)) break;
        if (!PutWhole(0x10000 + ((u - 0xD800) << 10) + (t - 0xDC00), out, room, o)) break;
        i += 4;
        continue;
      }
      if (IsTrailUnit(u)) break;
      out[o++] = U(u);
      i += 2;
    }
    used = i;
    written = o;
  }
};

// Code points to UTF-16 bytes, as UnicodeToUTF16 writes them.
struct UTF16EncodeRun {
  bool le;
  template <class U>
  void operator()(const U* in, int n, uint8_t* out, int room, int& used, int& written) const {
    int i = 0, o = 0;
    auto put = [&](unsigned int u) {
      out[o++] = uint8_t(le ? u : u >> 8);
      out[o++] = uint8_t(le ? u >> 8 : u);
    };
    if constexpr (sizeof(U) == 2) {
      // The units go out as they are (a lone surrogate too), as many as
      // there is room for, but never half a pair.
      int k = n < room / 2 ? n : room / 2;
      if (k < n && k > 0 && IsLeadUnit(in[k - 1]) && IsTrailUnit(in[k])) --k;
      if (le) {
        for (int j = 0; j < k; ++j) {
          out[2 * j] = uint8_t(in[j]);
          out[2 * j + 1] = uint8_t(in[j] >> 8);
        }
      } else {
        for (int j = 0; j < k; ++j) {
          out[2 * j] = uint8_t(in[j] >> 8);
          out[2 * j + 1] = uint8_t(in[j]);
        }
      }
      used = k;
      written = 2 * k;
      return;
    }
    while (i < n) {
      unsigned int c = in[i];
      if (c > 0x10FFFF) break;
      if (c > 0xFFFF) {
        if (o + 4 > room) break;
        unsigned int v = c - 0x10000;
        put(0xD800 | (v >> 10));
        put(0xDC00 | (v & 0x3FF));
      } else {
        if (o + 2 > room) break;
        put(c);
      }
      ++i;
    }
    used = i;
    written = o;
  }
};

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
  return DecodeLoop(
      params,
      [le](TranscodingBuffer<char>& in, unsigned int& c) { return UTF16ToUnicode(in, le, c); },
      UTF16DecodeRun{le});
}

int ZuUTF16FromTranslator(ZuTranscodingParams& params) {
  bool le = params.fFlags & kTranscodeLittleEndian;
  return EncodeLoop(
      params,
      [le](unsigned int c, TranscodingBuffer<char>& out) { return UnicodeToUTF16(c, out, le); },
      UTF16EncodeRun{le});
}

int ZuUTF8ToTranslator(ZuTranscodingParams& params) {
  return DecodeLoop(params, UTF8ToUnicode, UTF8DecodeRun{});
}

int ZuUTF8FromTranslator(ZuTranscodingParams& params) {
  return EncodeLoop(params, UnicodeToUTF8, UTF8EncodeRun{});
}
