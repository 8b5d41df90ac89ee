/*
 * Works out what an OpenType font can do for a script and fills the glyph records used in shaping.
 * ProbeBasicSupport turns feature bits, cached per script group in atomics, into a support level
 * for the selector asked. Both FillAllographs overloads run the four joining features on one glyph
 * through AskForms and store the results as allographs 1 to 4. The free callbacks note the host's
 * substitutions, in a SubstitutionLog or in a plain changed flag. The kern probe has its own cache
 * under the font mutex.
 */
#include "composer/CalyraFontOT.h"

#include <cstring>

#include "zuvari/ZuMultiProcessing.h"
#include "zuvari/ZuPlatformUtils.h"
#include "zuvari/ZuSubstitutionLog.h"
#include "zuvari/ZuUnicodeData.h"

namespace {

constexpr ZuOTTag kTag(const char (&t)[5]) { return ZuMakeOTTag(t); }

// Probe bits of the script groups, in probe order.
enum : uint16_t {
  // ProbeGroupBits sets bit k for entry k of a probe table, so a bit's meaning depends on the
  // table: kBit1 is dlig for Roman, rlig for Arabic, mark for Thai. Reordering a table means
  // changing the cases in ProbeBasicSupport.
  kBit0 = 1 << 0, kBit1 = 1 << 1, kBit2 = 1 << 2,
  kBit3 = 1 << 3, kBit4 = 1 << 4, kBit5 = 1 << 5,
};
const ZuOTTag kRomanProbes[6] = {kTag("liga"), kTag("dlig"), kTag("case"),
                                 kTag("smcp"), kTag("c2sc"), kTag("mark")};
// Arabic: medi, rlig, curs, strr, mark; jalt comes from the self-test.
const ZuOTTag kArabicProbes[5] = {kTag("medi"), kTag("rlig"), kTag("curs"),
                                  kTag("strr"), kTag("mark")};
// Lies above bits 0 to 4, which the entries of kArabicProbes take.
constexpr uint16_t kArabicJalt = 1 << 8;
const ZuOTTag kMarkProbe[1] = {kTag("mark")};
const ZuOTTag kThaiProbes[2] = {kTag("ccmp"), kTag("mark")};

// Index f becomes allograph f + 1, and allographs 3 and 4 are treated as joined to the glyph
// before, so this order must stay.
const ZuOTTag kFormTags[4] = {kTag("isol"), kTag("init"), kTag("medi"),
                              kTag("fina")};

short CharScript(unsigned int ch) {
  int16_t script = 0;
  int size = sizeof script;
  if (ZuUDGetCharacterProperty(ch, ZuUDScript, &script, &size) != kZuUDOK) return 0;
  return script;
}

int CharKind(unsigned int ch) {
  int32_t kind = 0;
  int size = sizeof kind;
  if (ZuUDGetCharacterProperty(ch, ZuUDCharKind, &kind, &size) != kZuUDOK) return 0;
  return kind;
}

// The last result that was not 6.
int LastResultNot6(const int* results) {
  // The search runs from fina back to isol, so a later form's result outranks an earlier one: with
  // fina and medi answering 6 and init kZuOTOk, isol's failure does not count.
  for (int f = 3; f >= 0; --f)
    if (results[f] != kZuOTArrayTooSmall) return results[f];
  // Every call outgrew its one glyph: the font has all four forms, each a
  // multiple substitution (a letter's skeleton and its dots).
  return kZuOTOk;
}

// Marks, ligature and class bits in one step, then the others.
void GiveProperties(GlyphInfo* info, uint16_t props) {
  info->SetClass(props & (GlyphInfo::kIsDiac | GlyphInfo::kIsLigature));
  info->AddProperties(uint16_t(props & ~(GlyphInfo::kIsDiac | GlyphInfo::kIsLigature)));
}

}  // namespace

// ---- the substitution procedures ----

int LogAllSubstitutionsCB(void* clientData, int glyphIndex, int event, int count) {
  SubstitutionLog* log = static_cast<SubstitutionLog*>(clientData);
  if (!log) return 0;
  switch (event) {
    case kZuOTEventSingle:
    case kZuOTEventSingleOther:
      log->RecordSingle(glyphIndex);
      break;
    case kZuOTEventMultiple:
      log->RecordMultiple(count, glyphIndex);
      break;
    case kZuOTEventLigatureStart:
      if (count > 1) log->StartLigature(count, 0);
      log->LigatureComponent(glyphIndex);
      break;
    case kZuOTEventLigatureEnd:
      log->LigatureComponent(glyphIndex);
      // The last component must be in the log before the ligature closes. A zero count records a
      // component and leaves the ligature open.
      if (count != 0) log->EndLigature(count, 0);
      break;
    default:
      break;
  }
  return 0;
}

