// A composer over the fake host with the library's own font cache: fonts
// as records, a table-driven style client, fallback fonts by script, and
// client switches; and a probe composer that shows its arrays.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ZuFakeHost.h"
#include "ZuFakeMultiProcessing.h"
#include "ZuLineStyleClient.h"
#include "ZuTestHooks.h"
#include "composer/CalyraImpl.h"
#include "fonts/ZuFontContextImpl.h"
#include "zuvari/ZuClientSettings.h"
#include "zuvari/ZuSubstitutionLog.h"

namespace pipetest {

using zutest::FakeFont;
using FakeStyle = zutest::LineStyle;

// The composer's arrays, for checks.
class Probe : public CalyraImpl {
 public:
  using CalyraImpl::fCompIndexes;
  using CalyraImpl::fEndStyles;
  using CalyraImpl::fExceptionKinds;
  using CalyraImpl::fFeatures;
  using CalyraImpl::fHiddenPositions;
  using CalyraImpl::fHostUnicodes;
  using CalyraImpl::fLogSizeBeforeHiding;
  using CalyraImpl::fSyncedLogSize;
  using CalyraImpl::fInputCharTypes;
  using CalyraImpl::fJustificationData;
  using CalyraImpl::fLanguage;
  using CalyraImpl::fLevels;
  using CalyraImpl::fRunStart;
  using CalyraImpl::fScript;
  using CalyraImpl::fSliceRemaining;
  using CalyraImpl::fStrikes;
  using CalyraImpl::fStyles;
  using CalyraImpl::fUnicodes;
  using CalyraImpl::fWidth;
  using CalyraImpl::fSegments;
  using CalyraImpl::fSegmentStrikes;
  using CalyraImpl::fDiacXOffsets;
  using CalyraImpl::fDiacYOffsets;
  using CalyraImpl::NextInputSlice;
  using CalyraImpl::ReadClientSwitches;
  // Positioning, justification and tab areas.
  using CalyraImpl::fDistDiacShifts;
  using CalyraImpl::fEffectiveTabStops;
  using CalyraImpl::fGlyphWidths;
  using CalyraImpl::fKernXOffsets;
  using CalyraImpl::fKernYOffsets;
  using CalyraImpl::fLetterSpaceCompression;
  using CalyraImpl::fLetterSpaceExpansion;
  using CalyraImpl::fTabAreaIndex;
  using CalyraImpl::fTabAreaLength;
  using CalyraImpl::fTabAreaStart;
  using CalyraImpl::fTabAreaTrailing;
  using CalyraImpl::fWordSpaceCompression;
  using CalyraImpl::fWordSpaceExpansion;
};

class FallbackFontInfo : public zutest::FakeFontInfo {
 public:
  std::map<short, ZuFontDict*> fDefaults;
  ZuFontDict* GetDefaultFont(short script) override {
    auto it = fDefaults.find(script);
    return it == fDefaults.end() ? nullptr : it->second;
  }
};

// ASCII at glyph = code point - 0x1D (space 3), a .notdef of 0.
inline FakeFont LatinFont(const char* name = "Pipe Sans") {
  FakeFont f;
  f.fFamily = f.fName = name;
  f.fNotDef = 0;
  f.fNumGlyphs = 2000;
  // Metrics with y growing downwards.
  f.fAscent = -0.8f;
  for (uint32_t c = 0x20; c < 0x7F; ++c) f.fCmap[c] = int32_t(c - 0x1D);
  return f;
}

struct Env {
  // Switch modes: complementary (0 never, 1 always, 2 per style) and
  // script fallback; -1 leaves the composer's preset.
  explicit Env(bool locks = false, int complementaryMode = -1, int fallbackMode = -1) {
    fContext = new ZuFontContextImpl;
    fContext->Init(&fAccess, &fInfo, nullptr, nullptr, locks ? &fMP : nullptr);
    auto answer = [](int mode) {
      return [mode](void* buffer, int size) {
        if (size >= int(sizeof(ClientSwitchRecord)))
          static_cast<ClientSwitchRecord*>(buffer)->fValue = int16_t(mode);
        return 1;
      };
    };
    if (complementaryMode >= 0)
      fSettings.SetAnswer(kZuSettingsClassAll, kZuSettingsCodeComplementary,
                          answer(complementaryMode));
    if (fallbackMode >= 0)
      fSettings.SetAnswer(kZuSettingsClassAll, kZuSettingsCodeFallback, answer(fallbackMode));
    fContext->SetClientSettings(&fSettings);
    fComposer = new Probe;
    fComposer->SetFontContext(fContext);
    // The switches are read at construction, from the global context; read
    // them again from this one.
    Reread();
    fComposer->SetStyleClientControl(&fClient);
  }
  ~Env() {
    delete fComposer;
    fContext->Terminate();
    delete fContext;
  }
  void Reread() { fComposer->ReadClientSwitches(); }

