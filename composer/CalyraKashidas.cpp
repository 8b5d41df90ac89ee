// Kashidas: tatweel glyphs inserted into cursive joins to lengthen Arabic
// words. Method 2 spreads them evenly over the joins of each word; method 3
// gives each word one lengthening, a stretched pair ("strr" before the
// join, "strl" after it) where the font has one, else kashidas, at the
// joins of one connection class at a time.
#include <cmath>

#include "composer/CalyraFont.h"
#include "composer/CalyraImpl.h"

namespace {

// More kashidas than this in one join is no width a line asks for.
constexpr float kMaxKashidasPerJoin = 4096;
// A trial loop that marks no join consumed ends; this bounds it besides.
constexpr int kMaxTrialPasses = 64;

ZuOTTag Tag(const char (&s)[5]) { return ZuMakeOTTag(s); }

}  // namespace

float CalyraImpl::InsertKashida(int glyph, float width, int i, float amount) {
  int n = fStrikes.Size();
  // No glyph to insert (a font without U+0640, a record that never had
  // one), a width that is not a length, or an index outside the line.
  if (glyph < 0 || !(width > 0) || !std::isfinite(width) || !std::isfinite(amount) || i < 0 ||
      i >= n)
    return 0;
  float whole = std::trunc(amount / width);
  if (!(whole >= 1) || whole > kMaxKashidasPerJoin) return 0;
  int count = int(whole);
  float rest = amount - whole * width;
  int partial = rest > 0 ? 1 : 0;
  int total = count + partial;

  // Room first in every array that follows the strikes one to one beyond
  // the replay, so that nothing can fail once the log has the record.
  bool reserved = fStrikes.EnsureSpace(n + total) == 0;
  ZuVector<float>* floats[3] = {&fGlyphWidths, &fKernXOffsets, &fKernYOffsets};
  for (ZuVector<float>* v : floats)
    reserved = reserved && (v->Size() < i || v->EnsureSpace(v->Size() + total) == 0);
  reserved = reserved && (fDistDiacShifts.Size() < i ||
                          fDistDiacShifts.EnsureSpace(fDistDiacShifts.Size() + total) == 0);
  if (!reserved) {
    Fail(kZuErrNoMemory);
    return 0;
  }
  int err = fLog.RecordMultiple(total + 1, i);
  if (err != 0) {
    if (err == kZuErrNoMemory) Fail(err);
    return 0;
  }
  ZuRealGlyphPoint strike{glyph, fStrikes[i].fX, fStrikes[i].fY};
  float step = partial ? rest : width;
  for (int k = 0; k < total; ++k) {
    fStrikes.Insert(strike, i + k);
    float advance = k == 0 ? step : width;
    if (fGlyphWidths.Size() >= i + k) fGlyphWidths.Insert(advance, i + k);
    for (ZuVector<float>* v : {&fKernXOffsets, &fKernYOffsets})
      if (v->Size() >= i + k) v->Insert(0.0f, i + k);
    if (fDistDiacShifts.Size() >= i + k) fDistDiacShifts.Insert(ZuKernPtAndKind(0, 0, 0), i + k);
  }
  // The first kashida stands where glyph i stood and is the partial one.
  for (int k = 1; k < total; ++k) {
    fStrikes[i + k].fX += step;
    step += width;
  }
  HorizontalShift(i + total, step);
  // The tab glyphs after the join are further on.
  for (int e = 0; e < fEffectiveTabStops.Size(); ++e) {
    int g = fEffectiveTabStops[e].GetGlyphPosition();
    if (g >= i) fEffectiveTabStops[e].SetGlyphPosition(g + total);
  }
  return step;
}

void CalyraImpl::ApplyEvenKashidasWordBased() {
  bool endsWithTab = false;
  float extra = ComputeExtra(endsWithTab);
  if (!(extra > 0) || fStretchableCount == 0) return;
  int start = fTabAreaStart < 0 ? 0 : fTabAreaStart;
  int end = fTabAreaStart + fTabAreaLength - fTabAreaTrailing;
  if (end > fJustificationData.Size()) end = fJustificationData.Size();
  if (end > fStrikes.Size()) end = fStrikes.Size();
  // Words from the end of the area backwards: insertions move only what
  // follows them, so the indices still to visit stay valid.
  for (int e = end - 1; e >= start && !Failed();) {
    if (IsWordBreak(e)) {
      --e;
      continue;
    }
    int s = e, last = e;
    WordAround(e, start, end, s, last);
    int count = 0;
    float widest = fJustificationData[e].fKashidaWidth;
    for (int j = s; j <= e; ++j) {
      if (IsLengthenableJoin(j)) ++count;
      if (fJustificationData[j].fKashidaWidth > widest) widest = fJustificationData[j].fKashidaWidth;
    }
    if (count != 0) {
      float share = (GetDeltaIdealWidth(s, e + 1) - GetDeltaWidth(s, e + 1)) / count;
      if (share >= widest)
        for (int j = e; j >= s && !Failed(); --j)
          if (IsLengthenableJoin(j)) {
            const JustificationData& record = fJustificationData[j];
            InsertKashida(record.fKashidaGlyph, record.fKashidaWidth, j, share);
          }
    }
    e = s - 1;
  }
  if (!endsWithTab) fWidthWithoutTrailing = fWidth - fTrailingWidth;
  SyncInput(0);
}

