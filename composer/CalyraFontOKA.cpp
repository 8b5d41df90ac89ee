/*
 * Shapes Arabic text with an external engine, reached through a table of function pointers, and
 * copies the result into the composer's glyphs and substitution log. Init must succeed first,
 * since it sets the encoding and font instance that the character lookups use.
 * DoProprietaryShaping hands the engine a range of text, has IsSoundOutput check the returned
 * records as a whole, and only then lets AppendOutput turn them into glyphs. The engine's codes
 * become glyph ids through EngineGlyph, with the missing glyph as the fallback.
 */
#include "composer/CalyraFontOKA.h"

#include <cmath>

#include "composer/CalyraImpl.h"
#include "zuvari/ZuClientSettings.h"
#include "zuvari/ZuSubstitutionLog.h"
#include "zuvari/ZuUnicodeData.h"
#include "zuvari/Zuvari.h"

namespace {

constexpr unsigned int kSpace = 0x0020;
// Codes the engine draws with its word-space glyph.
bool DrawnAsWordSpace(int32_t code) {
  return code == 0xE0FE || code == 0xE0FF || code == 0xE3BD || code == 0xE3BE ||
         code == 0xE3FD || code == 0xE3FE;
}
// The group records of the log hold counts of 1..255.
constexpr int kMaxGroupCount = 255;

float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

}  // namespace

CalyraFontOKA::CalyraFontOKA(IZuFontContext* context, ZuAllocPool* codeInfoNodes,
                             ZuAllocPool* glyphInfoNodes)
    : CalyraFont(context, codeInfoNodes, glyphInfoNodes) {}

CalyraFontOKA::~CalyraFontOKA() = default;

// kSupportFont is never the answer here, so in CalyraFont::PositionMarks the 0x40 policy bit does
// not hold back the geometric placement for this class.
IZuFont::SupportLevel CalyraFontOKA::ProbeBasicSupport(short script,
                                                       ScriptSupportSelector selector) {
  if (script != kZuScriptArabic) return kSupportNone;
  switch (selector) {
    case kSelJoiningForms:
    case kSelStandardLigatures:
    case kSelRequiredLigatures:
    case kSelMarkPositioning: return kSupportExternalEngine;
    case kSelSanahLayout:
    case kSelEndOfAyahLayout: return kSupportEmulated;
    default: return kSupportNone;
  }
}

int CalyraFontOKA::Init(ZuFontDict* dict) {
  if (int failed = CalyraFont::Init(dict)) return failed;
  IZuFontAccess* access = Access();
  if (!access) return 1;
  fEncoding = access->ZuGetUnicodeEncoding();
  fInstance = access->ZuNewFontInstance(dict, gUnitMatrix, 0, fEncoding, 0);
  if (!fInstance) return 1;
  PostInit();
  return 0;
}

void CalyraFontOKA::FillAllographs(CodeInfo* record) {
  if (!fInstance) return;
  IZuFontAccess* access = Access();
  if (!access) return;
  uint32_t ch = record->GetTextChar();
  if (ch >= 0xE3FD && ch <= 0xE3FF) ch = kSpace;
  int32_t glyph = fNotDefGlyph;
  int count = 1;
  // The record keeps its nominal glyph unless the lookup yields exactly one glyph other than the
  // missing one.
  if (access->ZuUnicodeToGlyphs(fDict, &ch, 1, fEncoding, 0, &glyph, &count) != 0 ||
      count != 1)
    return;
  if (glyph != fNotDefGlyph) record->SetNominalGlyphID(glyph);
}

void CalyraFontOKA::FillCodeInfo(CodeInfo* record, unsigned int ch) {
  CalyraFont::FillCodeInfo(record, ch);
  // Only a real glyph is marked: the missing glyph's record is shared by
  // every character the font lacks.
  int nominal = record->GetNominalGlyphID();
  if (nominal < 0) return;
  // The engine's class query takes a 16-bit character.
  int engineClass = 0;
  if (g_OKAFuncPtrs.OKAGetMarkClass && ch <= 0xFFFF)
    engineClass = g_OKAFuncPtrs.OKAGetMarkClass(fDict, uint16_t(ch));
  ZuGlyphClass glyphClass = 0;
  if (engineClass != 0) {
    glyphClass = ZuGlyphClass(engineClass);
  } else {
    // An engine class of 0, which a missing query or a character above 0xFFFF also leaves, hands
    // the decision to the character data.
    int kind = 0, size = sizeof kind;
    if (ZuUDGetCharacterProperty(ch, ZuUDCharKind, &kind, &size) != kZuUDOK || kind != 3)
      return;
    glyphClass = 5;
  }
  GlyphInfo* info = GetGlyphInfo(nominal);
  if (info == &fSpareGlyphInfo) return;
  info->AddProperties(GlyphInfo::kIsDiac);
  info->SetGlyphClass(glyphClass);
}

