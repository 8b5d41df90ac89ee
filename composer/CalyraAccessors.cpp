// The composer's results and the accessors through which the engines and the
// font classes work on the run being shaped.
#include "composer/CalyraFont.h"
#include "composer/CalyraImpl.h"
#include "zuvari/ZuFontCache.h"

namespace {
// Answered for a negative count or an index out of range, before the array is touched.
constexpr int kBadArgument = 3;
}  // namespace

// An index outside the text gives 0, so a caller may look at a neighbour without checking the
// bounds first.
unsigned int CalyraImpl::GetUnicode(int i) {
  return i >= 0 && i < fUnicodes.Size() ? fUnicodes[i] : 0;
}

unsigned int CalyraImpl::GetSavedUnicode(int i) {
  return i >= 0 && i < fSavedUnicodes.Size() ? fSavedUnicodes[i] : 0;
}

CalyraCharType CalyraImpl::GetInputCharType(int i) const {
  return i >= 0 && i < fInputCharTypes.Size() ? fInputCharTypes[i]
                                              : kCalyraCharNormal;
}

// Strikes store positions, not widths, so an advance is the distance to the next strike, and for
// the last one to the run's width. Positions 0, 5 and 12 with a width of 20 give 5, 7 and 8.
float CalyraImpl::GetAdvanceWidth(int i) {
  int n = fStrikes.Size();
  if (i < 0 || i >= n) return 0;
  float next = i + 1 < n ? fStrikes[i + 1].fX : fWidth;
  return next - fStrikes[i].fX;
}

uint8_t* CalyraImpl::GetChanges(int n) {
  if (n < 0 || fChanges.Resize(n) != 0) return nullptr;
  return fChanges.PeekArray();
}

// An index equal to the size is allowed and adds the strike at the end.
int CalyraImpl::InsertStrike(ZuRealGlyphPoint& strike, int index) {
  if (index < 0 || index > fStrikes.Size()) return kBadArgument;
  return fStrikes.Insert(strike, index);
}

int CalyraImpl::EnsureSpaceForOutput(int n) {
  if (n < 0) return kBadArgument;
  return fStrikes.EnsureSpace(n);
}

int CalyraImpl::ResizeOutput(int n) {
  if (n < 0) return kBadArgument;
  return fStrikes.Resize(n);
}

int CalyraImpl::SaveStrikes() {
  // Both reservations come before the first copy, since the assignments below report no error; a
  // failure leaves the earlier saved contents in place.
  int err = fSavedStrikes.EnsureSpace(fStrikes.Size());
  if (!err) err = fSavedWidths.EnsureSpace(fGlyphWidths.Size());
  if (err) return err;
  fSavedStrikes = fStrikes;
  fSavedWidths = fGlyphWidths;
  return 0;
}

// Needs an earlier SaveStrikes. Strikes and glyph widths go back from the same index, so the two
// arrays keep matching.
void CalyraImpl::RestoreStrikes(int from) {
  fStrikes.CopyTail(fSavedStrikes, from);
  fGlyphWidths.CopyTail(fSavedWidths, from);
}

// A second slot, independent of the first. It holds strikes only, so RestoreStrikes2 leaves the
// glyph widths as they are.
int CalyraImpl::SaveStrikes2() {
  int err = fSavedStrikes2.EnsureSpace(fStrikes.Size());
  if (err) return err;
  fSavedStrikes2 = fStrikes;
  return 0;
}

void CalyraImpl::RestoreStrikes2(int from) {
  fStrikes.CopyTail(fSavedStrikes2, from);
}

int CalyraImpl::GetZWJGlyph() const {
  return fRunFont ? fRunFont->GetRealZWJGlyph() : -1;
}

int CalyraImpl::GetSpaceGlyph() const {
  return fRunFont ? fRunFont->GetSpaceGlyphID() : -1;
}

int CalyraImpl::GetGlyphID(ZuFontDict* font, unsigned int ch, int* glyphs,
                           int max) {
  if (!font) return 0;
  // A null array or a negative capacity becomes a capacity of 0, so no glyph is to be written.
  if (!glyphs || max < 0) max = 0;
  IZuFontCache* cache = OpenFontCache();
  if (!cache) return 0;
  CalyraFont* object = cache->GetFont(font);
  int answer = object ? object->GetGlyphID(ch, glyphs, max) : 0;
  // Each cache that was opened is closed again, also when it had no object for the font.
  CloseFontCache(cache);
  return answer;
}

const ZuOTTag* CalyraImpl::PeekAvailableFeatures(ZuFontDict* font,
                                                 unsigned short language,
                                                 int& count) {
  // Cleared first, so that count is 0 whenever the answer is null.
  count = 0;
  if (!font) return nullptr;
  IZuFontCache* cache = OpenFontCache();
  if (!cache) return nullptr;
  const ZuOTTag* tags = nullptr;
  if (CalyraFont* object = cache->GetFont(font)) {
    int n = 0;
    tags = object->PeekAvailableFeatures(language, n);
    count = tags ? n : 0;
  }
  CloseFontCache(cache);
  return tags;
}

// False means that there is no answer, and callers then use their own fallback. Without a style
// client or a usable buffer the host is not asked.
bool CalyraImpl::GetAttributeValue(int classCode, int code, void* style,
                                   void* buffer, int size) {
  if (!fStyleClient || !buffer || size <= 0) return false;
  return fStyleClient->GetAttributeValue(classCode, code, style, buffer, size);
}
