/*
 * Maps characters to glyphs and runs the font's Arabic substitutions in a fixed order of stages,
 * remembering for each glyph which character it came from. Each stage gives the layout engine
 * CharTracker::Proc, whose events edit charOf in step with the glyph array. The joining forms are
 * worked out per character and looked up through charOf, so they still apply after earlier stages
 * have split or merged glyphs. The caller's vectors are written only if every stage succeeds.
 */
#include "ZuHostArabicShaper.h"

#include <string>

#include "ZuHostArabicJoining.h"
#include "ot/OTLayout.h"

namespace zuhost {

namespace {

ZuOTTag Tag(const char* t) {
  const char name[5] = {t[0], t[1], t[2], t[3], 0};
  return ZuMakeOTTag(name);
}

std::vector<ZuOTTag> Tags(std::initializer_list<const char*> names) {
  std::vector<ZuOTTag> t;
  for (const char* name : names) t.push_back(Tag(name));
  return t;
}

// One stage over the glyphs (ranges: two per tag, or none for the whole
// array), growing the array when the layout engine asks for room.
bool Stage(const ot::Layout& layout, std::vector<ZuRealGlyphPoint>& g, int* count,
           const std::vector<ZuOTTag>& tags, const std::vector<int>& ranges,
           CharTracker& tracker) {
  // Happens when no glyph takes the form being applied; that counts as success.
  if (tags.empty()) return true;
  ZuOTCallbacks cb{&CharTracker::Proc, nullptr, &tracker, 0};
  _t_ZuOTFeatureInfo info{};
  info.fVersion = kZuOTFeatureInfoVersion;
  info.fFlags = kZuOTSubstitute;
  info.fTags = tags.data();
  info.fCount = int(tags.size());
  info.fRanges = ranges.empty() ? nullptr : ranges.data();
  info.fScriptTag = "arab";
  info.fLanguageTag = "dflt";
  info.fCallbacks = &cb;
  int capacity = int(g.size());
  int result = layout.Apply(g.data(), count, &capacity, &info, nullptr);
  // The engine has put the size it needs in capacity. One retry is made with that room.
  if (result == 6 && capacity > int(g.size())) {
    g.resize(size_t(capacity));
    result = layout.Apply(g.data(), count, &capacity, &info, nullptr);
  }
  // If the lengths differ, charOf no longer matches the glyphs and the clusters built from it
  // would be wrong.
  return result == 0 && int(tracker.charOf.size()) == *count;
}

}  // namespace

int CharTracker::Proc(void* data, int index, int event, int count) {
  auto* t = static_cast<CharTracker*>(data);
  std::vector<int>& c = t->charOf;
  if (index < 0) return 0;
  switch (event) {
    case kZuOTEventMultiple:
      // A glyph replaced by several passes its character on to all of them: with charOf 0, 1, 2,
      // index 1 and count 3 give 0, 1, 1, 1, 2. A count of 0 removes the entry.
      if (size_t(index) >= c.size()) break;
      if (count == 0)
        c.erase(c.begin() + index);
      else if (count > 1)
        c.insert(c.begin() + index, size_t(count - 1), c[size_t(index)]);
      break;
    case kZuOTEventLigatureStart:
      if (count > 1) t->components.clear();
      t->components.push_back(index);
      break;
    case kZuOTEventLigatureEnd:
      t->components.push_back(index);
      // Goes from the last component down, so that erasing one does not shift those still to come,
      // and stops before the first. Components 2, 3 and 5 erase entries 5 and 3; entry 2 stays as
      // the ligature's character.
      for (size_t k = t->components.size(); k-- > 1;)
        if (size_t(t->components[k]) < c.size()) c.erase(c.begin() + t->components[k]);
      t->components.clear();
      break;
    default:
      break;
  }
  return 0;
}

bool SubstituteArabic(const FontFile& font, const std::vector<uint32_t>& text,
                      std::vector<ZuRealGlyphPoint>* glyphs, std::vector<int>* charOf) {
  const ot::Layout& layout = font.Layout();
  size_t n = text.size();
  // Spare room spares most growth: 10 characters get 56 places. The surplus is cut off at the end.
  std::vector<ZuRealGlyphPoint> g(n * 4 + 16);
  for (size_t i = 0; i < n; ++i) g[i] = {font.GlyphOf(text[i]), 0, 0};
  int count = int(n);
  CharTracker tracker;
  for (size_t i = 0; i < n; ++i) tracker.charOf.push_back(int(i));
  bool ok = Stage(layout, g, &count, Tags({"rvrn"}), {}, tracker) &&
            Stage(layout, g, &count, Tags({"stch", "rtla", "rtlm"}), {}, tracker) &&
            Stage(layout, g, &count, Tags({"ccmp", "locl"}), {}, tracker);
  std::vector<std::string> charForms = ArabicJoining::Debian().Forms(text);
  for (const char* form : {"isol", "fina", "medi", "init"}) {
    if (!ok) break;
    std::vector<ZuOTTag> formTags;
    // Built anew for each form, because the stage before may have changed the number of glyphs and
    // their indexes.
    std::vector<int> ranges;
    auto formOf = [&](int i) -> const std::string& {
      return charForms[size_t(tracker.charOf[size_t(i)])];
    };
    for (int i = 0; i < count;) {
      if (formOf(i) != form) {
        ++i;
        continue;
      }
      int j = i;
      while (j + 1 < count && formOf(j + 1) == form) ++j;
      // One tag per run, with the run's first and last glyph, both included. For glyphs of forms
      // "init", "medi", "medi", "fina", the "medi" pass adds one tag and the pair 1, 2.
      formTags.push_back(Tag(form));
      ranges.push_back(i);
      ranges.push_back(j);
      i = j + 1;
    }
    ok = Stage(layout, g, &count, formTags, ranges, tracker);
  }
  ok = ok && Stage(layout, g, &count, Tags({"rlig"}), {}, tracker) &&
       Stage(layout, g, &count, Tags({"rclt", "calt"}), {}, tracker) &&
       Stage(layout, g, &count, Tags({"mset", "liga", "clig"}), {}, tracker);
  if (!ok) return false;
  g.resize(size_t(count));
  *glyphs = std::move(g);
  *charOf = std::move(tracker.charOf);
  return true;
}

}  // namespace zuhost
