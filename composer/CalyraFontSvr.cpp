#include "composer/CalyraFontSvr.h"

#include <cstdlib>
#include <cstring>

#include "composer/CalyraFontPlatform.h"
#include "encodings/generated/ZuLegacyArabicTables.h"
#include "zuvari/ZuMultiProcessing.h"
#include "zuvari/ZuUnicodeData.h"

namespace {

constexpr short kArabicScript = 4;

// A variant's allograph table, searched by the whole code point.
class UnicodeToSvrCursive : public UnicodeToPlatformMapping {
 public:
  UnicodeToSvrCursive(const ZuVexalAllograph* entries, int count)
      : fEntries(entries), fCount(count) {}
  // form 0 isolated .. 3 final.
  const char* GetAllograph(unsigned int ch, int form) override {
    if (form < 0 || form > 3) return nullptr;
    int lo = 0, hi = fCount - 1;
    while (lo <= hi) {
      int mid = lo + (hi - lo) / 2;
      uint32_t v = fEntries[mid].fUnicode;
      if (v == ch) return fEntries[mid].fForms[form];
      if (v < ch)
        lo = mid + 1;
      else
        hi = mid - 1;
    }
    return nullptr;
  }

 private:
  const ZuVexalAllograph* fEntries;
  int fCount;
};

// Each variant's index is made on first use (the initialisation of a local
// static runs once even when threads arrive together) and lives until the
// library is unloaded.
UnicodeToPlatformMapping& WinAllographs() {
  static UnicodeToSvrCursive index(gVexalMappingWin, gVexalMappingWinCount);
  return index;
}

UnicodeToPlatformMapping& MacAllographs() {
  static UnicodeToSvrCursive index(gVexalMappingMac, gVexalMappingMacCount);
  return index;
}

}  // namespace

CalyraFontSvr::CalyraFontSvr(IZuFontContext* context, ZuAllocPool* codeInfoNodes,
                             ZuAllocPool* glyphInfoNodes, int encodingKind)
    : CalyraFont(context, codeInfoNodes, glyphInfoNodes), fEncodingKind(encodingKind) {}

const char* CalyraFontSvrWin::GetSvrAllographs(unsigned int ch, int form) {
  return WinAllographs().GetAllograph(ch, form - 1);
}

const char* CalyraFontSvrMac::GetSvrAllographs(unsigned int ch, int form) {
  return MacAllographs().GetAllograph(ch, form - 1);
}

// The encoding does the joining, the ligatures and the marks; it has no
// justification alternates.
IZuFont::SupportLevel CalyraFontSvr::ProbeBasicSupport(short script,
                                                       ScriptSupportSelector selector) {
  if (script != kArabicScript || selector == kSelJustificationAlternates) return kSupportNone;
  return kSupportLegacyEncoding;
}

int CalyraFontSvr::Init(ZuFontDict* dict) {
  if (int failed = CalyraFont::Init(dict)) return failed;
  IZuFontAccess* access = Access();
  if (!access) return 1;
  fEncoding = access->ZuGetEncoding(fEncodingKind);
  fInstance = access->ZuNewFontInstance(dict, gUnitMatrix, 0, fEncoding, 0);
  if (!fInstance) return 1;
  PostInit();

  ZuAutoMutex hold(MultiProcessing(), fMutex);
  if (!fLigSets.IsEmpty()) return 0;
  const struct {
    int fType;
    const unsigned short* fTable;
  } sets[2] = {{kZuLigRequired, gVexalReqLigatureTable},
               {kZuLigStandard, gVexalLigatureTable}};
  for (const auto& spec : sets) {
    CalyraLigSet* set =
        new CalyraLigSet(spec.fType, kArabicScript, CalyraLigSet::kDefaultLang, nullptr);
    if (!set) break;
    InitLigatures(dict, spec.fTable, set->Table());
    fLigSets.Add(set);
  }
  return 0;
}

int CalyraFontSvr::MapBytes(const char* bytes, int n, int capacity, ZuRealGlyphPoint* out) {
  IZuFontAccess* access = Access();
  if (!access || !bytes || n <= 0 || n > capacity) return 0;
  for (int k = 0; k < capacity; ++k) out[k] = {-1, 0, 0};
  int count = capacity;
  if (access->ZuCharsToGlyphs(fDict, bytes, n, fEncoding, 0, out, &count) != 0) return 0;
  if (count < 1 || count > capacity) return 0;
  return count;
}

