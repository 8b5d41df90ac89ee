// Layout-engine calls shared by the reference host's tests and its
// benchmark: feature tags, the feature-info record, a substitution pass and
// a raw positioning pass. No test framework here, so the benchmark can use
// it too.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "ZuHostFontFile.h"
#include "zuvari/ZuOTFeatureInfo.h"

namespace hosttest {

// The substitution features other shaping engines apply to left-to-right
// Latin text, and the positioning features they apply to every script.
inline constexpr const char* kLatinSubstFeatures[] = {"rvrn", "ltra", "ltrm", "ccmp", "locl",
                                                      "rlig", "liga", "clig", "calt", "rclt"};
inline constexpr const char* kPosFeatures[] = {"curs", "dist", "kern", "mark", "mkmk", "abvm", "blwm"};

// A tag of up to four characters, padded with spaces.
inline ZuOTTag Tag(const std::string& s) {
  char t[5] = {' ', ' ', ' ', ' ', 0};
  for (size_t i = 0; i < 4 && i < s.size(); ++i) t[i] = s[i];
  return ZuMakeOTTag(t);
}

template <class List>
std::vector<ZuOTTag> Tags(const List& names) {
  std::vector<ZuOTTag> tags;
  for (const auto& n : names) tags.push_back(Tag(n));
  return tags;
}
inline std::vector<ZuOTTag> Tags(std::initializer_list<const char*> names) {
  return Tags<std::initializer_list<const char*>>(names);
}

// The font's glyphs of the characters of text, at the start of g (which has
// room for them).
inline void FillGlyphs(const zuhost::FontFile& font, const std::vector<uint32_t>& text,
                       std::vector<ZuRealGlyphPoint>& g) {
  for (size_t i = 0; i < text.size(); ++i) g[i] = {font.GlyphOf(text[i]), 0, 0};
}

// The feature record of one call; the tags and callbacks must outlive it.
// A null language leaves the language unset.
inline _t_ZuOTFeatureInfo FeatureInfo(uint16_t flags, const std::vector<ZuOTTag>& tags,
                                      const char* script, ZuOTCallbacks* cb,
                                      const char* language = "dflt") {
  _t_ZuOTFeatureInfo info{};
  info.fVersion = kZuOTFeatureInfoVersion;
  info.fFlags = flags;
  info.fTags = tags.data();
  info.fCount = int(tags.size());
  info.fScriptTag = script;
  info.fLanguageTag = language;
  info.fCallbacks = cb;
  return info;
}

// Substitutes over the first *count glyphs of g, with room for all of g;
// ranges empty: the whole array. Without callbacks nothing is reported.
inline int Substitute(const zuhost::FontFile& font, std::vector<ZuRealGlyphPoint>& g, int* count,
                      const std::vector<ZuOTTag>& tags, const char* script,
                      const std::vector<int>& ranges = {}, ZuOTCallbacks* cb = nullptr) {
  ZuOTCallbacks none{};
  _t_ZuOTFeatureInfo info = FeatureInfo(kZuOTSubstitute, tags, script, cb ? cb : &none);
  info.fRanges = ranges.empty() ? nullptr : ranges.data();
  int capacity = int(g.size());
  return font.Layout().Apply(g.data(), count, &capacity, &info, nullptr);
}

// Raw positions (font units) of count glyphs in logical order.
inline int PositionRaw(const zuhost::FontFile& font, const ZuRealGlyphPoint* g, int count,
                       const std::vector<ZuOTTag>& tags, const char* script, bool rtl,
                       std::vector<zuhost::ot::RawPosition>* out) {
  ZuOTCallbacks none{};
  _t_ZuOTFeatureInfo info =
      FeatureInfo(uint16_t(kZuOTPosition | (rtl ? kZuOTRightToLeft : 0)), tags, script, &none);
  return font.Layout().PositionRaw(g, count, &info, out);
}

// Shaping engines give marks no advance of their own.
inline void ZeroMarkAdvances(const zuhost::FontFile& font, const ZuRealGlyphPoint* g,
                             std::vector<zuhost::ot::RawPosition>& pos) {
  for (size_t i = 0; i < pos.size(); ++i)
    if (font.Layout().GlyphClass(g[i].fGlyphID) == 3) pos[i].xAdvance = 0;
}

}  // namespace hosttest
