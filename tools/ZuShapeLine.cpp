/*
 * Shapes one line of text with the composer and prints the glyphs as text or JSON. Session owns
 * the font access, settings, font context and composer; fonts are added first, then Compose turns
 * a LineSpec into a ShapedLine. Compose cuts the runs wherever the features change, gives each
 * piece a Style, and hands over text, levels, runs, justification and tabs in that order before it
 * shapes. Meanwhile the composer puts its questions to a StyleClient, which answers from the
 * piece's Style. Positions stay in the line's size until the formatters scale them to font units.
 */
#include "ZuShapeLine.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "ZuHostFontAccess.h"
#include "ZuHostServices.h"
#include "zuvari/ZuBidi.h"
#include "zuvari/ZuClientSettings.h"
#include "zuvari/ZuCalyraPool.h"
#include "zuvari/ZuFontContext.h"
#include "zuvari/ZuFontInfo.h"
#include "zuvari/ZuSubstitutionLog.h"
#include "zuvari/ZuUnicodeData.h"
#include "zuvari/Zuvari.h"

namespace zushape {

// Each piece of a line starts with these at 1; a run's own features are applied afterwards, so
// "-liga" can turn one off.
const char* const kDefaultFeatures[5] = {"rlig", "liga", "clig", "calt", "rclt"};

namespace {

ZuOTTag TagOf(const char* t) {
  const char name[5] = {t[0], t[1], t[2], t[3], 0};
  return ZuMakeOTTag(name);
}

bool ParseUnsigned(std::string_view s, unsigned* out) {
  // Nine digits at most, since 999999999 fits in 32 bits and ten digits may not. Signs, spaces and
  // an empty string are refused too, and out is then left as it was.
  if (s.empty() || s.size() > 9) return false;
  unsigned v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + unsigned(c - '0');
  }
  *out = v;
  return true;
}

// Default ignorables HarfBuzz hides; ZWJ, ZWNJ and variation selectors are
// left to the composer, which shapes with them.
bool HiddenIgnorable(uint32_t c) {
  // These exceptions have to come first: U+200C and U+200D lie inside U+200B to U+200F below, and
  // U+E0100 to U+E01EF inside U+E0000 to U+E0FFF, so the later test would hide them.
  if (c == 0x200C || c == 0x200D) return false;
  if ((c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF) ||
      (c >= 0x180B && c <= 0x180D) || c == 0x180F)
    return false;
  return c == 0x00AD || c == 0x034F || c == 0x061C || c == 0x115F || c == 0x1160 ||
         c == 0x17B4 || c == 0x17B5 || c == 0x180E || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0x3164 ||
         c == 0xFEFF || c == 0xFFA0 || (c >= 0xFFF0 && c <= 0xFFF8) ||
         (c >= 0x1BCA0 && c <= 0x1BCA3) || (c >= 0x1D173 && c <= 0x1D17A) ||
         (c >= 0xE0000 && c <= 0xE0FFF);
}

// One style: a font at a size, the features on it, whether the font kerns.
struct Style {
  ZuFontDict* font = nullptr;
  float size = 0;
  unsigned short language = 0;
  std::vector<std::pair<int, int>> features;  // tag, choice
  bool ligatures = true;
  bool fontKerning = true;
};

// Answers the composer for one line. The void pointers are the Style objects that Compose passes
// to CreateRun; a null one gets a neutral answer, such as no font, no features, or ligatures and
// kerning on.
class StyleClient : public CalyraStyleClientControl {
 public:
  // Identity, not equality: each piece has its own Style, so two pieces with the same settings
  // still do not match.
  bool StylesMatchForOutput(void* a, void* b) override { return a == b; }
  bool StylesMatchForShaping(void* a, void* b) override { return a == b; }
  bool StylesAllowKerning(void*, void*) override { return true; }
  ZuFontDict* GetStyleFont(void* style, float& h, float& v) override {
    Style* s = Of(style);
    if (!s) return nullptr;
    h = v = s->size;
    return s->font;
  }
  ZuFontDict* GetStyleComplementaryFont(void*, float&, float&) override { return nullptr; }
  unsigned short GetStyleLanguage(void* style) override {
    Style* s = Of(style);
    return s ? s->language : 0;
  }
  int GetStyleFeatureCount(void* style) override {
    Style* s = Of(style);
    return s ? int(s->features.size()) : 0;
  }
  void GetStyleFeature(void* style, int index, int& tag, int& choice) override {
    Style* s = Of(style);
    if (!s || index < 0 || index >= int(s->features.size())) return;
    tag = s->features[index].first;
    choice = s->features[index].second;
  }
  float GetStyleTracking(void*) override { return 0; }
  bool UseFontKerning(void* style, ZuFontDict*) override {
    Style* s = Of(style);
    return !s || s->fontKerning;
  }
  bool GetPairKerning(void*, int, void*, int, bool, float& x, float& y, ZuFontDict*,
                      ZuFontDict*) override {
    x = y = 0;
    return false;
  }
  // The font's own mark positioning where it has it, the library's
  // otherwise.
  int GetStyleDiacPosPolicy(void*) override { return 0xC0; }
  bool IsStyleMirroring(void*) override { return true; }
  ZuDigitSet GetStyleDigitSubstitution(void*) override { return ZuDigitSet(0); }
  bool AreStyleLigaturesEnabled(void* style) override {
    Style* s = Of(style);
    return !s || s->ligatures;
  }
  // Joins may take kashidas: only justification methods 2 and 3 insert
  // them.
  bool AreStyleKashidasEnabled(void*) override { return true; }
  int GetStyleCapitalization(void*) override { return 0; }
  int GetStyleBaselinePosition(void*) override { return 0; }
  void GetStyleDiacUserOffsets(void*, float& x, float& y) override { x = y = 0; }
  CalyraExceptionKind GetCharException(void*, unsigned int ch, int&, float&) override {
    if (ch == 0x20) return kCalyraExceptionWordSpace;
    if (ch == 0x09) return kCalyraExceptionTab;
    if (HiddenIgnorable(ch)) return kCalyraExceptionHidden;
    return kCalyraExceptionNone;
  }
  int GetAutoText(void*, int, unsigned int*, int) override { return 0; }
  float GetExceptionWidth(void*, int) override { return 0; }
  float GetLeftOpticalMargin(void*, int) override { return 0; }
  float GetRightOpticalMargin(void*, int) override { return 0; }
  float GetStyleSkew(void*) override { return 0; }
  bool GetAttributeValue(int classCode, int code, void*, void* buffer, int size) override {
    if (classCode == kZuAttrClassStyle && code == kZuAttrScriptFallback && size >= 1 &&
        fScriptFallback) {
      *static_cast<uint8_t*>(buffer) = 1;
      return true;
    }
    return false;
  }

