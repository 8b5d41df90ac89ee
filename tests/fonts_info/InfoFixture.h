// A context over the fake host with the library's default font
// information, a small font database of our own, and a scripted external
// Arabic engine.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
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

inline const std::vector<uint32_t> kLatinGreekCyrillic = {
    0x41, 0x391, 0x3B1, 0x3AC, 0x416, 0x459, 0x436, 0x107, 0x111};

// About a dozen fonts, one for each step of the classification.
inline std::map<std::string, ZuFontDict*> StandardHost(FakeFontAccess& host) {
  std::map<std::string, ZuFontDict*> fonts;
  auto add = [&](FakeFont font) { fonts[font.fName] = host.AddFont(font); };
  add(MakeFont("DejaVu Serif", "DejaVu Serif", 0, kLatinGreekCyrillic));
  add(MakeFont("DejaVu Sans", "DejaVu Sans", 0, kLatinGreekCyrillic));
  add(MakeFont("Legacy Cyr", "Legacy"));
  add(MakeFont("Greek Bold", "Greek Family"));
  add(MakeFont("Named Cyr", "Greek Family"));
  add(MakeFont("Naskh Engine", "Naskh"));
  add(MakeFont("SvrEngine", "Naskh"));
  add(MakeFont("SvrNaskh", "Svr"));
  add(MakeFont("svrlower", "Lower"));
  add(MakeFont("Noto Sans Arabic", "Noto Sans Arabic", 4,
               {0x627, 0x64B, 0xFEFC}));
  add(MakeFont("Arabic Partial", "Partial", 0, {0x627, 0xFEFC}));
  add(MakeFont("Mongolian Partial", "Partial", 0,
               {0x1820, 0x1844, 0x185D, 0x1200, 0x1300, 0x135A}));
  FakeFont quiet = MakeFont("Quiet", "Quiet");
  quiet.fNoFullName = quiet.fNoStyleName = true;
  add(quiet);
  FakeFont mac = MakeFont("Mac Greek", "Mac");
  mac.fPlatform = 2;
  add(mac);
  host.fFamilies.push_back({"Empty", {}});
  return fonts;
}

}  // namespace zutest
