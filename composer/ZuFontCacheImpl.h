// The font cache: one composer font object per host font handle for the
// life of the context, made on first use with the class the font's access
// technology calls for.
#pragma once

#include "zuvari/ZuFontCache.h"

class IZuFont;
class ZuAllocPool;

class ZuFontCacheImpl : public IZuFontCache {
 public:
  ZuFontCacheImpl(ZuReadWriteLock* listLock, ZuReadWriteLock* invalidationLock,
                  ZuAllocPool* codeInfoNodes, ZuAllocPool* glyphInfoNodes);
  // Deletes nothing: the context invalidates the cache before.
  ~ZuFontCacheImpl() override = default;

  CalyraFont* GetFont(ZuFontDict* font) override;
  void Open() override;
  void Close() override;
  void Invalidate() override;
  virtual CalyraFont* SearchFont(ZuFontDict* font) const;

  // The maker of gZuDefaultMakers.
  static IZuFontCache* Create(ZuReadWriteLock* listLock,
                              ZuReadWriteLock* invalidationLock,
                              ZuAllocPool* codeInfoNodes,
                              ZuAllocPool* glyphInfoNodes);

 private:
  CalyraFont* MakeFont(ZuFontDict* font);

  IZuFont* fHead = nullptr;
  ZuReadWriteLock* fListLock;
  ZuReadWriteLock* fInvalidationLock;
  ZuAllocPool* fCodeInfoNodes;
  ZuAllocPool* fGlyphInfoNodes;
};
