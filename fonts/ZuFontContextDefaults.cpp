#include "fonts/ZuFontContextDefaults.h"

// The default font information, font cache and composer pool are not part
// of the library yet: a context leaves those slots to the host.
ZuDefaultComponentMakers gZuDefaultMakers = {
    [](ZuReadWriteLock*) -> IZuFontInfo* { return nullptr; },
    [](ZuReadWriteLock*, ZuReadWriteLock*, ZuAllocPool*,
       ZuAllocPool*) -> IZuFontCache* { return nullptr; },
    [](ZuMutex*) -> IZuCalyraPool* { return nullptr; },
    0,
    0,
};