int LogAllNonSingleSubstitutionsCB(void* clientData, int glyphIndex, int event,
                                   int count) {
  // Only this event is dropped; kZuOTEventSingleOther still reaches the log. A one-for-one
  // replacement keeps the number of glyphs, so a log without it still accounts for the run's new
  // length.
  if (event == kZuOTEventSingle) return 0;
  return LogAllSubstitutionsCB(clientData, glyphIndex, event, count);
}

// A one-for-one replacement the host reports as event 8 (a one-glyph
// multiple substitution, as some fonts make their joining forms) changes
// the glyph as much as event 1 does.
int SetChangedCB(void* clientData, int, int event, int) {
  // The flag is set here but not cleared, so the caller clears it before the call, as AskForms
  // does.
  if (clientData && (event == kZuOTEventSingle || event == kZuOTEventMultiple ||
                     event == kZuOTEventSingleOther))
    *static_cast<bool*>(clientData) = true;
  return 0;
}

// ---- CalyraFontOT ----

CalyraFontOT::CalyraFontOT(IZuFontContext* context, ZuAllocPool* codeInfoNodes,
                           ZuAllocPool* glyphInfoNodes)
    : CalyraFontUC(context, codeInfoNodes, glyphInfoNodes) {}

int CalyraFontOT::Init(ZuFontDict* dict) { return CalyraFontUC::Init(dict); }

const char* CalyraFontOT::GetLanguageTag(unsigned short language) {
  return ZuPlatformUtils::LanguageOTLanguageTag(language);
}

const char* CalyraFontOT::GetScriptTagForLang(unsigned short language) {
  return ZuPlatformUtils::LanguageOTScriptTag(language);
}

short CalyraFontOT::GetScriptNumForLang(unsigned short language) {
  return short(ZuPlatformUtils::LanguageRow(language).fScript);
}

const char* CalyraFontOT::GetScriptTag(int script) {
  // The cast to short would fold a larger number onto another script, 65537 onto 1 for example.
  if (script < INT16_MIN || script > INT16_MAX) return "latn";
  return ZuPlatformUtils::ScriptOTTag(short(script));
}

bool CalyraFontOT::ProbeMark(const char* script, unsigned int*) {
  IZuFontAccess* access = Access();
  return access && access->ZuHasOTFeature(fDict, kTag("mark"), script, nullptr);
}

bool CalyraFontOT::ProbeKern(const char* script, const char* language) {
  // The lock spans the comparison, the host call and the writes, so no thread pairs one query's
  // tags with another's answer.
  ZuAutoMutex hold(MultiProcessing(), fMutex);
  // Tags are compared as pointers, so callers pass strings that keep their text; equal text at
  // another address just asks the host again. fKernAsked stops a first query with null tags from
  // matching the initial entry.
  if (fKernAsked && script == fKernScript && language == fKernLanguage)
    return fKernAnswer;
  IZuFontAccess* access = Access();
  bool answer = access && access->ZuHasOTFeature(fDict, kTag("kern"), script, language);
  fKernScript = script;
  fKernLanguage = language;
  fKernAnswer = answer;
  fKernAsked = true;
  return answer;
}

uint16_t CalyraFontOT::ProbeGroupBits(ProbeGroup& group, const char* script,
                                      const ZuOTTag* tags, int count) {
  // Without a lock, two threads may both probe the group, each storing its whole result. This
  // acquire load pairs with the release store below, so the bits themselves can be relaxed.
  if (group.fProbed.load(std::memory_order_acquire))
    return group.fBits.load(std::memory_order_relaxed);
  IZuFontAccess* access = Access();
  uint16_t bits = 0;
  // A Roman font with only liga and mark gives 1 + 32 = 33.
  for (int k = 0; k < count; ++k)
    if (access && access->ZuHasOTFeature(fDict, tags[k], script, nullptr))
      bits |= uint16_t(1u << k);
  group.fBits.store(bits, std::memory_order_relaxed);
  group.fProbed.store(1, std::memory_order_release);
  return bits;
}

