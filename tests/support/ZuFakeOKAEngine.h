// A scripted external Arabic engine for tests: it fills the engine table
// when the library asks the client settings for it, keeps state per
// context, answers each shaping with scripted clusters (by default one
// record per character, spaces as space clusters), logs every call, can
// leave any entry out, and can break its output on purpose. One engine is
// current at a time; Reset makes the next IsOKAPresent fetch a new table.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ZuFakeHost.h"
#include "zuvari/Zuvari.h"

namespace zutest {

// Words of the engine table, by position.
enum FakeOKAWord : int {
  kOKAWordReloadFonts = 2,
  kOKAWordReleaseFonts = 3,
  kOKAWordIsAvailable = 4,
  kOKAWordNewContext = 6,
  kOKAWordDisposeContext = 7,
  kOKAWordGetMarkClass = 8,
  kOKAWordGetOutput = 9,
  kOKAWordGetOutputCount = 10,
  kOKAWordShapeText = 11,
  kOKAWordSetFont = 12,
  kOKAWordIsEngineFont = 13,
  kOKAWordGetTrackingBuffer = 14,
  kOKAWordGetVariantBuffer = 15,
  kOKAWordGetSettings = 16,
  kOKAWordGetSpaceWidth = 17,
  kOKAWordSetExkh = 18,
  kOKAWordSetExkv = 19,
  kOKAWordSetInkh = 20,
  kOKAWordSetInkv = 21,
};

// One output record, first of its cluster when source >= 0.
ZuOKAOutputRecord OKARecord(int32_t code, int32_t source, int32_t chars = 1, int32_t glyphs = 1,
                            int32_t hidden = 0, float x = 0, float y = 0, float advance = 10);
// A continuation record of a cluster.
ZuOKAOutputRecord OKAMore(int32_t code, bool hidden = false, float x = 0, float y = 0,
                          float advance = 10);

class FakeOKAEngine {
 public:
  struct Context {
    int fId = 0;
    std::vector<float> fTracking;
    std::vector<uint16_t> fVariants;
    std::vector<ZuOKAOutputRecord> fOutput;
    std::vector<uint32_t> fLastText;
    ZuFontDict* fFont = nullptr;
  };

  FakeOKAEngine();
  ~FakeOKAEngine();
  FakeOKAEngine(const FakeOKAEngine&) = delete;
  FakeOKAEngine& operator=(const FakeOKAEngine&) = delete;

  // Answers ("OKA ", "func") of these settings with this engine's table.
  void Install(FakeClientSettings& settings);
  // Clears the table's present and tried words: the next IsOKAPresent asks
  // the client settings again.
  static void Reset();

  // Entries left out of the table (null words).
  std::set<int> fLeftOut;
  // Word 0 as the host writes it, and the settings call's answer.
  intptr_t fPresentWord = 1;
  int fSettingsAnswer = 1;
  bool fAvailable = true;
  // Fonts the engine takes (all when empty) and the marks it names.
  std::set<ZuFontDict*> fEngineFonts;
  std::map<uint32_t, int> fMarkClasses;
  float fSpaceWidth = 250;  // thousandths of an em
  // The answer of a shaping: n when not set.
  std::optional<int> fConsumed;
  // The clusters of a shaping; by default one per character, x 0, y 0,
  // advance 10 (spaces a space cluster of code U+E3FF).
  std::function<std::vector<ZuOKAOutputRecord>(const std::vector<uint32_t>& text)> fShaper;
  // Breaks the output: a null output pointer, or a count off by this much.
  bool fNullOutput = false;
  int fCountDelta = 0;

  // Every call, as "Name arguments".
  std::vector<std::string> fLog;
  std::vector<std::string> Calls(const std::string& prefix) const;
  int LiveContexts() const { return fMade - fDisposed; }
  int ContextsMade() const { return fMade; }
  int ContextsDisposed() const { return fDisposed; }
  // Contexts by id (1, 2, ...).
  Context* ContextOf(int id);
  static FakeOKAEngine* Current();

  // The table entries.
  static void ReloadFonts();
  static void ReleaseFonts();
  static bool IsAvailable();
  static void* NewContext();
  static void DisposeContext(void* context);
  static int GetMarkClass(ZuFontDict* font, unsigned short ch);
  static void* GetOutput(void* context);
  static int GetOutputCount(void* context);
  static int ShapeText(void* context, const unsigned int* text, int n, float h, float v,
                       ZuOKASettings* settings, unsigned short* variants);
  static void SetFont(void* context, ZuFontDict* font);
  static bool IsEngineFont(ZuFontDict* font);
  static float* GetTrackingBuffer(void* context, int n);
  static unsigned short* GetVariantBuffer(void* context, int n);
  static ZuOKASettings GetSettings(void* context);
  static float GetSpaceWidth(void* context);
  static void SetExkh(void* context, float value);
  static void SetExkv(void* context, float value);
  static void SetInkh(void* context, float value);
  static void SetInkv(void* context, float value);

 private:
  void Note(const std::string& entry) { fLog.push_back(entry); }
  void Fill(ZuOKAFuncTable& table) const;
  std::vector<std::unique_ptr<Context>> fContexts;
  int fMade = 0, fDisposed = 0;
};

}  // namespace zutest
