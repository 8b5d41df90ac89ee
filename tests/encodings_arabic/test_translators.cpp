// The legacy Arabic translators through every translator operation and
// ZuString: their edge cases, measure and fill, chunks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "ArabicTestSupport.h"
#include "zuvari/ZuString.h"

using namespace arabic;

// Drives both translators with small hand-written inputs and with one long stream built from the
// tables, and checks the result code, the text and the counts that come back. Decoding covers
// Macintosh, Windows and Fendri; encoding succeeds only for Fendri, and the Sahvar pages must be
// turned down without moving the input. The calls pass lengths by reference, so a test sets the
// room before a call and reads the answer from the same variable after it. Long inputs are
// measured first, then filled, then read again in pieces that must add up to the same text.
TEST(LegacyArabicTranslators, EdgeCases) {
  const struct {
    const char* fWhat;
    int fCodePage;
    // A std::string, not a literal pointer, because some cases contain a zero byte that would end
    // a C string. Those cases give the length explicitly.
    std::string fBytes;
    int fFlags;
    int fResult;
    Units fText;
  } cases[] = {
      {"lam-alef", kMac, "\xD5", 0, 0, {0x0644, 0x0627}},
      {"alef with hamza is one step", kMac, "\x47\x43", kTranscodeOneChar, 0, {0x0623}},
      {"one step only", kMac, "\x47\x43\xD5", kTranscodeOneChar, 0, {0x0623}},
      {"space", kMac, " ", 0, 0, {0x0020}},
      {"space kept private", kMac, " ", kTranscodePrivateUse, 0, {0xF220}},
      {"the Windows underscore", kWin, "\x97", 0, 0, {0x005F}},
      {"the Windows dad", kWin, "\xCA\xA2", 0, 0, {0x0636}},
      {"the Windows dad reversed", kWin, "\xA2\xCA", kTranscodeReverse, 0, {0x0636}},
      {"0xCA then anything else", kWin, "\xCA\x41", 0, 4, {}},
      {"0xCA alone", kWin, "\xCA", 0, 4, {}},
      {"the Macintosh dad head", kMac, "\xA0\xA1", 0, 0, {0x0636}},
      {"0xA0 is a space in Windows", kWin, "\xA0", 0, 0, {0x00A0}},
      {"a zero byte", kMac, std::string("\x47\0", 2), 0, 4, {0x0627}},
      {"a zero byte (Windows)", kWin, std::string(1, '\0'), 0, 4, {}},
      {"a zero byte (Fendri)", kFendri, std::string(1, '\0'), 0, 4, {}},
      {"a tail alone", kMac, "\xA1", 0, 4, {}},
      {"lam-meem-khah", kMac, "\xF5", 0, 0, {0x0644, 0x0645, 0x062E}},
      {"escapes are refused", kMac, "\x47", kTranscodeEscape | kTranscodeEscapeHex, 2, {}},
      {"escapes are refused (Fendri)", kFendri, "\x47", kTranscodeEscape, 2, {}},
      {"longest match reversed", kMac, "\x42\x47", kTranscodeReverse, 0, {0x0622}},
      {"Fendri phrase", kFendri, "\xD6", 0, 0,
       {0x0631, 0x0636, 0x064A, 0x0020, 0x0627, 0x0644, 0x0644, 0x0647, 0x0020,
        0x0639, 0x0646, 0x0647}},
      {"Fendri space is not private", kFendri, " ", kTranscodePrivateUse, 0, {0x0020}},
  };
  // Result and text are checked separately because an error need not empty the output: 47 00
  // returns 4 but still gives 0627, the text read before the bad byte. A refused escape flag
  // returns 2 and gives no text.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fWhat);
    Decoded d = Decode(c.fCodePage, c.fBytes, c.fFlags);
    EXPECT_EQ(d.fResult, c.fResult);
    EXPECT_EQ(Hex(d.fText), Hex(c.fText));
  }
}

