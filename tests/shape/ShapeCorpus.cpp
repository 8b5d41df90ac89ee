/*
 * Reads shaping cases and the table of differences from text, then compares composed glyphs with
 * recorded ones. ParseCase splits a case line and hands its fields to the feature, code point and
 * glyph parsers; LoadCorpusFile collects the cases and ties level runs to the mixed line above
 * them, in the order VisualRuns gives. Lines turns a loaded file into comparable lines, and
 * CheckFile passes each through the caller's compose function and CompareGlyphs. Parsers answer
 * false with a message set by Fail, to which the loaders add file and line. CheckDifferences needs
 * both the table and the corpus loaded first.
 */
#include "ShapeCorpus.h"

#include <cstdio>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace shapetest {

namespace {

// Answers false in every case, so a parser can set its message and give up in one return
// statement. A null error pointer just drops the message.
bool Fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

// A decimal integer over the whole of s (an optional minus sign first).
bool ParseInt(std::string_view s, int* out) {
  if (s.empty() || s.size() > 10) return false;
  size_t i = s[0] == '-' ? 1 : 0;
  // A lone minus sign has no digits and is refused. A leading plus sign fails the digit test
  // below, so the callers strip it themselves.
  if (i == s.size()) return false;
  long v = 0;
  for (; i < s.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    v = v * 10 + (s[i] - '0');
  }
  *out = int(s[0] == '-' ? -v : v);
  return true;
}

// Keeps empty items: "a,,b" gives three and an empty string gives one empty item. The result
// therefore has at least one element, which lets callers read item 0 unchecked. The items are
// views into s and live only as long as its characters.
std::vector<std::string_view> Split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  size_t from = 0;
  for (;;) {
    size_t at = s.find(sep, from);
    out.push_back(s.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (at == std::string_view::npos) return out;
    from = at + 1;
  }
}

// substr clamps the length, so an s shorter than the prefix compares unequal instead of reading
// past its end.
bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

std::string Located(const std::string& file, int line, const std::string& message) {
  return file + ":" + std::to_string(line) + ": " + message;
}

// Options are compared as written, so the same options in another order make a different case. The
// file and the expected glyphs are left out: callers compare the file themselves, and the expected
// glyphs may rightly differ between the corpus and the table.
bool SameCase(const Case& a, const Case& b) {
  return a.font == b.font && a.options == b.options && a.text == b.text;
}

}  // namespace

bool ParseGlyphs(std::string_view text, std::vector<Glyph>* out, std::string* error) {
  out->clear();
  // The size test comes first because front and back need a non-empty view, and a single bracket
  // must not count as both ends.
  if (text.size() < 2 || text.front() != '[' || text.back() != ']')
    return Fail(error, "glyphs are not in [...]: " + std::string(text));
  std::string_view body = text.substr(1, text.size() - 2);
  // "[]" is a valid result of no glyphs. Without this return, Split would yield one empty item and
  // the loop would refuse it.
  if (body.empty()) return true;
  for (std::string_view item : Split(body, '|')) {
    Glyph g;
    auto bad = [&](const char* what) {
      return Fail(error, std::string(what) + " in glyph \"" + std::string(item) + "\"");
    };
    size_t eq = item.find('=');
    if (eq == std::string_view::npos || eq == 0) return bad("no name=cluster");
    g.name = std::string(item.substr(0, eq));
    std::string_view rest = item.substr(eq + 1);
    // The cluster ends at the offset or the advance, whichever comes first. For "a=0@-5,10+500"
    // the rest is "0@-5,10+500", so the cluster is 0 and "@-5,10+500" remains; the offset step
    // then takes "-5,10" and leaves "+500" for the advance.
    size_t end = rest.find_first_of("@+");
    if (!ParseInt(rest.substr(0, end), &g.cluster) || g.cluster < 0) return bad("bad cluster");
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    if (!rest.empty() && rest[0] == '@') {
      size_t plus = rest.find('+');
      std::vector<std::string_view> xy = Split(rest.substr(1, plus == std::string_view::npos
                                                                  ? std::string_view::npos
                                                                  : plus - 1),
                                               ',');
      if (xy.size() != 2 || !ParseInt(xy[0], &g.dx) || !ParseInt(xy[1], &g.dy))
        return bad("bad offset");
      // With no plus sign after the offset the rest becomes empty, so the next check reports the
      // missing advance.
      rest = plus == std::string_view::npos ? std::string_view() : rest.substr(plus);
    }
    if (rest.empty() || rest[0] != '+') return bad("no advance");
    std::vector<std::string_view> adv = Split(rest.substr(1), ',');
    // The y advance is read only when a second item exists; otherwise it keeps its default of 0. A
    // trailing comma gives an empty second item, which ParseInt refuses.
    if (adv.size() > 2 || !ParseInt(adv[0], &g.ax) || (adv.size() == 2 && !ParseInt(adv[1], &g.ay)))
      return bad("bad advance");
    out->push_back(std::move(g));
  }
  return true;
}

