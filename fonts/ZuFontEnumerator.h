// Walks every font of every family the host knows.
#pragma once

#include "zuvari/ZuTypes.h"

class IZuFontAccess;

// Made on the stack (or with the platform allocator). Once every family is
// done it keeps answering null without calling the host again.
class ZuFontEnumerator {
 public:
  explicit ZuFontEnumerator(IZuFontAccess* access);
  virtual ~ZuFontEnumerator();
  ZuFontEnumerator(const ZuFontEnumerator&) = delete;
  ZuFontEnumerator& operator=(const ZuFontEnumerator&) = delete;

  // The first font of the next family that has fonts; null when none is
  // left.
  virtual ZuFontDict* GetFirstOfNextFamily();
  // The next font; null when every family is done.
  virtual ZuFontDict* GetNextFont();

 private:
  // Releases the current family and makes family the current one (null:
  // none, with no fonts).
  void ChangeFamily(ZuFamily* family);
  // The next non-null font of the current family, or null.
  ZuFontDict* NextInFamily();

  IZuFontAccess* fAccess;
  ZuFamilyList* fFamilyList = nullptr;
  ZuFamily* fFamily = nullptr;
  int fNumFamilies = 0;
  int fFamilyIndex = -1;
  int fNumFonts = 0;
  int fFontIndex = 0;
};
