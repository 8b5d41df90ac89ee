#include "ZuFakeStyleClient.h"

#include <algorithm>
#include <cstring>

namespace zutest {

namespace {
template <class T>
std::vector<uint8_t> Bytes(T value) {
  std::vector<uint8_t> b(sizeof value);
  std::memcpy(b.data(), &value, sizeof value);
  return b;
}
}  // namespace

void FakeStyle::SetAttribute(int classCode, int code, float value) {
  fAttributes[{classCode, code}] = Bytes(value);
}
void FakeStyle::SetAttribute(int classCode, int code, int32_t value) {
  fAttributes[{classCode, code}] = Bytes(value);
}
void FakeStyle::SetAttribute(int classCode, int code, bool value) {
  fAttributes[{classCode, code}] = {uint8_t(value ? 1 : 0)};
}

FakeStyle& FakeStyleClient::Of(void* style) {
  return style ? *static_cast<FakeStyle*>(style) : fDefault;
}

void FakeStyleClient::Note(const char* name) {
  ++fCalls[name];
  if (fBefore) fBefore(name);
}

int FakeStyleClient::Calls(const std::string& name) const {
  auto it = fCalls.find(name);
  return it == fCalls.end() ? 0 : it->second;
}

bool FakeStyleClient::StylesMatchForOutput(void* a, void* b) {
  Note("StylesMatchForOutput");
  int g = Of(a).fOutputGroup;
  return a == b || (g >= 0 && g == Of(b).fOutputGroup);
}

bool FakeStyleClient::StylesMatchForShaping(void* a, void* b) {
  Note("StylesMatchForShaping");
  int g = Of(a).fShapingGroup;
  return a == b || (g >= 0 && g == Of(b).fShapingGroup);
}

bool FakeStyleClient::StylesAllowKerning(void* a, void* b) {
  Note("StylesAllowKerning");
  return Of(a).fAllowKerning && Of(b).fAllowKerning;
}

ZuFontDict* FakeStyleClient::GetStyleFont(void* style, float& h, float& v) {
  Note("GetStyleFont");
  FakeStyle& s = Of(style);
  if (s.fFont) {
    h = s.fH;
    v = s.fV;
  }
  return s.fFont;
}

ZuFontDict* FakeStyleClient::GetStyleComplementaryFont(void* style, float& h, float& v) {
  Note("GetStyleComplementaryFont");
  FakeStyle& s = Of(style);
  if (s.fComplementary) {
    h = s.fCompH;
    v = s.fCompV;
  }
  return s.fComplementary;
}

unsigned short FakeStyleClient::GetStyleLanguage(void* style) {
  Note("GetStyleLanguage");
  return Of(style).fLanguage;
}

int FakeStyleClient::GetStyleFeatureCount(void* style) {
  Note("GetStyleFeatureCount");
  return int(Of(style).fFeatures.size());
}

void FakeStyleClient::GetStyleFeature(void* style, int index, int& tag, int& choice) {
  Note("GetStyleFeature");
  const FakeStyle& s = Of(style);
  if (index >= 0 && index < int(s.fFeatures.size())) {
    tag = s.fFeatures[index].first;
    choice = s.fFeatures[index].second;
  }
}

float FakeStyleClient::GetStyleTracking(void* style) {
  Note("GetStyleTracking");
  return Of(style).fTracking;
}

bool FakeStyleClient::UseFontKerning(void*, ZuFontDict*) {
  Note("UseFontKerning");
  return true;
}

bool FakeStyleClient::GetPairKerning(void*, int, void*, int, bool, float& x, float& y,
                                     ZuFontDict*, ZuFontDict*) {
  Note("GetPairKerning");
  x = y = 0;
  return false;
}

int FakeStyleClient::GetStyleDiacPosPolicy(void*) {
  Note("GetStyleDiacPosPolicy");
  return 0;
}

bool FakeStyleClient::IsStyleMirroring(void* style) {
  Note("IsStyleMirroring");
  return Of(style).fMirroring;
}

ZuDigitSet FakeStyleClient::GetStyleDigitSubstitution(void* style) {
  Note("GetStyleDigitSubstitution");
  return Of(style).fDigits;
}

bool FakeStyleClient::AreStyleLigaturesEnabled(void* style) {
  Note("AreStyleLigaturesEnabled");
  return Of(style).fLigatures;
}

bool FakeStyleClient::AreStyleKashidasEnabled(void*) {
  Note("AreStyleKashidasEnabled");
  return false;
}

int FakeStyleClient::GetStyleCapitalization(void* style) {
  Note("GetStyleCapitalization");
  return Of(style).fCapitalization;
}

int FakeStyleClient::GetStyleBaselinePosition(void* style) {
  Note("GetStyleBaselinePosition");
  return Of(style).fBaseline;
}

void FakeStyleClient::GetStyleDiacUserOffsets(void*, float& x, float& y) {
  Note("GetStyleDiacUserOffsets");
  x = y = 0;
}

CalyraExceptionKind FakeStyleClient::GetCharException(void* style, unsigned int ch,
                                                      int& glyph, float& width) {
  Note("GetCharException");
  const FakeStyle& s = Of(style);
  auto it = s.fExceptions.find(ch);
  if (it == s.fExceptions.end()) return kCalyraExceptionNone;
  glyph = it->second.fGlyph;
  width = it->second.fWidth;
  return it->second.fKind;
}

int FakeStyleClient::GetAutoText(void* style, int position, unsigned int* buffer, int size) {
  Note("GetAutoText");
  fAutoTextPositions.push_back(position);
  const FakeStyle& s = Of(style);
  auto it = s.fAutoTexts.find(position);
  if (it == s.fAutoTexts.end()) return 0;
  const FakeAutoText& t = it->second;
  int ask = fAutoTextAsks[{style, position}]++;
  int n = int(t.fText.size());
  for (int i = 0; i < std::min(n, size); ++i) buffer[i] = t.fText[i];
  return ask < int(t.fClaimed.size()) ? t.fClaimed[ask] : n;
}

float FakeStyleClient::GetExceptionWidth(void* style, int position) {
  Note("GetExceptionWidth");
  fExceptionWidthPositions.push_back(position);
  return Of(style).fExceptionWidth;
}

float FakeStyleClient::GetLeftOpticalMargin(void*, int) {
  Note("GetLeftOpticalMargin");
  return 0;
}

float FakeStyleClient::GetRightOpticalMargin(void*, int) {
  Note("GetRightOpticalMargin");
  return 0;
}

float FakeStyleClient::GetStyleSkew(void*) {
  Note("GetStyleSkew");
  return 0;
}

bool FakeStyleClient::GetAttributeValue(int classCode, int code, void* style, void* buffer,
                                        int size) {
  Note("GetAttributeValue");
  const FakeStyle& s = Of(style);
  auto it = s.fAttributes.find({classCode, code});
  if (it == s.fAttributes.end() || !buffer || size <= 0) return false;
  std::memcpy(buffer, it->second.data(), std::min<std::size_t>(size, it->second.size()));
  return true;
}

}  // namespace zutest