TEST(LegacyArabicTranslators, Lookups) {
  // The first argument is a character and the second selects the variant, 0 for Macintosh and 1
  // for Windows.
  EXPECT_STREQ(GetSahvarMapping(0xFEFB, 0), "\xD5");
  // Keys are 16-bit: a larger value is not its low half.
  EXPECT_EQ(GetSahvarMapping(0x1FEFB, 0), nullptr);
  EXPECT_EQ(GetSahvarMapping(0x1FEFB, 1), nullptr);
  // The dad shows why the variants differ: its Macintosh head byte A0 is a space in Windows, where
  // CA takes its place. The tail A2 is the same in both.
  EXPECT_STREQ(GetSahvarMapping(0xFEBE, 0), "\xA0\xA2");
  EXPECT_STREQ(GetSahvarMapping(0xFEBE, 1), "\xCA\xA2");
  // U+0628 has no Windows override, so this answer comes from the shared Sahvar table.
  EXPECT_STREQ(GetSahvarMapping(0x0628, 1), "\x86");
  EXPECT_EQ(GetSahvarMapping(0xE811, 0), nullptr);
  EXPECT_NE(GetFendriMapping(0xFEFB), nullptr);
  EXPECT_EQ(GetFendriMapping(0x1FEFB), nullptr);
  EXPECT_EQ(GetFendriMapping(0xFFFF), nullptr);
  EXPECT_EQ(GetFendriMapping(0x4E00), nullptr);

  // The comparison runs through one string from its end, so 01 02 03 equals 03 02 01. This is what
  // matching reversed input needs. With a length of zero nothing is compared and the result is
  // equality.
  EXPECT_EQ(revstrncmp("\x01\x02\x03", "\x03\x02\x01", 3), 0);
  EXPECT_LT(revstrncmp("\x01\x02", "\x02\x03", 2), 0);
  EXPECT_GT(revstrncmp("\xFF\x01", "\x01\x01", 2), 0) << "bytes compare unsigned";
  EXPECT_EQ(revstrncmp("ab", "xy", 0), 0);
}

// Sahvar is not written; Fendri is, with a zero byte for a character
// without a record.
TEST(LegacyArabicTranslators, FromUnicode) {
  ZuFromUnicodeTranslator* from = GetZuFromUnicodeTranslator();
  // The middle character has no record, so the same input serves for the refusal by Sahvar and for
  // the zero byte that Fendri writes.
  unsigned int text32[] = {0x0628, 0x4E00, 0x0627};
  unsigned short text16[] = {0x0628, 0x4E00, 0x0627};
  char out[8];
  for (int cp : {kMac, kWin}) {
    SCOPED_TRACE(cp);
    int n = 8;
    EXPECT_EQ(from->Translate(0, cp, nullptr, text32, 3, out, n), kTranscodeNoTranslator);
    // The count is reset to 0, so a caller that trusts it after a refusal reads none of the
    // buffer.
    EXPECT_EQ(n, 0);
    n = 8;
    EXPECT_EQ(from->Translate(0, cp, nullptr, text16, 3, out, n), kTranscodeNoTranslator);
    EXPECT_EQ(from->GetTranslationLength(0, cp, nullptr, text16, 3), 0);
    EXPECT_EQ(from->TextCharToChar(text16, 1, out, 8, cp), 0);
    unsigned short* in = text16;
    int count = 3, space = 8;
    EXPECT_EQ(from->ChunkTranslate(0, cp, nullptr, in, count, out, space),
              kTranscodeNoTranslator);
    // A refused chunk leaves the input pointer where it was, so no text is lost to the caller.
    EXPECT_EQ(in, text16);
  }
  // The expected bytes are looked up, not written out, so this test checks how translation uses
  // the table and not which codes the table holds.
  const char* beh = GetFendriMapping(0x0628);
  const char* alef = GetFendriMapping(0x0627);
  // Building a std::string from a null pointer is undefined, so a missing record has to stop the
  // test here.
  ASSERT_TRUE(beh && alef);
  // The zero byte is added as a string of length one; appended as a C string it would add nothing.
  const std::string want = std::string(beh) + std::string(1, '\0') + alef;
  for (bool wide : {false, true}) {
    SCOPED_TRACE(wide ? "32-bit" : "16-bit");
    int n = 8;
    // Filling the buffer with 0x55 makes sure that the zero found in the middle was written by the
    // call and not left over.
    std::memset(out, 0x55, sizeof out);
    int r = wide ? from->Translate(0, kFendri, nullptr, text32, 3, out, n)
                 : from->Translate(0, kFendri, nullptr, text16, 3, out, n);
    EXPECT_EQ(r, kTranscodeInvalidInput) << "the zero byte is kept, and said";
    EXPECT_EQ(std::string(out, size_t(n)), want);
    // Measuring counts the zero byte too, so the length agrees with what Translate writes.
    EXPECT_EQ(wide ? from->GetTranslationLength(0, kFendri, nullptr, text32, 3)
                   : from->GetTranslationLength(0, kFendri, nullptr, text16, 3),
              3);
  }
  unsigned short two[] = {0x0628, 0x0627};
  EXPECT_EQ(from->TextCharToChar(two, 2, out, 8, kFendri), 2);
  EXPECT_EQ(std::string(out, 2), std::string(beh) + alef);
  // This call is stricter than Translate: a character without a record makes it return 0, where
  // Translate keeps going and reports an invalid input.
  EXPECT_EQ(from->TextCharToChar(text16, 3, out, 8, kFendri), 0);
  // The exact form asks for the stop escape, which this encoding refuses.
  short stopped = 7;
  // The values of 7 show that the call resets both outputs even when it refuses the work.
  int consumed = 7;
  EXPECT_EQ(from->TextCharToChar_Exact(two, 2, out, 8, stopped, consumed, kFendri), 0);
  EXPECT_EQ(stopped, 0);
  EXPECT_EQ(consumed, 0);
  // Measure and fill: a one-byte buffer.
  char one[1];
  int n = 1;
  EXPECT_EQ(from->Translate(0, kFendri, nullptr, two, 2, one, n), kTranscodeOutputTooSmall);
  // On a short buffer the count becomes the full length needed, 2, and not the number written. The
  // byte that fits is still stored.
  EXPECT_EQ(n, 2);
  EXPECT_EQ(one[0], beh[0]);
  // Chunks through a one-byte buffer.
  unsigned short* in = two;
  int count = 2;
  std::string chunked;
  // The chunk call moves the pointer and lowers the count through references. The guard ends the
  // loop after four rounds in case no input is consumed.
  for (int guard = 0; count > 0 && guard < 4; ++guard) {
    int space = 1;
    ASSERT_EQ(from->ChunkTranslate(0, kFendri, nullptr, in, count, one, space), 0);
    // In this direction the last argument comes back as the room left, so 1 minus it is the number
    // of bytes written.
    chunked.append(one, size_t(1 - space));
  }
  EXPECT_EQ(chunked, std::string(beh) + alef);
}