// Leaves out what ParseGlyphs fills in by default, so its output reads back to the same glyphs. An
// offset is printed whole if either part is non-zero, as in "a=0@0,10+500", while the x advance is
// printed even when it is 0.
std::string FormatGlyphs(const std::vector<Glyph>& glyphs) {
  std::string s = "[";
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const Glyph& g = glyphs[i];
    if (i) s += '|';
    s.append(g.name).append(1, '=').append(std::to_string(g.cluster));
    if (g.dx || g.dy)
      s.append(1, '@').append(std::to_string(g.dx)).append(1, ',').append(std::to_string(g.dy));
    s.append(1, '+').append(std::to_string(g.ax));
    if (g.ay) s.append(1, ',').append(std::to_string(g.ay));
  }
  return s + "]";
}

// Consumes s from the front in a fixed order: sign, tag, range, value. The result is built in a
// local, so a failure leaves *out untouched.
bool ParseFeature(std::string_view text, Feature* out, std::string* error) {
  Feature f;
  std::string_view s = text;
  auto bad = [&](const char* what) {
    return Fail(error, std::string(what) + " in feature \"" + std::string(text) + "\"");
  };
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    // The sign only sets a starting value; an explicit "=value" later replaces it.
    f.value = s[0] == '+' ? 1 : 0;
    s.remove_prefix(1);
  }
  char quote = !s.empty() && (s[0] == '\'' || s[0] == '"') ? s[0] : 0;
  if (quote) s.remove_prefix(1);
  size_t n = 0;
  // Takes at most four characters, with spaces allowed only inside quotes. A fifth letter stays in
  // s and is refused further on, as an unclosed quote or as unexpected text.
  while (n < s.size() && n < 4 && (std::isalnum(static_cast<unsigned char>(s[n])) || (quote && s[n] == ' ')))
    ++n;
  if (n == 0) return bad("no tag");
  // Only n characters are overwritten, so a shorter tag keeps the spaces it was initialised with
  // and the final zero stays in place.
  std::copy(s.begin(), s.begin() + long(n), f.tag);
  s.remove_prefix(n);
  if (quote) {
    if (s.empty() || s[0] != quote) return bad("unclosed quote");
    s.remove_prefix(1);
  }
  if (!s.empty() && s[0] == '[') {
    size_t close = s.find(']');
    if (close == std::string_view::npos) return bad("unclosed range");
    std::string_view range = s.substr(1, close - 1);
    s.remove_prefix(close + 1);
    size_t colon = range.find(':');
    int a = 0, b = 0;
    // A single index covers one code point: "[2]" becomes start 2, end 3. With a colon, an empty
    // side keeps its default, so "[:4]" runs from 0 to 4 and "[3:]" from 3 to the end of the text.
    if (colon == std::string_view::npos) {
      if (!ParseInt(range, &a) || a < 0) return bad("bad range");
      f.start = unsigned(a);
      f.end = unsigned(a) + 1;
    } else {
      std::string_view lo = range.substr(0, colon), hi = range.substr(colon + 1);
      if (!lo.empty()) {
        if (!ParseInt(lo, &a) || a < 0) return bad("bad range");
        f.start = unsigned(a);
      }
      if (!hi.empty()) {
        if (!ParseInt(hi, &b) || b < 0) return bad("bad range");
        f.end = unsigned(b);
      }
    }
  }
  if (!s.empty() && s[0] == '=') {
    s.remove_prefix(1);
    int v = 0;
    if (s == "on" || s == "true") f.value = 1;
    else if (s == "off" || s == "false") f.value = 0;
    else if (ParseInt(s, &v) && v >= 0) f.value = uint32_t(v);
    else return bad("bad value");
    // The whole remainder was the value, so s is emptied to pass the check for leftover text.
    s = {};
  }
  if (!s.empty()) return bad("unexpected text");
  *out = f;
  return true;
}