  bool fScriptFallback = false;

 private:
  static Style* Of(void* style) { return static_cast<Style*>(style); }
};

// The reference host's client settings, with the script fallback decided
// per style: the style client turns it on for a line with fonts to fall
// back on.
class ShapeClientSettings : public zuhost::HostClientSettings {
 public:
  int GetClientData(int classCode, int code, void* buffer, int size) override {
    if (classCode != kZuSettingsClassAll || code != kZuSettingsCodeFallback || !buffer ||
        size < int(sizeof(ClientSwitchRecord)))
      return HostClientSettings::GetClientData(classCode, code, buffer, size);
    static_cast<ClientSwitchRecord*>(buffer)->fValue = 2;
    return 1;
  }
};

}  // namespace

// Reads from the front of s: a sign, a tag, a range in brackets, then = and a value, with only the
// tag required. "-liga[3:5]" gives value 0, start 3 and end 5. out is written only when the whole
// text has been read.
bool ParseFeature(std::string_view text, FeatureSpec* out, std::string* error) {
  FeatureSpec f;
  std::string_view s = text;
  auto fail = [&](const char* why) {
    *error = "bad feature \"" + std::string(text) + "\": " + why;
    return false;
  };
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    f.value = s[0] == '-' ? 0 : 1;
    s.remove_prefix(1);
  }
  bool quoted = !s.empty() && (s[0] == '\'' || s[0] == '"');
  if (quoted) {
    char q = s[0];
    size_t close = s.find(q, 1);
    if (close == std::string_view::npos || close > 5) return fail("unclosed tag");
    std::string_view t = s.substr(1, close - 1);
    for (size_t i = 0; i < t.size(); ++i) f.tag[i] = t[i];
    s.remove_prefix(close + 1);
  } else {
    size_t n = 0;
    // The cast matters because isalnum is undefined for a negative char. The tag stops at four
    // characters, so a fifth letter is left over and fails at the end as trailing.
    while (n < s.size() && n < 4 && (std::isalnum(static_cast<unsigned char>(s[n])) || s[n] == '_'))
      ++n;
    if (n == 0) return fail("no tag");
    for (size_t i = 0; i < n; ++i) f.tag[i] = s[i];
    s.remove_prefix(n);
  }
  if (!s.empty() && s[0] == '[') {
    size_t close = s.find(']');
    if (close == std::string_view::npos) return fail("unclosed range");
    std::string_view r = s.substr(1, close - 1);
    size_t colon = r.find(':');
    // "[3]" means one character, so it becomes 3 to 4; with a colon, an empty side keeps its
    // default.
    if (colon == std::string_view::npos) {
      if (!ParseUnsigned(r, &f.start)) return fail("bad range");
      f.end = f.start + 1;
    } else {
      std::string_view a = r.substr(0, colon), b = r.substr(colon + 1);
      if (!a.empty() && !ParseUnsigned(a, &f.start)) return fail("bad range start");
      if (!b.empty() && !ParseUnsigned(b, &f.end)) return fail("bad range end");
    }
    s.remove_prefix(close + 1);
  }
  if (!s.empty() && s[0] == '=') {
    s.remove_prefix(1);
    if (s == "on" || s == "true") {
      f.value = 1;
    } else if (s == "off" || s == "false") {
      f.value = 0;
    } else {
      unsigned v = 0;
      if (!ParseUnsigned(s, &v)) return fail("bad value");
      f.value = v;
    }
    s = {};
  }
  if (!s.empty()) return fail("trailing characters");
  *out = f;
  return true;
}