namespace {
// Every record's bytes one after another: a long stream to read in pieces.
std::string AllRecordBytes(int codePage) {
  std::string bytes;
  const ZuLegacyArabicMapping* t = codePage == kFendri ? gFendriTable : gVexalTable;
  int n = codePage == kFendri ? gFendriTableCount : gVexalTableCount;
  for (int i = 0; i < n; ++i) {
    // For Windows the bytes come from the lookup, so that overrides replace the Sahvar codes that
    // the variant reads differently, such as A0.
    const char* b = codePage == kWin ? GetSahvarMapping(t[i].fUnicode, 1) : t[i].fBytes;
    if (b && t[i].fUnicode != 0xFFFF) bytes += b;
    // A 0xFFFF record contributes its own bytes. The lookup would give F5 for each of them and the
    // other sequences would never be read.
    if (t[i].fUnicode == 0xFFFF) bytes += t[i].fBytes;
  }
  return bytes;
}

template <class U>
std::vector<U> Whole(int cp, std::string bytes, int* result) {
  // Room 0 and a null buffer ask only for the length, which comes back in n. The result kept for
  // the caller is that of this measuring call; the second call then has exactly the room it needs.
  int n = 0;
  *result = GetZuToUnicodeTranslator()->Translate(0, cp, nullptr, bytes.data(),
                                                  int(bytes.size()),
                                                  static_cast<U*>(nullptr), n);
  std::vector<U> out(static_cast<size_t>(n));
  GetZuToUnicodeTranslator()->Translate(0, cp, nullptr, bytes.data(),
                                        int(bytes.size()), out.data(), n);
  return out;
}
}  // namespace

