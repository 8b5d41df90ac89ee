/*
 * Shapes Unicode-encoded fonts without their layout tables, by asking the host for glyphs and the
 * character database for joining forms and decompositions. Init makes the font instance first,
 * then registers ligature sets that hold only their ranges, and last gives the glyphs of known
 * marks their classes. FillAllographs fills one character's record, turning to a substitute or a
 * faked glyph when the font lacks the character. GetLigTable builds a set's table on first
 * request, and that build takes its component glyphs from the same character records. The sets are
 * shared, so registering and building them happen under the font mutex.
 */
#include "composer/CalyraFontUC.h"

#include <cstdlib>
#include <cstring>

#include "zuvari/ZuMultiProcessing.h"
#include "zuvari/ZuUnicodeData.h"

// Class 10 Hebrew cantillation, 9 and 8 Hebrew points (dagesh, rafe, shin
// and sin dots; vowels), 6 Arabic Koranic marks, 5 Arabic vowels, 4 shadda
// and its ligatures, 2 hamza above and below.
const ZuUnicodeMarkRange gUnicodeMarks[30] = {
    {0x0591, 0x05AF, 10}, {0x05B0, 0x05BB, 8}, {0x05BC, 0x05BC, 9},
    {0x05BD, 0x05BD, 8},  {0x05BF, 0x05BF, 9}, {0x05C1, 0x05C2, 9},
    {0x05C4, 0x05C5, 8},  {0x05C7, 0x05C7, 8}, {0x0610, 0x0615, 6},
    {0x064B, 0x0650, 5},  {0x0651, 0x0651, 4}, {0x0652, 0x0653, 5},
    {0x0654, 0x0655, 2},  {0x0656, 0x065E, 5}, {0x0670, 0x0670, 5},
    {0x06D6, 0x06DC, 6},  {0x06DF, 0x06E3, 6}, {0x06E4, 0x06E4, 5},
    {0x06E7, 0x06E8, 6},  {0x06EA, 0x06ED, 6}, {0xFC5E, 0xFC63, 4},
    {0xE818, 0xE818, 4},  {0xFE70, 0xFE70, 5}, {0xFE72, 0xFE72, 5},
    {0xFE74, 0xFE74, 5},  {0xFE76, 0xFE76, 5}, {0xFE78, 0xFE78, 5},
    {0xFE7A, 0xFE7A, 5},  {0xFE7C, 0xFE7C, 4}, {0xFE7E, 0xFE7E, 5},
};

// Families whose characters sit in the byte range of their own encoding.
const char* const gSymbolFontFamilies[6] = {
    "Symbol", "Wingdings", "Wingdings 2", "Wingdings 3", "Webdings", "Dingbats",
};

CalyraFontUC::CalyraFontUC(IZuFontContext* context, ZuAllocPool* codeInfoNodes,
                           ZuAllocPool* glyphInfoNodes)
    : CalyraFont(context, codeInfoNodes, glyphInfoNodes) {}

CalyraFontUC::~CalyraFontUC() = default;

int CalyraFontUC::Init(ZuFontDict* dict) {
  if (int failed = CalyraFont::Init(dict)) return failed;
  IZuFontAccess* access = Access();
  if (!access) return 1;
  char family[128] = {};
  if (!access->ZuGetFamilyName(dict, family, sizeof family)) family[0] = '\0';
  // Ends the name even if the host filled the whole buffer, so strcmp below stops inside it.
  family[sizeof family - 1] = '\0';
  for (const char* name : gSymbolFontFamilies)
    if (family[0] && std::strcmp(family, name) == 0) fSymbolFont = true;

  fEncoding = access->ZuGetUnicodeEncoding();
  fInstance = access->ZuNewFontInstance(dict, gUnitMatrix, 0, fEncoding, 0);
  if (!fInstance) return 1;
  PostInit();
  {
    ZuAutoMutex hold(MultiProcessing(), fMutex);
    // A repeated Init finds the sets in place and does not add them twice.
    if (fLigSets.IsEmpty()) RegisterLigatureSets();
  }
  PrefetchMarkGlyphs();
  return 0;
}

bool CalyraFontUC::RegisterLigatureSets() {
  for (const ZuLigSetSpec& spec : gUnicodeLigatureSets) {
    CalyraLigSet* set =
        new CalyraLigSet(spec.fType, spec.fScript, spec.fLanguage, spec.fRanges);
    if (!set) return false;
    fLigSets.Add(set);
  }
  return true;
}

