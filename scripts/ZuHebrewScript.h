// The Hebrew engine: the base engine, with the horizontal placement of each
// Hebrew point and cantillation mark on its letter taken from a fixed table.
#pragma once

#include <cstdint>

#include "composer/CalyraScript.h"

class ZuHebrewScript : public ZuScript {
 public:
  explicit ZuHebrewScript(CalyraImpl* composer) : ZuScript(composer) {}
  ~ZuHebrewScript() override = default;

  const char* GetScriptName() const override { return "Hebrew"; }
  ZuScriptCode GetScriptID() const override { return 5; }
  const char* GetOTScriptTag() const override { return "hebr"; }
  void Reset() override {}
  // The rule of U+0590..U+05CF from the table; any other mark (a generic
  // combining mark, U+FB1E) is centred like the base engine's.
  int GetDiacPositionRule(unsigned int base, unsigned int mark) const override;

  static constexpr unsigned int kFirstRuleChar = 0x0590;
  static constexpr int kRuleCount = 64;
  static const int8_t fHBRules[kRuleCount];
};

IZuScript* MakeZuHebrewScript(CalyraImpl* composer);
