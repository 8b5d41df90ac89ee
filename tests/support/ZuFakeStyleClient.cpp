/*
 * Answers style callbacks from a map of records keyed by style pointer and keeps a log that tests
 * can count afterwards. Each callback passes through Log first, which notes the entry name and
 * returns the style's record; the answer is then a field of that record or a constant. Attributes
 * sit in a separate map keyed by style, class and code, and queries for them go into a second list
 * as well as the call log.
 */
#include "ZuFakeStyleClient.h"

#include <algorithm>
#include <tuple>

namespace zutest {

// Setting the same style, class and code again replaces the earlier bytes.
void FakeStyleClient::SetAttributeBytes(void* style, int classCode, int code,
                                        std::vector<uint8_t> bytes) {
  fAttributes[{style, classCode, code}] = std::move(bytes);
}

// Names are compared exactly, so a misspelt entry counts as zero instead of failing.
int FakeStyleClient::Calls(const std::string& entry) const {
  return int(std::count(fCalls.begin(), fCalls.end(), entry));
}

// The logged pair leaves out the style, so this counts queries across all styles, including those
// that found no attribute.
int FakeStyleClient::AttributeCalls(int classCode, int code) const {
  return int(std::count(fAttributeCalls.begin(), fAttributeCalls.end(),
                        std::make_pair(classCode, code)));
}

FakeStyle& FakeStyleClient::Log(const char* entry, void* style) {
  fCalls.emplace_back(entry);
  // Indexing creates a default record for a style not seen before. The reference stays valid as
  // more styles are added, because std::map never moves its nodes.
  return fStyles[style];
}

bool FakeStyleClient::StylesMatchForOutput(void* style1, void* style2) {
  Log("StylesMatchForOutput", style1);
  // Pointers are compared, not records: two styles with equal fields still do not match.
  return style1 == style2;
}

bool FakeStyleClient::StylesMatchForShaping(void* style1, void* style2) {
  Log("StylesMatchForShaping", style1);
  return style1 == style2;
}

bool FakeStyleClient::StylesAllowKerning(void* style1, void* style2) {
  Log("StylesAllowKerning", style1);
  return true;
}

ZuFontDict* FakeStyleClient::GetStyleFont(void* style, float& hsize,
                                          float& vsize) {
  FakeStyle& s = Log("GetStyleFont", style);
  // Both sizes are written even when the font is null.
  hsize = s.fHSize;
  vsize = s.fVSize;
  return s.fFont;
}

ZuFontDict* FakeStyleClient::GetStyleComplementaryFont(void* style,
                                                       float& hsize,
                                                       float& vsize) {
  FakeStyle& s = Log("GetStyleComplementaryFont", style);
  hsize = s.fComplementaryHSize;
  vsize = s.fComplementaryVSize;
  return s.fComplementary;
}

unsigned short FakeStyleClient::GetStyleLanguage(void* style) {
  return Log("GetStyleLanguage", style).fLanguage;
}

int FakeStyleClient::GetStyleFeatureCount(void* style) {
  FakeStyle& s = Log("GetStyleFeatureCount", style);
  // With one feature listed and fFeatureCount set to 3, the answer is 3, and indexes 1 and 2 then
  // leave tag and choice as the caller had them.
  return s.fFeatureCount ? *s.fFeatureCount : int(s.fFeatures.size());
}

void FakeStyleClient::GetStyleFeature(void* style, int index, int& tag,
                                      int& choice) {
  FakeStyle& s = Log("GetStyleFeature", style);
  if (index < 0 || index >= int(s.fFeatures.size())) return;
  tag = s.fFeatures[index].first;
  choice = s.fFeatures[index].second;
}

float FakeStyleClient::GetStyleTracking(void* style) {
  return Log("GetStyleTracking", style).fTracking;
}

bool FakeStyleClient::UseFontKerning(void* style, ZuFontDict*) {
  return Log("UseFontKerning", style).fFontKerning;
}

bool FakeStyleClient::GetPairKerning(void* style1, int, void*, int, bool,
                                     float& x, float& y, ZuFontDict*,
                                     ZuFontDict*) {
  Log("GetPairKerning", style1);
  // The offsets are cleared even though the answer is false, so the caller never reads stale
  // values.
  x = y = 0;
  return false;
}

int FakeStyleClient::GetStyleDiacPosPolicy(void* style) {
  return Log("GetStyleDiacPosPolicy", style).fDiacPosPolicy;
}

bool FakeStyleClient::IsStyleMirroring(void* style) {
  return Log("IsStyleMirroring", style).fMirroring;
}

ZuDigitSet FakeStyleClient::GetStyleDigitSubstitution(void* style) {
  return Log("GetStyleDigitSubstitution", style).fDigits;
}

bool FakeStyleClient::AreStyleLigaturesEnabled(void* style) {
  return Log("AreStyleLigaturesEnabled", style).fLigatures;
}

bool FakeStyleClient::AreStyleKashidasEnabled(void* style) {
  return Log("AreStyleKashidasEnabled", style).fKashidas;
}

int FakeStyleClient::GetStyleCapitalization(void* style) {
  return Log("GetStyleCapitalization", style).fCapitalization;
}

int FakeStyleClient::GetStyleBaselinePosition(void* style) {
  return Log("GetStyleBaselinePosition", style).fBaseline;
}

void FakeStyleClient::GetStyleDiacUserOffsets(void* style, float& x,
                                              float& y) {
  FakeStyle& s = Log("GetStyleDiacUserOffsets", style);
  x = s.fDiacX;
  y = s.fDiacY;
}

CalyraExceptionKind FakeStyleClient::GetCharException(void* style,
                                                      unsigned int, int&,
                                                      float&) {
  Log("GetCharException", style);
  // The glyph and width references are left unwritten.
  return kCalyraExceptionNone;
}

int FakeStyleClient::GetAutoText(void* style, int, unsigned int*, int) {
  Log("GetAutoText", style);
  return 0;
}

float FakeStyleClient::GetExceptionWidth(void* style, int) {
  Log("GetExceptionWidth", style);
  return 0;
}

float FakeStyleClient::GetLeftOpticalMargin(void* style, int) {
  Log("GetLeftOpticalMargin", style);
  return 0;
}

float FakeStyleClient::GetRightOpticalMargin(void* style, int) {
  Log("GetRightOpticalMargin", style);
  return 0;
}

float FakeStyleClient::GetStyleSkew(void* style) {
  return Log("GetStyleSkew", style).fSkew;
}

bool FakeStyleClient::GetAttributeValue(int classCode, int code, void* style,
                                        void* buffer, int size) {
  Log("GetAttributeValue", style);
  // Logged before the lookup, so a query that finds nothing still counts.
  fAttributeCalls.emplace_back(classCode, code);
  auto it = fAttributes.find({style, classCode, code});
  if (it == fAttributes.end()) return false;
  // A negative size is taken as 0 before the cast, since it would otherwise become a huge unsigned
  // length. Four stored bytes and a size of 2 copy two bytes; a size of 8 copies four and leaves
  // the rest of the buffer alone. Both return true.
  std::memcpy(buffer, it->second.data(),
              std::min(it->second.size(), std::size_t(size > 0 ? size : 0)));
  return true;
}

}  // namespace zutest
