#include "fonts/ZuFontContextDefaults.h"

// The default font information, font cache and composer pool are not part
// of the library yet: a context leaves those slots to the host.

IZuFontInfo* ZuMakeDefaultFontInfo(ZuReadWriteLock*) { return nullptr; }

int ZuCodeInfoNodeSize() { return 0; }
int ZuGlyphInfoNodeSize() { return 0; }

IZuFontCache* ZuMakeDefaultFontCache(ZuReadWriteLock*, ZuReadWriteLock*,
                                     ZuAllocPool*, ZuAllocPool*) {
  return nullptr;
}

IZuCalyraPool* ZuMakeDefaultCalyraPool(ZuMutex*) { return nullptr; }