// Measure, fill and chunks to Unicode, both widths, every encoding.
TEST(LegacyArabicTranslators, MeasureFillAndChunks) {
  ZuToUnicodeTranslator* to = GetZuToUnicodeTranslator();
  for (int cp : {kMac, kWin, kFendri}) {
    SCOPED_TRACE(cp);
    std::string bytes = AllRecordBytes(cp);
    int result = -1;
    std::vector<unsigned int> whole = Whole<unsigned int>(cp, bytes, &result);
    ASSERT_EQ(result, 0);
    // A floor against an almost empty result: a Sahvar code has at most two bytes, so the text
    // should have at least about half as many units as the stream has bytes.
    ASSERT_GT(whole.size(), bytes.size() / 2);
    EXPECT_EQ(to->GetTranslationLength(0, cp, nullptr, bytes.data(), int(bytes.size())),
              int(whole.size()));
    std::vector<unsigned short> whole16 = Whole<unsigned short>(cp, bytes, &result);
    EXPECT_EQ(whole16.size(), whole.size()) << "all in the BMP";
    // A buffer too small: 3, the full length, and what fits written.
    std::vector<unsigned int> small(5, 0xEEEE);
    int n = 5;
    EXPECT_EQ(to->Translate(0, cp, nullptr, bytes.data(), int(bytes.size()),
                            small.data(), n),
              kTranscodeOutputTooSmall);
    EXPECT_EQ(n, int(whole.size()));
    EXPECT_TRUE(std::equal(small.begin(), small.end(), whole.begin()));
    // Chunks at several capacities give the text back; the room must hold
    // the longest record's text.
    size_t longest = 0;
    const ZuLegacyArabicMapping* t = cp == kFendri ? gFendriTable : gVexalTable;
    int records = cp == kFendri ? gFendriTableCount : gVexalTableCount;
    // A record's text is written whole or not at all, so the longest one sets the smallest room
    // with which the stream can be read to its end. For Fendri that is at least the twelve units
    // of a phrase.
    for (int i = 0; i < records; ++i) longest = std::max(longest, TextOf(t[i]).size());
    const int room = int(longest);
    for (int capacity : {room, room + 1, 64, int(whole.size())}) {
      SCOPED_TRACE(capacity);
      for (int wide = 0; wide < 2; ++wide) {
        std::vector<unsigned int> back;
        char* src = bytes.data();
        int left = int(bytes.size());
        for (int guard = 0; left > 0; ++guard) {
          // Each round must consume at least one byte, so more rounds than bytes means that the
          // translator is stuck.
          ASSERT_LT(guard, int(bytes.size()) + 1);
          std::vector<unsigned int> out32(static_cast<size_t>(capacity));
          std::vector<unsigned short> out16(static_cast<size_t>(capacity));
          // Capacity goes in and the number of units written comes out. This is the opposite of
          // the encoding chunk call above, which returns the room left.
          int m = capacity;
          int r = wide ? to->ChunkTranslate(0, cp, nullptr, src, left, out32.data(), m)
                       : to->ChunkTranslate(0, cp, nullptr, src, left, out16.data(), m);
          ASSERT_EQ(r, 0);
          ASSERT_GT(m, 0);
          for (int k = 0; k < m; ++k) back.push_back(wide ? out32[size_t(k)] : out16[size_t(k)]);
        }
        // Equality with the text read in one call shows that no piece boundary split a two-byte
        // code or dropped a unit.
        EXPECT_TRUE(back == whole) << (wide ? "32-bit" : "16-bit");
      }
    }
    // Less room than the longest record: the step that does not fit moves
    // nothing and says so.
    {
      char* src = bytes.data();
      int left = int(bytes.size()), result = 0;
      // Earlier rounds may succeed, since shorter records still fit. The loop goes on until the
      // longest text comes up, and the last result must then be the error.
      for (int guard = 0; left > 0 && guard <= int(bytes.size()); ++guard) {
        std::vector<unsigned int> out32(static_cast<size_t>(room - 1));
        int m = room - 1;
        char* before = src;
        result = to->ChunkTranslate(0, cp, nullptr, src, left, out32.data(), m);
        if (result != 0) {
          // With the pointer unmoved and a count of zero, the caller can repeat the same step with
          // a larger buffer.
          EXPECT_EQ(src, before);
          EXPECT_EQ(m, 0);
          break;
        }
      }
      EXPECT_EQ(result, kTranscodeOutputTooSmall);
    }
    // CharToTextChar: built-in, flags 0.
    unsigned short unit[4];
    EXPECT_EQ(to->CharToTextChar("\x47", 1, unit, 4, cp), 1);
  }
}

TEST(LegacyArabicTranslators, Strings) {
  ZuString mac("\xD5\x20\x47\x43", 4, kMac);
  // Four bytes also give four characters, but not one for one: D5 expands to two, the space gives
  // one, and 47 43 join into one.
  const unsigned int want[] = {0x0644, 0x0627, 0x0020, 0x0623};
  int length = 0;
  const unsigned int* got = mac.GetConstUTF32Ptr(&length);
  // The comparison below reads four units, so a shorter string has to stop the test first.
  ASSERT_EQ(length, 4);
  EXPECT_TRUE(std::equal(want, want + 4, got));
  // A phrase of twelve characters from one byte: the string grows to it.
  ZuString phrase("\xD7", 1, kFendri);
  EXPECT_EQ(phrase.GetCharLength(), 12);
  ZuString win("\xCA\xA1\x97", 3, kWin);
  // Three bytes make two characters, because CA A1 is a single dad and 97 is the underscore.
  EXPECT_EQ(win.GetCharLength(), 2);
  // Not written: nothing comes back.
  char out[8];
  // The room is set to 8 first, so the 0 checked afterwards must have come from the call.
  int bytes = 8;
  mac.GetString8BitEncoded(out, bytes, kMac);
  EXPECT_EQ(bytes, 0);
}
