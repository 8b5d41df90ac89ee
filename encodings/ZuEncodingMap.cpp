// The encoding map: host text to code points, with index and run maps.
#include "zuvari/ZuEncodingMap.h"

#include <cstring>

#include "encodings/ZuUTF.h"
#include "encodings/ZuUnitRuns.h"
#include "zuvari/ZuTranslator.h"

namespace {

// Writes decoded characters into the room Reserve made, through plain
// pointers so that the loops keep them in registers.
struct MapCursor {
  unsigned int* text;
  int32_t* charToUnit;
  int32_t* unitToChar;
  uint8_t* unitsPerChar;

  // Character k, code point c, takes units units from unit at.
  void Put(int k, unsigned int c, int at, int units) {
    text[k] = c;
    charToUnit[k] = at;
    unitsPerChar[k] = uint8_t(units);
    for (int u = 0; u < units; ++u) unitToChar[at + u] = k;
  }
};

}  // namespace

int ZuCompressUnitRuns(const uint8_t* unitsPerChar, int n,
                       ZuVector<int32_t>& runs, int maxRun) {
  if (maxRun < 1) maxRun = 1;
  runs.Resize(0);
  // Appends an entry, growing the vector geometrically: a text of many
  // short runs must not copy it once per 128 entries.
  auto emit = [&runs](int32_t entry) {
    if (runs.Size() == runs.Alloc() &&
        runs.EnsureSpace(runs.Size() < INT32_MAX / 2 ? runs.Size() * 2 : INT32_MAX - 1) != 0)
      return false;
    return runs.Append(entry) == 0;
  };
  int units = 1, start = 0;
  for (int i = 0; i <= n; ++i) {
    if (i < n && unitsPerChar[i] == units) continue;
    // The run before i ends here; one entry holds at most maxRun of it.
    for (int left = i - start; left > 0;) {
      int piece = left < maxRun ? left : maxRun;
      if (!emit(int32_t(piece) * 16 + units)) {
        runs.Resize(0);
        return kZuErrNoMemory;
      }
      left -= piece;
    }
    if (i < n) {
      units = unitsPerChar[i];
      start = i;
    }
  }
  return 0;
}

void ZuEncodingMap::Empty() {
  fRunMap.Resize(0);
  fText.Resize(0);
  fCharToUnit.Resize(0);
  fUnitToChar.Resize(0);
  fUnitsPerChar.Resize(0);
}

// Room for a text of units code units: at most as many characters, and one
// closing entry in each index map.
int ZuEncodingMap::Reserve(int units) {
  Empty();
  if (units >= INT32_MAX ||
      fText.Resize(units) != 0 || fUnitsPerChar.Resize(units) != 0 ||
      fCharToUnit.Resize(units + 1) != 0 ||
      fUnitToChar.Resize(units + 1) != 0) {
    Empty();
    return kZuErrNoMemory;
  }
  return 0;
}

int ZuEncodingMap::Finish(int chars, int units, int result) {
  // Every size is within what Reserve made room for.
  fCharToUnit[chars] = units;
  fUnitToChar[units] = chars;
  fText.Resize(chars);
  fUnitsPerChar.Resize(chars);
  fCharToUnit.Resize(chars + 1);
  fUnitToChar.Resize(units + 1);
  if (CompressUTFMapping() != 0) {
    Empty();
    return kZuErrNoMemory;
  }
  return result;
}

int ZuEncodingMap::CompressUTFMapping() {
  return ZuCompressUnitRuns(fUnitsPerChar.PeekArray(), fUnitsPerChar.Size(),
                            fRunMap, kMaxRunLength);
}

int ZuEncodingMap::SetUTF32(const unsigned int* text, int n) {
  if (!text || n < 0) n = 0;
  if (Reserve(n) != 0) return kZuErrNoMemory;
  if (n > 0) std::memcpy(fText.PeekArray(), text, sizeof(unsigned int) * size_t(n));
  for (int i = 0; i < n; ++i) {
    fCharToUnit[i] = i;
    fUnitToChar[i] = i;
    fUnitsPerChar[i] = 1;
  }
  return Finish(n, n, kTranscodeOK);
}

int ZuEncodingMap::SetUTF16(const unsigned short* text, int n) {
  if (!text || n < 0) n = 0;
  if (Reserve(n) != 0) return kZuErrNoMemory;
  MapCursor out{fText.PeekArray(), fCharToUnit.PeekArray(),
                fUnitToChar.PeekArray(), fUnitsPerChar.PeekArray()};
  int i = 0, k = 0, result = kTranscodeOK;
  while (i < n) {
    unsigned int c = text[i];
    int used = 1;
    if (c >= 0xD800 && c <= 0xDFFF) {
      // Only a lead followed by a trail is a character.
      if (!UnicodeBuffer::IsLead(c) || i + 1 >= n ||
          !UnicodeBuffer::IsTrail(text[i + 1])) {
        result = kTranscodeInvalidInput;
        break;
      }
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
      used = 2;
    }
    out.Put(k, c, i, used);
    i += used;
    ++k;
  }
  return Finish(k, i, result);
}

int ZuEncodingMap::SetUTF8(const char* text, int n) {
  if (!text || n < 0) n = 0;
  if (Reserve(n) != 0) return kZuErrNoMemory;
  MapCursor out{fText.PeekArray(), fCharToUnit.PeekArray(),
                fUnitToChar.PeekArray(), fUnitsPerChar.PeekArray()};
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text);
  TranscodingBuffer<char> in;
  in.Init(text, n);
  int i = 0, k = 0, result = kTranscodeOK;
  while (i < n) {
    unsigned int c = bytes[i];
    int used = 1;
    if (c >= 0x80) {
      in.Eat(i - in.GetCurrentIndex());
      used = UTF8ToUnicode(in, c);
      if (used == 0) {
        result = kTranscodeInvalidInput;
        break;
      }
    }
    out.Put(k, c, i, used);
    i += used;
    ++k;
  }
  return Finish(k, i, result);
}
