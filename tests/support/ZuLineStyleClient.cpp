/*
 * Answers style callbacks directly from the LineStyle records that the style pointers address, so
 * a record must outlive its use as a style. Each callback calls Note before it reads the record:
 * the count goes up, then the hook runs, and a hook may throw to abandon the callback or edit the
 * record to change its answer. Most answers are plain fields, but automatic text also depends on
 * how often the same style and position were asked before.
 */
#include "ZuLineStyleClient.h"

#include <algorithm>
#include <cstring>

namespace zutest {

namespace {
// Copies the value's own memory, so T must be trivially copyable and the bytes are in the
// machine's order.
template <class T>
std::vector<uint8_t> Bytes(T value) {
  std::vector<uint8_t> b(sizeof value);
  std::memcpy(b.data(), &value, sizeof value);
  return b;
}
}  // namespace

// The argument's type picks the overload and so the stored form. A double such as 1.0 is ambiguous
// between the three; write 1.0f.
void LineStyle::SetAttribute(int classCode, int code, float value) {
  fAttributes[{classCode, code}] = Bytes(value);
}
void LineStyle::SetAttribute(int classCode, int code, int32_t value) {
  fAttributes[{classCode, code}] = Bytes(value);
}
// Stored as one byte, 1 or 0, where the other overloads store four.
void LineStyle::SetAttribute(int classCode, int code, bool value) {
  fAttributes[{classCode, code}] = {uint8_t(value ? 1 : 0)};
}

LineStyle& LineStyleClient::Of(void* style) {
  // The cast is unchecked: a non-null pointer must be the address of a LineStyle.
  return style ? *static_cast<LineStyle*>(style) : fDefault;
}

void LineStyleClient::Note(const char* name) {
  // Counted before the hook runs, so a callback whose hook throws is still counted.
  ++fCalls[name];
  if (fBefore) fBefore(name);
}

int LineStyleClient::Calls(const std::string& name) const {
  auto it = fCalls.find(name);
  return it == fCalls.end() ? 0 : it->second;
}

bool LineStyleClient::StylesMatchForOutput(void* a, void* b) {
  Note("StylesMatchForOutput");
  int g = Of(a).fOutputGroup;
  // Two different styles both in group 2 match. Two left at -1 do not, because a negative group
  // matches nothing beyond the style itself.
  return a == b || (g >= 0 && g == Of(b).fOutputGroup);
}

bool LineStyleClient::StylesMatchForShaping(void* a, void* b) {
  Note("StylesMatchForShaping");
  int g = Of(a).fShapingGroup;
  // Shaping has its own group, so two styles can match here and differ for output.
  return a == b || (g >= 0 && g == Of(b).fShapingGroup);
}

bool LineStyleClient::StylesAllowKerning(void* a, void* b) {
  Note("StylesAllowKerning");
  // Either style can refuse kerning for the pair.
  return Of(a).fAllowKerning && Of(b).fAllowKerning;
}

ZuFontDict* LineStyleClient::GetStyleFont(void* style, float& h, float& v) {
  Note("GetStyleFont");
  LineStyle& s = Of(style);
  // Without a font the sizes keep the caller's values.
  if (s.fFont) {
    h = s.fH;
    v = s.fV;
  }
  return s.fFont;
}

ZuFontDict* LineStyleClient::GetStyleComplementaryFont(void* style, float& h, float& v) {
  Note("GetStyleComplementaryFont");
  LineStyle& s = Of(style);
  if (s.fComplementary) {
    h = s.fCompH;
    v = s.fCompV;
  }
  return s.fComplementary;
}

unsigned short LineStyleClient::GetStyleLanguage(void* style) {
  Note("GetStyleLanguage");
  return Of(style).fLanguage;
}

int LineStyleClient::GetStyleFeatureCount(void* style) {
  Note("GetStyleFeatureCount");
  return int(Of(style).fFeatures.size());
}

void LineStyleClient::GetStyleFeature(void* style, int index, int& tag, int& choice) {
  Note("GetStyleFeature");
  const LineStyle& s = Of(style);
  if (index >= 0 && index < int(s.fFeatures.size())) {
    tag = s.fFeatures[index].first;
    choice = s.fFeatures[index].second;
  }
}

float LineStyleClient::GetStyleTracking(void* style) {
  Note("GetStyleTracking");
  return Of(style).fTracking;
}

bool LineStyleClient::UseFontKerning(void* style, ZuFontDict*) {
  Note("UseFontKerning");
  return Of(style).fFontKerning;
}

bool LineStyleClient::GetPairKerning(void* s1, int g1, void*, int g2, bool, float& x,
                                     float& y, ZuFontDict*, ZuFontDict*) {
  Note("GetPairKerning");
  x = y = 0;
  const LineStyle& s = Of(s1);
  // Only the first style's table is read, and the key is ordered: an entry for (5, 9) does not
  // answer for (9, 5).
  auto it = s.fPairKerns.find({g1, g2});
  if (it == s.fPairKerns.end()) return false;
  x = it->second.first;
  y = it->second.second;
  return true;
}

int LineStyleClient::GetStyleDiacPosPolicy(void* style) {
  Note("GetStyleDiacPosPolicy");
  return Of(style).fDiacPosPolicy;
}

bool LineStyleClient::IsStyleMirroring(void* style) {
  Note("IsStyleMirroring");
  return Of(style).fMirroring;
}

ZuDigitSet LineStyleClient::GetStyleDigitSubstitution(void* style) {
  Note("GetStyleDigitSubstitution");
  return Of(style).fDigits;
}

bool LineStyleClient::AreStyleLigaturesEnabled(void* style) {
  Note("AreStyleLigaturesEnabled");
  return Of(style).fLigatures;
}

bool LineStyleClient::AreStyleKashidasEnabled(void*) {
  Note("AreStyleKashidasEnabled");
  return false;
}

int LineStyleClient::GetStyleCapitalization(void* style) {
  Note("GetStyleCapitalization");
  return Of(style).fCapitalization;
}

int LineStyleClient::GetStyleBaselinePosition(void* style) {
  Note("GetStyleBaselinePosition");
  return Of(style).fBaseline;
}

void LineStyleClient::GetStyleDiacUserOffsets(void* style, float& x, float& y) {
  Note("GetStyleDiacUserOffsets");
  x = Of(style).fDiacUserX;
  y = Of(style).fDiacUserY;
}

CalyraExceptionKind LineStyleClient::GetCharException(void* style, unsigned int ch,
                                                      int& glyph, float& width) {
  Note("GetCharException");
  const LineStyle& s = Of(style);
  auto it = s.fExceptions.find(ch);
  // With no entry for the character, glyph and width stay unwritten.
  if (it == s.fExceptions.end()) return kCalyraExceptionNone;
  glyph = it->second.fGlyph;
  width = it->second.fWidth;
  return it->second.fKind;
}

int LineStyleClient::GetAutoText(void* style, int position, unsigned int* buffer, int size) {
  Note("GetAutoText");
  // Recorded before the lookup, so positions without automatic text appear too.
  fAutoTextPositions.push_back(position);
  const LineStyle& s = Of(style);
  auto it = s.fAutoTexts.find(position);
  if (it == s.fAutoTexts.end()) return 0;
  const LineAutoText& t = it->second;
  // Counts from 0 per style and position, only where there is text. ClearCalls does not reset it.
  int ask = fAutoTextAsks[{style, position}]++;
  int n = int(t.fText.size());
  // Copies what fits, whatever length is claimed below; a size of zero or less copies nothing.
  for (int i = 0; i < std::min(n, size); ++i) buffer[i] = t.fText[i];
  // For a text of 3 with fClaimed {5, 2}, successive questions answer 5, 2, 3, then 3 from there
  // on.
  return ask < int(t.fClaimed.size()) ? t.fClaimed[ask] : n;
}

float LineStyleClient::GetExceptionWidth(void* style, int position) {
  Note("GetExceptionWidth");
  fExceptionWidthPositions.push_back(position);
  return Of(style).fExceptionWidth;
}

float LineStyleClient::GetLeftOpticalMargin(void* style, int) {
  Note("GetLeftOpticalMargin");
  return Of(style).fLeftMargin;
}

float LineStyleClient::GetRightOpticalMargin(void* style, int) {
  Note("GetRightOpticalMargin");
  return Of(style).fRightMargin;
}

float LineStyleClient::GetStyleSkew(void* style) {
  Note("GetStyleSkew");
  return Of(style).fSkew;
}

bool LineStyleClient::GetAttributeValue(int classCode, int code, void* style, void* buffer,
                                        int size) {
  Note("GetAttributeValue");
  const LineStyle& s = Of(style);
  auto it = s.fAttributes.find({classCode, code});
  // A null buffer or a size of zero or less answers false even when the attribute exists.
  if (it == s.fAttributes.end() || !buffer || size <= 0) return false;
  // A shorter buffer gets only the first bytes, and the answer is still true.
  std::memcpy(buffer, it->second.data(), std::min<std::size_t>(size, it->second.size()));
  return true;
}

}  // namespace zutest
