// Tab leaders: a tab whose stop carries a leader text becomes as many
// leader glyphs as fit in its width, repeated in turn and spread so that
// the last ends exactly at the tab's end. The tab glyph becomes those
// glyphs in the log; the strikes and every per-strike array that the
// replay does not keep in step grow with it here.
#include "composer/CalyraFont.h"
#include "composer/CalyraImpl.h"

namespace {
// Leader texts are short; a longer one is read this far.
constexpr int kMaxLeaderLength = 256;
}  // namespace

void CalyraImpl::InsertTabLeaders() {
  for (int e = fEffectiveTabStops.Size() - 1; e >= 0 && !Failed(); --e) {
    const unsigned int* leader = fEffectiveTabStops[e].GetLeader();
    int g = fEffectiveTabStops[e].GetGlyphPosition();
    int n = fStrikes.Size();
    // Only a tab glyph still at the index its stop recorded is filled.
    if (!leader || g < 0 || g >= n || g >= fJustificationData.Size() ||
        !fJustificationData[g].IsTabLike())
      continue;
    CalyraOutputRun run = RunAt(g);
    PrepareRun(run);
    if (Failed() || !fRunFont) continue;
    float room = GetWidth(g, 1);
    int k = 0;
    while (k < kMaxLeaderLength && leader[k] != 0) ++k;
    if (k == 0) continue;

    // The leader glyphs laid out from 0, with the space after them so that
    // the last one has an advance too.
    ZuVector<ZuRealGlyphPoint>& laid = GetTempStrikes(k + 1);
    if (laid.Size() != k + 1) {
      Fail(kZuErrNoMemory);
      return;
    }
    bool mapped = true;
    for (int j = 0; j < k && mapped; ++j) {
      int glyphs[2] = {-1, -1};
      mapped = fRunFont->GetGlyphID(leader[j], glyphs, 2) != 0 && glyphs[0] >= 0;
      laid[j] = ZuRealGlyphPoint{glyphs[0], 0, 0};
    }
    // A leader the font cannot show leaves the tab as it is.
    if (!mapped) continue;
    laid[k] = ZuRealGlyphPoint{fRunFont->GetSpaceGlyphID(), 0, 0};
    float pen[2] = {0, 0};
    GetGlyphLocations(laid.PeekArray(), k + 1, pen);
    auto advance = [&](int j) { return laid[j + 1].fX - laid[j].fX; };

    // How many fit; a glyph without a positive advance ends the filling.
    int m = 0;
    float used = 0;
    for (int j = 0;; j = (j + 1) % k) {
      float a = advance(j);
      if (!(a > 0) || used + a > room) break;
      used += a;
      ++m;
    }
    if (m == 0) continue;

    // Every array that follows the strikes one to one beyond the replay
    // gets room first, so that nothing can fail once the log has the
    // record.
    ZuVector<float>* floats[3] = {&fGlyphWidths, &fKernXOffsets, &fKernYOffsets};
    bool reserved = fStrikes.EnsureSpace(n + m - 1) == 0 &&
                   (fDistDiacShifts.Size() <= g ||
                    fDistDiacShifts.EnsureSpace(fDistDiacShifts.Size() + m - 1) == 0);
    for (ZuVector<float>* v : floats)
      reserved = reserved && (v->Size() <= g || v->EnsureSpace(v->Size() + m - 1) == 0);
    if (!reserved || fLog.RecordMultiple(m, g) != 0) {
      Fail(kZuErrNoMemory);
      return;
    }
    float x0 = GetXPosition(g), x = x0;
    for (int i = 0, j = 0; i < m; ++i, j = (j + 1) % k) {
      float a = advance(j);
      ZuRealGlyphPoint strike{laid[j].fGlyphID, x, laid[j].fY};
      if (i == 0) {
        fStrikes[g] = strike;
        if (g < fGlyphWidths.Size()) fGlyphWidths[g] = a;
      } else {
        fStrikes.Insert(strike, g + i);
        if (fGlyphWidths.Size() >= g + i) fGlyphWidths.Insert(a, g + i);
        for (ZuVector<float>* v : {&fKernXOffsets, &fKernYOffsets})
          if (v->Size() >= g + i) v->Insert(0.0f, g + i);
        if (fDistDiacShifts.Size() >= g + i)
          fDistDiacShifts.Insert(ZuKernPtAndKind(0, 0, 0), g + i);
      }
      x += a;
    }
    // The spare width spread between the leaders.
    if (m > 1) {
      float slack = x0 + room - x;
      for (int i = 1; i < m; ++i) fStrikes[g + i].fX += i * slack / (m - 1);
    }
  }
}