void CalyraFontUC::PrefetchMarkGlyphs() {
  for (const ZuUnicodeMarkRange& r : gUnicodeMarks) {
    // The counter is wider than the 16-bit bounds, so stepping past fLast cannot wrap round to 0.
    for (unsigned ch = r.fFirst; ch <= r.fLast; ++ch) {
      int g = GetNominalGlyphID(ch);
      if (g == -1) continue;
      GlyphInfo* info = GetGlyphInfo(g);
      info->SetClass(GlyphInfo::kIsDiac);
      info->SetGlyphClass(r.fClass);
    }
  }
}

// Failure is reported as fNotDefGlyph, not -1, so callers must compare with the missing glyph to
// learn whether the font has the character.
int CalyraFontUC::MapUnicode(unsigned int ch) {
  IZuFontAccess* access = Access();
  if (!access) return fNotDefGlyph;
  uint32_t cp = ch;
  int32_t glyph = fNotDefGlyph;
  int count = 1;
  if (access->ZuUnicodeToGlyphs(fDict, &cp, 1, fEncoding, 0, &glyph, &count) != 0 ||
      count != 1)
    return fNotDefGlyph;
  return glyph;
}

void CalyraFontUC::FillAllographs(CodeInfo* record) {
  if (!fInstance) return;
  unsigned int ch = record->GetTextChar();
  uint32_t forms[5] = {0, 0, 0, 0, 0};
  // Tatweel joins on both sides with a single shape, so it serves as all four of its own forms.
  if (ch == 0x0640) {
    for (int f = 0; f < 4; ++f) forms[f] = 0x0640;
  } else {
    int size = sizeof forms;
    // An answer shorter than four code points is dropped whole, which treats the character as
    // having no forms.
    if (ZuUDGetCharacterProperty(ch, ZuUDArabicForms, forms, &size) != kZuUDOK ||
        size < int(4 * sizeof(uint32_t)))
      std::memset(forms, 0, sizeof forms);
  }
  bool hasForms = forms[0] != 0;
  int chGlyph = MapUnicode(ch);
  int formGlyphs[4] = {-1, -1, -1, -1};
  if (hasForms)
    for (int f = 0; f < 4; ++f)
      formGlyphs[f] = forms[f] ? MapUnicode(forms[f]) : fNotDefGlyph;

  // The order matters: a real substitute glyph is tried before a faked one, and either one
  // completes the record without any joining forms.
  if (chGlyph == fNotDefGlyph &&
      (AlternateMapping(record, ch) || FakeCombiningMarkGlyphs(record, ch)))
    return;
  if (chGlyph == fNotDefGlyph) return;
  record->SetNominalGlyphID(chGlyph);
  // A font without the isolated presentation form uses the character's ordinary glyph there.
  if (hasForms && formGlyphs[0] == fNotDefGlyph) formGlyphs[0] = chGlyph;

  GlyphInfo* nominal = GetGlyphInfo(chGlyph);
  if (!nominal->IsInited()) {
    int kind = 0, size = sizeof kind;
    if (ZuUDGetCharacterProperty(ch, ZuUDCharKind, &kind, &size) != kZuUDOK) kind = 0;
    uint16_t props = uint16_t(CodeInfo::GetShapingProps(ch) |
                              (kind == 3 ? GlyphInfo::kIsDiac : 0) |
                              (kind == 2 ? GlyphInfo::kIsLigature : 0) | 0x21);
    nominal->AddProperties(props);
  }
  if (!hasForms) return;
  uint16_t props = nominal->GetProperties();
  // Forms run 1 isolated, 2 initial, 3 medial, 4 final, so 3 and 4 are the ones joined to the
  // previous letter.
  for (int f = 1; f <= 4; ++f) {
    int g = formGlyphs[f - 1];
    if (!forms[f - 1] || g == fNotDefGlyph) g = -1;
    // A joining form drawn with the nominal glyph counts as lacking, so BuildLigTable drops
    // ligatures that need it. Tatweel is exempt because its forms are all that glyph.
    if (f >= 2 && ch != 0x0640 && g == chGlyph) g = -1;
    if (g == -1) continue;
    nominal->SetAllographID(f, g);
    GlyphInfo* form = GetGlyphInfo(g);
    if (!form->IsInited())
      form->AddProperties(uint16_t(props | (f >= 3 ? GlyphInfo::kConnectsPrevious : 0)));
  }
}

