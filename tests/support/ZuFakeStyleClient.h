// A table-driven host style client: answers per style pointer (the null
// style is a style like any other), tagged attributes per (style, class,
// code), and a log of every call by entry name.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "zuvari/ZuCalyra.h"

namespace zutest {

struct FakeStyle {
  ZuFontDict* fFont = nullptr;
  float fHSize = 0, fVSize = 0;
  ZuFontDict* fComplementary = nullptr;
  float fComplementaryHSize = 0, fComplementaryVSize = 0;
  uint16_t fLanguage = 0;
  // (tag, choice) per feature; fFeatureCount, when set, is answered instead
  // of the list's size (features beyond the list are left unwritten).
  std::vector<std::pair<int, int>> fFeatures;
  std::optional<int> fFeatureCount;
  float fTracking = 0;
  bool fFontKerning = false;
  int fDiacPosPolicy = 0;
  bool fMirroring = false;
  ZuDigitSet fDigits = kZuDigitsDefault;
  bool fLigatures = false, fKashidas = false;
  int fCapitalization = 0, fBaseline = 0;
  float fDiacX = 0, fDiacY = 0;
  float fSkew = 0;
};

class FakeStyleClient : public CalyraStyleClientControl {
 public:
  // The record of a style (made with the defaults on first use).
  FakeStyle& Style(void* style) { return fStyles[style]; }

  // An attribute the client answers true with these bytes (at most the
  // buffer's size are copied).
  void SetAttributeBytes(void* style, int classCode, int code,
                         std::vector<uint8_t> bytes);
  template <class T>
  void SetAttribute(void* style, int classCode, int code, T value) {
    std::vector<uint8_t> bytes(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);
    SetAttributeBytes(style, classCode, code, std::move(bytes));
  }

  // Calls by entry name ("GetStyleCapitalization", ...); attribute queries
  // also count by code.
  int Calls(const std::string& entry) const;
  int AttributeCalls(int classCode, int code) const;
  int TotalCalls() const { return int(fCalls.size()); }
  void ClearCalls() {
    fCalls.clear();
    fAttributeCalls.clear();
  }

  bool StylesMatchForOutput(void* style1, void* style2) override;
  bool StylesMatchForShaping(void* style1, void* style2) override;
  bool StylesAllowKerning(void* style1, void* style2) override;
  ZuFontDict* GetStyleFont(void* style, float& hsize, float& vsize) override;
  ZuFontDict* GetStyleComplementaryFont(void* style, float& hsize,
                                        float& vsize) override;
  unsigned short GetStyleLanguage(void* style) override;
  int GetStyleFeatureCount(void* style) override;
  void GetStyleFeature(void* style, int index, int& tag, int& choice) override;
  float GetStyleTracking(void* style) override;
  bool UseFontKerning(void* style, ZuFontDict* font) override;
  bool GetPairKerning(void* style1, int glyph1, void* style2, int glyph2,
                      bool rightToLeft, float& x, float& y, ZuFontDict* font1,
                      ZuFontDict* font2) override;
  int GetStyleDiacPosPolicy(void* style) override;
  bool IsStyleMirroring(void* style) override;
  ZuDigitSet GetStyleDigitSubstitution(void* style) override;
  bool AreStyleLigaturesEnabled(void* style) override;
  bool AreStyleKashidasEnabled(void* style) override;
  int GetStyleCapitalization(void* style) override;
  int GetStyleBaselinePosition(void* style) override;
  void GetStyleDiacUserOffsets(void* style, float& x, float& y) override;
  CalyraExceptionKind GetCharException(void* style, unsigned int ch, int& glyph,
                                       float& width) override;
  int GetAutoText(void* style, int position, unsigned int* buffer,
                  int size) override;
  float GetExceptionWidth(void* style, int position) override;
  float GetLeftOpticalMargin(void* style, int glyph) override;
  float GetRightOpticalMargin(void* style, int glyph) override;
  float GetStyleSkew(void* style) override;
  bool GetAttributeValue(int classCode, int code, void* style, void* buffer,
                         int size) override;

 private:
  FakeStyle& Log(const char* entry, void* style);

  std::map<void*, FakeStyle> fStyles;
  std::map<std::tuple<void*, int, int>, std::vector<uint8_t>> fAttributes;
  std::vector<std::string> fCalls;
  std::vector<std::pair<int, int>> fAttributeCalls;
};

}  // namespace zutest
