#include "fonts/ZuFontEnumerator.h"

#include "zuvari/ZuFontAccess.h"

ZuFontEnumerator::ZuFontEnumerator(IZuFontAccess* access) : fAccess(access) {
  if (fAccess) fFamilyList = fAccess->ZuNewFamilyList();
  // Without a list there is nothing to walk; the host is not asked for the
  // count of a list it did not give.
  if (fFamilyList) fNumFamilies = fAccess->ZuGetNumFamilies(fFamilyList);
  if (fNumFamilies < 0) fNumFamilies = 0;
}

ZuFontEnumerator::~ZuFontEnumerator() {
  if (fFamily) fAccess->ZuDisposeFamily(fFamily);
  if (fFamilyList) fAccess->ZuDisposeFamilyList(fFamilyList);
}

void ZuFontEnumerator::ChangeFamily(ZuFamily* family) {
  if (fFamily) fAccess->ZuDisposeFamily(fFamily);
  fFamily = family;
  fNumFonts = fFamily ? fAccess->ZuGetNumFonts(fFamily) : 0;
  fFontIndex = -1;
}

// A null font inside a family is passed over, since null means the end to
// every caller.
ZuFontDict* ZuFontEnumerator::NextInFamily() {
  while (fFontIndex < fNumFonts && ++fFontIndex < fNumFonts) {
    if (ZuFontDict* font = fAccess->ZuGetNthFont(fFamily, fFontIndex))
      return font;
  }
  return nullptr;
}

ZuFontDict* ZuFontEnumerator::GetNextFont() {
  if (ZuFontDict* font = NextInFamily()) return font;
  return GetFirstOfNextFamily();
}

ZuFontDict* ZuFontEnumerator::GetFirstOfNextFamily() {
  while (fFamilyIndex < fNumFamilies) {
    if (++fFamilyIndex >= fNumFamilies) {
      ChangeFamily(nullptr);
      return nullptr;
    }
    ChangeFamily(fAccess->ZuGetNthFamily(fFamilyList, fFamilyIndex));
    if (ZuFontDict* font = NextInFamily()) return font;
  }
  return nullptr;
}
