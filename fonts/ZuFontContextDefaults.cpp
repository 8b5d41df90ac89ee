/*
 * Binds the context's default component makers to the library's own classes, with the node sizes
 * its cache pools must be built with.
 */
#include "fonts/ZuFontContextDefaults.h"

#include "composer/CalyraFont.h"
#include "composer/ZuCalyraPoolImpl.h"
#include "composer/ZuFontCacheImpl.h"
#include "fonts/ZuDefaultFontInfoImpl.h"

ZuDefaultComponentMakers gZuDefaultMakers = {
    [](ZuReadWriteLock* lock) -> IZuFontInfo* {
      return ZuDefaultFontInfoImpl::Create(lock);
    },
    ZuFontCacheImpl::Create,
    ZuCalyraPoolImpl::Make,
    kZuCodeInfoNodeSize,
    kZuGlyphInfoNodeSize,
};