bool CalyraFontUC::AlternateMapping(CodeInfo* record, unsigned int ch) {
  static const uint32_t kPairs[][2] = {
      {0x05BE, 0x2013}, {0x05F3, 0x0027}, {0x05F4, 0x0022}, {0x05C3, 0x003A}};
  uint32_t substitute = 0;
  if (ch == 0x0009) substitute = 0x0020;
  // Both tests look at ch, not at substitute, so a pair works in either direction without swapping
  // back: 0x05BE gives 0x2013 and 0x2013 gives 0x05BE.
  for (const auto& pair : kPairs) {
    if (ch == pair[0]) substitute = pair[1];
    if (ch == pair[1]) substitute = pair[0];
  }
  int glyph = -1;
  if (substitute) {
    glyph = MapUnicode(substitute);
  } else if (fSymbolFont && ch <= 255) {
    IZuFontAccess* access = Access();
    char byte = char(ch);
    ZuRealGlyphPoint out{-1, 0, 0};
    int count = 1;
    if (!access || access->ZuCharsToGlyphs(fDict, &byte, 1, nullptr, 0, &out, &count) != 0 ||
        count != 1)
      return false;
    glyph = out.fGlyphID;
  } else {
    return false;
  }
  if (glyph == fNotDefGlyph || glyph == -1) return false;
  record->SetNominalGlyphID(glyph);
  // The glyph is also its own isolated form, so asking for form 1 finds it.
  GetGlyphInfo(glyph)->SetAllographID(1, glyph);
  return true;
}

bool CalyraFontUC::FakeCombiningMarkGlyphs(CodeInfo* record, unsigned int ch) {
  if (ch < 0x0300 || ch > 0x034F) return false;
  // Maps 0x0300 to -96 and 0x034F to -17, below the -1 that means no glyph.
  // CalyraImpl::CleanupFakedGlyphs looks for ids from -96 to -2, so the two ranges must be kept in
  // step.
  int faked = int(ch) - 864;
  record->SetNominalGlyphID(faked);
  GetFakedGlyphInfo(faked, fNotDefGlyph);
  return true;
}

// Returns the set's own storage, not a copy, and null with a count of 0 when there is no such set
// or it could not be built. The built test is made under the mutex, so two threads cannot build
// the same table.
int* CalyraFontUC::GetLigTable(int type, short script, unsigned short language,
                               int& count) {
  count = 0;
  CalyraLigSet* set = fLigSets.Get(type, script, language);
  if (!set) return nullptr;
  ZuAutoMutex hold(MultiProcessing(), fMutex);
  if (!set->IsBuilt()) BuildLigTable(set);
  if (!set->IsBuilt()) return nullptr;
  count = set->RecordCount();
  return set->Table().PeekArray();
}

namespace {

// Character-database decompositions of one code point: every equivalent
// sequence, separated by 1 and ended by 0.
int Decompositions(unsigned int ch, uint32_t* list, int room) {
  int size = int(sizeof(uint32_t)) * room;
  if (ZuUDGetCharacterProperty(ch, ZuUDFullDecomposition, list, &size) != kZuUDOK)
    return 0;
  int n = size / int(sizeof(uint32_t));
  // Keeps one element for the closing 0: with room 129 a full answer is cut to 128 codes.
  if (n >= room) n = room - 1;
  list[n] = 0;
  return n;
}

}  // namespace

