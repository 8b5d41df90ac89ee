// The node model's queues over the fake host: a composer set up as in the
// middle of shaping a Devanagari run (run font, run bounds, engine), a
// stand-in engine that classes characters as the node model expects, and
// helpers that build and read queues.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZuFakeHost.h"
#include "composer/CalyraFont.h"
#include "composer/CalyraImpl.h"
#include "composer/CalyraScript.h"
#include "fonts/ZuFontContextImpl.h"
#include "scripts/indic/IndicProcessor.h"
#include "zuvari/ZuFontCache.h"

namespace nodetest {

using namespace IndicProcessor;

// Consonants KA..HA 0x2, the virama 0x1002, the I matra 0x20002, the
// joiners their own classes, anything else 0x22.
class StandInEngine : public ZuScript {
 public:
  explicit StandInEngine(CalyraImpl* c) : ZuScript(c) {}
  const char* GetOTScriptTag() const override { return "dev2"; }
  int GetCharType(unsigned int ch) override {
    if (ch == 0x200D) return kZWJClass;
    if (ch == 0x200C) return kZWNJClass;
    if (ch >= 0x0915 && ch <= 0x0939) return 0x2;
    if (ch == 0x094D) return 0x1002;
    if (ch == 0x093F) return 0x20002;
    return 0x22;
  }
};

class Probe : public CalyraImpl {
 public:
  using CalyraImpl::fLanguage;
  using CalyraImpl::fMainFont;
  using CalyraImpl::fRunCount;
  using CalyraImpl::fRunFont;
  using CalyraImpl::fRunStart;
  using CalyraImpl::fScript;
  using CalyraImpl::fScriptObj;
};

// Glyph = code point for Devanagari, ASCII and the joiners; U+094D a mark.
inline zutest::FakeFont NodeFont(bool zwj = true) {
  zutest::FakeFont f;
  f.fFamily = f.fName = "Node Sans";
  f.fNumGlyphs = 0x10000;
  f.fNotDef = 0;
  f.fAscent = -0.8f;
  for (uint32_t c = 0x20; c < 0x7F; ++c) f.fCmap[c] = int32_t(c);
  for (uint32_t c = 0x0900; c < 0x0980; ++c) f.fCmap[c] = int32_t(c);
  if (zwj) f.fCmap[0x200D] = 0x200D;
  f.fCmap[0x200C] = 0x200C;
  f.fHasGDEF = true;
  f.fGlyphClasses[0x094D] = 3;
  return f;
}

struct Env {
  explicit Env(const std::u32string& text = U"", zutest::FakeFont font = NodeFont()) {
    fContext = new ZuFontContextImpl;
    fContext->Init(&fAccess, &fInfo, nullptr, nullptr, nullptr);
    fComposer = new Probe;
    fComposer->SetFontContext(fContext);
    fDict = fAccess.AddFont(font);
    fComposer->SetUnicodes(reinterpret_cast<const unsigned int*>(text.data()), int(text.size()));
    CalyraFont* object = fContext->Cache()->GetFont(fDict);
    fComposer->fRunFont = fComposer->fMainFont = object;
    fComposer->fScript = 9;
    fComposer->fRunStart = 0;
    fComposer->fRunCount = int(text.size());
    fEngine = new StandInEngine(fComposer);
    fComposer->fScriptObj = fEngine;
    fPool = new NodePool;
  }
  ~Env() {
    delete fPool;
    delete fEngine;
    delete fComposer;
    fContext->Terminate();
    delete fContext;
  }

  // An internal queue's characters, glyphs and classes.
  static std::vector<unsigned int> Chars(InternalQueue& q) {
    std::vector<unsigned int> v;
    for (int i = 0; i < q.Length(); ++i) v.push_back(q.GetNthItem(i)->GetUnicode());
    return v;
  }
  static std::vector<int> Glyphs(InternalQueue& q) {
    std::vector<int> v;
    for (int i = 0; i < q.Length(); ++i) v.push_back(q.GetNthItem(i)->GetGlyphID());
    return v;
  }
  // The queue read through its links both ways agrees with its count.
  static void ExpectLinked(InternalQueue& q) {
    int forward = 0, backward = 0;
    for (Node* n = q.Front(); n->GetClass() != kSentinelClass && forward <= q.Length(); n = n->GetNext())
      ++forward;
    for (Node* n = q.Last(); n->GetClass() != kSentinelClass && backward <= q.Length(); n = n->GetPrev())
      ++backward;
    EXPECT_EQ(forward, q.Length());
    EXPECT_EQ(backward, q.Length());
  }
  void Fill(InternalQueue& q, const std::u32string& chars, int features = 0) {
    for (char32_t ch : chars) {
      ASSERT_TRUE(q.PushBack(unsigned(ch)));
      q.Last()->AddFeatures(features);
    }
  }
  std::vector<int> GlyphsOut() const {
    std::vector<int> g;
    for (int i = 0; i < fComposer->GetNumStrikes(); ++i)
      g.push_back(fComposer->GetStrikes()[i].fGlyphID);
    return g;
  }

  zutest::FakeFontAccess fAccess;
  zutest::FakeFontInfo fInfo;
  ZuFontContextImpl* fContext = nullptr;
  Probe* fComposer = nullptr;
  ZuFontDict* fDict = nullptr;
  StandInEngine* fEngine = nullptr;
  NodePool* fPool = nullptr;
};

}  // namespace nodetest