std::string FormatCodePoints(const std::vector<uint32_t>& text) {
  std::string s;
  for (uint32_t c : text) {
    // The longest output is a comma, "U+", eight hex digits and the terminating zero, 12 bytes in
    // all.
    char u[16];
    std::snprintf(u, sizeof u, "%sU+%04X", s.empty() ? "" : ",", unsigned(c));
    s += u;
  }
  return s;
}

bool ParseCodePoints(std::string_view text, std::vector<uint32_t>* out, std::string* error) {
  out->clear();
  // Empty text is a valid empty list here; callers that need code points check for that
  // themselves.
  if (text.empty()) return true;
  for (std::string_view u : Split(text, ',')) {
    // Six to eight characters means "U+" and four to six hex digits, so the value cannot overflow
    // 32 bits below.
    if (u.size() < 6 || u.size() > 8 || !StartsWith(u, "U+"))
      return Fail(error, "bad code point \"" + std::string(u) + "\"");
    uint32_t v = 0;
    for (char c : u.substr(2)) {
      if (!std::isxdigit(static_cast<unsigned char>(c)))
        return Fail(error, "bad code point \"" + std::string(u) + "\"");
      v = v * 16 + uint32_t(std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                                                                        : std::tolower(c) - 'a' + 10);
    }
    // Surrogates, U+D800 to U+DFFF, are not characters of their own, so they are refused along
    // with values past the end of Unicode.
    if (v > 0x10FFFF || (v >= 0xD800 && v < 0xE000))
      return Fail(error, "not a scalar value: \"" + std::string(u) + "\"");
    out->push_back(v);
  }
  return true;
}

// Fills a local case and moves it to *out only when every field is good. The file name and line
// number are not known here, so the loaders set them afterwards.
bool ParseCase(std::string_view line, Case* out, std::string* error) {
  std::vector<std::string_view> fields = Split(line, ';');
  if (fields.size() != 4) return Fail(error, "not FONT;OPTIONS;CODE POINTS;EXPECTED");
  Case c;
  c.font = std::string(fields[0]);
  c.options = std::string(fields[1]);
  if (c.font.empty()) return Fail(error, "no font");
  std::istringstream opts(c.options);
  bool direction = false;
  for (std::string opt; opts >> opt;) {
    std::string_view o = opt;
    if (o == "--direction=ltr" || o == "--direction=rtl") {
      c.rtl = o == "--direction=rtl";
      direction = true;
    } else if (StartsWith(o, "--features=")) {
      // Repeated --features options add to the list in the order written. An empty value gives one
      // empty feature, which ParseFeature refuses for its missing tag.
      for (std::string_view f : Split(o.substr(11), ',')) {
        Feature feat;
        if (!ParseFeature(f, &feat, error)) return false;
        c.features.push_back(feat);
      }
    } else if (StartsWith(o, "--script=") && o.size() > 9) {
      c.script = std::string(o.substr(9));
    } else if (StartsWith(o, "--language=") && o.size() > 11) {
      c.language = std::string(o.substr(11));
    } else {
      return Fail(error, "option the comparison cannot honour: " + opt);
    }
  }
  // The direction must be written out, since rtl would otherwise silently stay false and later be
  // checked against the run's level.
  if (!direction) return Fail(error, "no --direction=ltr|rtl");
  if (!ParseCodePoints(fields[2], &c.text, error)) return false;
  if (c.text.empty()) return Fail(error, "no code points");
  if (!ParseGlyphs(fields[3], &c.expected, error)) return false;
  // Clusters index the case's own code points. ParseGlyphs has already refused negative ones, so
  // the cast to size_t cannot wrap.
  for (const Glyph& g : c.expected)
    if (size_t(g.cluster) >= c.text.size())
      return Fail(error, "cluster " + std::to_string(g.cluster) + " past the text");
  *out = std::move(c);
  return true;
}

