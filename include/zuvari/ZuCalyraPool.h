// The composer pool: hands out composers and keeps returned ones for reuse.
#pragma once

#include "zuvari/ZuFontContext.h"

class IZuCalyra;

class ZU_EXPORT IZuCalyraPool : public ZuFontContextComponent {
 public:
  virtual IZuCalyra* Create() = 0;
  virtual void Delete(IZuCalyra* composer) = 0;
  // Destroys every pooled composer.
  virtual void Cleanup() = 0;
};
