// Makers of the components a font context creates and owns when the host
// gives none. Each answers null when it cannot make its component (out of
// memory, or its class is not part of the library yet); the context then
// leaves the slot empty and gives back what it made for it.
#pragma once

#include "zuvari/ZuTypes.h"

class IZuFontInfo;
class IZuFontCache;
class IZuCalyraPool;
class ZuAllocPool;

struct ZuDefaultComponentMakers {
  IZuFontInfo* (*fFontInfo)(ZuReadWriteLock* lock);
  IZuFontCache* (*fFontCache)(ZuReadWriteLock* listLock,
                              ZuReadWriteLock* invalidationLock,
                              ZuAllocPool* codeInfoNodes,
                              ZuAllocPool* glyphInfoNodes);
  IZuCalyraPool* (*fCalyraPool)(ZuMutex* mutex);
  // Element sizes of the font cache's two node pools.
  int fCodeInfoNodeSize;
  int fGlyphInfoNodeSize;
};

// The makers every context uses; tests may put others in for a while.
extern ZuDefaultComponentMakers gZuDefaultMakers;
