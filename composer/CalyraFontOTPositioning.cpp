// Positioning through the font's own tables: kerning inside an output run,
// cursive attachment and mark attachment, each one positioning call of the
// host's layout engine on a copy of the strikes. What the host leaves in the
// copy (each glyph's accumulated offset in em from its natural pen position)
// becomes kerning offsets, kern points and mark offsets. Without the table
// the base class's placement runs.
#include <cmath>
#include <cstring>

#include "composer/CalyraFeatureSet.h"
#include "composer/CalyraFontOT.h"
#include "composer/CalyraImpl.h"
#include "composer/CalyraScript.h"

namespace {

const ZuOTTag kMark = ZuMakeOTTag("mark"), kMkmk = ZuMakeOTTag("mkmk"),
              kPalt = ZuMakeOTTag("palt"), kKern = ZuMakeOTTag("kern"),
              kDist = ZuMakeOTTag("dist"), kCurs = ZuMakeOTTag("curs");

float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

// The client data of the mark call's positioning procedure.
struct MarkHolderData {
  CalyraFontOT* fFont;
  CalyraImpl* fComposer;
  ZuFindComponentMarkHolderProc fProc;
};

int myZuOTFeatureGPOSCallBack(void* clientData, int glyphIndex, int* result) {
  auto* data = static_cast<MarkHolderData*>(clientData);
  if (!data || !result) return 0;
  *result = data->fProc ? data->fProc(data->fFont, data->fComposer, glyphIndex) : 0;
  return 0;
}

const ZuOTCallbacks kMarkCallbacks = {nullptr, myZuOTFeatureGPOSCallBack, nullptr, 0};

// The client data of the cursive call.
struct FontAndComposer {
  CalyraFontOT* fFont;
  CalyraImpl* fComposer;
};

// The scratch strikes, zeroed, with the glyph IDs of [start, end) copied in
// at their own places; false when there is no room.
bool ScratchWithRun(CalyraImpl* impl, int start, int end, ZuRealGlyphPoint*& copy) {
  int n = impl->GetNumStrikes();
  ZuVector<ZuRealGlyphPoint>& temp = impl->GetTempStrikes();
  if (temp.Size() < n) return false;
  copy = temp.PeekArray();
  if (n > 0) std::memset(copy, 0, sizeof(ZuRealGlyphPoint) * size_t(n));
  ZuRealGlyphPoint* s = impl->GetStrikes();
  for (int i = start; i < end; ++i) copy[i].fGlyphID = s[i].fGlyphID;
  return true;
}

// The glyphs the host left must be those it was given.
bool SameGlyphs(const ZuRealGlyphPoint* a, const ZuRealGlyphPoint* b, int count) {
  for (int i = 0; i < count; ++i)
    if (a[i].fGlyphID != b[i].fGlyphID) return false;
  return true;
}

}  // namespace

_t_ZuOTFeatureInfo CalyraFontOT::Block(CalyraImpl* impl, bool rtl, const ZuOTTag* tags,
                                        int count, uint8_t* changes, const int* ranges,
                                        ZuOTCallbacks* callbacks) {
  IZuScript* engine = impl->CurrentScriptObj();
  _t_ZuOTFeatureInfo info;
  std::memset(&info, 0, sizeof info);
  info.fVersion = kZuOTFeatureInfoVersion;
  info.fFlags = uint16_t(kZuOTPosition | (rtl ? kZuOTRightToLeft : 0));
  info.fTags = tags;
  info.fCount = count;
  info.fChangeAttribs = changes;
  info.fRanges = ranges;
  info.fScriptTag = engine ? engine->GetOTScriptTag() : GetScriptTag(impl->CurrentScript());
  info.fLanguageTag = GetLanguageTag(impl->CurrentLanguage());
  info.fCallbacks = callbacks;
  return info;
}

void CalyraFontOT::ApplyOnCopy(IZuFontAccess* access, CalyraImpl* impl, ZuRealGlyphPoint* copy,
                               int n, _t_ZuOTFeatureInfo& info) {
  float origin[2] = {impl->GetWidth(), 0};
  int count = n, capacity = n;
  ZuRealGlyphPoint* s = impl->GetStrikes();
  int start = impl->CurrentRunStart(), end = start + impl->CurrentRunCount();
  access->ZuApplyOTFeatures(fInstance, copy, &count, &capacity, &info, origin);
  // A host that changed the count or a glyph failed: no offsets, no
  // attachments.
  bool failed = count != n;
  for (int i = start; i < end && !failed; ++i) failed = copy[i].fGlyphID != s[i].fGlyphID;
  if (!failed) return;
  for (int i = 0; i < n; ++i) copy[i].fX = copy[i].fY = 0;
  if (info.fChangeAttribs) std::memset(info.fChangeAttribs, 0, size_t(n));
  if (info.fPlacements)
    for (int k = 0; k < 2 * n; ++k) info.fPlacements[k] = std::nanf("");
}