// Whether the font has Arabic justification alternates, by shaping a short
// word whose kafs and alef-hamza change under jalt. ran false: the test
// could not run (the query then answers 1 and the flags stay clear).
bool CalyraFontOT::ArabicSelfTest(bool& ran) {
  ran = false;
  IZuFontAccess* access = Access();
  if (!fInstance || !access) return false;
  static const uint32_t kText[8] = {0x0628, 0x0628, 0x0643, 0x0643,
                                    0x0623, 0x0643, 0x0644, 0x0627};
  ZuRealGlyphPoint glyphs[8];
  for (int i = 0; i < 8; ++i) {
    int g = MapUnicode(kText[i]);
    if (i == 0 && g == fNotDefGlyph) return false;
    glyphs[i] = {g, 0, 0};
  }
  static const ZuOTTag kTags[6] = {kTag("medi"), kTag("init"), kTag("fina"),
                                   kTag("jalt"), kTag("rlig"), kTag("strr")};
  // One first-and-last pair per tag: medi on glyphs 0 to 3, init on 4 to 6, fina on 7, jalt on 3
  // and 4, rlig on 6 and 7, strr on 0. Glyphs 2 and 3 are the same letter under medi and only 3
  // gets jalt, so jalt is what makes them differ.
  static const int32_t kRanges[12] = {0, 3, 4, 6, 7, 7, 3, 4, 6, 7, 0, 0};
  _t_ZuOTFeatureInfo info;
  std::memset(&info, 0, sizeof info);
  info.fVersion = kZuOTFeatureInfoVersionArabicProbe;
  info.fFlags = kZuOTSubstitute;
  info.fTags = kTags;
  info.fCount = 6;
  info.fRanges = kRanges;
  info.fScriptTag = "arab";
  info.fLanguageTag = "dflt";
  int count = 8, capacity = 8;
  int result = access->ZuApplyOTFeatures(fInstance, glyphs, &count, &capacity, &info, nullptr);
  // Outgrowing the eight places still counts as a test that ran, so the other Arabic features are
  // probed and only the alternates count as absent.
  if (result == kZuOTArrayTooSmall) {
    ran = true;
    return false;
  }
  // Glyphs up to index 5 are read below, so six must remain. A lam-alef ligature at the end turns
  // 8 into 7 without moving them.
  if (result != kZuOTOk || count < 6) return false;
  ran = true;
  return glyphs[2].fGlyphID != glyphs[3].fGlyphID &&
         glyphs[4].fGlyphID != glyphs[5].fGlyphID;
}

uint16_t CalyraFontOT::ProbeArabic() {
  if (fArabic.fProbed.load(std::memory_order_acquire))
    return fArabic.fBits.load(std::memory_order_relaxed);
  bool ran = false;
  bool jalt = ArabicSelfTest(ran);
  uint16_t bits = 0;
  if (ran) {
    IZuFontAccess* access = Access();
    for (int k = 0; k < 5; ++k)
      if (access && access->ZuHasOTFeature(fDict, kArabicProbes[k], "arab", nullptr))
        bits |= uint16_t(1u << k);
    if (jalt) bits |= kArabicJalt;
  }
  // After a test that could not run, zero bits are published and later queries find each probed
  // feature absent. The 0xFFFF returned this once cannot be mistaken for real bits, which reach
  // 0x1F + 0x100 = 0x11F at most.
  fArabic.fBits.store(bits, std::memory_order_relaxed);
  fArabic.fProbed.store(1, std::memory_order_release);
  // The query that ran a test that could not finish answers 1.
  return ran ? bits : uint16_t(0xFFFF);
}

