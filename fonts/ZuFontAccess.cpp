/*
 * Fallback behaviour for font access, composed where possible from the interface's own calls:
 * family lookup walks the list, pair kerning runs the positioning features on two glyphs, and the
 * glyph test converts one code point. The remaining methods give fixed answers, forward one call
 * or do nothing.
 */
#include "zuvari/ZuFontAccess.h"

#include <cstring>

#include "zuvari/ZuOTFeatureInfo.h"

bool IZuFontAccess::ZuGetICFBox(ZuFontDict*, ZuFloatRect* box) {
  if (box) *box = ZuFloatRect{0, 0, 0, 0};
  return false;
}

ZuFamily* IZuFontAccess::ZuGetNamedFamily(ZuFamilyList* list,
                                          const char* name) {
  if (!list || !name) return nullptr;
  int families = ZuGetNumFamilies(list);
  for (int i = 0; i < families; ++i) {
    ZuFamily* family = ZuGetNthFamily(list, i);
    if (!family) continue;
    // The name is read from the family's first font, so a family without fonts can never match.
    ZuFontDict* font = ZuGetNumFonts(family) > 0 ? ZuGetNthFont(family, 0)
                                                 : nullptr;
    if (font) {
      char familyName[256] = {};
      if (ZuGetFamilyName(font, familyName, sizeof familyName)) {
        familyName[sizeof familyName - 1] = 0;  // a host that forgot the NUL
        if (std::strcmp(familyName, name) == 0) return family;
      }
    }
    // Each family that does not match is disposed here; the match is returned undisposed.
    ZuDisposeFamily(family);
  }
  return nullptr;
}

bool IZuFontAccess::ZuGetPairKern(ZuFontInstance* instance, int32_t first,
                                  int32_t second, float* kerning) {
  if (!instance) return false;
  ZuRealGlyphPoint pair[2] = {{first, 0, 0}, {second, 0, 0}};
  int count = 2, capacity = 2;
  static const ZuOTTag kKern = ZuMakeOTTag("kern");
  ZuOTCallbacks callbacks = {};
  _t_ZuOTFeatureInfo info = {};
  info.fVersion = 3;
  info.fFlags = kZuOTPosition;
  info.fTags = &kKern;
  info.fCount = 1;
  info.fScriptTag = "DFLT";
  info.fLanguageTag = "dflt";
  info.fCallbacks = &callbacks;
  // A positioning call needs a start point; null would ask for substitution.
  float origin[2] = {0, 0};
  ZuApplyOTFeatures(instance, pair, &count, &capacity, &info, origin);
  // Both points start at 0, so the second holds just the adjustment: an fX of -40 gives true and
  // kerning -40. A shift in fY alone gives true with kerning 0.
  if (pair[1].fX == 0 && pair[1].fY == 0) return false;
  if (kerning) *kerning = pair[1].fX;
  return true;
}

ZuEncoding* IZuFontAccess::ZuGetUnicodeEncoding() {
  return ZuGetEncoding(kZuUnicodeEncodingKind);
}

void IZuFontAccess::ZuReserved() {}

void IZuFontAccess::ZuGetGlyphNames(ZuFontDict*, const int32_t*, int, char**,
                                    int) {}

bool IZuFontAccess::ZuHasGlyph(ZuFontDict* font, uint32_t codePoint) {
  int32_t glyph = 0;
  int count = 1;
  // A nonzero result means the conversion failed and counts as no glyph, as does a code point
  // mapped to the font's not-defined glyph.
  if (ZuUnicodeToGlyphs(font, &codePoint, 1, ZuGetUnicodeEncoding(), 0, &glyph,
                        &count) != 0)
    return false;
  return glyph != ZuGetNotDefGlyph(font);
}

int IZuFontAccess::ZuGetNumPaths(ZuFontDict*) { return 0; }

int IZuFontAccess::ZuGetNthPath(ZuFontDict*, int, ZuPath&) { return 3; }