void CalyraFontOT::GetOneRunKerning(CalyraImpl* impl, CalyraOutputRun& run) {
  IZuFontAccess* access = Access();
  if (!impl) return;
  int n = impl->GetNumStrikes();
  int start = run.fStart, count = run.fCount;
  if (start < 0 || count <= 0 || start + count > n || !access || !fInstance) {
    CalyraFont::GetOneRunKerning(impl, run);
    return;
  }
  int end = start + count;
  CalyraStyleClientControl* client = impl->GetStyleClientControl();
  IZuScript* engine = impl->CurrentScriptObj();
  const char* scriptTag = engine ? engine->GetOTScriptTag() : GetScriptTag(impl->CurrentScript());
  const char* languageTag = GetLanguageTag(run.fLanguage);
  bool fontKerning = ProbeKern(scriptTag, languageTag) && client &&
                     client->UseFontKerning(run.fStyle, fDict);

  CalyraFeatureSet& features = impl->GetFeatureSet();
  int room = features.Count() + 3;
  ZuVector<int>& tags = impl->GetTempTags(room);
  ZuVector<int>& choices = impl->GetTempChoiceIndexes(room);
  ZuVector<int>& ranges = impl->GetTempRanges(2 * room);
  ZuVector<uint8_t>& changes = impl->GetTempChangeAttribs(count);
  if (tags.Size() < room || choices.Size() < room || ranges.Size() < 2 * room ||
      changes.Size() < count || impl->SaveStrikes2() != 0) {
    CalyraFont::GetOneRunKerning(impl, run);
    return;
  }
  int used = 0;
  auto add = [&](ZuOTTag tag, int choice, int first, int last) {
    tags[used] = int(tag);
    choices[used] = choice;
    ranges[2 * used] = first;
    ranges[2 * used + 1] = last;
    ++used;
  };
  for (int k = 0; k < features.Count(); ++k) {
    const CalyraFeature& f = features[k];
    if (f.fLast < start || f.fFirst >= end) continue;
    if (f.fTag == kMark || f.fTag == kMkmk || f.fTag == kPalt ||
        (fontKerning && f.fTag == kKern))
      continue;
    add(f.fTag, f.fChoice, f.fFirst < start ? 0 : f.fFirst - start,
        f.fLast >= end ? count - 1 : f.fLast - start);
  }
  add(kDist, kZuOTChoiceDefault, 0, count - 1);
  if (fontKerning) {
    add(kKern, kZuOTChoiceDefault, 0, count - 1);
    add(kPalt, kZuOTChoiceDefault, 0, count - 1);
  }

  // The host reads offsets from zero: the pen positions of the strikes must
  // not be taken for kerning.
  ZuRealGlyphPoint* s = impl->GetStrikes();
  for (int i = start; i < end; ++i) s[i].fX = s[i].fY = 0;
  std::memset(changes.PeekArray(), 0, size_t(count));
  float origin[2] = {0, 0};
  int c = count, capacity = count;
  ZuOTCallbacks callbacks = {nullptr, nullptr, nullptr, 0};
  _t_ZuOTFeatureInfo info;
  std::memset(&info, 0, sizeof info);
  info.fVersion = kZuOTFeatureInfoVersion;
  info.fFlags = uint16_t(kZuOTPosition | ((impl->CurrentLevel() & 1) ? kZuOTRightToLeft : 0));
  info.fTags = reinterpret_cast<const ZuOTTag*>(tags.PeekArray());
  info.fCount = used;
  info.fChoices = choices.PeekArray();
  info.fChangeAttribs = changes.PeekArray();
  info.fRanges = ranges.PeekArray();
  info.fScriptTag = scriptTag;
  info.fLanguageTag = languageTag;
  info.fCallbacks = &callbacks;
  // Each glyph's own placement, zero unless the host reports it.
  ZuVector<float>& placementRoom = impl->GetTempPlacements(2 * count);
  float* placements = placementRoom.Size() >= 2 * count ? placementRoom.PeekArray() : nullptr;
  if (placements) std::memset(placements, 0, sizeof(float) * size_t(2 * count));
  info.fPlacements = placements;
  int result = access->ZuApplyOTFeatures(fInstance, s + start, &c, &capacity, &info, origin);
  const ZuRealGlyphPoint* saved = impl->GetSavedStrikes2();
  if ((result != kZuOTOk && result != kZuOTNoTable) || c != count ||
      !SameGlyphs(s + start, saved + start, count)) {
    impl->RestoreStrikes2(start);
    CalyraFont::GetOneRunKerning(impl, run);
    return;
  }

  ZuKernPtAndKind* points = impl->GetDistDiacShifts();
  int pointCount = impl->GetDistDiacShiftCount();
  const uint8_t* change = changes.PeekArray();
  float hs = impl->GetHSize(), vs = impl->GetVSize();
  int previous = -1;
  bool baseSeen = false;
  float lastX = 0, lastY = 0;
  // A glyph the run was widened by belongs to the next run, whose own call
  // gives its placement.
  int ownEnd = impl->CurrentRunStart() + impl->CurrentRunCount();
  // The pen part of a base's offset, which its marks share; its placement
  // is kept as a kern point and drawn as its own offset.
  float baseX = 0, baseY = 0, basePlaceX = 0, basePlaceY = 0;
  for (int i = start; i < end; ++i) {
    float kx = 0, ky = 0;
    s[i].fX = Finite(s[i].fX);
    s[i].fY = Finite(s[i].fY);
    float penX = s[i].fX, penY = s[i].fY;
    if (!IsMark(s[i].fGlyphID)) {
      float ox = placements ? Finite(placements[2 * (i - start)]) : 0;
      float oy = placements ? Finite(placements[2 * (i - start) + 1]) : 0;
      basePlaceX = basePlaceY = 0;
      if ((ox != 0 || oy != 0) && i < pointCount && (i < ownEnd || i == start)) {
        points[i] = ZuKernPtAndKind(ox, oy, ZuKernPtAndKind::kPlacement);
        penX -= ox;
        penY -= oy;
        basePlaceX = ox;
        basePlaceY = oy;
      }
      baseX = penX;
      baseY = penY;
      if (!fontKerning && previous >= 0 && client) {
        float x = 0, y = 0;
        if (client->GetPairKerning(run.fStyle, s[previous].fGlyphID, nullptr, s[i].fGlyphID,
                                   run.fLevel & 1, x, y, fDict, nullptr)) {
          kx = Finite(x);
          ky = Finite(y);
        }
      }
      if (previous >= 0) baseSeen = true;
      previous = i;
    } else {
      uint8_t bit = change[i - start] & kZuOTChangeMarkOnBase   ? kZuOTChangeMarkOnBase
                    : change[i - start] & kZuOTChangeMarkOnMark ? kZuOTChangeMarkOnMark
                                                                : 0;
      if (bit && i < pointCount) {
        float px = i > start ? s[i - 1].fX : 0, py = i > start ? s[i - 1].fY : 0;
        points[i] = ZuKernPtAndKind(s[i].fX - px, s[i].fY - py, bit);
      }
      if (previous >= 0) {
        s[i].fX = s[previous].fX;
        // A mark the call did not attach stands where the call left it:
        // after its base's changed advance, with its own moves (a
        // subjoined form the font's "dist" or "kern" places). An attached
        // one keeps its base's pen, its attachment being its kern point;
        // before the run's second base a mark gets no kerning at all.
        // The base's own placement is left out: the mark follows it as
        // an offset, as every mark after a placed base does.
        if (bit || !baseSeen) {
          penX = baseX;
          penY = baseY;
        } else {
          penX -= basePlaceX;
          penY -= basePlaceY;
        }
      }
    }
    float px = penX * hs, py = penY * vs;
    kx += px - lastX;
    ky += py - lastY;
    if (baseSeen) impl->SetKernOffsets(i, kx, ky);
    lastX = px;
    lastY = py;
  }
  impl->RestoreStrikes2(start);
  PositionCursivity(impl);
}