int CalyraFontOKA::EngineGlyph(int32_t code) {
  if (code < 0) return fNotDefGlyph;
  if (DrawnAsWordSpace(code)) code = kZuOKAWordSpaceCode;
  // The preset -1 catches a lookup that reports success without writing a glyph.
  int glyph = -1;
  if (GetGlyphID(unsigned(code), &glyph, 1) == 0 || glyph < 0) return fNotDefGlyph;
  return glyph;
}

// Checks the structure that AppendOutput relies on when it indexes records and tracking without
// tests of its own. Clusters must follow each other without gaps and cover exactly the consumed
// characters: after a cluster with source 0 and two characters, the next must have source 2.
bool CalyraFontOKA::IsSoundOutput(const ZuOKAOutputRecord* records, int count, int consumed) {
  if (count <= 0 || !records || consumed <= 0) return false;
  int chars = 0;
  for (int r = 0; r < count;) {
    const ZuOKAOutputRecord& first = records[r];
    if (first.fSource != chars || first.fCharCount < 1 ||
        first.fCharCount > consumed - chars)
      return false;
    chars += first.fCharCount;
    if (first.fSpaceCluster) {
      ++r;
      continue;
    }
    int gc = first.fGlyphCount, hc = first.fHiddenCount;
    if (gc < 1 || gc > count - r || hc < 0 || hc > gc) return false;
    int flagged = 0;
    for (int k = 0; k < gc; ++k) {
      // Later records of a cluster carry source -1, which is how AppendOutput finds where the next
      // cluster begins.
      if (k > 0 && records[r + k].fSource != -1) return false;
      if (records[r + k].fHidden) ++flagged;
    }
    // AppendOutput logs the group size from fHiddenCount but skips records by their fHidden flags,
    // so a mismatch would leave the log and the glyphs out of step.
    if (flagged != hc) return false;
    // A wholly hidden cluster still shows one glyph: 3 records with 3 hidden count as 1 visible,
    // with 1 hidden as 2.
    int visible = gc - (hc == gc ? gc - 1 : hc);
    if ((visible > 1 || first.fCharCount > 1) &&
        (visible > kMaxGroupCount || first.fCharCount > kMaxGroupCount))
      return false;
    r += gc;
  }
  return chars == consumed;
}

// Returns how many characters the engine took, or 0 when it declines, in which case no glyph has
// been appended. A probe runs the engine and the checks as well but stops before a segment is
// opened.
int CalyraFontOKA::DoProprietaryShaping(bool probeOnly, CalyraImpl* impl, int start, int end) {
  if (!impl || !IsOKAPresent(fContext)) return 0;
  const ZuOKAFuncTable& engine = g_OKAFuncPtrs;
  if (engine.OKAIsAvailable && !engine.OKAIsAvailable()) return 0;
  if (impl->CurrentScript() != kZuScriptArabic) return 0;
  // Without its output the engine's consumed characters would have no
  // glyphs: it is not asked at all.
  if (!engine.OKAShapeText || !engine.OKAGetOutput || !engine.OKAGetOutputCount) return 0;
  const unsigned int* text = impl->GetUnicodes();
  if (!text || start < 0 || end > impl->GetUnicodeSize() || end <= start) return 0;
  void* context = impl->GetOKAContext();
  ZuOKASettings settings{};
  if (engine.OKAGetSettings) settings = engine.OKAGetSettings(context);
  int n = end - start;
  unsigned short* variants = engine.OKAGetVariantBuffer ? engine.OKAGetVariantBuffer(context, n)
                                                        : nullptr;
  float* tracking = engine.OKAGetTrackingBuffer ? engine.OKAGetTrackingBuffer(context, n)
                                                : nullptr;
  if (variants || tracking) {
    void** styles = impl->GetStyles();
    int styleCount = impl->GetNumStyles();
    void* groupStyle = nullptr;
    float kern = 0;
    uint16_t variant = 0;
    for (int k = start; k < end; ++k) {
      void* style = styles && k < styleCount ? styles[k] : nullptr;
      // Kerning and variant are fetched once per stretch of equal style. The test for k == start
      // is needed because a first null style would match the initial groupStyle.
      if (k == start || style != groupStyle) {
        groupStyle = style;
        kern = Finite(impl->GetManualKerning(style));
        if (kern == CalyraImpl::kZuNoManualKerning) kern = 0;
        variant = impl->GetOKAVariant(style);
      }
      if (variants) variants[k - start] = variant;
      if (tracking) tracking[k - start] = kern;
    }
  }
  if (engine.OKASetFont) engine.OKASetFont(context, fDict);
  int consumed = engine.OKAShapeText(context, text + start, n, impl->GetHSize(),
                                     impl->GetVSize(), &settings, variants);
  if (consumed <= 0 || consumed > n) return 0;
  int count = engine.OKAGetOutputCount(context);
  const ZuOKAOutputRecord* records =
      static_cast<const ZuOKAOutputRecord*>(engine.OKAGetOutput(context));
  // This check comes before StartProprietarySegment, so rejected output leaves no half-written
  // segment behind.
  if (!IsSoundOutput(records, count, consumed)) return 0;
  if (probeOnly) return consumed;
  if (impl->StartProprietarySegment() < 0) return 0;
  AppendOutput(impl, records, count, tracking);
  impl->EndProprietarySegment(consumed);
  return consumed;
}