// First cuts the levels into runs of equal level in logical order, then reorders whole runs.
// Levels 0,0,1,1,2,0 give runs 0-2, 2-4, 4-5 and 5-6; level 2 reverses a single run, which changes
// nothing, and level 1 swaps the middle two, giving 0-2, 4-5, 2-4, 5-6.
std::vector<LevelRun> VisualRuns(const std::vector<int>& levels) {
  std::vector<LevelRun> runs;
  for (int i = 0, n = int(levels.size()); i < n;) {
    int j = i;
    while (j < n && levels[size_t(j)] == levels[size_t(i)]) ++j;
    runs.push_back({i, j, levels[size_t(i)]});
    i = j;
  }
  if (runs.empty()) return runs;
  // The loop below stops at lowest | 1, the first odd number not below the lowest level: 0 gives
  // 1, 1 stays 1, 2 gives 3. A line wholly at level 2 is thus never reversed.
  int top = 0, lowest = 255;
  for (const LevelRun& r : runs) {
    top = std::max(top, r.level);
    lowest = std::min(lowest, r.level);
  }
  // From the highest level down to the lowest odd one, reverse every
  // sequence of runs at that level or above.
  for (int level = top; level >= (lowest | 1); --level)
    for (size_t k = 0; k < runs.size();) {
      if (runs[k].level < level) {
        ++k;
        continue;
      }
      size_t m = k;
      while (m < runs.size() && runs[m].level >= level) ++m;
      std::reverse(runs.begin() + long(k), runs.begin() + long(m));
      k = m;
    }
  return runs;
}

namespace {

// "# line level=P levels=L,L,...: U+...,U+..."
bool ParseLineHeader(std::string_view s, MixedLine* out, std::string* error) {
  // The caller has already matched this prefix, and remove_prefix needs a view at least that long.
  s.remove_prefix(std::string_view("# line ").size());
  size_t colon = s.find(": ");
  if (colon == std::string_view::npos) return Fail(error, "no \": \" before the code points");
  std::istringstream words{std::string(s.substr(0, colon))};
  std::string word;
  bool level = false, levels = false;
  while (words >> word) {
    std::string_view w = word;
    // "levels=" does not match this prefix, as it has an s where the equals sign is expected, so
    // the order of the two tests does not matter.
    if (StartsWith(w, "level=")) {
      if (!ParseInt(w.substr(6), &out->paragraphLevel) || out->paragraphLevel < 0 ||
          out->paragraphLevel > 1)
        return Fail(error, "paragraph level not 0 or 1");
      level = true;
    } else if (StartsWith(w, "levels=")) {
      for (std::string_view l : Split(w.substr(7), ',')) {
        int v;
        // The upper bound keeps a level below the 255 that VisualRuns starts its minimum from, and
        // within the uint8_t the composer test casts it to.
        if (!ParseInt(l, &v) || v < 0 || v > 125) return Fail(error, "bad level " + std::string(l));
        out->levels.push_back(v);
      }
      levels = true;
    } else {
      return Fail(error, "unknown field " + word);
    }
  }
  if (!level || !levels) return Fail(error, "needs level= and levels=");
  if (!ParseCodePoints(s.substr(colon + 2), &out->text, error)) return false;
  if (out->text.empty() || out->text.size() != out->levels.size())
    return Fail(error, "as many levels as code points are needed");
  for (int l : out->levels)
    if (l < out->paragraphLevel) return Fail(error, "a level below the paragraph level");
  return true;
}

}  // namespace