void CalyraFontOT::PositionCursivity(CalyraImpl* impl) {
  IZuFontAccess* access = Access();
  if (!impl || !access || !fInstance) return;
  if (ProbeBasicSupport(impl->CurrentScript(), kSelCursiveAttachment) != kSupportFont) return;
  int n = impl->GetNumStrikes();
  int start = impl->CurrentRunStart(), end = start + impl->CurrentRunCount();
  if (start < 0 || end > n || end <= start) return;
  // One glyph more than the strikes: the record after the run's last glyph
  // tells that glyph's advance change.
  int m = n + 1;
  uint8_t* changes = impl->GetChanges(m);
  ZuVector<ZuRealGlyphPoint>& temp = impl->GetTempStrikes(m);
  ZuVector<float>& placementRoom = impl->GetTempPlacements(2 * m);
  if (!changes || temp.Size() < m) return;
  ZuRealGlyphPoint* copy = temp.PeekArray();
  std::memset(copy, 0, sizeof(ZuRealGlyphPoint) * size_t(m));
  ZuRealGlyphPoint* s = impl->GetStrikes();
  for (int i = start; i < end; ++i) copy[i].fGlyphID = s[i].fGlyphID;
  std::memset(changes, 0, size_t(m));
  // A host that reports no placements leaves them not-a-number.
  float* placements = placementRoom.Size() >= 2 * m ? placementRoom.PeekArray() : nullptr;
  if (placements)
    for (int k = 0; k < 2 * m; ++k) placements[k] = std::nanf("");
  int range[2] = {start, end - 1};
  FontAndComposer pair{this, impl};
  ZuOTCallbacks callbacks = {nullptr, nullptr, &pair, 0};
  _t_ZuOTFeatureInfo info = Block(impl, impl->CurrentLevel() & 1, &kCurs, 1, changes, range,
                                  &callbacks);
  info.fPlacements = placements;
  ApplyOnCopy(access, impl, copy, m, info);

  bool reported = false;
  for (int i = start; i < end && placements && !reported; ++i)
    reported = !std::isnan(placements[2 * i]) && !std::isnan(placements[2 * i + 1]);
  if (reported) {
    CursiveFromPlacements(impl, copy, placements, start, end);
    return;
  }

  // The host leaves accumulated offsets, as for kerning: each glyph's
  // change from the glyph before it becomes its kerning offset, added to
  // the kerning already there (kerning offsets accumulate). Marks follow
  // their base and are passed over. After the run the line comes back to
  // its baseline; the advance changes stay.
  JustificationData* records = impl->GetJustificationData();
  int recordCount = impl->GetJustificationDataCount();
  float hs = impl->GetHSize(), vs = impl->GetVSize();
  float lastX = 0, lastY = 0;
  for (int i = start; i < end; ++i) {
    bool mark = (i < recordCount && records[i].fConnection == JustificationData::kConnectionMark) ||
                IsMark(s[i].fGlyphID);
    if (mark) continue;
    float x = Finite(copy[i].fX) * hs, y = Finite(copy[i].fY) * vs;
    if (x != lastX || y != lastY) impl->AddKernOffsets(i, x - lastX, y - lastY);
    lastX = x;
    lastY = y;
  }
  if (lastY != 0 && end < n) impl->AddKernOffsets(end, 0, -lastY);
}

