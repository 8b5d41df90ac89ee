// An internal queue's feature step: the nodes' glyphs go to the host's
// layout engine with one range per run of nodes that allow a feature, and
// the ligatures the host forms take their component nodes out of the queue.
#include <cstring>

#include "composer/CalyraFont.h"
#include "composer/CalyraFontOT.h"
#include "composer/CalyraImpl.h"
#include "composer/CalyraScript.h"
#include "scripts/indic/IndicProcessor.h"
#include "zuvari/ZuFontAccess.h"
#include "zuvari/ZuOTFeatureInfo.h"

namespace IndicProcessor {

int IndicApplyFeatureCB(void* clientData, int glyphIndex, int event, int count) {
  auto* queue = static_cast<InternalQueue*>(clientData);
  if (!queue || glyphIndex < 0 || glyphIndex >= queue->Length()) return 0;
  if (event == kZuOTEventLigatureStart) {
    // The first component stays and takes the ligature glyph; a count that
    // reaches past the queue is not the queue's ligature.
    if (count < 2 || count - 1 > queue->Length() - 1 - glyphIndex) return 0;
    Node* first = queue->GetNthItem(glyphIndex);
    for (int k = 0; k < count - 1; ++k) queue->Remove(first->GetNext());
  } else if (event == kZuOTEventMultiple && count == 0) {
    queue->Remove(queue->GetNthItem(glyphIndex));
  }
  return 0;
}

void InternalQueue::ApplyFeatures(int mask) {
  CalyraImpl* c = fComposer;
  if (!c || fCount == 0) return;
  ZuVector<int>& tags = c->GetTempTags(0);
  ZuVector<int>& ranges = c->GetTempRanges(0);
  mask &= kAllFeatures;
  for (int b = 0; b < kFeatureBitCount; ++b) {
    if (!(mask & (1 << b))) continue;
    int first = -1, pos = 0;
    for (Node* n = fSentinel.GetNext();; n = n->GetNext(), ++pos) {
      bool allowed = n != &fSentinel && n->IsFeatureAllowed(1 << b);
      if (allowed && first < 0) first = pos;
      if (!allowed && first >= 0) {
        if (tags.Append(int(gTags[b])) != 0 || ranges.Append(first) != 0 ||
            ranges.Append(pos - 1) != 0) {
          if (fPool) fPool->NoteFailure();
          return;
        }
        first = -1;
      }
      if (n == &fSentinel) break;
    }
  }
  if (tags.Size() == 0) return;

  CalyraFont* font = c->GetCalyraFont();
  IZuFontAccess* access = c->Access();
  if (!font || !access || !font->GetInstance()) return;
  int length = fCount;
  ZuVector<ZuRealGlyphPoint>& glyphs = c->GetTempStrikes(length);
  ZuVector<uint8_t>& attribs = c->GetTempChangeAttribs(length);
  if (glyphs.Size() < length || attribs.Size() < length) {
    if (fPool) fPool->NoteFailure();
    return;
  }
  int i = 0;
  for (Node* n = fSentinel.GetNext(); n != &fSentinel; n = n->GetNext(), ++i) {
    glyphs[i] = ZuRealGlyphPoint{n->GetGlyphID(), 0, 0};
    attribs[i] = 0;
  }
  IZuScript* engine = c->CurrentScriptObj();
  if (!engine) engine = fScript;
  ZuOTCallbacks callbacks{&IndicApplyFeatureCB, nullptr, this, 0};
  _t_ZuOTFeatureInfo info;
  std::memset(&info, 0, sizeof info);
  info.fVersion = kZuOTFeatureInfoVersion;
  info.fFlags = kZuOTSubstitute;
  info.fTags = reinterpret_cast<const ZuOTTag*>(tags.PeekArray());
  info.fCount = tags.Size();
  info.fChangeAttribs = attribs.PeekArray();
  info.fRanges = ranges.PeekArray();
  info.fScriptTag = engine ? engine->GetOTScriptTag() : "DFLT";
  info.fLanguageTag = CalyraFontOT::GetLanguageTag(c->CurrentLanguage());
  info.fCallbacks = &callbacks;
  int count = length, capacity = length;
  int result = access->ZuApplyOTFeatures(font->GetInstance(), glyphs.PeekArray(), &count,
                                         &capacity, &info, nullptr);
  // The callback has taken the ligatures' components out; the rest pair
  // with the glyphs the host left, never past either count. A failed call
  // left the array as it was.
  if (result != kZuOTOk) return;
  int copy = count < fCount ? count : fCount;
  if (copy > length) copy = length;
  i = 0;
  for (Node* n = fSentinel.GetNext(); n != &fSentinel && i < copy; n = n->GetNext(), ++i)
    n->SetGlyphID(glyphs[i].fGlyphID);
}

}  // namespace IndicProcessor
