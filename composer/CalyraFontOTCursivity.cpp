// Joining forms through the font's own form features: one substitution call
// per joining run with a form tag over each formed glyph and "calt" over the
// run, recorded in the composer's main log.
#include "composer/CalyraFontOT.h"

#include "composer/CalyraImpl.h"
#include "scripts/joining/ZuCursiveScript.h"

namespace {
constexpr ZuOTTag kCalt = ZuMakeOTTag("calt");
}  // namespace

int CalyraFontOT::CommitCursivity(CalyraImpl* impl) {
  if (!impl) return 0;
  auto* engine = dynamic_cast<ZuCursiveScript*>(impl->CurrentScriptObj());
  if (!engine || ProbeBasicSupport(impl->CurrentScript(), kSelJoiningForms) != kSupportFont)
    return CalyraFont::CommitCursivity(impl);
  int start = impl->CurrentRunStart();
  int count = impl->CurrentRunCount();
  ZuVector<int>& forms = impl->GetShapingBuffer();
  ZuVector<JustificationData>& records = impl->GetJustificationDataVector();
  int end = start + count;
  if (end > impl->GetNumStrikes()) end = impl->GetNumStrikes();
  if (start < 0 || count <= 0 || end <= start) return 0;
  ZuVector<int>& tags = impl->GetTempTags(count + 1);
  ZuVector<int>& ranges = impl->GetTempRanges(2 * count + 2);
  if (tags.Size() < count + 1 || ranges.Size() < 2 * count + 2) return 0;
  ZuRealGlyphPoint* strikes = impl->GetStrikes();
  int used = 0;
  for (int i = start; i < end && i - start < forms.Size(); ++i) {
    int form = forms[i - start];
    if (form == 0) continue;
    if (i < records.Size() && records[i].IsCursivityOverridden()) {
      // Forms the font lacks come from the override table, not by tag.
      CodeInfo* info = GetCodeInfo(impl->GetUnicode(i));
      int glyph = info ? GetCursivityOverride(info->GetGlyphCursivityOverride(), form) : -1;
      if (glyph != -1) strikes[i].fGlyphID = glyph;
      continue;
    }
    ZuOTTag tag = engine->CursivityFormToOTTag(form);
    if (tag == 0) continue;
    tags[used] = int(tag);
    ranges[2 * used] = ranges[2 * used + 1] = i;
    ++used;
  }
  tags[used] = int(kCalt);
  ranges[2 * used] = start;
  ranges[2 * used + 1] = end - 1;
  ++used;
  int oldCount = 0, oldLogSize = 0;
  int result = SubstituteInRun(impl, impl->GetLog(), tags.PeekArray(), nullptr,
                               ranges.PeekArray(), used, &LogAllNonSingleSubstitutionsCB, true,
                               oldCount, oldLogSize);
  return result == kZuOTOk ? impl->GetNumStrikes() - oldCount : 0;
}
