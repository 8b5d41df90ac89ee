// Fake-host fonts for the joining engines: glyph = code point for nominal
// glyphs; Arabic forms are the presentation-form code points, Syriac forms
// numbered apart; every form comes from a per-tag rule of the font.
#pragma once

#include <string>
#include <vector>

#include "composer_pipeline/PipelineEnv.h"

namespace jointest {

using zutest::FakeFont;
using zutest::FakeLayoutCall;

inline ZuOTTag Tag(const std::string& s) {
  return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 |
         uint32_t(uint8_t(s[2])) << 16 | uint32_t(uint8_t(s[3])) << 24;
}
inline std::string TagName(ZuOTTag t) {
  std::string s;
  for (int k = 0; k < 4; ++k) s += char((t >> (8 * k)) & 0xFF);
  return s;
}

// Syriac form glyphs: 0x1000 + (code point - 0x700) * 8 + form.
constexpr int SyriacForm(unsigned cp, int form) { return 0x1000 + int(cp - 0x700) * 8 + form; }

// Letters and their forms (0: the font has none).
struct Letter {
  unsigned fCp;
  int fIsol, fInit, fMedi, fFina;
  int fFin2 = 0, fFin3 = 0, fMed2 = 0;
};

inline const std::vector<Letter>& Letters() {
  static const std::vector<Letter> kLetters = {
      {0x0627, 0xFE8D, 0, 0, 0xFE8E},            // alef
      {0x0628, 0xFE8F, 0xFE91, 0xFE92, 0xFE90},  // beh
      {0x0631, 0xFEAD, 0, 0, 0xFEAE},            // reh
      {0x0633, 0xFEB1, 0xFEB3, 0xFEB4, 0xFEB2},  // seen
      {0x0643, 0xFED9, 0xFEDB, 0xFEDC, 0xFEDA},  // kaf
      {0x0644, 0xFEDD, 0xFEDF, 0xFEE0, 0xFEDE},  // lam
      {0x0649, 0xFEEF, 0, 0, 0xFEF0},            // alef maksura
      {0x064A, 0xFEF1, 0xFEF3, 0xFEF4, 0xFEF2},  // yeh
      {0x0710, SyriacForm(0x710, 1), 0, 0, SyriacForm(0x710, 4), SyriacForm(0x710, 5),
       SyriacForm(0x710, 6), SyriacForm(0x710, 7)},  // alaph
      {0x0712, SyriacForm(0x712, 1), SyriacForm(0x712, 2), SyriacForm(0x712, 3),
       SyriacForm(0x712, 4)},  // beth
      {0x0715, SyriacForm(0x715, 1), 0, 0, SyriacForm(0x715, 4)},  // dalath
      {0x0718, SyriacForm(0x718, 1), 0, 0, SyriacForm(0x718, 4)},  // waw
  };
  return kLetters;
}

// The marks of the font (GDEF class 3).
inline const std::vector<unsigned>& Marks() {
  static const std::vector<unsigned> kMarks = {0x064E, 0x0651, 0x0730};
  return kMarks;
}

// ASCII, hamza, tatweel, the letters, the marks; "arab" and "syrc" with
// form features (withForms) or only the presentation forms in the cmap.
inline FakeFont JoiningFont(bool withForms = true) {
  FakeFont f;
  f.fFamily = f.fName = withForms ? "Join Sans" : "Join Forms";
  f.fNotDef = 0;
  f.fNumGlyphs = 0x2000;
  f.fAscent = -0.8f;
  f.fHasGDEF = true;
  for (uint32_t c = 0x20; c < 0x7F; ++c) f.fCmap[c] = int32_t(c);
  for (unsigned c : {0x0621u, 0x0640u, 0x060Cu, 0x05D0u}) f.fCmap[c] = int32_t(c);
  for (unsigned m : Marks()) {
    f.fCmap[m] = int32_t(m);
    f.fGlyphClasses[int32_t(m)] = 3;
  }
  static const char* kTags[7] = {"isol", "init", "medi", "fina", "fin2", "fin3", "med2"};
  for (const Letter& l : Letters()) {
    f.fCmap[l.fCp] = int32_t(l.fCp);
    int forms[7] = {l.fIsol, l.fInit, l.fMedi, l.fFina, l.fFin2, l.fFin3, l.fMed2};
    for (int k = 0; k < 7; ++k) {
      if (!forms[k]) continue;
      if (withForms)
        f.fRules.push_back({Tag(kTags[k]), {int32_t(l.fCp)}, {forms[k]}});
      else if (forms[k] >= 0xFB50)
        f.fCmap[uint32_t(forms[k])] = forms[k];
    }
  }
  if (withForms) {
    for (const char* t : {"isol", "init", "medi", "fina", "rlig", "calt"}) {
      f.fFeatures.push_back({Tag(t), "arab", ""});
      f.fFeatures.push_back({Tag(t), "syrc", ""});
    }
    for (const char* t : {"fin2", "fin3", "med2"}) f.fFeatures.push_back({Tag(t), "syrc", ""});
  }
  return f;
}

// A font's substitution calls other than the one-glyph form probes and the
// Arabic self-test.
inline bool IsProbe(const FakeLayoutCall& call) {
  if (call.fVersion == 2) return true;
  if (call.fTags.size() != 1 || call.fGlyphsIn.size() != 1) return false;
  for (const char* t : {"isol", "init", "medi", "fina"})
    if (call.fTags[0] == Tag(t)) return true;
  return false;
}

inline bool Has(const FakeLayoutCall& call, const char* tag) {
  for (ZuOTTag t : call.fTags)
    if (t == Tag(tag)) return true;
  return false;
}

// The commit calls of a composition: not probes, not the canonical
// composition call ("ccmp"), not the composition call (which carries the
// style's "rlig").
inline std::vector<FakeLayoutCall> CommitCalls(const zutest::FakeFontAccess& access) {
  std::vector<FakeLayoutCall> out;
  for (const FakeLayoutCall& c : access.fLayoutCalls)
    if ((c.fFlags & kZuOTSubstitute) && !IsProbe(c) && !Has(c, "ccmp") && !Has(c, "rlig"))
      out.push_back(c);
  return out;
}

inline std::vector<FakeLayoutCall> CompositionCalls(const zutest::FakeFontAccess& access) {
  std::vector<FakeLayoutCall> out;
  for (const FakeLayoutCall& c : access.fLayoutCalls)
    if ((c.fFlags & kZuOTSubstitute) && Has(c, "rlig") && !IsProbe(c)) out.push_back(c);
  return out;
}

}  // namespace jointest