void CalyraFontOKA::AppendOutput(CalyraImpl* impl, const ZuOKAOutputRecord* records, int count,
                                 const float* tracking) {
  float h = impl->GetHSize();
  int base = impl->GetNumStrikes();
  int produced = 0;
  SubstitutionLog& log = impl->GetLog();
  for (int r = 0; r < count;) {
    const ZuOKAOutputRecord& first = records[r];
    float t = tracking ? Finite(tracking[first.fSource]) : 0;
    if (first.fSpaceCluster) {
      int glyph = EngineGlyph(first.fCode);
      // A space cluster becomes one glyph per character, so it needs no group record. For three
      // characters the first glyph carries the advance and the tracking, and the other two stand
      // at the same place with no width.
      impl->AppendProprietaryGlyph(1, glyph, kCalyraCharWordSpace, Finite(first.fX),
                                   Finite(first.fY), Finite(first.fAdvance), h * t);
      for (int k = 1; k < first.fCharCount; ++k)
        impl->AppendProprietaryGlyph(1, glyph, kCalyraCharNormal, Finite(first.fX),
                                     Finite(first.fY), 0, 0);
      produced += first.fCharCount;
      ++r;
      continue;
    }
    int cc = first.fCharCount, gc = first.fGlyphCount, hc = first.fHiddenCount;
    // A cluster always shows its first record.
    bool showFirst = hc == gc;
    if (showFirst) hc = gc - 1;
    int visible = gc - hc;
    // Spreads the cluster's characters over its visible glyphs so that the counts add up to cc.
    // With 1 character and 3 glyphs the glyphs take 0, 0 and 1; with 3 characters and 1 glyph that
    // glyph takes all 3.
    int surplus = visible - cc;
    // The group must name the position of its first glyph, so it is logged before the glyphs are
    // appended and produced moves on. One character shown as one glyph needs no group.
    if ((visible > 1 || cc > 1) && log.RecordGroup(cc, base + produced, visible) != 0) {
      impl->FailFromEngine(kZuErrNoMemory);
      return;
    }

    // The cluster's share of its tracking, spread over its visible glyphs
    // when the next cluster is a word space.
    float perGlyph = 0;
    if (t != 0) {
      int c = 1;
      for (int k = r + 1; k < count; ++k) {
        const ZuOKAOutputRecord& next = records[k];
        if (next.fSource == -1) {
          if (!next.fHidden) ++c;
          continue;
        }
        // The spreading also applies when the record just before the next cluster has one of these
        // two codes. The last cluster has no successor, so its perGlyph stays 0.
        int32_t before = records[k - 1].fCode;
        if (next.fCode == kZuOKAWordSpaceCode || before == 0xE3FE || before == 0xE0FE)
          perGlyph = t * h / c;
        break;
      }
    }
    float accumulated = 0;
    for (int k = 0; k < gc; ++k) {
      const ZuOKAOutputRecord& rec = records[r + k];
      if (rec.fHidden && !(k == 0 && showFirst)) continue;
      int chars = 0;
      if (surplus < 1) {
        chars = 1 - surplus;
        surplus = 0;
      } else {
        --surplus;
      }
      int glyph = EngineGlyph(rec.fCode);
      // A mark glyph is typed as a mark only when it is the cluster's sole visible glyph; among
      // several it stays normal.
      CalyraCharType type = kCalyraCharNormal;
      if (rec.fCode == kZuOKAWordSpaceCode)
        type = kCalyraCharWordSpace;
      else if (visible == 1 && IsMark(glyph))
        type = kCalyraCharMark;
      // The share is added before the glyph is placed, so the first one moves too: with t = 0.1, h
      // = 20 and two visible glyphs, perGlyph is 1 and they shift by 1 and 2.
      accumulated += perGlyph;
      impl->AppendProprietaryGlyph(chars, glyph, type, Finite(rec.fX) + accumulated,
                                   Finite(rec.fY), Finite(rec.fAdvance), perGlyph);
    }
    produced += visible;
    r += gc;
  }
}
