// A context over the fake host with the library's default font
// information, a small font database of our own, and a scripted external
// Arabic engine.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "ZuFakeHost.h"
#include "ZuFakeMultiProcessing.h"
#include "fonts/ZuDefaultFontInfoImpl.h"
#include "zuvari/ZuClientSettings.h"
#include "zuvari/ZuFontDatabase.h"
#include "zuvari/ZuString.h"
#include "zuvari/Zuvari.h"

namespace zutest {

// The database the tests classify against.
inline const char kInfoFontDB[] =
    "#%VERSION 1\n"
    "\"Legacy Cyr\" type=wincyrillic unicode=0\n"
    "\"Named Cyr\" type=wincyrillic unicode=0\n"
    "\"Greek Family\" type=wingreek unicode=0 complementary=\"Comp Family\" "
    "substitute=\"Sub Font\"\n"
    "\"Mac Greek\" type=macgreek\n"
    "\"Unicode Cyr\" type=wincyrillic unicode=1\n"
    "\"Roman CE\" type=winroman unicode=0\n";

// The external engine: which fonts it shapes, and what was asked of it.
struct FakeEngine {
  static inline std::mutex sLock;
  static inline std::set<std::string> sFontNames;
  static inline FakeFontAccess* sHost = nullptr;
  static inline std::vector<std::string> sEvents;

  static bool IsEngineFont(ZuFontDict* font) {
    std::lock_guard<std::mutex> hold(sLock);
    FakeFont* f = sHost ? sHost->FontOf(font) : nullptr;
    return f && sFontNames.count(f->fName);
  }
  static void Release() {
    std::lock_guard<std::mutex> hold(sLock);
    sEvents.push_back("OKAReleaseFonts");
  }
  static void Reload() {
    std::lock_guard<std::mutex> hold(sLock);
    sEvents.push_back("OKAReloadFonts");
  }
  static void Reset() {
    std::lock_guard<std::mutex> hold(sLock);
    sFontNames.clear();
    sHost = nullptr;
    sEvents.clear();
  }
};

// The database singleton made afresh over the fixture text; each test
// starts with the engine's table unfetched.
class InfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    fDBFile = fs::temp_directory_path() /
              ("zuvari-info-" + std::to_string(::getpid()) + ".txt");
    std::ofstream(fDBFile, std::ios::binary) << kInfoFontDB;
    IZuFontDatabase::ReleaseZuFontDatabase();
    ZuPath main(ZuString(fDBFile.string().c_str(), 65001));
    IZuFontDatabase* db = IZuFontDatabase::GetZuFontDatabase();
    ASSERT_NE(db, nullptr);
    db->SetDBPaths(&main, nullptr);
    std::memset(&g_OKAFuncPtrs, 0, sizeof g_OKAFuncPtrs);
    FakeEngine::Reset();
    ZuClearFontDefaults();
  }
  void TearDown() override {
    IZuFontDatabase::ReleaseZuFontDatabase();
    std::filesystem::remove(fDBFile);
    std::memset(&g_OKAFuncPtrs, 0, sizeof g_OKAFuncPtrs);
    FakeEngine::Reset();
    ZuClearFontDefaults();
  }
  std::filesystem::path fDBFile;
};

// A context over a host, with the default font information made by Init.
struct InfoContext {
  explicit InfoContext(FakeFontAccess& host, bool withEngine = false,
                       IZuMultiProcessing* mp = nullptr)
      : fHost(host) {
    if (withEngine) {
      FakeEngine::sHost = &host;
      fSettings.SetAnswer(kZuSettingsClassOKA, kZuSettingsCodeOKAFunc,
                          [](void* buffer, int size) {
                            ZuOKAFuncTable table = {};
                            table.OKAPresent = 1;
                            table.OKAIsEngineFont = FakeEngine::IsEngineFont;
                            table.OKAReleaseFonts = FakeEngine::Release;
                            table.OKAReloadFonts = FakeEngine::Reload;
                            std::memcpy(buffer, &table,
                                        std::min<std::size_t>(size, sizeof table));
                            return 1;
                          });
    }
    fContext = IZuFontContext::Create();
    if (!fContext) return;  // out of memory
    fContext->SetClientSettings(&fSettings);
    fContext->Init(&host, nullptr, nullptr, nullptr, mp ? mp : &fMP);
    fInfo = static_cast<ZuDefaultFontInfoImpl*>(fContext->Info());
  }
  ~InfoContext() { IZuFontContext::Dispose(fContext); }

  FakeFontAccess& fHost;
  FakeMultiProcessing fMP;
  FakeClientSettings fSettings;
  IZuFontContext* fContext = nullptr;
  ZuDefaultFontInfoImpl* fInfo = nullptr;
};

// A font with a name, a family, a host script and the characters it maps
// (glyph = position + 1; glyph 0 is the missing glyph).
inline FakeFont MakeFont(const std::string& name, const std::string& family,
                         ZuScriptCode script = 0,
                         std::vector<uint32_t> chars = {0x41}) {
  FakeFont font;
  font.fName = name;
  font.fFamily = family;
  font.fFullName = name + " Full";
  font.fStyle = "Regular";
  font.fScript = script;
  for (std::size_t i = 0; i < chars.size(); ++i)
    font.fCmap[chars[i]] = int32_t(i + 1);
  return font;
}

}  // namespace zutest
