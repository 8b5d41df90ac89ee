// One line composed as a host composes it: the library's composer over the
// reference host's fonts, with a style client of its own, read back as
// visual glyph runs in the units hb-shape prints (font units at a size of
// units per em, y up, clusters as code-point indices of the cluster base).
// Shared by zuvari-shape and the tests that compare composed lines with
// the shaping corpus. Uses the library's exported interface only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "zuvari/ZuCalyra.h"
#include "zuvari/ZuFontAccess.h"

class IZuFontContext;

namespace zuhost {
class HostFontAccess;
}

namespace zushape {

// A feature in hb-shape's syntax: tag, value, code points [start, end).
struct FeatureSpec {
  char tag[5] = {' ', ' ', ' ', ' ', 0};
  uint32_t value = 1;
  unsigned start = 0, end = ~0u;
};
// "-liga", "+smcp", "smcp", "aalt=2", "kern[3:5]=0", "liga[2]", "calt[:4]",
// "'ss01'=on". False with a message when it is not a feature.
bool ParseFeature(std::string_view text, FeatureSpec* out, std::string* error);
// A comma-separated list.
bool ParseFeatures(std::string_view text, std::vector<FeatureSpec>* out, std::string* error);

// The horizontal features hb-shape applies by default that the composer
// does not ask for on its own.
extern const char* const kDefaultFeatures[5];

// One font run of the line: code points [start, end) in one font.
struct RunSpec {
  int start = 0, end = 0;
  ZuFontDict* font = nullptr;
  std::vector<FeatureSpec> features;  // over and above the defaults
};

struct LineSpec {
  std::vector<uint32_t> text;
  std::vector<uint8_t> levels;  // one a code point
  uint8_t baseLevel = 0;
  std::vector<RunSpec> runs;    // cover the text, in logical order
  float size = 0;               // 0: the first run font's units per em
  unsigned short language = 0;
  bool scriptFallback = false;
  // Justification to this width when above 0 (font units at the size),
  // by the method (0 compose only, 1 spacing, 2 and 3 the Arabic means,
  // then spacing) and alignment (0 start, 0x2000 end, 0x4000 centre, 0x6000
  // justified); lastAlign is the alignment of the text after the last tab
  // or of a line without word spaces, used with a justified alignment.
  float width = 0;
  int method = 1;
  uint32_t align = kZuJustAlignMask;
  uint32_t lastAlign = kZuJustAlignMask;
  // Tab stops (a tab character uses them) and the grid of automatic tabs.
  struct TabStop {
    ZuTabStopType type = kZuTabLeft;
    float position = 0;
    uint32_t alignChar = 0;
    std::vector<uint32_t> leader;  // none when empty
  };
  std::vector<TabStop> tabs;
  float autoTabInterval = 0, autoTabOffset = 0;
};

// A glyph in visual order.
struct ShapedGlyph {
  int32_t glyph = 0;
  int cluster = 0;
  float x = 0, y = 0;    // pen position, y up
  float dx = 0, dy = 0;  // offset from the pen, y up
  float ax = 0;          // advance
  ZuFontDict* font = nullptr;
};

struct ShapedLine {
  std::vector<ShapedGlyph> glyphs;
  std::vector<CalyraOutputRun> runs;  // visual glyph runs
  std::vector<ZuFontDict*> runFonts;  // the font of each glyph run
  float size = 0, width = 0;
  float target = 0;
  int badness = 0;
};

// The library and the reference host as a host starts them: memory hooks,
// a font context over HostFontAccess with locks and client settings, the
// library initialised with its built-in font database.
class Session {
 public:
  Session();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  bool Ok() const { return fComposer != nullptr; }
  zuhost::HostFontAccess& Access() { return *fAccess; }
  IZuCalyra* Composer() { return fComposer; }
  // Adds a font file or directory; the handle of the first face of a file
  // (null when it is not a font).
  ZuFontDict* AddFontFile(const std::string& path);
  int AddFontDirectory(const std::string& path);

  // Composes a line: 0, or the composer's failure with a message.
  int Compose(const LineSpec& line, ShapedLine* out, std::string* error);

 private:
  zuhost::HostFontAccess* fAccess = nullptr;
  void* fMultiProcessing = nullptr;
  void* fSettings = nullptr;
  IZuFontContext* fContext = nullptr;
  IZuCalyra* fComposer = nullptr;
  int fFontsKnown = 0;
};

// The library's bidi levels of a text at a paragraph level (0, 1; 2: from
// the text), and the paragraph level used.
std::vector<uint8_t> ResolveLevels(const std::vector<uint32_t>& text, int paragraph,
                                   uint8_t* baseLevel);

// Glyph names through the host (gidN when unnamed).
std::string GlyphName(zuhost::HostFontAccess& access, ZuFontDict* font, int32_t glyph);
int UnitsPerEm(ZuFontDict* font);

// hb-shape's text and JSON forms (names or IDs).
std::string FormatText(zuhost::HostFontAccess& access, const ShapedLine& line, bool names);
std::string FormatJson(zuhost::HostFontAccess& access, const ShapedLine& line, bool names);

// UTF-8 to code points; false on a malformed sequence.
bool DecodeUtf8(std::string_view text, std::vector<uint32_t>* out);

}  // namespace zushape