IZuFont::SupportLevel CalyraFontOT::ProbeBasicSupport(short script,
                                                      ScriptSupportSelector selector) {
  auto level = [](bool present, SupportLevel absent) {
    return present ? kSupportFont : absent;
  };
  int s = int(selector);
  switch (script) {
    case kZuScriptRoman: {
      uint16_t b = ProbeGroupBits(fRoman, "latn", kRomanProbes, 6);
      switch (s) {
        case kSelStandardLigatures: return level(b & kBit0, kSupportEmulated);
        case kSelDiscretionaryLigatures: return level(b & kBit1, kSupportEmulated);
        case kSelMarkPositioning: return level(b & kBit5, kSupportEmulated);
        case kSelCaseForms: return level(b & kBit2, kSupportEmulated);
        case kSelCapsToSmallCaps: return level(b & kBit4, kSupportEmulated);
        case kSelSmallCaps: return level(b & kBit3, kSupportEmulated);
        case kSelComposition: return kSupportFont;
        default: return kSupportEmulated;
      }
    }
    case kZuScriptArabic: {
      uint16_t b = ProbeArabic();
      if (b == 0xFFFF) return kSupportEmulated;
      switch (s) {
        case kSelJoiningForms:
        case kSelStandardLigatures: return level(b & kBit0, kSupportEmulated);
        case kSelRequiredLigatures: return level(b & kBit1, kSupportEmulated);
        case kSelMarkPositioning: return level(b & kBit4, kSupportEmulated);
        case kSelDiscretionaryLigatures:
        case kSelSanahLayout:
        case kSelEndOfAyahLayout: return kSupportFont;
        case kSelJustificationAlternates: return level(b & kArabicJalt, kSupportNone);
        case kSelStretching: return level(b & kBit3, kSupportNone);
        case kSelCursiveAttachment: return level(b & kBit2, kSupportNone);
        case kSelComposition: return kSupportFont;
        default: return kSupportEmulated;
      }
    }
    case kZuScriptHebrew: {
      uint16_t b = ProbeGroupBits(fHebrew, "hebr", kMarkProbe, 1);
      switch (s) {
        case kSelStandardLigatures:
        case kSelRequiredLigatures:
        case kSelDiscretionaryLigatures:
          // The test is reversed here: a Hebrew font with mark positioning gets no ligature
          // support, and one without it gets emulated ligatures.
          return (b & kBit0) ? kSupportNone : kSupportEmulated;
        case kSelMarkPositioning: return level(b & kBit0, kSupportEmulated);
        case kSelComposition: return kSupportFont;
        default: return kSupportEmulated;
      }
    }
    case kZuScriptThai:
    case kZuScriptLao: {
      uint16_t b = script == kZuScriptThai
                       ? ProbeGroupBits(fThai, "thai", kThaiProbes, 2)
                       : ProbeGroupBits(fLao, "lao ", kThaiProbes, 2);
      switch (s) {
        case kSelMarkPositioning: return level(b & kBit1, kSupportEmulated);
        case kSelComposition: return level(b & kBit0, kSupportEmulated);
        default: return kSupportEmulated;
      }
    }
    default:
      if ((script >= 9 && script <= 20) || script == 26 || script == 86 || script == 87)
        return kSupportFont;
      return s == kSelComposition ? kSupportFont : kSupportEmulated;
  }
}

int CalyraFontOT::FillGlyphInfo(GlyphInfo* record, int glyph) {
  CalyraFont::FillGlyphInfo(record, glyph);
  IZuFontAccess* access = Access();
  // Placeholders never reach the host.
  if (glyph < 0 || !access) return 0;
  int32_t g = glyph;
  uint16_t cls = 0;
  if (access->ZuGetGlyphClasses(fDict, &g, 1, &cls) != 0) return 0;
  // The host's class replaces the one the base class left: 3 is a mark, 2 a ligature, and other
  // values leave both bits clear.
  uint16_t props = record->GetProperties() & uint16_t(~(GlyphInfo::kIsDiac | GlyphInfo::kIsLigature));
  if (cls == 3) props |= GlyphInfo::kIsInited | GlyphInfo::kIsDiac;
  if (cls == 2) props |= GlyphInfo::kIsLigature;
  record->SetProperties(props);
  return 0;
}

void CalyraFontOT::AskForms(int glyph, const char* script, const char* language,
                            int* glyphs, int* results, bool* changed) {
  IZuFontAccess* access = Access();
  for (int f = 0; f < 4; ++f) {
    glyphs[f] = glyph;
    changed[f] = false;
    results[f] = 1;
    if (!access || !fInstance) continue;
    ZuRealGlyphPoint strike{glyph, 0, 0};
    // With room for one glyph, a form built from several answers kZuOTArrayTooSmall. glyphs[f]
    // then still holds the input glyph, which both callers accept as that form.
    int count = 1, capacity = 1;
    ZuOTCallbacks callbacks{SetChangedCB, nullptr, &changed[f], 0};
    _t_ZuOTFeatureInfo info;
    std::memset(&info, 0, sizeof info);
    info.fVersion = kZuOTFeatureInfoVersion;
    info.fFlags = kZuOTSubstitute;
    info.fTags = &kFormTags[f];
    info.fCount = 1;
    info.fScriptTag = script;
    info.fLanguageTag = language;
    info.fCallbacks = &callbacks;
    results[f] = access->ZuApplyOTFeatures(fInstance, &strike, &count, &capacity, &info, nullptr);
    if (results[f] == kZuOTOk && count == 1) glyphs[f] = strike.fGlyphID;
  }
}