// Works line by line with one piece of state: pending holds the runs the last header announced and
// next the first one not yet seen. While next is short of the end, only case lines are accepted.
// *out is written only after the whole file has passed.
bool LoadCorpusFile(const std::string& path, CorpusFile* out, std::string* error) {
  std::ifstream in(path);
  if (!in) return Fail(error, path + ": cannot read");
  CorpusFile file;
  // The bare file name is stored because the table of differences names its files without a
  // folder.
  file.name = std::filesystem::path(path).filename().string();
  std::vector<LevelRun> pending;  // runs the last header still waits for
  size_t next = 0;
  int number = 0;
  for (std::string raw; std::getline(in, raw);) {
    ++number;
    auto fail = [&](const std::string& m) { return Fail(error, Located(file.name, number, m)); };
    // A new header also begins with #, so this refuses it too and pending is never replaced while
    // runs are still due.
    if (next < pending.size() && (raw.empty() || raw[0] == '#'))
      return fail("a mixed line's level runs must follow its header");
    // Must come before the comment test below, which would skip the header as an ordinary comment.
    if (StartsWith(raw, "# line ")) {
      MixedLine line;
      std::string why;
      if (!ParseLineHeader(raw, &line, &why)) return fail(why);
      line.lineNumber = number;
      pending = VisualRuns(line.levels);
      next = 0;
      file.lines.push_back(std::move(line));
      continue;
    }
    if (raw.empty() || raw[0] == '#') continue;
    Case c;
    std::string why;
    if (!ParseCase(raw, &c, &why)) return fail(why);
    c.file = file.name;
    c.lineNumber = number;
    if (next < pending.size()) {
      // Runs follow their header directly, so the last line stored is the one they belong to.
      // Nothing is added to file.lines while this reference is in use.
      MixedLine& line = file.lines.back();
      const LevelRun& run = pending[next++];
      // The run's text is cut from the line in logical order, even for a right to left run; only
      // the order of the runs is visual.
      std::vector<uint32_t> span(line.text.begin() + run.start, line.text.begin() + run.end);
      if (c.text != span) return fail("not the line's next level run in visual order");
      if (c.rtl != (run.level % 2 == 1)) return fail("direction is not its level's");
      c.mixedLine = int(file.lines.size()) - 1;
      c.runStart = run.start;
      // The case is appended just below, so the present size is the index it will get.
      line.runs.push_back(int(file.cases.size()));
    }
    file.cases.push_back(std::move(c));
  }
  if (next < pending.size())
    return Fail(error, Located(file.name, number, "the last mixed line lacks level runs"));
  *out = std::move(file);
  return true;
}

std::vector<std::string> CorpusFiles(const std::string& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  // With an error code passed in, a folder that cannot be opened gives an empty list instead of an
  // exception.
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    if (e.path().extension() == ".tests") out.push_back(e.path().string());
  // Directory iteration has no set order; sorting keeps the list the same from run to run.
  std::sort(out.begin(), out.end());
  return out;
}

std::string CorpusDir() {
  // The environment variable wins at run time over the path compiled in as the macro of the same
  // name, so a built program can be pointed at another source tree.
  const char* root = std::getenv("ZU_SOURCE_DIR");
  return std::string(root ? root : ZU_SOURCE_DIR) + "/tests/shape";
}

