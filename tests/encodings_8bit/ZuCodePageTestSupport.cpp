/*
 * Runs a table translator over in-memory buffers and turns textual descriptions of code pages into
 * 256-entry tables, so that tests can compare the two. Decode and the encoders each fill a fresh
 * parameter block, let ZuSetCodePageTables choose the translator for the direction, and copy out
 * the result, the lengths and what was written. On the reference side, LoadReference gives the
 * base table and ApplyChanges then edits it in place, while ExpandValues builds a list from text
 * alone.
 */
#include "ZuCodePageTestSupport.h"

#include "ZuRunTool.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace zutest8 {

Decoded Decode(int codePage, const std::string& bytes, int flags, int capacity,
               bool wide) {
  Decoded d;
  ZuTranscodingParams p;
  p.fFlags = flags;
  // A page without tables leaves the result at -1 and everything else empty.
  if (!ZuSetCodePageTables(p, codePage, true)) return d;
  if (capacity < 0) capacity = int(bytes.size()) * 4 + 4;
  // The extra element is a guard just past the capacity, and it also keeps the buffer non-empty
  // when the capacity is 0. Its value fits in 16 bits, so one check serves both widths.
  std::vector<unsigned int> out32(size_t(capacity) + 1, 0xDEADu);
  std::vector<unsigned short> out16(size_t(capacity) + 1, 0xDEAD);
  p.fBytes.Init(bytes.data(), int(bytes.size()));
  if (wide) {
    p.fUnicode.Init(out32.data(), capacity);
  } else {
    p.fUnicode.Init(out16.data(), capacity);
  }
  d.result = p.fTranslator(p);
  d.produced = p.fUnicode.GetOutputLen();
  d.consumed = p.fBytes.GetCurrentIndex();
  // The written length can be less than the produced one: "abc" with capacity 2 produces 3 but
  // writes 2. Reading up to the produced length would run into the guard.
  int written = p.fUnicode.GetWrittenLen();
  for (int i = 0; i < written; ++i)
    d.text.push_back(wide ? out32[i] : out16[i]);
  // Nothing is written past the capacity.
  EXPECT_EQ(wide ? out32[capacity] : out16[capacity], 0xDEADu);
  return d;
}

namespace {

template <class T>
Encoded EncodeAny(int codePage, const std::vector<T>& text, int flags,
                  int capacity) {
  Encoded e;
  ZuTranscodingParams p;
  p.fFlags = flags;
  if (!ZuSetCodePageTables(p, codePage, false)) return e;
  // The longest escape, such as <0x10FFFF>, takes 10 bytes, so 16 per input element is enough.
  if (capacity < 0) capacity = int(text.size()) * 16 + 16;
  std::string out(size_t(capacity) + 1, '\x7F');
  p.fUnicode.Init(text.data(), int(text.size()));
  p.fBytes.Init(out.data(), capacity);
  e.result = p.fTranslator(p);
  e.produced = p.fBytes.GetOutputLen();
  e.consumed = p.fUnicode.GetCurrentIndex();
  e.bytes = out.substr(0, size_t(p.fBytes.GetWrittenLen()));
  EXPECT_EQ(out[size_t(capacity)], '\x7F');
  return e;
}

}  // namespace

Encoded Encode(int codePage, const std::vector<unsigned int>& text, int flags,
               int capacity) {
  return EncodeAny(codePage, text, flags, capacity);
}

Encoded Encode16(int codePage, const std::vector<unsigned short>& units,
                 int flags, int capacity) {
  return EncodeAny(codePage, units, flags, capacity);
}

bool LoadReference(const std::string& source, std::array<int, 256>& table,
                   std::string& error) {
  const ZuToolRun run =
      ZuRunCommand(ZuToolCommand("tools/codepage_tables.py", "'" + source + "'"));
  if (!run.fStarted || !run.fExited || run.fStatus != 0) {
    error = source + ": " + run.fOutput;
    return false;
  }
  const std::string& out = run.fOutput;
  // -2 marks bytes the tool's output never mentions, as distinct from -1 for those it lists as
  // undefined.
  table.fill(-2);
  std::istringstream in(out);
  std::string b, v;
  while (in >> b >> v) {
    int byte = int(std::strtol(b.c_str(), nullptr, 16));
    if (byte < 0 || byte > 255) continue;
    table[size_t(byte)] = v == "-" ? -1 : int(std::strtol(v.c_str(), nullptr, 16));
  }
  for (int x : table) {
    if (x == -2) {
      error = source + ": incomplete table";
      return false;
    }
  }
  return true;
}

void ApplyChanges(const char* changes, std::array<int, 256>& table) {
  std::istringstream in(changes);
  std::string item;
  while (in >> item) {
    size_t eq = item.find('=');
    // A failed ASSERT returns from this function at once, leaving the earlier items applied.
    ASSERT_NE(eq, std::string::npos) << item;
    std::string bytes = item.substr(0, eq), vals = item.substr(eq + 1);
    int b0 = int(std::strtol(bytes.c_str(), nullptr, 16)), b1 = b0;
    if (size_t dash = bytes.find('-'); dash != std::string::npos)
      b1 = int(std::strtol(bytes.c_str() + dash + 1, nullptr, 16));
    ASSERT_TRUE(0 <= b0 && b0 <= b1 && b1 <= 255) << item;
    for (int b = b0; b <= b1; ++b) {
      if (vals == "self") {
        table[size_t(b)] = b;
      } else if (size_t dash = vals.find('-'); dash != std::string::npos) {
        int v0 = int(std::strtol(vals.c_str(), nullptr, 16));
        int v1 = int(std::strtol(vals.c_str() + dash + 1, nullptr, 16));
        // Both runs must be equally long: in A0-A5=F220-F225 each spans 5, and byte A2 gets F220 +
        // 2 = F222.
        ASSERT_EQ(v1 - v0, b1 - b0) << item;
        table[size_t(b)] = v0 + (b - b0);
      } else {
        table[size_t(b)] = int(std::strtol(vals.c_str(), nullptr, 16));
      }
    }
  }
}

std::vector<int> ExpandValues(const char* text) {
  std::vector<int> out;
  std::istringstream in(text);
  std::string tok;
  int lastRun = -1;
  while (in >> tok) {
    if (tok[0] == '(') {
      int n = std::atoi(tok.c_str() + 1);
      // For 0621-063A the run length is 0x19 + 1 = 26, which must match "(26 values)".
      EXPECT_EQ(n, lastRun) << "run length " << tok;
      in >> tok;  // "values)"
      continue;
    }
    size_t dash = tok.find('-');
    int v0 = int(std::strtol(tok.c_str(), nullptr, 16)), v1 = v0;
    if (dash != std::string::npos)
      v1 = int(std::strtol(tok.c_str() + dash + 1, nullptr, 16));
    for (int v = v0; v <= v1; ++v) out.push_back(v);
    lastRun = v1 - v0 + 1;
  }
  return out;
}

}  // namespace zutest8