// Empty parts are skipped, so "liga,,kern" gives two features. On a bad part the ones read before
// it stay in out.
bool ParseFeatures(std::string_view text, std::vector<FeatureSpec>* out, std::string* error) {
  out->clear();
  while (!text.empty()) {
    size_t comma = text.find(',');
    std::string_view one = text.substr(0, comma);
    if (!one.empty()) {
      FeatureSpec f;
      if (!ParseFeature(one, &f, error)) return false;
      out->push_back(f);
    }
    // Leaving here is what ends the loop on the last part: npos + 1 wraps to 0, so remove_prefix
    // would take nothing away and the same part would be read again without end.
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return true;
}

bool DecodeUtf8(std::string_view text, std::vector<uint32_t>* out) {
  out->clear();
  // Smallest code point each length may carry, by number of extra bytes. C0 80 decodes to 0, below
  // 0x80, and is refused as overlong.
  static const uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
  size_t i = 0;
  while (i < text.size()) {
    uint8_t b = uint8_t(text[i]);
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + size_t(extra) >= text.size() + (extra == 0)) return false;
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or three
    // extra bytes. C3 A9 gives 3, then 3 << 6 | 0x29, which is U+00E9.
    uint32_t c = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      uint8_t t = uint8_t(text[i + size_t(k)]);
      if ((t >> 6) != 2) return false;
      c = (c << 6) | (t & 0x3F);
    }
    if (c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    out->push_back(c);
    i += size_t(extra) + 1;
  }
  return true;
}