void CalyraImpl::ApplyKashidasForNaskh(int kashidaClass) {
  bool endsWithTab = false;
  float extra = ComputeExtra(endsWithTab);
  if (!(extra > 0) || fStretchableCount == 0) return;
  const int c = kashidaClass;
  int start = fTabAreaStart < 0 ? 0 : fTabAreaStart;
  int end = fTabAreaStart + fTabAreaLength - fTabAreaTrailing;
  if (end > fJustificationData.Size()) end = fJustificationData.Size();
  if (end > fStrikes.Size()) end = fStrikes.Size();
  const ZuOTTag strr = Tag("strr"), strl = Tag("strl");
  auto chosen = [&](int i) { return IsLengthenableJoin(i) && fJustificationData[i].fConnection == c; };

  // One join per word: the last of class c in logical order; every other
  // lengthenable join of the word is consumed.
  fJustificationFeatures.Clear();
  int candidates = 0;
  for (int i = end - 1; i >= start; --i) {
    if (!chosen(i)) continue;
    ++candidates;
    fJustificationFeatures.Add(int(strl), 1, i, i);
    int p = i - 1;
    while (p > 0 && fJustificationData[p].fCharType == kCalyraCharMark) --p;
    if (p >= 0) fJustificationFeatures.Add(int(strr), 1, p, p);
    int s = i, e = i;
    WordAround(i, start, end, s, e);
    for (int j = s; j <= e; ++j)
      if (j != i && IsLengthenableJoin(j))
        fJustificationData[j].fConnection = JustificationData::kConnectionConsumed;
    i = s;
  }

  if (candidates != 0 && BeginJustificationTrial()) {
    const ZuRealGlyphPoint* saved = fSavedStrikes.PeekArray();
    SubstitutionLog trialLog;
    bool changed = false;
    for (int pass = 0; pass < kMaxTrialPasses && !Failed(); ++pass) {
      float keptWidth = fWidth, keptWithout = fWidthWithoutTrailing;
      bool modified = false;
      trialLog.Reset();
      trialLog.SetInputCount(fStrikes.Size());
      trialLog.SetOutputCount(fStrikes.Size());
      if (ApplyJustificationFeatures(trialLog, true)) changed = true;
      auto previousLetter = [&](int i) {
        int p = i - 1;
        while (p > 0 && fJustificationData[p].fConnection == JustificationData::kConnectionMark) --p;
        return p;
      };
      auto same = [&](int i) { return fStrikes[i].fGlyphID == saved[i].fGlyphID; };
      if (changed) {
        // A pair of which the font changed one glyph only is no stretched
        // pair: both glyphs go back and the join is consumed. The area's
        // last glyph too: a half pair there would otherwise stay, with a
        // kashida beside it.
        for (int i = start + 1; i < end; ++i) {
          if (!chosen(i)) continue;
          int p = previousLetter(i);
          if (p < 0 || same(p) == same(i)) continue;
          fStrikes[p].fGlyphID = saved[p].fGlyphID;
          fStrikes[i].fGlyphID = saved[i].fGlyphID;
          fJustificationData[i].fConnection = JustificationData::kConnectionConsumed;
          fJustificationFeatures.Remove(p, i, 0);
          modified = true;
        }
        ComputeBasePositions(false, fTabAreaStart);
      }

      float remaining = fJustificationWidth - keptWithout;
      float growth = fWidthWithoutTrailing - keptWithout;
      for (int i = start; i < end; ++i)
        if (chosen(i) && same(i)) growth += fJustificationData[i].fDoubleKashidaWidth;
      int n = fSavedStrikes.Size();
      for (int i = end - 1; i >= start && !Failed(); --i) {
        if (!chosen(i)) continue;
        const JustificationData& record = fJustificationData[i];
        bool kashida = same(i);
        int p = -1;
        float amount;
        if (kashida) {
          amount = record.fDoubleKashidaWidth;
        } else {
          p = previousLetter(i);
          if (p < 0) p = 0;
          float newNext = i + 1 < n ? fStrikes[i + 1].fX : fWidth;
          float oldNext = i + 1 < n ? saved[i + 1].fX : keptWidth;
          amount = (newNext - fStrikes[p].fX) - oldNext + saved[p].fX;
        }
        if (growth <= fWordShrinkCapacity + remaining) {
          if (kashida) InsertKashida(record.fKashidaGlyph, record.fKashidaWidth, i, amount);
        } else {
          float d = GetIdealXPosition(i) - saved[i].fX - remaining;
          if (amount <= fWordShrinkCapacity + remaining && std::fabs(d) > std::fabs(d + amount)) {
            if (kashida) InsertKashida(record.fKashidaGlyph, record.fKashidaWidth, i, amount);
            remaining -= amount;
          } else if (!kashida) {
            float shift = fStrikes[p].fX - saved[p].fX;
            for (int k = p; k <= i; ++k) {
              fStrikes[k].fGlyphID = saved[k].fGlyphID;
              fStrikes[k].fX = saved[k].fX + shift;
              fStrikes[k].fY = saved[k].fY;
            }
            for (int k = i + 1; k < fStrikes.Size(); ++k) fStrikes[k].fX -= amount;
            fJustificationFeatures.Remove(p, i, 0);
            fJustificationData[i].fConnection = JustificationData::kConnectionConsumed;
            fWidth -= amount;
            modified = true;
          }
        }
        growth -= amount;
      }
      if (!modified) break;
      UndoJustificationTrial();
    }
  }
  fWidthWithoutTrailing = fWidth - fTrailingWidth;
  SyncInput(0);
}
