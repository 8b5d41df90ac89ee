// The font context and the base of its components.
#pragma once

#include "zuvari/ZuMem.h"

class IZuFontContext;
class IZuFontAccess;
class IZuFontInfo;
class IZuFontCache;
class IZuCalyraPool;
class IZuMultiProcessing;
class IZuClientSettings;

// Base of every context component: it keeps a back pointer to its context
// and reaches its siblings through it.
class ZU_EXPORT ZuFontContextComponent : public ZuClass {
 public:
  ZuFontContextComponent() = default;
  virtual ~ZuFontContextComponent();
  virtual IZuFontContext* GetFontContext();
  virtual void SetFontContext(IZuFontContext* context);
  virtual IZuMultiProcessing* MultiProcessing();
  virtual IZuFontAccess* Access();
  virtual IZuFontInfo* Info();
  virtual IZuFontCache* Cache();
  virtual IZuCalyraPool* CalyraPool();
  virtual IZuClientSettings* ClientSettings();

 protected:
  IZuFontContext* fFontContext = nullptr;
};

// The context that ties font access, font information, font cache, composer
// pool, multiprocessing and client settings together.
class ZU_EXPORT IZuFontContext : public ZuClass {
 public:
  virtual ~IZuFontContext();
  virtual void Init(IZuFontAccess* access, IZuFontInfo* info,
                    IZuFontCache* cache, IZuCalyraPool* pool,
                    IZuMultiProcessing* mp) = 0;
  virtual IZuFontAccess* Access() = 0;
  virtual IZuFontInfo* Info() = 0;
  virtual IZuFontCache* Cache() = 0;
  virtual IZuCalyraPool* CalyraPool() = 0;
  virtual IZuMultiProcessing* MultiProcessing() = 0;
  virtual IZuFontContext* Context() = 0;
  virtual IZuClientSettings* Settings() = 0;
  virtual void SetClientSettings(IZuClientSettings* settings) = 0;

  // A new context (null when memory runs out) and its disposal; Dispose(null)
  // does nothing.
  static IZuFontContext* Create();
  static void Dispose(IZuFontContext* context);
};
