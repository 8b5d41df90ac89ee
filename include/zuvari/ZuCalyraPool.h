// The composer pool: hands out composers and keeps returned ones for reuse.
#pragma once

#include <cstdint>

#include "zuvari/ZuExport.h"
#include "zuvari/ZuFontContext.h"

class IZuCalyra;

// Composers made, taken from the free list, returned and destroyed.
extern "C" {
ZU_EXPORT extern int32_t gCreated;
ZU_EXPORT extern int32_t gReused;
ZU_EXPORT extern int32_t gFreed;
ZU_EXPORT extern int32_t gDeleted;
}

class ZU_EXPORT IZuCalyraPool : public ZuFontContextComponent {
 public:
  virtual IZuCalyra* Create() = 0;
  virtual void Delete(IZuCalyra* composer) = 0;
  // Destroys every pooled composer.
  virtual void Cleanup() = 0;
};