// The lines hold pointers to the cases of the given file, so that file must outlive them and its
// cases must not be moved or resized meanwhile.
std::vector<Line> Lines(const CorpusFile& file) {
  std::vector<Line> out;
  for (const Case& c : file.cases) {
    // Runs of a mixed line are compared as part of that line in the second loop; taking them here
    // would compare them twice.
    if (c.mixedLine >= 0) continue;
    Line l;
    l.file = file.name;
    l.lineNumber = c.lineNumber;
    l.paragraphLevel = c.rtl ? 1 : 0;
    l.text = c.text;
    l.runs = {&c};
    l.expected = c.expected;
    out.push_back(std::move(l));
  }
  for (const MixedLine& m : file.lines) {
    Line l;
    l.file = file.name;
    l.lineNumber = m.lineNumber;
    l.paragraphLevel = m.paragraphLevel;
    l.levels = m.levels;
    l.text = m.text;
    for (int index : m.runs) {
      const Case& run = file.cases[size_t(index)];
      l.runs.push_back(&run);
      // Copies each glyph because its cluster is shifted from the run to the whole text: cluster 1
      // in a run starting at 4 becomes 5. The file's own case keeps its value.
      for (Glyph g : run.expected) {
        g.cluster += run.runStart;
        l.expected.push_back(std::move(g));
      }
    }
    out.push_back(std::move(l));
  }
  // Mixed lines were appended after all the plain ones, so this restores file order for the
  // messages. Each header and case has its own line number, so there are no ties.
  std::sort(out.begin(), out.end(),
            [](const Line& a, const Line& b) { return a.lineNumber < b.lineNumber; });
  return out;
}

// Answers the first match as a pointer into the table, valid until its cases change.
// CheckDifferences makes sure there is no second match.
const DifferenceCase* DifferenceTable::Find(const Case& c) const {
  for (const DifferenceCase& d : cases)
    if (d.file == c.file && SameCase(d.harfbuzz, c)) return &d;
  return nullptr;
}

bool LoadDifferences(const std::string& path, DifferenceTable* out, std::string* error) {
  std::ifstream in(path);
  if (!in) return Fail(error, path + ": cannot read");
  DifferenceTable table;
  const std::string name = std::filesystem::path(path).filename().string();
  int number = 0;
  for (std::string raw; std::getline(in, raw);) {
    ++number;
    auto fail = [&](const std::string& m) { return Fail(error, Located(name, number, m)); };
    std::string_view s = raw;
    if (s.empty() || s[0] == '#') continue;
    size_t colon = s.find(": ");
    if (StartsWith(s, "row ")) {
      if (colon == std::string_view::npos) return fail("a row needs \"row NAME: REASON\"");
      // The prefix ends in a space, so the first ": " cannot lie before position 4 and the
      // subtraction cannot wrap. An empty name is caught on the next line.
      Difference d{std::string(s.substr(4, colon - 4)), std::string(s.substr(colon + 2))};
      if (d.name.empty() || d.name.find(' ') != std::string::npos) return fail("bad row name");
      if (d.reason.empty()) return fail("row " + d.name + " gives no reason");
      for (const Difference& r : table.rows)
        if (r.name == d.name) return fail("row " + d.name + " twice");
      table.rows.push_back(std::move(d));
    } else if (StartsWith(s, "case ")) {
      if (colon == std::string_view::npos) return fail("a case needs \"case ROW FILE.tests: ...\"");
      std::istringstream head{std::string(s.substr(5, colon - 5))};
      DifferenceCase d;
      std::string extra;
      // Exactly two words are allowed before the colon; reading a third one successfully is the
      // error.
      if (!(head >> d.row >> d.file) || (head >> extra) || !d.file.ends_with(".tests"))
        return fail("a case needs \"case ROW FILE.tests: ...\"");
      // Rows are looked up among those read so far, so a row must stand above its cases in the
      // file.
      if (std::none_of(table.rows.begin(), table.rows.end(),
                       [&](const Difference& r) { return r.name == d.row; }))
        return fail("case under unknown row " + d.row);
      std::string why;
      if (!ParseCase(s.substr(colon + 2), &d.harfbuzz, &why)) return fail(why);
      d.harfbuzz.file = d.file;
      d.harfbuzz.lineNumber = number;
      d.lineNumber = number;
      table.cases.push_back(std::move(d));
    } else {
      return fail("neither a row nor a case");
    }
  }
  *out = std::move(table);
  return true;
}

