// The font cache: one composer font object per host font handle.
#pragma once

#include "zuvari/ZuFontContext.h"
#include "zuvari/ZuTypes.h"

class CalyraFont;

class ZU_EXPORT IZuFontCache : public ZuFontContextComponent {
 public:
  virtual CalyraFont* GetFont(ZuFontDict* font) = 0;
  // A shared hold on the invalidation lock for one shaping attempt.
  virtual void Open() = 0;
  virtual void Close() = 0;
  // Deletes every font object once no composition runs.
  virtual void Invalidate() = 0;
};