// The attachment as the kerning takes its call: the advance changes go into
// the kerning offsets on top of the kerning's (the change of the run's last
// glyph onto the glyph after it, or the line's end), each base's own move
// into its placement. Marks keep their base's pen.
void CalyraFontOT::CursiveFromPlacements(CalyraImpl* impl, const ZuRealGlyphPoint* copy,
                                         const float* placements, int start, int end) {
  ZuKernPtAndKind* points = impl->GetDistDiacShifts();
  int pointCount = impl->GetDistDiacShiftCount();
  const ZuRealGlyphPoint* s = impl->GetStrikes();
  float hs = impl->GetHSize(), vs = impl->GetVSize();
  float lastX = 0, lastY = 0, baseX = 0, baseY = 0;
  for (int i = start; i <= end; ++i) {
    float ox = Finite(placements[2 * i]), oy = Finite(placements[2 * i + 1]);
    float penX = Finite(copy[i].fX) - ox, penY = Finite(copy[i].fY) - oy;
    if (i < end && IsMark(s[i].fGlyphID)) {
      penX = baseX;
      penY = baseY;
    } else if (i < end) {
      baseX = penX;
      baseY = penY;
      if ((ox != 0 || oy != 0) && i < pointCount) {
        ZuKernPtAndKind& k = points[i];
        if (k.fKind != ZuKernPtAndKind::kPlacement) k = ZuKernPtAndKind(0, 0, ZuKernPtAndKind::kPlacement);
        k.fX += ox;
        k.fY += oy;
      }
    }
    if (penX != lastX || penY != lastY) impl->AddKernOffsets(i, (penX - lastX) * hs, (penY - lastY) * vs);
    lastX = penX;
    lastY = penY;
  }
}