  ZuFontDict* Add(const FakeFont& font, ZuScriptCode script = 0) {
    ZuFontDict* dict = fAccess.AddFont(font);
    fInfo.fFacts[dict].fScript = script;
    return dict;
  }
  int SetText(const std::u32string& text) {
    return fComposer->SetUnicodes(reinterpret_cast<const unsigned int*>(text.data()),
                                  int(text.size()));
  }
  void SetLevels(const std::vector<uint8_t>& levels, uint8_t base = 0) {
    fComposer->SetLevels(base, levels.data());
  }
  std::vector<int> Glyphs() const {
    std::vector<int> g;
    for (int i = 0; i < fComposer->GetNumStrikes(); ++i)
      g.push_back(fComposer->GetStrikes()[i].fGlyphID);
    return g;
  }

  zutest::FakeFontAccess fAccess;
  FallbackFontInfo fInfo;
  zutest::FakeMultiProcessing fMP{false};
  zutest::FakeClientSettings fSettings;
  zutest::LineStyleClient fClient;
  ZuFontContextImpl* fContext = nullptr;
  Probe* fComposer = nullptr;
};

// The check after every composition: a verified log from the host's count
// to the strikes, and every per-glyph array at the strike count.
inline void ExpectConsistent(Probe& c, int inputCount) {
  int n = c.GetNumStrikes();
  EXPECT_EQ(c.GetLog().Verify(inputCount, n), 0);
  EXPECT_EQ(c.fJustificationData.Size(), n);
  EXPECT_EQ(c.fStyles.Size(), n);
  EXPECT_EQ(c.fLevels.Size(), n);
  EXPECT_EQ(c.fUnicodes.Size(), n);
  EXPECT_EQ(c.fCompIndexes.Size(), n);
  EXPECT_EQ(c.fEndStyles.Size(), n);
}

// The glyph IDs of the composer's strikes.
inline std::vector<int> StrikeGlyphs(Probe& c) {
  std::vector<int> g;
  for (int i = 0; i < c.GetNumStrikes(); ++i) g.push_back(c.GetStrikes()[i].fGlyphID);
  return g;
}

// Every allocation failing in turn while `compose` sets up a new composer
// and composes a line of n characters (-100: the set-up was refused): each
// composition gives the line or fails whole (-5, no strikes, `failed`
// adding the caller's checks of what it kept); once memory is back the
// same composer composes `glyphs` with `flags`, `again` adding the caller's
// own checks; no block stays allocated.
template <class Compose, class Again, class Failed>
void ExpectEveryFailingAllocationRecovers(Compose compose, int n, int flags,
                                          const std::vector<int>& glyphs, Again again,
                                          Failed failed) {
  long live = zutest::LiveBlocks();
  long made = zutest::ForEachFailingMalloc(
      [&] {
        Probe* c = new Probe;
        // The composer itself comes through the hooks.
        if (!c) return false;
        int r = compose(c);
        if (r != -100) {
          EXPECT_TRUE(r == n || r == -kZuErrNoMemory) << r;
          if (r < 0) {
            EXPECT_EQ(c->GetNumStrikes(), 0);
            failed(*c);
          }
          zutest::FailNone();
          EXPECT_EQ(c->DoShaping(flags), n);
          again(*c);
          EXPECT_EQ(StrikeGlyphs(*c), glyphs);
          ExpectConsistent(*c, n);
        }
        delete c;
        return r == n;
      },
      [](long, bool) {});
  EXPECT_GT(made, 10);
  EXPECT_EQ(zutest::LiveBlocks(), live);
}

template <class Compose, class Again>
void ExpectEveryFailingAllocationRecovers(Compose compose, int n, int flags,
                                          const std::vector<int>& glyphs, Again again) {
  ExpectEveryFailingAllocationRecovers(compose, n, flags, glyphs, again, [](Probe&) {});
}

}  // namespace pipetest
