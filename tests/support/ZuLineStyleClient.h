// A table-driven host style client for whole compositions: each style is a
// LineStyle record whose address is the style pointer given to CreateRun; a
// null style reads the client's default record. Every callback is counted by name, and a hook
// may run before each (to throw, for instance).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "zuvari/ZuCalyra.h"

namespace zutest {

struct LineException {
  CalyraExceptionKind fKind = kCalyraExceptionNone;
  int fGlyph = 0;
  float fWidth = 0;
};

// Automatic text at one position: the text, and the lengths answered on
// the first, second, ... question (the text's length when not given).
struct LineAutoText {
  LineAutoText() = default;
  LineAutoText(std::vector<uint32_t> text, std::vector<int> claimed = {})
      : fText(std::move(text)), fClaimed(std::move(claimed)) {}
  std::vector<uint32_t> fText;
  std::vector<int> fClaimed;
};

struct LineStyle {
  ZuFontDict* fFont = nullptr;
  float fH = 0, fV = 0;
  ZuFontDict* fComplementary = nullptr;
  float fCompH = 0, fCompV = 0;
  unsigned short fLanguage = 0;
  int fCapitalization = 0;
  int fBaseline = 0;
  float fTracking = 0;
  bool fMirroring = false;
  ZuDigitSet fDigits = ZuDigitSet(0);
  bool fLigatures = false;
  std::vector<std::pair<int, int>> fFeatures;  // tag, choice
  std::map<uint32_t, LineException> fExceptions;
  std::map<int, LineAutoText> fAutoTexts;
  float fExceptionWidth = 0;
  // Styles of one group (>= 0) match for shaping or for output.
  int fShapingGroup = -1, fOutputGroup = -1;
  bool fAllowKerning = true;
  // Positioning answers: font kerning, pair kerning by (glyph, glyph) in
  // composer units (no entry: not kerned), the mark policy and user mark
  // offsets (thousandths), optical margins, skew in degrees.
  bool fFontKerning = true;
  std::map<std::pair<int, int>, std::pair<float, float>> fPairKerns;
  int fDiacPosPolicy = 0;
  float fDiacUserX = 0, fDiacUserY = 0;
  float fLeftMargin = 0, fRightMargin = 0;
  float fSkew = 0;
  // Answers of GetAttributeValue by (class, code): the bytes copied.
  std::map<std::pair<int, int>, std::vector<uint8_t>> fAttributes;

  void SetAttribute(int classCode, int code, float value);
  void SetAttribute(int classCode, int code, int32_t value);
  void SetAttribute(int classCode, int code, bool value);
};

class LineStyleClient : public CalyraStyleClientControl {
 public:
  LineStyle fDefault;
  // Runs before every callback with its name.
  std::function<void(const std::string&)> fBefore;

  int Calls(const std::string& name) const;
  void ClearCalls() { fCalls.clear(); }
  // Positions GetAutoText and GetExceptionWidth were asked for.
  std::vector<int> fAutoTextPositions, fExceptionWidthPositions;

  bool StylesMatchForOutput(void* a, void* b) override;
  bool StylesMatchForShaping(void* a, void* b) override;
  bool StylesAllowKerning(void* a, void* b) override;
  ZuFontDict* GetStyleFont(void* style, float& h, float& v) override;
  ZuFontDict* GetStyleComplementaryFont(void* style, float& h, float& v) override;
  unsigned short GetStyleLanguage(void* style) override;
  int GetStyleFeatureCount(void* style) override;
  void GetStyleFeature(void* style, int index, int& tag, int& choice) override;
  float GetStyleTracking(void* style) override;
  bool UseFontKerning(void* style, ZuFontDict* font) override;
  bool GetPairKerning(void* s1, int g1, void* s2, int g2, bool rtl, float& x, float& y,
                      ZuFontDict* f1, ZuFontDict* f2) override;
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
  int GetAutoText(void* style, int position, unsigned int* buffer, int size) override;
  float GetExceptionWidth(void* style, int position) override;
  float GetLeftOpticalMargin(void* style, int glyph) override;
  float GetRightOpticalMargin(void* style, int glyph) override;
  float GetStyleSkew(void* style) override;
  bool GetAttributeValue(int classCode, int code, void* style, void* buffer,
                         int size) override;

 private:
  LineStyle& Of(void* style);
  void Note(const char* name);
  std::map<std::string, int> fCalls;
  std::map<std::pair<void*, int>, int> fAutoTextAsks;
};

}  // namespace zutest
