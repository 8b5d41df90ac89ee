// Helpers of the 8-bit code-page tests: running a table translator directly
// over a parameter block, and reading the public reference tables through
// tools/codepage_tables.py.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "encodings/ZuCodePage.h"
#include "encodings/ZuTranslatorTable.h"

namespace zutest8 {

struct Decoded {
  int result = -1;
  std::vector<unsigned int> text;  // what was written
  int produced = 0;                // output length, also beyond the capacity
  int consumed = 0;                // input bytes consumed
};

struct Encoded {
  int result = -1;
  std::string bytes;
  int produced = 0;
  int consumed = 0;  // input units consumed
};

// capacity < 0: room for everything (4 units or 16 bytes per input element).
Decoded Decode(int codePage, const std::string& bytes, int flags = 0,
               int capacity = -1, bool wide = true);
Encoded Encode(int codePage, const std::vector<unsigned int>& text,
               int flags = 0, int capacity = -1);
// 16-bit input: code points above U+FFFF go in as surrogate pairs.
Encoded Encode16(int codePage, const std::vector<unsigned short>& units,
                 int flags = 0, int capacity = -1);

// The reference table of "codec:NAME" or "iconv:NAME": -1 where the
// reference leaves a byte undefined. False when the source is missing on
// this machine (the caller skips).
bool LoadReference(const std::string& source, std::array<int, 256>& table,
                   std::string& error);



// Applies a list of changes written "BB=VVVV", "BB-CC=VVVV" (all the same),
// "BB-CC=VVVV-WWWW" (in turn), "BB=self", separated by spaces, to a table
// of 256 entries.
void ApplyChanges(const char* changes, std::array<int, 256>& table);

// Values in byte order, "VVVV-WWWW" standing for a run, "(N values)" after a
// run checking its length, as the table of a page is written down.
std::vector<int> ExpandValues(const char* text);

}  // namespace zutest8