// Each record is the component count, the first glyph, a flag, the other glyphs, then the
// ligature, padded with zeros. Two components a and b without marks give 2, a, 1, b, ligature, 0,
// 0, 0.
void CalyraFontUC::BuildLigTable(CalyraLigSet* set) {
  ZuVector<int>& table = set->Table();
  table.Resize(0);
  LigatureEnumerator walk(set->GetRanges());
  ZuVector<uint32_t> codes;
  ZuVector<int> glyphs;
  bool anyGlyph = false;
  for (unsigned int cp = walk.GetNextLigature(); cp; cp = walk.GetNextLigature()) {
    int g = MapUnicode(cp);
    if (codes.Append(cp) != 0 || glyphs.Append(g) != 0) return;
    anyGlyph |= g != fNotDefGlyph;
  }
  bool hasSeen = MapUnicode(0x0633) != fNotDefGlyph;
  bool failed = false;
  for (int k = 0; anyGlyph && k < codes.Size() && !failed; ++k) {
    int ligature = glyphs[k];
    if (ligature == fNotDefGlyph) continue;
    uint32_t list[130];
    int n = Decompositions(codes[k], list, 129);
    uint16_t tag = 0;
    int size = sizeof tag;
    if (ZuUDGetCharacterProperty(codes[k], ZuUDDecompositionTag, &tag, &size) != kZuUDOK)
      tag = 0;
    // This private-use code gets its decomposition by hand, shadda then fathatan, replacing
    // whatever the database returned, and only in fonts that have seen.
    if (hasSeen && codes[k] == 0xE818) {
      list[0] = 0x0651;
      list[1] = 0x064B;
      list[2] = 0;
      n = 2;
      tag = kZuUDTagCanonical;
    }
    for (int at = 0; at < n && !failed;) {
      int start = at;
      while (at < n && list[at] != 1 && list[at] != 0) ++at;
      int length = at - start;
      if (at < n && list[at] == 1) ++at;
      // A 0 here would never be stepped over, so without this break the loop would not end.
      if (list[start] == 0 && length == 0) break;
      // Five components fill words 0 to 7, the whole record; a single one is no ligature.
      if (length < 2 || length > 5) continue;

      bool cursive = tag >= kZuUDTagInitial && tag <= kZuUDTagIsolated;
      // The tag tells how the ligature joins its neighbours, which fixes the outer edges of its
      // first and last letters. In a final ligature of two joining letters the first becomes
      // medial (3) and the second final (4).
      bool joinsNextFlag = tag == kZuUDTagInitial || tag == kZuUDTagMedial;
      bool joinedPrev = tag == kZuUDTagMedial || tag == kZuUDTagFinal;
      int comp[5];
      GlyphInfo* info[5];
      bool anyMark = false, allMarks = true, abandon = false;
      for (int c = 0; c < length; ++c) {
        comp[c] = GetNominalGlyphID(list[start + c]);
        if (comp[c] == -1) {
          abandon = true;
          break;
        }
        info[c] = GetGlyphInfo(comp[c]);
        bool mark = info[c]->IsDiac();
        anyMark |= mark;
        allMarks &= mark;
      }
      if (abandon) continue;
      int words[kZuLigRecordWords] = {};
      words[0] = length;
      for (int c = 0; c < length; ++c) {
        int g = comp[c];
        if (cursive && !info[c]->IsDiac()) {
          // Marks do not interrupt joining, so the neighbour that decides the form is the next
          // component that is not a mark.
          int next = c + 1;
          while (next < length && info[next]->IsDiac()) ++next;
          bool joinsNext = info[c]->CanConnectAfter() &&
                           (next < length ? info[next]->CanConnectBefore() : joinsNextFlag);
          int form = joinedPrev && joinsNext ? 3 : joinsNext ? 2 : joinedPrev ? 4 : 1;
          joinedPrev = joinsNext;
          g = info[c]->GetAllographID(form);
          // A form the letter lacks would match a missing character.
          if (g == -1) abandon = true;
        }
        if (c == 0)
          words[1] = g;
        else
          words[2 + c] = g;
      }
      if (abandon) continue;
      // The flag is 0 as soon as one component is a mark.
      words[2] = anyMark ? 0 : 1;
      words[length + 2] = ligature;
      for (int w = 0; w < kZuLigRecordWords && !failed; ++w)
        failed = table.Append(words[w]) != 0;
      GlyphInfo* lig = GetGlyphInfo(ligature);
      // A glyph already set up, perhaps through its own character record, keeps its properties.
      if (!lig->IsInited()) {
        uint16_t props = allMarks ? GlyphInfo::kIsDiac : GlyphInfo::kIsLigature;
        if (tag == kZuUDTagMedial || tag == kZuUDTagFinal)
          props |= GlyphInfo::kConnectsPrevious;
        lig->AddProperties(props);
      }
    }
  }
  if (!failed && table.Size() > 0)
    std::qsort(table.PeekArray(), std::size_t(table.Size() / kZuLigRecordWords),
               sizeof(LigRecord), CompareLigRecords);
  // The two closing zeros go in after the sort, which would otherwise move them. If memory runs
  // out the table is emptied, so no half-written record or unterminated table remains.
  if (failed || table.Append(0) != 0 || table.Append(0) != 0) table.Resize(0);
}
