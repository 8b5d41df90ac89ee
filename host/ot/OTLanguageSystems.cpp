// Language systems: the script and language a call asks for, the features
// of a language system, and the feature questions of the layout object.
#include <algorithm>

#include "ot/OTApplier.h"

namespace zuhost::ot {

LangSys FindLangSys(const LayoutTable& table, uint32_t script, uint32_t language) {
  ScriptList scripts = table.Scripts();
  uint32_t n = scripts.Count();
  ScriptTable chosen;
  const uint32_t candidates[3] = {script, kDFLT, kdflt};
  // The break leaves only the inner loop. A script whose tag matches but whose table is empty
  // therefore does not end the search, and the next candidate is tried.
  for (uint32_t want : candidates) {
    for (uint32_t i = 0; i < n; ++i) {
      if (scripts.Tag(i) == want) {
        chosen = scripts.Script(i);
        break;
      }
    }
    if (!chosen.Empty()) break;
  }
  if (chosen.Empty()) return LangSys();
  // A language that is not listed, or whose table is empty, ends at the script's default language
  // system, which may be empty too.
  if (language != kdflt && language != 0) {
    uint32_t m = chosen.LangSysCount();
    for (uint32_t i = 0; i < m; ++i)
      if (chosen.LangSysTag(i) == language) {
        LangSys ls = chosen.LangSysAt(i);
        if (!ls.Empty()) return ls;
      }
  }
  return chosen.Default();
}

FeatureTable FindFeature(const LayoutTable& table, const LangSys& langSys, uint32_t tag) {
  if (langSys.Empty()) return FeatureTable();
  FeatureList features = table.Features();
  uint32_t nf = features.Count();
  // Feature indices come from the font and may lie beyond the feature list; those give an empty
  // table, like a wrong tag, and the search goes on.
  auto check = [&](uint16_t index) -> FeatureTable {
    if (index >= nf) return FeatureTable();
    if (features.Tag(index) != tag) return FeatureTable();
    return features.Feature(index);
  };
  uint16_t required = langSys.RequiredFeature();
  // 0xFFFF marks a language system without a required feature. A required one is tried first and
  // so wins over a listed feature with the same tag.
  if (required != 0xFFFF) {
    FeatureTable f = check(required);
    if (!f.Empty()) return f;
  }
  uint32_t n = langSys.FeatureCount();
  for (uint32_t i = 0; i < n; ++i) {
    FeatureTable f = check(langSys.FeatureIndex(i));
    if (!f.Empty()) return f;
  }
  return FeatureTable();
}

bool Layout::HasFeature(ZuOTTag feature, const char* script, const char* language) const {
  uint32_t s = FontTagOfString(script ? script : "DFLT");
  uint32_t l = language ? FontTagOfString(language) : kdflt;
  uint32_t f = FontTagOf(feature);
  for (const Span* t : {&fT.gsub, &fT.gpos}) {
    if (t->Empty()) continue;
    LayoutTable table{*t};
    // The script and language fallback is made for each table separately, so GSUB may use the
    // requested script while GPOS falls back to a default one.
    LangSys ls = FindLangSys(table, s, l);
    if (!FindFeature(table, ls, f).Empty()) return true;
  }
  return false;
}

void Layout::Features(const char* script, const char* language, std::vector<ZuOTTag>* out) const {
  out->clear();
  uint32_t s = FontTagOfString(script ? script : "DFLT");
  uint32_t l = language ? FontTagOfString(language) : kdflt;
  for (const Span* t : {&fT.gsub, &fT.gpos}) {
    if (t->Empty()) continue;
    LayoutTable table{*t};
    LangSys ls = FindLangSys(table, s, l);
    if (ls.Empty()) continue;
    FeatureList features = table.Features();
    uint32_t nf = features.Count();
    // The duplicate test covers the whole output, so a tag found in both GSUB and GPOS is listed
    // once, at its GSUB place.
    auto add = [&](uint16_t index) {
      if (index >= nf) return;
      ZuOTTag tag = ZuTagOf(features.Tag(index));
      if (std::find(out->begin(), out->end(), tag) == out->end()) out->push_back(tag);
    };
    if (ls.RequiredFeature() != 0xFFFF) add(ls.RequiredFeature());
    uint32_t n = ls.FeatureCount();
    for (uint32_t i = 0; i < n; ++i) add(ls.FeatureIndex(i));
  }
}

}  // namespace zuhost::ot