// With paragraph 1 the base is right to left, 2 takes the direction of the first L, R or AL
// character, and any other value is left to right. With 2 and no such character the base stays 0.
std::vector<uint8_t> ResolveLevels(const std::vector<uint32_t>& text, int paragraph,
                                   uint8_t* baseLevel) {
  int n = int(text.size());
  std::vector<short> classes(n), resolved(n);
  std::vector<unsigned char> levels(n);
  int base = paragraph == 1 ? 1 : 0;
  for (int i = 0; i < n; ++i) {
    unsigned short cls = 0;
    int size = sizeof cls;
    ZuUDGetCharacterProperty(text[i], ZuUDBidiClass, &cls, &size);
    classes[i] = short(cls);
  }
  if (paragraph == 2) {
    for (short c : classes) {
      if (c == 1) break;                  // L
      if (c == 4 || c == 5) { base = 1; break; }  // R, AL
    }
  }
  if (n > 0)
    ZuDSResolveDirections(base ? kZuDSRightToLeft : 0, classes.data(), levels.data(),
                          resolved.data(), n, nullptr, ZuDSUC24Current);
  if (baseLevel) *baseLevel = uint8_t(base);
  return std::vector<uint8_t>(levels.begin(), levels.end());
}

int UnitsPerEm(ZuFontDict* font) {
  return font ? zuhost::HostFontAccess::FileOf(font)->UnitsPerEm() : 0;
}

std::string GlyphName(zuhost::HostFontAccess& access, ZuFontDict* font, int32_t glyph) {
  char buffer[128] = "";
  char* names[1] = {buffer};
  access.ZuGetGlyphNames(font, &glyph, 1, names, int(sizeof buffer));
  if (!buffer[0]) std::snprintf(buffer, sizeof buffer, "gid%d", int(glyph));
  return buffer;
}

Session::Session() {
  fAccess = new zuhost::HostFontAccess;
  auto* mp = new zuhost::HostMultiProcessing;
  auto* settings = new ShapeClientSettings;
  fMultiProcessing = mp;
  fSettings = settings;
  fContext = IZuFontContext::Create();
  if (!fContext) return;
  fContext->Init(fAccess, nullptr, nullptr, nullptr, mp);
  fContext->SetClientSettings(settings);
  // A composer reads the client switches of the library's font context
  // when it is made: ours, for that moment.
  IZuFontContext* global = ZuvariFontContext();
  ZuvariSetFontContext(fContext);
  if (IZuCalyraPool* pool = fContext->CalyraPool()) fComposer = pool->Create();
  ZuvariSetFontContext(global);
  if (fComposer) fComposer->SetFontContext(fContext);
}

Session::~Session() {
  // The composer goes back to its pool while the context that holds the pool still exists; the
  // context goes before the host objects it was given.
  if (fComposer && fContext && fContext->CalyraPool()) fContext->CalyraPool()->Delete(fComposer);
  if (fContext) IZuFontContext::Dispose(fContext);
  delete static_cast<ShapeClientSettings*>(fSettings);
  delete static_cast<zuhost::HostMultiProcessing*>(fMultiProcessing);
  delete fAccess;
}

ZuFontDict* Session::AddFontFile(const std::string& path) {
  fAccess->AddPath(path);  // a file read before adds nothing
  ZuFamilyList* list = fAccess->ZuNewFamilyList();
  ZuFontDict* found = nullptr;
  int families = list ? fAccess->ZuGetNumFamilies(list) : 0;
  for (int f = 0; f < families && !found; ++f) {
    ZuFamily* family = fAccess->ZuGetNthFamily(list, f);
    if (!family) continue;
    int fonts = fAccess->ZuGetNumFonts(family);
    for (int k = 0; k < fonts && !found; ++k) {
      ZuFontDict* font = fAccess->ZuGetNthFont(family, k);
      zuhost::FontFile* file = font ? zuhost::HostFontAccess::FileOf(font) : nullptr;
      if (file && file->Path() == path && file->FaceIndex() == 0) found = font;
    }
    // Runs even when the font has been found: found ends the loops only after the family is
    // disposed. The font is returned after that, so the code counts on it outliving its family and
    // list.
    fAccess->ZuDisposeFamily(family);
  }
  if (list) fAccess->ZuDisposeFamilyList(list);
  return found;
}

