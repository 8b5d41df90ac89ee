// Per-style attributes and the two client switches. An attribute the host
// does not answer falls back to the dedicated style callback for the class
// "ZUS ", and keeps its preset default for "CORE" and "OKA ".
#include <cstring>

#include "composer/CalyraImpl.h"

// Also false when there is no style client, so each caller needs a fallback that works without
// one.
bool CalyraImpl::AskAttribute(int classCode, int code, void* style,
                              void* buffer, int size) {
  return GetAttributeValue(classCode, code, style, buffer, size);
}

// The answer is passed on unchecked; SubstituteDigit replaces a set outside -1 to 18 by set 1.
ZuDigitSet CalyraImpl::GetDigitSubstitution(void* style) {
  int32_t value = 0;
  if (AskAttribute(kZuAttrClassStyle, kZuAttrDigitSet, style, &value,
                   int(sizeof value)))
    return ZuDigitSet(value);
  return fStyleClient ? fStyleClient->GetStyleDigitSubstitution(style)
                      : kZuDigitsDefault;
}

// The host answers into a single byte, of which any nonzero value means on. With neither an answer
// nor a style client, kashidas are off.
bool CalyraImpl::AreKashidasEnabled(void* style) {
  uint8_t value = 0;
  if (AskAttribute(kZuAttrClassStyle, kZuAttrKashidas, style, &value, 1))
    return value != 0;
  return fStyleClient && fStyleClient->AreStyleKashidasEnabled(style);
}

bool CalyraImpl::AreLigaturesEnabled(void* style) {
  uint8_t value = 0;
  if (AskAttribute(kZuAttrClassStyle, kZuAttrLigatures, style, &value, 1))
    return value != 0;
  return fStyleClient && fStyleClient->AreStyleLigaturesEnabled(style);
}

int CalyraImpl::GetDiacPosPolicy(void* style) {
  int32_t value = 0;
  if (AskAttribute(kZuAttrClassStyle, kZuAttrDiacPosPolicy, style, &value,
                   int(sizeof value)))
    return value;
  return fStyleClient ? fStyleClient->GetStyleDiacPosPolicy(style) : 0;
}

// The two offsets are asked for one by one, but the callback delivers both at once. If the host
// answers only Y, the callback fills x and y, and then the answered Y replaces the callback's.
void CalyraImpl::GetDiacUserOffsets(void* style, float& x, float& y) {
  x = 0;
  y = 0;
  bool asked = false;  // the callback has filled both
  if (!AskAttribute(kZuAttrClassStyle, kZuAttrMarkOffsetX, style, &x,
                    int(sizeof x))) {
    // Reset in case the unanswered request left something in x.
    x = 0;
    if (fStyleClient) fStyleClient->GetStyleDiacUserOffsets(style, x, y);
    asked = true;
  }
  // Y is received in a variable of its own, so that a y already filled by the callback survives
  // when the host does not answer.
  float answered = 0;
  if (AskAttribute(kZuAttrClassStyle, kZuAttrMarkOffsetY, style, &answered,
                   int(sizeof answered))) {
    y = answered;
  } else if (!asked) {
    // Reached when X was answered and Y was not: the callback is called for y alone, and its x is
    // dropped so that the host's X stands.
    float ignoredX = 0, callbackY = 0;
    if (fStyleClient)
      fStyleClient->GetStyleDiacUserOffsets(style, ignoredX, callbackY);
    y = callbackY;
  }
}

// The last argument is the value used when the host gives no answer; no style callback is tried in
// between.
float CalyraImpl::GetSuperscriptShift(void* style) {
  return AskPreset(kZuAttrClassCore, kZuAttrSuperscriptShift, style, 0.33f);
}

float CalyraImpl::GetSubscriptShift(void* style) {
  return AskPreset(kZuAttrClassCore, kZuAttrSubscriptShift, style, 0.33f);
}

