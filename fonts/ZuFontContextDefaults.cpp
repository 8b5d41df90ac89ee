#include "fonts/ZuFontContextDefaults.h"

#include "fonts/ZuDefaultFontInfoImpl.h"

// The default font cache and composer pool are not part of the library yet:
// a context leaves those slots to the host.
ZuDefaultComponentMakers gZuDefaultMakers = {
    [](ZuReadWriteLock* lock) -> IZuFontInfo* {
      return ZuDefaultFontInfoImpl::Create(lock);
    },
    [](ZuReadWriteLock*, ZuReadWriteLock*, ZuAllocPool*,
       ZuAllocPool*) -> IZuFontCache* { return nullptr; },
    [](ZuMutex*) -> IZuCalyraPool* { return nullptr; },
    0,
    0,
};
