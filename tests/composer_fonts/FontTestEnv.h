// A font context over the fake host for the composer-font tests, and small
// font classes that show the base behaviour.
#pragma once

#include <memory>

#include "ZuFakeHost.h"
#include "ZuFakeMultiProcessing.h"
#include "composer/CalyraFontOT.h"
#include "composer/CalyraFontPlatform.h"
#include "fonts/ZuFontContextImpl.h"
#include "zuvari/ZuMem.h"

namespace fonttest {

using zutest::FakeFont;
using zutest::FakeFontAccess;

// A context with the fake host's access (and, when asked, its locks), a
// fake cache and pool, and the two node pools a font cache would hand out.
struct FontEnv {
  explicit FontEnv(bool withLocks = false) : fMP(false) {
    fContext = new ZuFontContextImpl;
    fContext->Init(&fAccess, &fInfo, &fCache, &fPool, withLocks ? &fMP : nullptr);
  }
  ~FontEnv() {
    fContext->Terminate();
    delete fContext;
  }
  ZuFontDict* Add(const FakeFont& font) { return fAccess.AddFont(font); }

  template <class Font>
  std::unique_ptr<Font> Make(ZuFontDict* dict, int* initResult = nullptr) {
    std::unique_ptr<Font> f(new Font(fContext, &fCodeNodes, &fGlyphNodes));
    int r = f->Init(dict);
    if (initResult) *initResult = r;
    return f;
  }

  FakeFontAccess fAccess;
  zutest::FakeFontInfo fInfo;
  zutest::FakeFontCache fCache;
  zutest::FakeCalyraPool fPool;
  zutest::FakeMultiProcessing fMP;
  ZuFontContextImpl* fContext = nullptr;
  ZuAllocPool fCodeNodes{kZuCodeInfoNodeSize, 256, nullptr};
  ZuAllocPool fGlyphNodes{kZuGlyphInfoNodeSize, 256, nullptr};
};

// The Unicode class with the library doing every script itself.
class TestUCFont : public CalyraFontUC {
 public:
  using CalyraFontUC::CalyraFontUC;
  SupportLevel ProbeBasicSupport(short, ScriptSupportSelector) override {
    return kSupportEmulated;
  }
  using CalyraFontUC::MapUnicode;
};

// A Latin font: ASCII, the f-ligatures it is given, space, and glyph
// numbers apart from the code points.
inline FakeFont LatinFont(const char* name = "Test Sans") {
  FakeFont f;
  f.fFamily = name;
  f.fName = name;
  f.fNotDef = 0;
  f.fNumGlyphs = 600;
  for (uint32_t c = 0x20; c < 0x7F; ++c) f.fCmap[c] = int32_t(c - 0x1D);
  return f;
}

// A host that makes no font instances.
class NoInstanceAccess : public FakeFontAccess {
 public:
  ZuFontInstance* ZuNewFontInstance(ZuFontDict*, const float*, int, ZuEncoding*, int) override {
    return nullptr;
  }
};

// The Latin font with yeh and alef maksura and their presentation forms.
inline FakeFont ArabicYehFont() {
  FakeFont f = LatinFont();
  f.fCmap[0x064A] = 400;  // yeh
  f.fCmap[0xFEF1] = 401;
  f.fCmap[0xFEF2] = 402;
  f.fCmap[0xFEF3] = 403;
  f.fCmap[0xFEF4] = 404;
  f.fCmap[0x0649] = 410;  // alef maksura
  f.fCmap[0xFEEF] = 411;
  f.fCmap[0xFEF0] = 412;
  return f;
}

}  // namespace fonttest
