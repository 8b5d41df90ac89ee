// The table translators translate long inputs in runs; whatever the flags
// and the room, a whole call must give what translating one character at a
// time gives.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "ZuCodePageTestSupport.h"

namespace {

using zutest8::Decode;
using zutest8::Decoded;
using zutest8::Encode;
using zutest8::Encode16;
using zutest8::Encoded;

// One character's step: what it consumed and wrote.
template <class T>
struct Step {
  // Counted in elements of the input, bytes or text units, because the callers advance their
  // position by it.
  int consumed;
  std::vector<T> out;
};

// What a whole call answers, built from one-character steps: the steps
// that fit (in chunk mode) or all of them, the output cut at the capacity,
// the result of a failing step.
template <class T, class R>
void Assemble(const std::vector<Step<T>>& steps, int failure, int flags, int capacity,
              R& r, std::vector<T>& text) {
  // Chunk mode decides how a full output is treated: a step is then taken whole or not at all,
  // while otherwise the output is cut and the counting goes on.
  bool chunk = flags & kTranscodeChunk;
  bool stopped = false;
  r.produced = 0;
  r.consumed = 0;
  for (const Step<T>& s : steps) {
    // A step that does not fit adds to neither count. With 36 of 37 places filled, a two-byte CR
    // LF stops here and leaves produced at 36. A step without output still passes when the room is
    // used up.
    if (chunk && r.produced + int(s.out.size()) > capacity) {
      stopped = true;
      break;
    }
    for (const T& v : s.out)
      if (int(text.size()) < capacity) text.push_back(v);
    // Outside chunk mode this grows past the capacity, so it ends as the length needed: two
    // characters into room for one give one stored and produced 2.
    r.produced += int(s.out.size());
    r.consumed += s.consumed;
  }
  // A failure counts only if the steps before it were all taken. A chunk that stopped earlier
  // never reached the failing character.
  if (failure != 0 && !stopped) {
    r.result = failure;
  } else {
    // Capacity 0 is a measuring call, so it answers OK even though nothing could be stored.
    r.result = (stopped || r.produced > capacity) && capacity != 0 ? kTranscodeOutputTooSmall
                                                                  : kTranscodeOK;
  }
}

Decoded DecodeByCharacters(int codePage, const std::string& bytes, int flags, int capacity,
                           bool wide) {
  std::vector<Step<unsigned int>> steps;
  int failure = 0;
  for (size_t pos = 0; pos < bytes.size();) {
    // The whole tail is passed, not one byte, because a single step may span several: the escape
    // "<4E00>" takes six.
    Decoded d = Decode(codePage, bytes.substr(pos), flags | kTranscodeOneChar, -1, wide);
    if (d.result != kTranscodeOK) {
      failure = d.result;
      break;
    }
    steps.push_back({d.consumed, d.text});
    // A step that consumes nothing would repeat forever, so it is recorded and the loop ends.
    if (d.consumed <= 0) break;
    pos += size_t(d.consumed);
  }
  Decoded r;
  Assemble(steps, failure, flags, capacity, r, r.text);
  return r;
}

template <class T>
Encoded EncodeByCharacters(int codePage, const std::vector<T>& text, int flags, int capacity) {
  std::vector<Step<char>> steps;
  int failure = 0;
  for (size_t pos = 0; pos < text.size();) {
    std::vector<T> rest(text.begin() + long(pos), text.end());
    // Both branches are compiled for either T, so the tail is copied into the exact vector type
    // each helper is given. Only the branch matching the unit size runs.
    Encoded e = sizeof(T) == 2
                    ? Encode16(codePage, std::vector<unsigned short>(rest.begin(), rest.end()),
                               flags | kTranscodeOneChar)
                    : Encode(codePage, std::vector<unsigned int>(rest.begin(), rest.end()),
                             flags | kTranscodeOneChar);
    if (e.result != kTranscodeOK) {
      failure = e.result;
      break;
    }
    steps.push_back({e.consumed, std::vector<char>(e.bytes.begin(), e.bytes.end())});
    if (e.consumed <= 0) break;
    pos += size_t(e.consumed);
  }
  Encoded r;
  std::vector<char> bytes;
  Assemble(steps, failure, flags, capacity, r, bytes);
  r.bytes.assign(bytes.begin(), bytes.end());
  return r;
}

// Every byte, escapes of both forms, line ends and a "<" that starts none.
std::string MixedBytes() {
  std::string s;
  // This ascending run has to stay first: the encoding test takes the first 256 bytes as each byte
  // value once.
  for (int b = 0; b < 256; ++b) s.push_back(char(b));
  for (int k = 0; k < 2; ++k) s += "ab<4E00>cd<0x1F600>\r\n\r x\rq<12>\n";
  for (int b = 255; b >= 0; --b) s.push_back(char(b));
  return s;
}

struct Page {
  int codePage;
  int flags;  // added to every case (the private-use variants)
};
const Page kPages[] = {{1252, 0},     {1255, 0}, {874, 0},   {88596, 0},
                       {10005, 0},    {10000, kTranscodePrivateUse},
                       {10005, kTranscodePrivateUse}};
// The first is far above the 574 bytes of MixedBytes, so nothing is cut; 0 measures; the small
// ones end the output partway through.
const int kCapacities[] = {100000, 0, 1, 37, 300};

TEST(CodePageRuns, DecodingWholeEqualsDecodingByCharacters) {
  const int kFlags[] = {0,
                        kTranscodeChunk,
                        kTranscodeEscape | kTranscodeEscapeHex,
                        kTranscodeEscape | kTranscodeEscapeHex0x,
                        kTranscodeEscape | kTranscodeEscapeQuestion,
                        kTranscodeControlKeepMost,
                        kTranscodeControlKeepAll,
                        kTranscodeKeepCRLF,
                        kTranscodeChunk | kTranscodeEscape | kTranscodeEscapeHex};
  const std::string bytes = MixedBytes();
  for (const Page& page : kPages)
    for (int flags : kFlags)
      for (int capacity : kCapacities)
        for (bool wide : {true, false}) {
          int f = flags | page.flags;
          SCOPED_TRACE(testing::Message() << "page " << page.codePage << " flags " << f
                                          << " capacity " << capacity << " wide " << wide);
          // Neither side is a table of known values. The test shows that the two ways agree in
          // result, counts and text, not that a mapping is right.
          Decoded whole = Decode(page.codePage, bytes, f, capacity, wide);
          Decoded steps = DecodeByCharacters(page.codePage, bytes, f, capacity, wide);
          EXPECT_EQ(whole.result, steps.result);
          EXPECT_EQ(whole.produced, steps.produced);
          EXPECT_EQ(whole.consumed, steps.consumed);
          EXPECT_EQ(whole.text, steps.text);
        }
}

TEST(CodePageRuns, EncodingWholeEqualsEncodingByCharacters) {
  const int kFlags[] = {0,
                        kTranscodeChunk,
                        kTranscodeEscape | kTranscodeEscapeHex,
                        kTranscodeEscape | kTranscodeEscapeHex0x,
                        kTranscodeEscape | kTranscodeEscapeQuestion,
                        kTranscodeEscape | kTranscodeEscapeStop,
                        kTranscodeEscape | kTranscodeEscapeByte01,
                        kTranscodeCRtoCRLF,
                        kTranscodeCRtoCRLF | kTranscodeKeepCRLF,
                        kTranscodeChunk | kTranscodeEscape | kTranscodeEscapeHex};
  for (const Page& page : kPages) {
    // The page's own characters, then some it lacks, line ends and the
    // Hebrew groups of 10005.
    Decoded all = Decode(page.codePage, MixedBytes().substr(0, 256), page.flags);
    std::vector<unsigned int> text = all.text;
    // Neighbours matter here: 0x0D 0x0A tests line end handling and 0x05D5 0x05B9 can join into
    // one byte in 10005. 0xDC00 is a lone surrogate, 0x110000 lies past the end of Unicode, and
    // 0x41 follows to show what happens after it.
    for (unsigned int c : {0x78u, 0x4E00u, 0x1F600u, 0xDC00u, 0x0Du, 0x0Au, 0x05D5u, 0x05B9u,
                           0xE9u, 0x20ACu, 0x0E01u, 0x110000u, 0x41u})
      text.push_back(c);
    std::vector<unsigned short> units;
    for (unsigned int c : text) {
      // U+1F600 becomes 0xD83D 0xDE00. 0x110000 has no surrogate pair, so it takes the other
      // branch, where the cast keeps the low 16 bits and leaves 0.
      if (c > 0xFFFF && c <= 0x10FFFF) {
        units.push_back((unsigned short)(0xD800 | (c - 0x10000) >> 10));
        units.push_back((unsigned short)(0xDC00 | ((c - 0x10000) & 0x3FF)));
      } else {
        units.push_back((unsigned short)c);
      }
    }
    for (int flags : kFlags)
      for (int capacity : kCapacities) {
        int f = flags | page.flags;
        SCOPED_TRACE(testing::Message() << "page " << page.codePage << " flags " << f
                                        << " capacity " << capacity);
        auto same = [](const Encoded& whole, const Encoded& steps) {
          EXPECT_EQ(whole.result, steps.result);
          EXPECT_EQ(whole.produced, steps.produced);
          EXPECT_EQ(whole.consumed, steps.consumed);
          EXPECT_EQ(whole.bytes, steps.bytes);
        };
        same(Encode(page.codePage, text, f, capacity),
             EncodeByCharacters(page.codePage, text, f, capacity));
        same(Encode16(page.codePage, units, f, capacity),
             EncodeByCharacters(page.codePage, units, f, capacity));
      }
  }
}

// The kept tables are made by whichever thread first needs them; threads
// that translate at once on fresh pages all get the same answers.
TEST(CodePageRuns, ConcurrentFirstUsesAgree) {
  const int kCodePages[] = {708,   720,   850,   852,   862,   864,   866,   874,    1250,
                            1251,  1252,  1253,  1254,  1255,  1256,  1257,  1258,   10004,
                            10006, 10007, 10010, 10017, 10021, 10029, 10079, 10081, 10082,
                            20866, 21866, 88592, 88593, 88595, 88597, 88598, 885916};
  const std::string bytes = MixedBytes();
  auto run = [&](int codePage, int flags) {
    Decoded d = Decode(codePage, bytes, flags);
    // Encoding the text just decoded uses the page in both directions, and the escapes give
    // characters the page lacks an output too.
    Encoded e = Encode(codePage, d.text, flags | kTranscodeEscape | kTranscodeEscapeHex);
    return std::make_pair(d.text, e.bytes);
  };
  // One list per thread, all created before the threads start. Each thread appends only to its own
  // and the outer vector is never resized, so no lock is needed.
  std::vector<std::vector<std::pair<std::vector<unsigned int>, std::string>>> got(4);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < got.size(); ++t)
    threads.emplace_back([&, t] {
      // The order of these loops fixes the place of each answer, and the comparison below must
      // walk pages and flags in the same order. The 35 pages with two flag values give 70 entries
      // per thread.
      for (int cp : kCodePages)
        for (int flags : {0, int(kTranscodeControlKeepAll)}) got[t].push_back(run(cp, flags));
    });
  // The threads hold references to locals of this test and write into got, so all must be finished
  // before the answers are read.
  for (std::thread& th : threads) th.join();
  size_t k = 0;
  for (int cp : kCodePages)
    for (int flags : {0, int(kTranscodeControlKeepAll)}) {
      // Computed again on this thread after the others are done, so an answer spoiled by
      // simultaneous first use would differ from it.
      auto expected = run(cp, flags);
      for (size_t t = 0; t < got.size(); ++t) {
        EXPECT_EQ(got[t][k].first, expected.first) << cp;
        EXPECT_EQ(got[t][k].second, expected.second) << cp;
      }
      ++k;
    }
}

}  // namespace
