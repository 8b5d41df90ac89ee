// The shaping corpus of tests/shape/: cases in hb-shape's own test format
// (FONT;OPTIONS;CODE POINTS;EXPECTED), mixed lines recorded as their level
// runs, the table of legitimate differences, and the rules by which a
// composed line is compared with the recorded output. See README.md there.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace shapetest {

// One glyph as hb-shape prints it: name (or ID), cluster, offset and
// advance in font units, y up.
struct Glyph {
  std::string name;
  int cluster = 0;
  int dx = 0, dy = 0, ax = 0, ay = 0;
  bool operator==(const Glyph&) const = default;
};

// Parses hb-shape's output, "[name=cluster@dx,dy+ax,ay|...]" ("@dx,dy" and
// ",ay" only when not zero). False with a message on anything else.
bool ParseGlyphs(std::string_view text, std::vector<Glyph>* out, std::string* error);
// Prints glyphs as hb-shape does.
std::string FormatGlyphs(const std::vector<Glyph>& glyphs);

// A feature in hb-shape's syntax: "liga", "-kern", "+smcp", "aalt=2",
// "kern[3:5]=0", "liga[2]", "calt[:4]", "'ss01'=on".
struct Feature {
  char tag[5] = {' ', ' ', ' ', ' ', 0};
  uint32_t value = 1;
  unsigned start = 0, end = ~0u;  // code points [start, end); ~0u: to the end
  bool operator==(const Feature&) const = default;
};
bool ParseFeature(std::string_view text, Feature* out, std::string* error);

// One case line.
struct Case {
  std::string file;  // name of the .tests file
  int lineNumber = 0;
  std::string font;     // as written: relative to the corpus folder
  std::string options;  // as written
  bool rtl = false;     // --direction
  std::vector<Feature> features;
  std::string script, language;  // --script, --language (empty: not given)
  std::vector<uint32_t> text;
  std::vector<Glyph> expected;
  int mixedLine = -1;  // index of its mixed line in the file, or -1
  int runStart = 0;    // where its text starts in that line
};
// Parses "FONT;OPTIONS;CODE POINTS;EXPECTED". Options: --direction=ltr|rtl,
// --features=F,F,..., --script=S, --language=L; any other is an error, as a
// composed case could not honour it.
bool ParseCase(std::string_view line, Case* out, std::string* error);
// Code points written "U+0041,U+0301".
bool ParseCodePoints(std::string_view text, std::vector<uint32_t>* out, std::string* error);
// The same form back: "U+0041,U+0301".
std::string FormatCodePoints(const std::vector<uint32_t>& text);

// A line of mixed directions: its level runs are cases of the file.
struct MixedLine {
  int lineNumber = 0;
  int paragraphLevel = 0;
  std::vector<int> levels;  // one a code point
  std::vector<uint32_t> text;
  std::vector<int> runs;  // indices of the run cases, in visual order
};

// A level run: code points [start, end) at one level.
struct LevelRun {
  int start, end, level;
  bool operator==(const LevelRun&) const = default;
};
// The level runs of a line, in visual order (each run kept in logical
// order; a run at an odd level is drawn right to left).
std::vector<LevelRun> VisualRuns(const std::vector<int>& levels);

struct CorpusFile {
  std::string name;  // file name, e.g. "latin.tests"
  std::vector<Case> cases;
  std::vector<MixedLine> lines;
};
// Reads a .tests file: cases, comments, and "# line level=P levels=...: U+..."
// followed by the line's level runs in visual order, which must match the
// levels and text given. False with "file:line: message" on any fault.
bool LoadCorpusFile(const std::string& path, CorpusFile* out, std::string* error);
// The .tests files of a folder, sorted.
std::vector<std::string> CorpusFiles(const std::string& dir);
// The corpus folder of the source tree.
std::string CorpusDir();

// A line as it is compared: the whole text, each level run with its font
// and features, and the expected glyphs in visual order with clusters
// counted in the whole text. A case outside a mixed line is a line of one
// run.
struct Line {
  std::string file;
  int lineNumber = 0;
  int paragraphLevel = 0;
  std::vector<int> levels;  // empty for a line of one direction
  std::vector<uint32_t> text;
  std::vector<const Case*> runs;  // visual order
  std::vector<Glyph> expected;
};
std::vector<Line> Lines(const CorpusFile& file);

// The legitimate differences between the composer and HarfBuzz.
struct Difference {
  std::string name, reason;
};
struct DifferenceCase {
  std::string row, file;
  int lineNumber = 0;
  Case harfbuzz;  // the case as hb-shape prints it
};
struct DifferenceTable {
  std::vector<Difference> rows;
  std::vector<DifferenceCase> cases;
  // The entry of a corpus case (same file, font, options, text), or null.
  // Equal cases of a file (the same level run in two mixed lines) share an
  // entry: hb-shape gives them the same output.
  const DifferenceCase* Find(const Case& c) const;
};
// Reads "row NAME: REASON" and "case NAME FILE.tests: FONT;OPTIONS;CODE
// POINTS;HARFBUZZ" lines; rows need a reason and a unique name, cases a row.
bool LoadDifferences(const std::string& path, DifferenceTable* out, std::string* error);
// Every case of the table names a case of the corpus, and only once.
bool CheckDifferences(const DifferenceTable& table, const std::vector<CorpusFile>& corpus,
                      std::string* error);

// The comparison rule: the same glyph names and clusters, and every
// advance, offset and drawn position (the pen position plus the offset)
// within `tolerance` font units. Empty when they agree; otherwise what
// differs first, with both sides.
std::string CompareGlyphs(const std::vector<Glyph>& expected, const std::vector<Glyph>& actual,
                          int tolerance = 1);

// What composes a line: glyphs in visual order, clusters in the whole text,
// positions in font units at size units per em. False with a message when
// it cannot.
using ComposeFn =
    std::function<bool(const Line& line, std::vector<Glyph>* out, std::string* error)>;
// Composes every line of a file and compares it with its expectation (the
// composer's own for the cases the table lists, hb-shape's for the others).
// Answers one message per line that differs or fails, naming the line.
std::vector<std::string> CheckFile(const CorpusFile& file, const ComposeFn& compose,
                                   int tolerance = 1);

}  // namespace shapetest
