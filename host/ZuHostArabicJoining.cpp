/*
 * Loads joining types from a semicolon-separated file into a map and derives from them the form
 * each character takes in a text. Forms asks TypeOf for every character, then looks past
 * transparent ones to the nearest neighbour on either side.
 */
#include "ZuHostArabicJoining.h"

#include <fstream>
#include <sstream>

namespace zuhost {

ArabicJoining::ArabicJoining(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream f(line);
    std::string code, name, type;
    std::getline(f, code, ';');
    std::getline(f, name, ';');
    std::getline(f, type, ';');
    // A line such as "0628; BEH; D; BEH" stores D under 0x0628. Lines without a third field are
    // passed over, and so are those whose code is not a hexadecimal number.
    size_t p = type.find_first_not_of(' ');
    if (p == std::string::npos) continue;
    try {
      fTypes[uint32_t(std::stoul(code, nullptr, 16))] = type[p];
    } catch (...) {
    }
  }
}

const ArabicJoining& ArabicJoining::Debian() {
  static const ArabicJoining joining("/usr/share/unicode/ArabicShaping.txt");
  return joining;
}

char ArabicJoining::TypeOf(uint32_t c) const {
  // These ranges are transparent whatever the map holds.
  if ((c >= 0x064B && c <= 0x065F) || c == 0x0670 || (c >= 0x06D6 && c <= 0x06ED)) return 'T';
  auto it = fTypes.find(c);
  return it == fTypes.end() ? 'U' : it->second;
}

std::vector<std::string> ArabicJoining::Forms(const std::vector<uint32_t>& text) const {
  size_t n = text.size();
  std::vector<char> jt(n);
  for (size_t i = 0; i < n; ++i) jt[i] = TypeOf(text[i]);
  std::vector<std::string> forms(n);
  auto joinsForward = [](char t) { return t == 'D' || t == 'L' || t == 'C'; };
  auto joinsBackward = [](char t) { return t == 'D' || t == 'R' || t == 'C'; };
  for (size_t i = 0; i < n; ++i) {
    if (jt[i] == 'T' || jt[i] == 'U') continue;
    long p = long(i) - 1;
    while (p >= 0 && jt[size_t(p)] == 'T') --p;
    size_t q = i + 1;
    while (q < n && jt[q] == 'T') ++q;
    // A join needs both sides to agree. Types D, D, R give "init", "medi", "fina": the last joins
    // back to the second but cannot join forward.
    bool prev = p >= 0 && joinsForward(jt[size_t(p)]) && joinsBackward(jt[i]);
    bool next = q < n && joinsForward(jt[i]) && joinsBackward(jt[q]);
    forms[i] = prev && next ? "medi" : prev ? "fina" : next ? "init" : "isol";
  }
  return forms;
}

}  // namespace zuhost