void CalyraFontOT::FillAllographs(CodeInfo* record) {
  unsigned int ch = record->GetTextChar();
  short script = CharScript(ch);
  if (ProbeBasicSupport(script, kSelJoiningForms) == kSupportEmulated) {
    CalyraFontUC::FillAllographs(record);
    return;
  }
  IZuFontAccess* access = Access();
  if (!access) return;
  uint32_t cp = ch;
  int32_t glyph = -1;
  int count = 1;
  if (access->ZuUnicodeToGlyphs(fDict, &cp, 1, fEncoding, 0, &glyph, &count) != 0 || count != 1)
    return;
  // If neither helper takes the character, the missing glyph returns at the later check, before a
  // nominal glyph is set.
  if (glyph == fNotDefGlyph &&
      (AlternateMapping(record, ch) || FakeCombiningMarkGlyphs(record, ch)))
    return;

  uint16_t props = uint16_t(CodeInfo::GetShapingProps(ch));
  int cls = 0;
  uint16_t hostClass = 0;
  if (glyph >= 0 && access->ZuGetGlyphClasses(fDict, &glyph, 1, &hostClass) == 0) {
    cls = hostClass;
  } else {
    int kind = CharKind(ch);
    cls = kind == 3 ? 3 : kind == 2 ? 2 : 0;
  }
  if (glyph == fNotDefGlyph || glyph == 0) return;
  record->SetNominalGlyphID(glyph);
  props |= cls == 3 ? GlyphInfo::kIsDiac : cls == 2 ? GlyphInfo::kIsLigature : 0;
  props |= 0x21;
  GlyphInfo* nominal = GetGlyphInfo(glyph);
  GiveProperties(nominal, props);
  nominal->SetAllographID(1, glyph);
  if (cls == 3) return;

  uint32_t forms[5] = {0, 0, 0, 0, 0};
  int size = 20;
  bool hasForms = ZuUDGetCharacterProperty(ch, ZuUDArabicForms, forms, &size) == kZuUDOK &&
                  size != 0;
  int glyphs[4], results[4];
  bool changed[4];
  AskForms(glyph, GetScriptTag(script), "dflt", glyphs, results, changed);
  if (LastResultNot6(results) != kZuOTOk) return;
  // An outgrown form still holds the input glyph, so its equality with another proves nothing;
  // hence the result checks. Say glyph 40 comes back as 40, 40, 52, 52 and Unicode has only isol
  // and fina forms: init and medi go back to 40, unchanged, and only fina's 52 is stored.
  if (hasForms &&
      ((results[2] != kZuOTArrayTooSmall && glyphs[2] == glyphs[3]) ||
       (results[1] != kZuOTArrayTooSmall && glyphs[1] == glyphs[0]))) {
    for (int f = 0; f < 4; ++f) {
      if (forms[f]) continue;
      glyphs[f] = glyph;
      changed[f] = false;
    }
  }
  // The tatweel, 0x0640, takes all four forms even when unchanged, since one shape joins on both
  // sides. Other characters get only the forms the font made.
  for (int f = 0; f < 4; ++f)
    if (ch == 0x0640 || changed[f] || results[f] == kZuOTArrayTooSmall)
      nominal->SetAllographID(f + 1, glyphs[f]);
  for (int f = 1; f <= 4; ++f) {
    int g = nominal->GetAllographID(f);
    if (g == -1) continue;
    // Each form's glyph takes on the letter's properties; medi and fina also connect to the glyph
    // before.
    GiveProperties(GetGlyphInfo(g),
                   uint16_t(props | (f >= 3 ? GlyphInfo::kConnectsPrevious : 0)));
  }
}

// This overload starts from a glyph without its character, so it consults no Unicode forms and has
// no tatweel case. It asks in the caller's language rather than "dflt".
void CalyraFontOT::FillAllographs(GlyphInfo* record, short script,
                                  unsigned short language) {
  if (!record->IsDiac()) {
    int glyphs[4], results[4];
    bool changed[4];
    AskForms(record->GetGlyphID(), GetScriptTag(script), GetLanguageTag(language),
             glyphs, results, changed);
    if (LastResultNot6(results) == kZuOTOk) {
      for (int f = 0; f < 4; ++f)
        if (changed[f] || results[f] == kZuOTArrayTooSmall)
          record->SetAllographID(f + 1, glyphs[f]);
    }
    uint16_t props = record->GetProperties();
    for (int f = 1; f <= 4; ++f) {
      int g = record->GetAllographID(f);
      if (g == -1) continue;
      GiveProperties(GetGlyphInfo(g),
                     uint16_t(props | (f >= 3 ? GlyphInfo::kConnectsPrevious : 0) |
                              GlyphInfo::kIsCursivityInited));
    }
  }
  // Marks skip the form calls but are flagged as well, so the record carries the flag on both
  // paths.
  record->AddProperties(GlyphInfo::kIsCursivityInited);
}
