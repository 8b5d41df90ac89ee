// The UTF translators translate long inputs in runs; whatever the input and
// the room, a whole call must give what translating one character at a time
// gives, invalid and cut input included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encodings/ZuTranslatorImpl.h"

namespace {

// Equality takes in all four fields, so two calls agree only if they also stop at the same input
// and tell the same length. The -1 stands until a translator has run.
struct Outcome {
  int result = -1;
  int produced = 0;
  int consumed = 0;
  std::vector<unsigned int> out;  // units, code points or bytes written
  bool operator==(const Outcome& o) const {
    return result == o.result && produced == o.produced && consumed == o.consumed && out == o.out;
  }
};

// One translation over the parameter block; capacity < 0: room for all.
// In is bytes (to Unicode) or units of width inWidth; out has outWidth.
Outcome Translate(int codePage, bool toUnicode, int flags, const std::vector<unsigned int>& in,
            int inWidth, int outWidth, int capacity) {
  Outcome r;
  ZuTranscodingParams p;
  p.fFlags = flags;
  if (!ZuUnicodeTranslatorImpl::GetTranscodingParams(p, codePage, toUnicode)) return r;
  if (capacity < 0) capacity = int(in.size()) * 4 + 4;
  std::string bytes;
  // The extra element keeps data() a real pointer when the capacity is 0; an empty vector may give
  // null.
  std::vector<unsigned short> in16, out16(size_t(capacity) + 1);
  std::vector<unsigned int> in32, out32(size_t(capacity) + 1);
  std::string outBytes(size_t(capacity) + 1, '\0');
  // All three copies are filled but only one is read. The 16-bit copy keeps the low half of a
  // value, so the 0x110000 of Text arrives there as 0 and is out of range only in 32-bit runs.
  for (unsigned int v : in) {
    bytes.push_back(char(v));
    in16.push_back((unsigned short)v);
    in32.push_back(v);
  }
  if (toUnicode) {
    p.fBytes.Init(bytes.data(), int(bytes.size()));
    if (outWidth == 2) p.fUnicode.Init(out16.data(), capacity);
    else p.fUnicode.Init(out32.data(), capacity);
  } else {
    if (inWidth == 2) p.fUnicode.Init(in16.data(), int(in16.size()));
    else p.fUnicode.Init(in32.data(), int(in32.size()));
    p.fBytes.Init(outBytes.data(), capacity);
  }
  r.result = p.fTranslator(p);
  if (toUnicode) {
    // The output length goes on counting when the buffer is full; the written length covers just
    // what fitted, so it is the one that bounds the loops below.
    r.produced = p.fUnicode.GetOutputLen();
    r.consumed = p.fBytes.GetCurrentIndex();
    for (int i = 0; i < p.fUnicode.GetWrittenLen(); ++i)
      r.out.push_back(outWidth == 2 ? out16[size_t(i)] : out32[size_t(i)]);
  } else {
    r.produced = p.fBytes.GetOutputLen();
    r.consumed = p.fUnicode.GetCurrentIndex();
    for (int i = 0; i < p.fBytes.GetWrittenLen(); ++i) r.out.push_back(uint8_t(outBytes[size_t(i)]));
  }
  return r;
}

// The same by one-character steps, put together as a whole call answers.
Outcome ByCharacters(int codePage, bool toUnicode, int flags, const std::vector<unsigned int>& in,
                     int inWidth, int outWidth, int capacity) {
  // The capacity must already be a real count here: with the -1 that Translate resolves, every
  // comparison below would take the output as full.
  Outcome r;
  r.result = kTranscodeOK;
  bool chunk = flags & kTranscodeChunk;
  bool stopped = false;
  for (size_t pos = 0; pos < in.size();) {
    // Each step is handed all the remaining input, since the translator itself finds how many
    // elements the next character takes.
    std::vector<unsigned int> rest(in.begin() + long(pos), in.end());
    Outcome s = Translate(codePage, toUnicode, flags | kTranscodeOneChar, rest, inWidth, outWidth, -1);
    // A fault ends the walk with the counts of the good characters before it. For the bytes 41 E4
    // B8 the first step succeeds and the second fails, leaving one unit produced and one byte
    // consumed.
    if (s.result != kTranscodeOK) {
      r.result = s.result;
      break;
    }
    // In chunk mode a character that does not fit whole is left unconsumed. With room for 3 bytes,
    // U+0041 and then U+4E00 need 1 + 3 = 4, so the walk stops with 1 produced and 1 consumed.
    if (chunk && r.produced + s.produced > capacity) {
      stopped = true;
      break;
    }
    // Without chunk mode the output may end inside a character while the length goes on. With room
    // for 2 bytes, U+0041 and U+00E9 leave 41 C3 and a length of 3.
    for (unsigned int v : s.out)
      if (int(r.out.size()) < capacity) r.out.push_back(v);
    r.produced += s.produced;
    r.consumed += s.consumed;
    // A step that consumes nothing would repeat for ever.
    if (s.consumed <= 0) break;
    pos += size_t(s.consumed);
  }
  // Invalid input outranks a lack of room, and a capacity of 0 is never answered as too small.
  if (r.result == kTranscodeOK && (stopped || r.produced > capacity) && capacity != 0)
    r.result = kTranscodeOutputTooSmall;
  return r;
}

// At width 2, 0x1F600 less 0x10000 is 0xF600; its top ten bits give 0xD83D and its low ten 0xDE00.
// Surrogates and values above 0x10FFFF pass through unchanged.
std::vector<unsigned int> Units(const std::vector<unsigned int>& text, int width) {
  std::vector<unsigned int> out;
  for (unsigned int c : text) {
    if (width == 2 && c > 0xFFFF && c <= 0x10FFFF) {
      out.push_back(0xD800 | (c - 0x10000) >> 10);
      out.push_back(0xDC00 | ((c - 0x10000) & 0x3FF));
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// Text of every length of encoding, then the faults each side meets.
std::vector<unsigned int> Text(bool faults) {
  std::vector<unsigned int> t;
  // The 12 code points of a round take 29 bytes in UTF-8, so each round starts at another place in
  // an eight-byte word than the one before.
  for (int i = 0; i < 40; ++i)
    for (unsigned int c : {0x41u, 0x62u, 0x20u, 0xE9u, 0x7FFu, 0x800u, 0x4E00u, 0xFFFFu,
                           0x10000u, 0x1F600u, 0x10FFFFu, 0x0Du})
      t.push_back(c);
  for (int i = 0; i < 20; ++i) t.push_back(0x61u + unsigned(i));
  // The 0x41 between the two surrogates keeps them from forming a pair in 16-bit input.
  if (faults)
    for (unsigned int c : {0xD800u, 0x41u, 0xDC00u, 0x110000u, 0x42u}) t.push_back(c);
  return t;
}

std::vector<unsigned int> Encoded(int codePage, const std::vector<unsigned int>& text) {
  Outcome o = Translate(codePage, false, 0, text, 4, 1, -1);
  return o.out;
}

// 1 to 3 are too small for a four-byte character, and the odd 37 and 101 end UTF-16 bytes in the
// middle of a unit.
const int kCapacities[] = {-1, 0, 1, 2, 3, 37, 101};

TEST(UTFRuns, DecodingWholeEqualsDecodingByCharacters) {
  std::vector<unsigned int> text = Text(false);
  for (int cp : {65001, 1200, 1201}) {
    std::vector<std::vector<unsigned int>> inputs = {Encoded(cp, text)};
    // Cut at the end, a bad byte in the middle, a lone trail unit.
    std::vector<unsigned int> cut = inputs[0];
    // The text ends in ASCII letters, so in UTF-16 this leaves half a unit, while in UTF-8 it
    // takes off one whole letter.
    cut.pop_back();
    inputs.push_back(cut);
    std::vector<unsigned int> bad = inputs[0];
    // In UTF-16 the input is 1240 bytes, so the middle, 620, starts a unit: the lead 0xD83D of
    // U+1F600. In big-endian order 0xDC there turns it into the trail 0xDC3D, right after a
    // finished pair.
    bad[bad.size() / 2] = cp == 65001 ? 0xFFu : 0xDCu;
    // Little-endian units hold their high byte second, so both bytes are set, giving the lone
    // trail 0xDC00.
    if (cp == 1200) bad[bad.size() / 2 + 1] = 0xDC, bad[bad.size() / 2] = 0;
    inputs.push_back(bad);
    for (const auto& in : inputs)
      for (int flags : {0, int(kTranscodeChunk)})
        for (int capacity : kCapacities)
          for (int width : {2, 4}) {
            SCOPED_TRACE(testing::Message() << "cp " << cp << " flags " << flags << " capacity "
                                            << capacity << " width " << width);
            int cap = capacity < 0 ? int(in.size()) * 4 + 4 : capacity;
            EXPECT_EQ(Translate(cp, true, flags, in, 1, width, cap),
                      ByCharacters(cp, true, flags, in, 1, width, cap));
          }
  }
}

TEST(UTFRuns, EncodingWholeEqualsEncodingByCharacters) {
  for (int cp : {65001, 1200, 1201})
    for (bool faults : {false, true})
      for (int width : {2, 4}) {
        std::vector<unsigned int> in = Units(Text(faults), width);
        for (int flags : {0, int(kTranscodeChunk)})
          for (int capacity : kCapacities) {
            SCOPED_TRACE(testing::Message() << "cp " << cp << " faults " << faults << " flags "
                                            << flags << " capacity " << capacity << " width "
                                            << width);
            int cap = capacity < 0 ? int(in.size()) * 4 + 4 : capacity;
            EXPECT_EQ(Translate(cp, false, flags, in, width, 1, cap),
                      ByCharacters(cp, false, flags, in, width, 1, cap));
          }
      }
}

// One UTF-8 sequence, valid or not, after every count of ASCII bytes and
// before a few more: it opens, crosses and closes eight-byte words and
// ends the input, and the whole call still answers as the steps do.
struct Probe {
  const char* what;
  std::vector<unsigned int> bytes;
  unsigned int codePoint;  // 0: invalid input
};

// Several invalid second bytes sit right next to a valid limit: E0 needs at least A0 and gets 9F,
// F0 at least 90 and gets 8F, ED at most 9F and gets A0, F4 at most 8F and gets 90.
const Probe kProbes[] = {
    {"two bytes", {0xC3, 0xA9}, 0xE9},
    {"three bytes", {0xE4, 0xB8, 0x80}, 0x4E00},
    {"four bytes", {0xF0, 0x9F, 0x98, 0x80}, 0x1F600},
    {"highest", {0xF4, 0x8F, 0xBF, 0xBF}, 0x10FFFF},
    {"last before surrogates", {0xED, 0x9F, 0xBF}, 0xD7FF},
    {"overlong two", {0xC1, 0xBF}, 0},
    {"overlong three", {0xE0, 0x9F, 0xBF}, 0},
    {"overlong four", {0xF0, 0x8F, 0xBF, 0xBF}, 0},
    {"surrogate", {0xED, 0xA0, 0x80}, 0},
    {"above U+10FFFF", {0xF4, 0x90, 0x80, 0x80}, 0},
    {"lead F8", {0xF8, 0x90, 0x80, 0x80}, 0},
    {"stray continuation", {0x80}, 0},
    {"cut after lead", {0xE4}, 0},
    {"cut after two", {0xF0, 0x9F, 0x98}, 0},
    {"ASCII where a continuation belongs", {0xE4, 0xB8, 0x41}, 0},
};

TEST(UTFRuns, OneSequenceAtEveryPlaceOfTheWords) {
  for (const Probe& probe : kProbes)
    for (int before = 0; before <= 17; ++before)
      for (int after : {0, 1, 3, 7, 12}) {
        std::vector<unsigned int> in;
        for (int k = 0; k < before; ++k) in.push_back(0x61u + unsigned(k % 26));
        in.insert(in.end(), probe.bytes.begin(), probe.bytes.end());
        for (int k = 0; k < after; ++k) in.push_back(0x30u + unsigned(k % 10));
        bool cut = probe.codePoint == 0 && after == 0;  // nothing behind it: cut short
        // With before + 1 a surrogate pair does not fit in 16-bit output, so the chunked call must
        // stop in front of it.
        for (int width : {2, 4})
          for (int capacity : {-1, before + 1, before + 9}) {
            SCOPED_TRACE(testing::Message() << probe.what << " after " << before << " before "
                                            << after << " width " << width << " capacity "
                                            << capacity);
            int cap = capacity < 0 ? int(in.size()) * 4 + 4 : capacity;
            Outcome whole = Translate(65001, true, kTranscodeChunk, in, 1, width, cap);
            EXPECT_EQ(whole, ByCharacters(65001, true, kTranscodeChunk, in, 1, width, cap));
            // The exact answers below hold only with room for all; in the tight runs, agreement
            // with the steps is the whole check.
            if (capacity >= 0) continue;
            if (probe.codePoint == 0) {
              EXPECT_EQ(whole.result, kTranscodeInvalidInput) << cut;
              // Consumption ends in front of the bad sequence, even when its fault lies in a later
              // byte.
              EXPECT_EQ(whole.consumed, before);
            } else {
              ASSERT_EQ(whole.result, kTranscodeOK);
              std::vector<unsigned int> expect(in.begin(), in.begin() + before);
              for (unsigned int u : Units({probe.codePoint}, width)) expect.push_back(u);
              for (int k = 0; k < after; ++k) expect.push_back(0x30u + unsigned(k % 10));
              EXPECT_EQ(whole.out, expect);
            }
          }
      }
}

// A decode that stops early writes nothing past the units it tells: the
// rest of the caller's buffer keeps what it held.
TEST(UTFRuns, DecodingLeavesTheRestOfTheBufferAlone) {
  ZuToUnicodeTranslator* to = ZuToUnicodeTranslatorInitialize();
  ASSERT_NE(to, nullptr);
  for (int ascii = 0; ascii <= 20; ++ascii)
    for (const char* tail : {"\xFF", "\xE4\xB8", "\xED\xA0\x80zzzzzzzz"}) {
      std::string in(size_t(ascii), 'a');
      in += "\xC3\xA9";  // a two-byte sequence first
      in += tail;
      std::vector<unsigned short> out(64, 0xEEEE);
      int n = int(out.size());
      EXPECT_EQ(to->Translate(0, 65001, nullptr, in.data(), int(in.size()), out.data(), n),
                kTranscodeInvalidInput);
      // What was written before the fault, then the buffer untouched.
      ASSERT_GE(n, 0);
      // The letters and one unit for the two-byte sequence are written: after 20 letters, units 0
      // to 20 are text and 21 to 63 must still hold the filling.
      for (size_t k = size_t(ascii) + 1; k < out.size(); ++k)
        ASSERT_EQ(out[k], 0xEEEE) << "ascii " << ascii << " tail " << tail << " unit " << k;
    }
}

}  // namespace
