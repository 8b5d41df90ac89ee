// Arabic joining: the joining type of each character from the character
// database's ArabicShaping.txt, and the joining form each character of a
// text takes (isolated, final, medial, initial).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zuhost {

class ArabicJoining {
 public:
  // The types of the file; empty when it cannot be read.
  explicit ArabicJoining(const std::string& path);
  // Debian's copy (package unicode-data), read once.
  static const ArabicJoining& Debian();

  bool Empty() const { return fTypes.empty(); }
  // 'R', 'L', 'D', 'C', 'T' (marks are transparent) or 'U'.
  char TypeOf(uint32_t c) const;
  // "isol", "fina", "medi" or "init" per character; "" for characters that
  // do not join.
  std::vector<std::string> Forms(const std::vector<uint32_t>& text) const;

 private:
  std::map<uint32_t, char> fTypes;
};

}  // namespace zuhost
