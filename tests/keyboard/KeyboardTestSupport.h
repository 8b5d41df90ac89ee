// A keyboard manager derived as a host derives it, and a fake host with a
// few fonts of known scripts, installed as the global font context.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "ZuFakeHost.h"
#include "ZuFakeMultiProcessing.h"
#include "zuvari/ZuKeyboardMgr.h"
#include "zuvari/Zuvari.h"

namespace kbtest {

inline void* Handle(uintptr_t n) { return reinterpret_cast<void*>(n * 16); }

// The host's keyboards: a current one, and a log of the switches the
// library asked for. onSwitch runs inside SetCurrentKeyboard.
class HostKeyboards : public ZuKeyboardMgr {
 public:
  void* GetCurrentKeyboard() override {
    ++fCurrentCalls;
    return fCurrent;
  }
  void SetCurrentKeyboard(void* keyboard) override {
    fSwitches.push_back(keyboard);
    fCurrent = keyboard;
    if (fOnSwitch) fOnSwitch();
  }
  // Adds a record; answers its index.
  int Add(void* keyboard, ZuScriptCode script, int codePage, bool defaultForScript = false) {
    KeyboardData k(keyboard, script);
    k.fCodePage = codePage;
    k.fDefaultForScript = defaultForScript ? 1 : 0;
    EXPECT_EQ(fKeyboards.Append(k), 0);
    return fKeyboards.Size() - 1;
  }
  KeyboardData& Record(int i) { return fKeyboards[i]; }
  int Records() const { return fKeyboards.Size(); }

  void* fCurrent = nullptr;
  int fCurrentCalls = 0;
  std::vector<void*> fSwitches;
  std::function<void()> fOnSwitch;
};

// Fonts: Latin (script 0), Arabic (4), Hebrew (5), Latin and Arabic, and
// one without any script, each its own family, in this order; default
// fonts Latin, Arabic and Hebrew for their scripts.
struct FakeWorld {
  FakeWorld() {
    auto add = [this](const char* name, ZuScriptCode script, std::set<short> scripts) {
      zutest::FakeFont f;
      f.fFamily = f.fName = f.fFullName = name;
      f.fScript = script;
      ZuFontDict* font = access.AddFont(f);
      info.fScripts[font] = std::move(scripts);
      return font;
    };
    latin = add("Latin", 0, {0});
    arabic = add("Arabic", 4, {4});
    hebrew = add("Hebrew", 5, {5});
    latinArabic = add("LatinArabic", 0, {0, 4});
    noScript = add("Nothing", 0, {});
    info.fDefaultFonts = {{0, latin}, {4, arabic}, {5, hebrew}};
    context = IZuFontContext::Create();
    context->Init(&access, &info, nullptr, nullptr, &contextLocks);
    ZuvariSetFontContext(context);
  }
  ~FakeWorld() {
    ZuvariSetFontContext(nullptr);
    IZuFontContext::Dispose(context);
  }
  zutest::FakeFontAccess access;
  zutest::FakeFontInfo info;
  zutest::FakeMultiProcessing contextLocks;
  IZuFontContext* context = nullptr;
  ZuFontDict *latin, *arabic, *hebrew, *latinArabic, *noScript;
};

// Language codes by their rows.
constexpr unsigned short kArabicLang = 1, kEnglish = 13, kFarsi = 16, kFrench = 18,
                         kHebrewLang = 21;

}  // namespace kbtest