int Session::AddFontDirectory(const std::string& path) { return fAccess->AddPath(path); }

// Returns 0, or a non-zero status with error set. out is cleared first, so after a failure it
// holds no glyphs.
int Session::Compose(const LineSpec& line, ShapedLine* out, std::string* error) {
  *out = ShapedLine();
  IZuCalyra* c = fComposer;
  if (!c) {
    *error = "the library did not start";
    return -1;
  }
  int n = int(line.text.size());
  if (line.runs.empty() || line.runs[0].font == nullptr) {
    *error = "no font";
    return -1;
  }
  float size = line.size > 0 ? line.size : float(UnitsPerEm(line.runs[0].font));
  out->size = size;

  // One style a stretch of text with the same font and features: the runs
  // cut at every feature range's ends.
  std::vector<std::unique_ptr<Style>> styles;
  struct Piece {
    int start, end;
    Style* style;
  };
  std::vector<Piece> pieces;
  for (const RunSpec& run : line.runs) {
    // Feature ranges count from the run's start. For a run from 10 to 20 and a feature on [2:5], s
    // is 12 and e is 15, so the cuts 10, 12, 15, 20 make three pieces. The set sorts the cuts and
    // drops doubles.
    std::set<int> cuts = {run.start, run.end};
    for (const FeatureSpec& f : run.features) {
      long s = long(run.start) + long(f.start), e = f.end == ~0u ? run.end : long(run.start) + long(f.end);
      if (s > run.start && s < run.end) cuts.insert(int(s));
      if (e > run.start && e < run.end) cuts.insert(int(e));
    }
    std::vector<int> at(cuts.begin(), cuts.end());
    for (size_t k = 0; k + 1 < at.size(); ++k) {
      int a = at[k], b = at[k + 1];
      auto style = std::make_unique<Style>();
      style->font = run.font;
      style->size = size;
      style->language = line.language;
      // Keyed by tag, so a later feature in the run's list replaces an earlier one or a default.
      std::map<std::string, uint32_t> values;
      for (const char* t : kDefaultFeatures) values[t] = 1;
      for (const FeatureSpec& f : run.features) {
        long s = long(run.start) + long(f.start), e = f.end == ~0u ? run.end : long(run.start) + long(f.end);
        // Covering the whole piece is the right test, since cuts at both ends of each range mean
        // that a piece is never half inside one.
        if (s <= a && e >= b) values[f.tag] = f.value;
      }
      for (const auto& [tag, value] : values) {
        if (tag == "kern") {
          style->fontKerning = value != 0;
          continue;
        }
        // Has to come before the next line: a liga of 0 must still clear the flag, although the
        // feature itself is then left out of the list.
        if (tag == "liga") style->ligatures = value != 0;
        if (value == 0) continue;
        style->features.push_back({int(TagOf(tag.c_str())), int(value)});
      }
      if (!values.count("kern")) style->fontKerning = true;
      // Pieces point at the Style itself, which stays at the same address as styles grows because
      // the vector holds owning pointers.
      pieces.push_back({a, b, style.get()});
      styles.push_back(std::move(style));
    }
  }

  // The font information learns the fonts added since it last looked.
  if (fAccess->NumFonts() != fFontsKnown) {
    if (IZuFontInfo* info = fContext->Info()) info->BuildFromCurrentContext();
    fFontsKnown = fAccess->NumFonts();
  }
  StyleClient client;
  client.fScriptFallback = line.scriptFallback;
  // The client lives on this stack frame, so every return from here on first sets the composer's
  // client back to null.
  c->SetStyleClientControl(&client);
  c->SetFont(line.runs[0].font, size);
  int status = c->SetUnicodes(reinterpret_cast<const unsigned int*>(line.text.data()), n);
  std::vector<uint8_t> levels = line.levels;
  // Levels that the caller left out take the base level and surplus ones are cut, since SetLevels
  // is given no count.
  levels.resize(size_t(n), line.baseLevel);
  if (status == 0) status = c->SetLevels(line.baseLevel, levels.data());
  for (const Piece& p : pieces)
    if (status == 0) status = c->CreateRun(p.style, p.start, p.end - p.start);
  // Justified to the width, or with stops only composed (their leaders
  // come with a method).
  bool justifies = line.width > 0 || !line.tabs.empty();
  // One word holds the method in its low byte, the alignment in the bits of kZuJustAlignMask, and
  // lastAlign in the same bits moved down by two.
  ZuJustificationPolicy policy =
      justifies ? ZuJustificationPolicy(line.method & 0xFF) |
                      (line.align & kZuJustAlignMask) |
                      ((line.lastAlign & kZuJustAlignMask) >> 2)
                : 0;
  if (status == 0) status = c->SetJustification(policy, nullptr, line.width > 0 ? line.width : 0);
  // The leaders live until the composition is read back.
  std::vector<std::vector<unsigned int>> leaders;
  leaders.reserve(line.tabs.size());
  c->SetAutoTabs(line.autoTabInterval, line.autoTabOffset);
  for (const LineSpec::TabStop& t : line.tabs) {
    if (status != 0) break;
    leaders.emplace_back(t.leader.begin(), t.leader.end());
    // AddTabStop gets no length, so the leader is copied and closed with a zero. An empty leader
    // is passed as null instead.
    leaders.back().push_back(0);
    status = c->AddTabStop(t.type, t.position, t.alignChar,
                           t.leader.empty() ? nullptr : leaders.back().data());
  }
  if (status != 0) {
    c->SetStyleClientControl(nullptr);
    *error = "the composer refused the line (" + std::to_string(status) + ")";
    return status;
  }
  int shaped = c->DoShaping(1 | 2);
  if (shaped < 0) {
    c->SetStyleClientControl(nullptr);
    *error = "composition failed (" + std::to_string(shaped) + ")";
    return shaped;
  }
  out->width = c->GetWidth();
  out->target = line.width;
  out->badness = c->GetJustificationBadness();
  c->PrepareGlyphRuns(true);

  int count = c->GetNumStrikes();
  ZuRealGlyphPoint* s = c->GetStrikes();
  float* dxs = c->GetDiacXOffsets();
  float* dys = c->GetDiacYOffsets();
  SubstitutionLog& log = c->GetLog();
  std::vector<ZuFontDict*> fonts(size_t(count), line.runs[0].font);
  int runs = c->GetNumGlyphRuns();
  CalyraOutputRun* glyphRuns = c->GetGlyphRuns();
  for (int r = 0; r < runs; ++r) {
    float h = 0, v = 0;
    ZuFontDict* font = client.GetStyleFont(glyphRuns[r].fStyle, h, v);
    // A fallback run's font is the font information's default for its
    // script, as the composer chose it.
    if (glyphRuns[r].fCompIndex < 0) {
      // The script is folded into the negative index: -1 stands for script 0 and -5 for script 4.
      IZuFontInfo* info = fContext->Info();
      font = info ? info->GetDefaultFont(short(-1 - glyphRuns[r].fCompIndex)) : nullptr;
    }
    out->runs.push_back(glyphRuns[r]);
    out->runFonts.push_back(font);
    for (int g = glyphRuns[r].fStart; g < glyphRuns[r].fStart + glyphRuns[r].fCount && g < count; ++g)
      if (font && glyphRuns[r].fCompIndex <= 0) fonts[size_t(g)] = font;
  }
  for (int g = 0; g < count; ++g) {
    ShapedGlyph glyph;
    glyph.glyph = s[g].fGlyphID;
    // The glyph's first character: its start, or its end when the glyph
    // stands in a reversed (right-to-left) run, through ligatures.
    int leading = 0, trailing = 100;
    int first = log.OutputToInput(g, leading, 0), last = log.OutputToInput(g, trailing, 0);
    // In a right-to-left run the leading edge may map to 5 and the trailing one to 4; the smaller,
    // 4, is kept.
    SLPosition place(first < last ? first : last, 0);
    log.ToClusterBase(place);
    glyph.cluster = place.fIndex;
    glyph.x = s[g].fX;
    // Both vertical values change sign here, so they share one direction and the formatters can
    // add them.
    glyph.y = -s[g].fY;
    glyph.dx = dxs ? dxs[g] : 0;
    glyph.dy = -(dys ? dys[g] : 0);
    // The advance is the distance to the next glyph, or to the line's width for the last one, so
    // spacing added by the composer is included. Glyphs at 0 and 600 in a width of 1100 get 600
    // and 500.
    glyph.ax = (g + 1 < count ? s[g + 1].fX : out->width) - s[g].fX;
    glyph.font = fonts[size_t(g)];
    out->glyphs.push_back(glyph);
  }
  c->SetStyleClientControl(nullptr);
  return 0;
}

