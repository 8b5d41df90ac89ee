// A composer over the reference host, as the end-to-end tests compose: the
// host's font access, locks and client settings, the fake font information
// (so that a test can set a font's technology), and a line style client.
// The programs that include it link the reference host.
#pragma once

#include <gtest/gtest.h>

#include "ZuFakeHost.h"
#include "ZuHostFontAccess.h"
#include "ZuHostServices.h"
#include "ZuLineStyleClient.h"
#include "composer/CalyraImpl.h"
#include "fonts/ZuFontContextImpl.h"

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

  zuhost::HostFontAccess fAccess;
  zutest::FakeFontInfo fInfo;
  zuhost::HostMultiProcessing fMP;
  zuhost::HostClientSettings fSettings;
  zutest::LineStyleClient fClient;
  ZuFontContextImpl* fContext = nullptr;
  CalyraImpl* fComposer = nullptr;
};