void CalyraFontOT::PositionMarks(CalyraImpl* impl) {
  IZuFontAccess* access = Access();
  if (impl && access && fInstance &&
      ProbeBasicSupport(impl->CurrentScript(), kSelMarkPositioning) == kSupportFont) {
    int n = impl->GetNumStrikes();
    int start = impl->CurrentRunStart(), end = start + impl->CurrentRunCount();
    uint8_t* changes = start >= 0 && end <= n && end > start ? impl->GetChanges(n) : nullptr;
    ZuRealGlyphPoint* copy = nullptr;
    float* diacX = impl->GetDiacXOffsets();
    float* diacY = impl->GetDiacYOffsets();
    if (changes && diacX && diacY && ScratchWithRun(impl, start, end, copy)) {
      std::memset(changes, 0, size_t(n));
      static const ZuOTTag kMarkTags[2] = {kMark, kMkmk};
      IZuScript* engine = impl->CurrentScriptObj();
      // One range pair per tag an engine may ask for (Tibetan asks four).
      int ranges[8] = {start, end - 1, start, end - 1, start, end - 1, start, end - 1};
      MarkHolderData data{this, impl, engine ? engine->GetFindComponentMarkHolderProc() : nullptr};
      ZuOTCallbacks callbacks = kMarkCallbacks;
      callbacks.fClientData = &data;
      _t_ZuOTFeatureInfo info = Block(impl, false, kMarkTags, 2, changes, ranges, &callbacks);
      if (engine) engine->SetMarkPositionOTFeature(info);
      // The ranges hold four features at most.
      if (info.fCount > 4) info.fCount = 4;
      if (info.fCount < 0) info.fCount = 0;
      ApplyOnCopy(access, impl, copy, n, info);

      ZuRealGlyphPoint* s = impl->GetStrikes();
      JustificationData* records = impl->GetJustificationData();
      int recordCount = impl->GetJustificationDataCount();
      ZuKernPtAndKind* points = impl->GetDistDiacShifts();
      int pointCount = impl->GetDistDiacShiftCount();
      float hs = impl->GetHSize(), vs = impl->GetVSize();
      float glyphScaling = impl->GetGlyphScaling();
      bool odd = impl->CurrentLevel() & 1;
      int base = -1;
      for (int i = start; i < end; ++i) {
        diacX[i] = Finite(copy[i].fX);
        diacY[i] = Finite(copy[i].fY);
      }
      for (int i = start; i < end; ++i) {
        float scale = i < recordCount ? records[i].fScale : 1.0f;
        ZuKernPtAndKind k = i < pointCount ? points[i] : ZuKernPtAndKind(0, 0, 0);
        float v = scale * (diacX[i] + k.fX) * hs * glyphScaling;
        float w = scale * (diacY[i] + k.fY) * vs;
        float d = base >= 0 ? s[i].fX - s[base].fX : 0;
        uint8_t change = changes[i];
        if (!IsMark(s[i].fGlyphID)) {
          base = i;
          diacX[i] = diacY[i] = 0;
        } else if (base < 0) {
          diacX[i] = diacY[i] = 0;
        } else if (change & kZuOTChangeMarkOnMark) {
          // The host measures a mark on a mark from the mark's own pen in
          // the call's (left-to-right) direction, past its base's advance;
          // a right-to-left mark counts from its base's origin.
          diacX[i] = odd ? v + d : v;
          diacY[i] = w;
        } else if (!(change & kZuOTChangeMarkOnBase)) {
          if (k.fX == 0) {
            diacX[i] = diacY[i] = 0;
          } else {
            diacX[i] = k.fKind == kZuOTChangeMarkOnBase ? v - d : v;
            diacY[i] = w;
          }
        } else {
          diacX[i] = odd ? v : v - d;
          diacY[i] = w;
        }
      }
    }
  }
  CalyraFont::PositionMarks(impl);
}
