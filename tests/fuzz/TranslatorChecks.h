// The checks of the two translator targets: one input drives both
// directions' operations over one code page, with random flags, output
// sizes and chunk sizes, and holds them to the translators' promises:
// measuring and filling agree, a small output gets a prefix of the full
// one, a chunk loop ends and gives the same text as one call, and no call
// writes outside its buffer (the sanitizers watch every buffer, each
// allocated at its exact size).
#pragma once

#include <vector>

#include "FuzzInput.h"
#include "zuvari/ZuTranslator.h"

namespace zufuzz {

// The most output units one character can give in any translator (an
// escape "<0x10FFFF>", a multi-character group, CR LF): a chunk with at least
// this much room always makes progress.
constexpr int kRoomForAnyCharacter = 16;

template <class In, class Out>
struct Direction;

// Bytes to Unicode, in 16-bit units or code points.
template <class Out>
struct Direction<char, Out> {
  static int Translate(int flags, int cp, const std::vector<char>& in, Out* out,
                       int& outCount) {
    return GetZuToUnicodeTranslator()->Translate(
        flags, cp, nullptr, const_cast<char*>(in.data()), int(in.size()), out, outCount);
  }
  static int Chunk(int flags, int cp, char*& in, int& count, Out* out, int& outCount) {
    return GetZuToUnicodeTranslator()->ChunkTranslate(flags, cp, nullptr, in, count, out,
                                                      outCount);
  }
  // The units written by a chunk call, from what it left in outCount.
  static int ChunkWritten(int room, int outCount) { return outCount < room ? outCount : room; }
  static int Length(int flags, int cp, const std::vector<char>& in) {
    return GetZuToUnicodeTranslator()->GetTranslationLength(
        flags, cp, nullptr, const_cast<char*>(in.data()), int(in.size()));
  }
};

// Unicode (16-bit units or code points) to bytes.
template <class In>
struct Direction<In, char> {
  static int Translate(int flags, int cp, const std::vector<In>& in, char* out,
                       int& outCount) {
    return GetZuFromUnicodeTranslator()->Translate(
        flags, cp, nullptr, const_cast<In*>(in.data()), int(in.size()), out, outCount);
  }
  static int Chunk(int flags, int cp, In*& in, int& count, char* out, int& outCount) {
    return GetZuFromUnicodeTranslator()->ChunkTranslate(flags, cp, nullptr, in, count, out,
                                                        outCount);
  }
  // From Unicode, outCount comes back as the room left.
  static int ChunkWritten(int room, int outCount) { return room - outCount; }
  static int Length(int flags, int cp, const std::vector<In>& in) {
    return GetZuFromUnicodeTranslator()->GetTranslationLength(
        flags, cp, nullptr, const_cast<In*>(in.data()), int(in.size()));
  }
};

// One translation into a buffer of exactly `size` elements (null for 0).
template <class In, class Out>
struct Translation {
  int result = -1;
  int produced = -1;
  std::vector<Out> out;
};

template <class In, class Out>
Translation<In, Out> TranslateInto(int flags, int cp, const std::vector<In>& in, int size) {
  Translation<In, Out> t;
  t.out.resize(size_t(size));
  t.out.shrink_to_fit();
  t.produced = size;
  t.result = Direction<In, Out>::Translate(flags, cp, in, size ? t.out.data() : nullptr,
                                           t.produced);
  return t;
}

template <class In, class Out>
void CheckDirection(int cp, int flags, int smallSize, int chunkRoom, const std::vector<In>& in) {
  using D = Direction<In, Out>;
  // Chunk mode belongs to ChunkTranslate; here every call goes to the end.
  const int whole = flags & ~kTranscodeChunk;
  Translation<In, Out> measure = TranslateInto<In, Out>(whole, cp, in, 0);
  if (measure.result == kTranscodeNoTranslator || measure.result == kTranscodeHostFailed) return;
  ZU_FUZZ_CHECK(measure.produced >= 0);
  ZU_FUZZ_CHECK(measure.result != kTranscodeOutputTooSmall);

  Translation<In, Out> full =
      TranslateInto<In, Out>(whole, cp, in, measure.produced > 0 ? measure.produced : 1);
  ZU_FUZZ_CHECK(full.result == measure.result);
  ZU_FUZZ_CHECK(full.produced == measure.produced);

  Translation<In, Out> small = TranslateInto<In, Out>(whole, cp, in, smallSize);
  ZU_FUZZ_CHECK(small.produced == measure.produced);
  if (measure.result == kTranscodeOK)
    ZU_FUZZ_CHECK(small.result ==
                  (smallSize > 0 && smallSize < measure.produced ? kTranscodeOutputTooSmall
                                                                 : kTranscodeOK));
  const int shared = smallSize < measure.produced ? smallSize : measure.produced;
  for (int i = 0; i < shared; ++i) ZU_FUZZ_CHECK(small.out[size_t(i)] == full.out[size_t(i)]);

  int length = D::Length(whole, cp, in);
  if constexpr (sizeof(Out) != 1) {
    // To Unicode the length counts code points.
    int n = int(in.size());
    int points = n;
    GetZuToUnicodeTranslator()->Translate(whole, cp, nullptr, const_cast<In*>(in.data()), n,
                                          static_cast<unsigned int*>(nullptr), points);
    ZU_FUZZ_CHECK(length == points);
  } else {
    ZU_FUZZ_CHECK(length == measure.produced);
  }

  // A chunk loop over the text: every call that answers 0 moves on, and
  // the pieces put together are the one call's text.
  const int loop = whole & ~kTranscodeOneChar;
  Translation<In, Out> reference =
      loop == whole ? full : TranslateInto<In, Out>(loop, cp, in, measure.produced + 1);
  std::vector<In> text(in);
  text.shrink_to_fit();
  In* at = text.empty() ? nullptr : text.data();
  int count = int(text.size());
  std::vector<Out> joined;
  int result = kTranscodeOK;
  for (int calls = 0; count > 0; ++calls) {
    ZU_FUZZ_CHECK(calls <= int(text.size()));
    std::vector<Out> piece(static_cast<size_t>(chunkRoom));
    piece.shrink_to_fit();
    int outCount = chunkRoom;
    const int before = count;
    In* const from = at;
    result = D::Chunk(loop, cp, at, count, piece.data(), outCount);
    if (result != kTranscodeOK) {
      // No room for the next character: only a small chunk may say so.
      if (result == kTranscodeOutputTooSmall) {
        ZU_FUZZ_CHECK(count == before && at == from);
        ZU_FUZZ_CHECK(chunkRoom < kRoomForAnyCharacter);
      }
      break;
    }
    ZU_FUZZ_CHECK(count < before && count >= 0);
    ZU_FUZZ_CHECK(at == from + (before - count));
    const int written = D::ChunkWritten(chunkRoom, outCount);
    ZU_FUZZ_CHECK(written >= 0 && written <= chunkRoom);
    joined.insert(joined.end(), piece.begin(), piece.begin() + written);
  }
  if (result == kTranscodeOK && reference.result == kTranscodeOK) {
    ZU_FUZZ_CHECK(int(joined.size()) == reference.produced);
    for (size_t i = 0; i < joined.size(); ++i) ZU_FUZZ_CHECK(joined[i] == reference.out[i]);
  }
}

// The calls with flags 0 and the exact form, by code page and by any
// script: answers within their bounds.
inline void CheckSimpleCalls(int cp, int script, const std::vector<char>& bytes,
                             const std::vector<unsigned short>& units, int size) {
  std::vector<unsigned short> u16(static_cast<size_t>(size));
  std::vector<unsigned int> u32(static_cast<size_t>(size));
  std::vector<char> b(static_cast<size_t>(size));
  ZuToUnicodeTranslator* to = GetZuToUnicodeTranslator();
  ZuFromUnicodeTranslator* from = GetZuFromUnicodeTranslator();
  int n = to->CharToTextChar(bytes.data(), int(bytes.size()), u16.data(), size, cp);
  ZU_FUZZ_CHECK(n >= 0);
  n = to->CharToTextChar(bytes.data(), int(bytes.size()), u32.data(), size, cp);
  ZU_FUZZ_CHECK(n >= 0);
  n = from->TextCharToChar(units.data(), int(units.size()), b.data(), size, cp);
  ZU_FUZZ_CHECK(n >= 0);
  n = to->CharToTextChar(bytes.data(), int(bytes.size()), u16.data(), size, nullptr, script);
  ZU_FUZZ_CHECK(n >= 0);
  n = to->CharToTextChar(bytes.data(), int(bytes.size()), u32.data(), size, nullptr, script);
  ZU_FUZZ_CHECK(n >= 0);
  n = from->TextCharToChar(units.data(), int(units.size()), b.data(), size, nullptr, script);
  ZU_FUZZ_CHECK(n >= 0);
  short stopped = -1;
  int consumed = -1;
  n = from->TextCharToChar_Exact(units.data(), int(units.size()), b.data(), size, stopped,
                                 consumed, cp);
  ZU_FUZZ_CHECK(n >= 0 && n <= size);
  if (n > 0 || stopped == 1) {
    ZU_FUZZ_CHECK(consumed >= 0 && consumed <= 2 * int(units.size()));
    ZU_FUZZ_CHECK(stopped == 0 || stopped == 1);
  }
}

// Reads the rest of an input as flags, sizes, a direction and a text, and
// runs the checks over the code page.
inline void CheckTranslators(Input& in, int cp) {
  const int flags = int(in.U16());
  const int smallSize = in.U8();
  const int chunkRoom = 1 + in.Below(40);
  const int mode = in.U8();
  size_t n = 0;
  const uint8_t* rest = in.Rest(&n);
  std::vector<char> bytes(rest, rest + n);
  std::vector<unsigned short> units(n / 2);
  for (size_t i = 0; i < units.size(); ++i) units[i] = uint16_t(rest[2 * i] | rest[2 * i + 1] << 8);
  std::vector<unsigned int> points(n / 4);
  for (size_t i = 0; i < points.size(); ++i) {
    uint32_t v = uint32_t(rest[4 * i]) | uint32_t(rest[4 * i + 1]) << 8 |
                 uint32_t(rest[4 * i + 2]) << 16 | uint32_t(rest[4 * i + 3]) << 24;
    // Mostly code points, now and then any value.
    points[i] = (mode & 0x80) ? v : v % 0x110000;
  }
  switch (mode & 3) {
    case 0:
      CheckDirection<char, unsigned short>(cp, flags, smallSize, chunkRoom, bytes);
      break;
    case 1:
      CheckDirection<char, unsigned int>(cp, flags, smallSize, chunkRoom, bytes);
      break;
    case 2:
      CheckDirection<unsigned short, char>(cp, flags, smallSize, chunkRoom, units);
      break;
    case 3:
      CheckDirection<unsigned int, char>(cp, flags, smallSize, chunkRoom, points);
      break;
  }
  // The script of the calls by script: mostly a known one, now and then
  // any value.
  const int script = (mode & 0x40) ? int8_t(mode) : (mode >> 3) % 90;
  if (mode & 4) CheckSimpleCalls(cp, script, bytes, units, smallSize);
}

}  // namespace zufuzz