float CalyraImpl::GetSuperscriptScale(void* style) {
  return AskPreset(kZuAttrClassCore, kZuAttrSuperscriptScale, style, 0.583f);
}

float CalyraImpl::GetSubscriptScale(void* style) {
  return AskPreset(kZuAttrClassCore, kZuAttrSubscriptScale, style, 0.583f);
}

// GetAdjustedCodeInfo answers this as the glyph scale where the font has no small capitals of its
// own: by default a lowercase letter becomes its capital at 0.7.
float CalyraImpl::GetSmallcapScale(void* style) {
  return AskPreset(kZuAttrClassCore, kZuAttrSmallcapScale, style, 0.7f);
}

float CalyraImpl::GetManualKerning(void* style) {
  return AskPreset(kZuAttrClassCore, kZuAttrManualKerning, style,
                   kZuNoManualKerning);
}

// Mode 0 is off and mode 2 lets the host decide per style. Any other mode is on without asking,
// and so is mode 2 when the host does not answer.
bool CalyraImpl::UseComplementaryFont(void* style) {
  if (fComplementaryFontMode == 0) return false;
  if (fComplementaryFontMode == 2) {
    uint8_t value = 1;
    if (AskAttribute(kZuAttrClassStyle, kZuAttrComplementary, style, &value, 1))
      return value != 0;
  }
  return true;
}

// The opposite default to UseComplementaryFont: only mode 1, or a yes from the host in mode 2,
// turns it on. SubstituteDigit builds its search row from both switches: with both on and no
// preference for other fonts, row 3 tries the main, the complementary and then the fallback font.
bool CalyraImpl::UseScriptFallback(void* style) {
  if (fScriptFallbackMode == 1) return true;
  if (fScriptFallbackMode == 2) {
    uint8_t value = 0;
    if (AskAttribute(kZuAttrClassStyle, kZuAttrScriptFallback, style, &value,
                     1))
      return value != 0;
  }
  return false;
}

// Unlike its neighbours, this one leaves both the attribute code and the default to the caller.
float CalyraImpl::GetOKAKerningSetting(void* style, int code,
                                       float defaultValue) {
  return AskOKA(style, code, defaultValue);
}

ZuFloatRect CalyraImpl::GetEndOfAyahOuterRect(void* style) {
  return AskOKA(style, kZuAttrAyahOuterRect, ZuFloatRect{0, -0.6f, 1.0f, -0.2f});
}

ZuFloatRect CalyraImpl::GetEndOfAyahInnerRect(void* style) {
  return AskOKA(style, kZuAttrAyahInnerRect, ZuFloatRect{0.2f, -0.4f, 0.8f, 0});
}

int CalyraImpl::GetEndOfAyahRingCapacity(void* style) {
  return AskOKA<int32_t>(style, kZuAttrAyahCapacity, 3);
}

bool CalyraImpl::GetEndOfAyahHasCustomRing(void* style) {
  // The type is spelled out because the plain 0 would make the template deduce int, and the
  // request would be for four bytes instead of one.
  return AskOKA<uint8_t>(style, kZuAttrAyahCustomRing, 0) != 0;
}

float CalyraImpl::GetEndOfAyahDigitScaling(void* style) {
  return AskOKA(style, kZuAttrAyahDigitScale, 0.75f);
}

float CalyraImpl::GetEndOfAyahLeftSidebearing(void* style) {
  return AskOKA(style, kZuAttrAyahLeftBearing, 180.0f);
}

float CalyraImpl::GetEndOfAyahRightSidebearing(void* style) {
  return AskOKA(style, kZuAttrAyahRightBearing, 180.0f);
}

uint16_t CalyraImpl::GetOKAVariant(void* style) {
  // Asks for a 16-bit value, again with the type given explicitly; 0 stands for no answer.
  return AskOKA<uint16_t>(style, kZuAttrEngineVariant, 0);
}
