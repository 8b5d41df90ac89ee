#include "composer/ZuFontCacheImpl.h"

#include "composer/CalyraFontOKA.h"
#include "composer/CalyraFontOT.h"
#include "composer/CalyraFontSvr.h"
#include "zuvari/ZuFontAccess.h"
#include "zuvari/ZuFontInfo.h"
#include "zuvari/ZuMultiProcessing.h"

ZuFontCacheImpl::ZuFontCacheImpl(ZuReadWriteLock* listLock,
                                 ZuReadWriteLock* invalidationLock,
                                 ZuAllocPool* codeInfoNodes,
                                 ZuAllocPool* glyphInfoNodes)
    : fListLock(listLock),
      fInvalidationLock(invalidationLock),
      fCodeInfoNodes(codeInfoNodes),
      fGlyphInfoNodes(glyphInfoNodes) {}

IZuFontCache* ZuFontCacheImpl::Create(ZuReadWriteLock* listLock,
                                      ZuReadWriteLock* invalidationLock,
                                      ZuAllocPool* codeInfoNodes,
                                      ZuAllocPool* glyphInfoNodes) {
  return new ZuFontCacheImpl(listLock, invalidationLock, codeInfoNodes,
                             glyphInfoNodes);
}

CalyraFont* ZuFontCacheImpl::SearchFont(ZuFontDict* font) const {
  for (IZuFont* f = fHead; f; f = f->GetNext())
    if (f->GetDict() == font) return static_cast<CalyraFont*>(f);
  return nullptr;
}

CalyraFont* ZuFontCacheImpl::GetFont(ZuFontDict* font) {
  if (!font) return nullptr;
  IZuMultiProcessing* mp = MultiProcessing();
  {
    ZuAutoReader hold(mp, fListLock);
    if (CalyraFont* found = SearchFont(font)) return found;
  }
  ZuAutoWriter hold(mp, fListLock);
  if (CalyraFont* found = SearchFont(font)) return found;
  CalyraFont* made = MakeFont(font);
  if (!made) return nullptr;
  made->SetNext(fHead);
  fHead = made;
  return made;
}

// The class the font's access technology calls for: the legacy Arabic
// class in its Windows variant for fonts with Windows code pages (platform
// 0 or 1), else its Macintosh one; the external-engine class for fonts the
// host's Arabic engine shapes; the OpenType class for every other font.
CalyraFont* ZuFontCacheImpl::MakeFont(ZuFontDict* font) {
  IZuFontInfo* info = Info();
  ZuAccessTechnology technology = info ? int16_t(info->GetAccessTechnology(font)) : 0;
  CalyraFont* made = nullptr;
  if (technology == kZuTechSahvar) {
    IZuFontAccess* access = Access();
    int16_t platform = access ? access->ZuGetFontPlatform(font) : 0;
    if (platform == 0 || platform == 1)
      made = new CalyraFontSvrWin(GetFontContext(), fCodeInfoNodes, fGlyphInfoNodes);
    else
      made = new CalyraFontSvrMac(GetFontContext(), fCodeInfoNodes, fGlyphInfoNodes);
  } else if (technology == kZuTechOKA) {
    made = new CalyraFontOKA(GetFontContext(), fCodeInfoNodes, fGlyphInfoNodes);
  } else {
    made = new CalyraFontOT(GetFontContext(), fCodeInfoNodes, fGlyphInfoNodes);
  }
  if (!made) return nullptr;
  made->Init(font);
  if (IZuFontAccess* access = Access()) {
    char name[128] = {};
    if (access->ZuGetFontName(font, name, sizeof name)) {
      name[sizeof name - 1] = '\0';
      made->SetFontName(name);
    }
  }
  return made;
}

void ZuFontCacheImpl::Open() {
  if (fInvalidationLock) MultiProcessing()->LockRead(fInvalidationLock);
}

void ZuFontCacheImpl::Close() {
  if (fInvalidationLock) MultiProcessing()->UnlockRead(fInvalidationLock);
}

// Waits for every open composition, then deletes the fonts. The list lock
// is taken too (after the invalidation lock, as composers do), so that a
// lookup made without opening the cache never walks a list being emptied.
void ZuFontCacheImpl::Invalidate() {
  IZuMultiProcessing* mp = MultiProcessing();
  ZuAutoWriter hold(mp, fInvalidationLock, "ZuFontCacheImpl Invalidate");
  ZuAutoWriter list(mp, fListLock);
  while (fHead) {
    IZuFont* next = fHead->GetNext();
    delete fHead;
    fHead = next;
  }
}