bool CheckDifferences(const DifferenceTable& table, const std::vector<CorpusFile>& corpus,
                      std::string* error) {
  for (size_t i = 0; i < table.cases.size(); ++i) {
    const DifferenceCase& d = table.cases[i];
    auto fail = [&](const std::string& m) {
      return Fail(error, Located("differences.txt", d.lineNumber, m));
    };
    // Looks only at earlier entries, so the message names the later of two equal ones.
    for (size_t j = 0; j < i; ++j)
      if (table.cases[j].file == d.file && SameCase(table.cases[j].harfbuzz, d.harfbuzz))
        return fail("the case is listed twice");
    auto file = std::find_if(corpus.begin(), corpus.end(),
                             [&](const CorpusFile& f) { return f.name == d.file; });
    if (file == corpus.end()) return fail("no corpus file " + d.file);
    // The expected glyphs are not compared: the table keeps HarfBuzz's output while the corpus
    // keeps the composer's for the same case.
    if (std::none_of(file->cases.begin(), file->cases.end(),
                     [&](const Case& c) { return SameCase(c, d.harfbuzz); }))
      return fail("no such case in " + d.file);
  }
  return true;
}

std::string CompareGlyphs(const std::vector<Glyph>& expected, const std::vector<Glyph>& actual,
                          int tolerance) {
  auto both = [&] {
    return "\n  expected " + FormatGlyphs(expected) + "\n  actual   " + FormatGlyphs(actual);
  };
  if (expected.size() != actual.size())
    return std::to_string(actual.size()) + " glyphs for " + std::to_string(expected.size()) + both();
  // Separate pens catch drift that single advances hide. With tolerance 1 and advances of 500
  // against 501, each advance passes, but the third glyph is drawn at 1000 against 1002 and fails.
  long penE[2] = {0, 0}, penA[2] = {0, 0};
  for (size_t i = 0; i < expected.size(); ++i) {
    const Glyph& e = expected[i];
    const Glyph& a = actual[i];
    std::string at = "glyph " + std::to_string(i) + ": ";
    if (e.name != a.name) return at + "glyph " + a.name + " for " + e.name + both();
    if (e.cluster != a.cluster)
      return at + "cluster " + std::to_string(a.cluster) + " for " + std::to_string(e.cluster) + both();
    const int pairs[][2] = {{e.ax, a.ax}, {e.ay, a.ay}, {e.dx, a.dx}, {e.dy, a.dy}};
    for (const auto& p : pairs)
      if (std::abs(p[0] - p[1]) > tolerance) return at + "advance or offset apart" + both();
    for (int k = 0; k < 2; ++k)
      if (std::abs((penE[k] + (k ? e.dy : e.dx)) - (penA[k] + (k ? a.dy : a.dx))) > tolerance)
        return at + "drawn position apart" + both();
    // The pens move only after the position check, because a glyph is drawn at the pen before its
    // own advance is added.
    penE[0] += e.ax;
    penE[1] += e.ay;
    penA[0] += a.ax;
    penA[1] += a.ay;
  }
  return std::string();
}

std::vector<std::string> CheckFile(const CorpusFile& file, const ComposeFn& compose,
                                   int tolerance) {
  std::vector<std::string> out;
  for (const Line& line : Lines(file)) {
    std::vector<Glyph> glyphs;
    std::string why;
    // An empty message leaves just the "file:line: " prefix, shared by both kinds of report below.
    std::string where = Located(file.name, line.lineNumber, "");
    if (!compose(line, &glyphs, &why)) {
      out.push_back(where + "not composed: " + why);
      // A line that cannot be composed is reported and the rest still run, so one call lists every
      // failing line. An empty result means the whole file agrees.
      continue;
    }
    std::string diff = CompareGlyphs(line.expected, glyphs, tolerance);
    if (!diff.empty())
      out.push_back(where + diff +
                    "\n  (a legitimate difference needs its case under a row of differences.txt)");
  }
  return out;
}

}  // namespace shapetest