namespace {

// Halves round away from zero. At size 12 in a font of 1000 units per em, 6 becomes 500.
long Units(float v, float scale) { return std::lround(double(v) * scale); }

}  // namespace

// Writes [glyph=cluster@dx,dy+advance|...]. Each glyph is scaled by its own font, since a fallback
// font may have other units per em.
std::string FormatText(zuhost::HostFontAccess& access, const ShapedLine& line, bool names) {
  std::string text = "[";
  for (size_t i = 0; i < line.glyphs.size(); ++i) {
    const ShapedGlyph& g = line.glyphs[i];
    float scale = line.size > 0 ? float(UnitsPerEm(g.font)) / line.size : 1;
    if (i) text += "|";
    text += names ? GlyphName(access, g.font, g.glyph) : std::to_string(g.glyph);
    // Appended piece by piece: GCC 12 warns falsely about "=" + to_string().
    text += '=';
    text += std::to_string(g.cluster);
    long dx = Units(g.dx, scale), dy = Units(g.dy + g.y, scale);
    // Tested after rounding, so an offset of less than half a unit is left out like a zero one.
    if (dx || dy) {
      text += '@';
      text += std::to_string(dx);
      text += ',';
      text += std::to_string(dy);
    }
    text += '+';
    text += std::to_string(Units(g.ax, scale));
  }
  return text + "]";
}

// Unlike the text form, dx and dy are written even when zero, so each object has the same keys.
std::string FormatJson(zuhost::HostFontAccess& access, const ShapedLine& line, bool names) {
  std::string text = "[";
  for (size_t i = 0; i < line.glyphs.size(); ++i) {
    const ShapedGlyph& g = line.glyphs[i];
    float scale = line.size > 0 ? float(UnitsPerEm(g.font)) / line.size : 1;
    if (i) text += ",";
    text += "{\"g\":";
    text += names ? "\"" + GlyphName(access, g.font, g.glyph) + "\"" : std::to_string(g.glyph);
    text += ",\"cl\":" + std::to_string(g.cluster);
    text += ",\"dx\":" + std::to_string(Units(g.dx, scale));
    text += ",\"dy\":" + std::to_string(Units(g.dy + g.y, scale));
    text += ",\"ax\":" + std::to_string(Units(g.ax, scale));
    text += ",\"ay\":0}";
  }
  return text + "]";
}

}  // namespace zushape
