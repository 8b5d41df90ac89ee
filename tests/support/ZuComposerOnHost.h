// A composer over the reference host, as the end-to-end tests compose: the
// host's font access, locks and client settings, the fake font information
// (so that a test can set a font's technology), and a line style client.
// The programs that include it link the reference host.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "ZuFakeHost.h"
#include "ZuHostFontAccess.h"
#include "ZuHostServices.h"
#include "ZuLineStyleClient.h"
#include "composer/CalyraImpl.h"
#include "fonts/ZuFontContextImpl.h"
#include "zuvari/ZuSubstitutionLog.h"

class ZuComposerOnHost : public ::testing::Test {
 protected:
  void SetUp() override {
    fContext = new ZuFontContextImpl;
    fContext->Init(&fAccess, &fInfo, nullptr, nullptr, &fMP);
    fContext->SetClientSettings(&fSettings);
    fComposer = new CalyraImpl;
    fComposer->SetFontContext(fContext);
    fComposer->SetStyleClientControl(&fClient);
  }
  void TearDown() override {
    delete fComposer;
    fContext->Terminate();
    delete fContext;
  }

  // A line composed in one style on the font at size 1, with ligatures and
  // "rlig", "clig", "calt" and "rclt", as HarfBuzz applies them by default:
  // the glyph IDs, and each glyph's character in the
  // log (which must verify).
  struct Composed {
    std::vector<int> ids, clusters;
  };
  Composed ComposeLine(ZuFontDict* font, const std::u32string& text) {
    // The composer keeps the style's address for later compositions of the
    // line, so the style lives as long as the fixture.
    zutest::LineStyle& style = fLineStyles.emplace_back();
    style.fFont = font;
    style.fH = style.fV = 1;
    style.fLigatures = true;
    for (const char* tag : {"rlig", "clig", "calt", "rclt"})
      style.fFeatures.push_back({int(ZuMakeOTTag(*reinterpret_cast<const char(*)[5]>(tag))), -1});
    fComposer->SetUnicodes(reinterpret_cast<const unsigned int*>(text.data()), int(text.size()));
    fComposer->CreateRun(&style, 0, int(text.size()));
    Composed out;
    EXPECT_EQ(fComposer->DoShaping(0), int(text.size()));
    SubstitutionLog& log = fComposer->GetLog();
    EXPECT_EQ(log.Verify(int(text.size()), fComposer->GetNumStrikes()), 0);
    for (int g = 0; g < fComposer->GetNumStrikes(); ++g) {
      out.ids.push_back(fComposer->GetStrikes()[g].fGlyphID);
      int hundredths = 0;
      out.clusters.push_back(log.OutputToInput(g, hundredths, 0));
    }
    return out;
  }

  zuhost::HostFontAccess fAccess;
  zutest::FakeFontInfo fInfo;
  zuhost::HostMultiProcessing fMP;
  zuhost::HostClientSettings fSettings;
  zutest::LineStyleClient fClient;
  std::deque<zutest::LineStyle> fLineStyles;
  ZuFontContextImpl* fContext = nullptr;
  CalyraImpl* fComposer = nullptr;
};
