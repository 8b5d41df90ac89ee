// The host's client-settings object: tagged queries that fill a record.
#pragma once

#include <cstdint>

#include "zuvari/ZuFontContext.h"
#include "zuvari/ZuTypes.h"

class ZU_EXPORT IZuClientSettings : public ZuFontContextComponent {
 public:
  // classCode and code are four-character codes (ZuMakeCode), except the
  // script-substitution code, which is "sane" in reading order. A nonzero
  // answer means the host filled the buffer; after a zero answer the
  // library keeps the values it preset.
  virtual int GetClientData(int classCode, int code, void* buffer,
                            int size) = 0;
};

// Every request the library makes.
constexpr int kZuSettingsClassOKA = ZuMakeCode("OKA ");
constexpr int kZuSettingsCodeOKAFunc = ZuMakeCode("func");
constexpr int kZuSettingsClassAll = ZuMakeCode("ALL ");
constexpr int kZuSettingsCodeFallback = ZuMakeCode("gsfb");
constexpr int kZuSettingsCodeComplementary = ZuMakeCode("gcpf");
constexpr int kZuSettingsCodeScriptSubstitution = int(ZuMakeOTTag("sane"));

// Policy switch: the second field is kept (0 never, 1 always, 2 by style
// attribute).
struct ClientSwitchRecord {
  int16_t fReserved;
  int16_t fValue;
};
static_assert(sizeof(ClientSwitchRecord) == 4, "switch record layout");

// A cleared fUseDefault makes the engine of fSubstituteScript be built
// instead of the requested one.
struct ScriptSubstitutionRequest {
  int16_t fRequestedScript;
  uint8_t fZero1[2];
  uint8_t fUseDefault;  // preset 1
  uint8_t fZero2;
  int16_t fSubstituteScript;  // preset -1
};
static_assert(sizeof(ScriptSubstitutionRequest) == 8, "request layout");

// Whether the external Arabic engine is present. The first question in the
// process fetches its entry points (g_OKAFuncPtrs) from the context's client
// settings; every later one is answered from the table. No context: false.
ZU_EXPORT bool IsOKAPresent(IZuFontContext* context);