int CalyraFontSvr::InitLigatures(ZuFontDict*, const unsigned short* table,
                                 ZuVector<int>& records) {
  if (!table) return 0;
  bool failed = false;
  // Each entry: n, first, flag, n - 1 further codes ending with the
  // ligature's, type.
  for (const unsigned short* p = table; *p != 0 && !failed;) {
    int n = p[0];
    const unsigned short* codes = p + 1;  // first, flag, further...
    int type = p[n + 3];
    p += n + 4;
    if (n < 2 || n > 5) continue;
    int words[kZuLigRecordWords] = {};
    words[0] = n;
    words[2] = codes[1];
    bool drawable = true;
    for (int c = 0; c <= n && drawable; ++c) {
      // c 0: the first component; 1..n-1: the others; n: the ligature.
      char byte = char(c == 0 ? codes[0] & 0xFF : codes[1 + c] & 0xFF);
      ZuRealGlyphPoint out{-1, 0, 0};
      // A component the font cannot draw could only match the missing glyph.
      if (MapBytes(&byte, 1, 1, &out) != 1 || out.fGlyphID == fNotDefGlyph) {
        drawable = false;
        break;
      }
      words[c == 0 ? 1 : 2 + c] = out.fGlyphID;
    }
    if (!drawable) continue;
    int ligature = words[n + 2];
    const ZuFloatRect& box = GetGlyphBBox(ligature);
    if (box.fTop == box.fBottom) continue;  // an empty glyph
    int start = records.Size();
    for (int w = 0; w < kZuLigRecordWords && !failed; ++w) failed = records.Append(words[w]) != 0;
    if (failed) {
      records.Resize(start);
      break;
    }
    uint16_t props = words[2] != 0 ? GlyphInfo::kIsLigature : GlyphInfo::kIsDiac;
    if (type == 5 || type == 6) props |= GlyphInfo::kConnectsPrevious;
    GetGlyphInfo(ligature)->SetProperties(props);
  }
  if (!failed && records.Size() > 0)
    std::qsort(records.PeekArray(), std::size_t(records.Size() / kZuLigRecordWords),
               sizeof(LigRecord), CompareLigRecords);
  if (failed || records.Append(0) != 0 || records.Append(0) != 0) records.Resize(0);
  return 0;
}

void CalyraFontSvr::FillAllographs(CodeInfo* record) {
  unsigned int ch = record->GetTextChar();
  int kind = 0, size = sizeof kind;
  if (ZuUDGetCharacterProperty(ch, ZuUDCharKind, &kind, &size) != kZuUDOK) kind = 0;
  uint16_t p = 0, q = 0;
  for (int k = 1; k <= 4; ++k) {
    const char* s = GetSvrAllographs(ch, k);
    if (!s || !s[0]) continue;
    ZuRealGlyphPoint out[2];
    int n = MapBytes(s, int(std::strlen(s)), 2, out);
    // A host failure, or a byte the font does not have, leaves the form
    // unset rather than handing out the missing glyph as a letter.
    if (n == 0 || out[0].fGlyphID == fNotDefGlyph) continue;
    bool tailConnects = false, tailIsMark = false;
    if (n == 2) {
      uint8_t second = uint8_t(s[1]);
      tailIsMark = second >= 0x42 && second <= 0x45;
      tailConnects = !tailIsMark;
    }
    int g = out[0].fGlyphID;
    if (k == 1) {
      record->SetNominalGlyphID(g);
      p = uint16_t(CodeInfo::GetShapingProps(ch) | GlyphInfo::kIsInited |
                   GlyphInfo::kIsCursivityInited | (kind == 3 ? GlyphInfo::kIsDiac : 0) |
                   (kind == 2 ? GlyphInfo::kIsLigature : 0));
      q = p;
      if (tailConnects) {
        // The tail carries the seen-like property.
        p &= uint16_t(~GlyphInfo::kIsSeenLike);
      } else if (tailIsMark) {
        q = uint16_t((q & ~GlyphInfo::kIsLigature) | GlyphInfo::kIsDiac);
      }
    }
    GetGlyphInfo(g)->SetProperties(uint16_t(p | (k >= 3 ? GlyphInfo::kConnectsPrevious : 0)));
    // The shared record of no glyph is never written.
    int nominal = record->GetNominalGlyphID();
    if (nominal != -1) GetGlyphInfo(nominal)->SetAllographID(k, g);
    if (n == 2 && out[1].fGlyphID != fNotDefGlyph) {
      int t = out[1].fGlyphID;
      if (k == 1) record->SetTailGlyphID(t);
      GetGlyphInfo(t)->SetProperties(
          uint16_t(q | (tailConnects ? GlyphInfo::kConnectsPrevious : 0)));
      int tail = record->GetTailGlyphID();
      if (tail != -1) GetGlyphInfo(tail)->SetAllographID(k, t);
    }
  }
}
