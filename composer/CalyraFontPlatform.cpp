/*
 * Finds a character's nominal glyph through a table of platform byte strings instead of directly
 * from its Unicode value. FillAllographs asks GetPlatformAllographs for the character's bytes,
 * which come from the mapping object by binary search, and has the font access turn them into a
 * glyph with the encoding that Init stored. Init must therefore succeed before records are filled.
 */
#include "composer/CalyraFontPlatform.h"

UnicodeToPlatformMapping::~UnicodeToPlatformMapping() = default;

namespace {

// Binary search on the low 16 bits of the entries' Unicode values.
template <class Entry>
const Entry* FindEntry(const Entry* entries, int count, unsigned int ch) {
  if (!entries) return nullptr;
  // Only the low 16 bits are compared, so 0x10628 finds the entry for 0x0628, and the table must
  // ascend by those bits.
  uint32_t key = ch & 0xFFFF;
  int lo = 0, hi = count - 1;
  while (lo <= hi) {
    int mid = lo + (hi - lo) / 2;
    uint32_t v = entries[mid].fUnicode & 0xFFFF;
    if (v == key) return &entries[mid];
    if (v < key)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return nullptr;
}

}  // namespace

const ZuPlatformSimpleEntry* UnicodeToPlatformSimple::GetEntry(unsigned int ch) const {
  return FindEntry(fEntries, fCount, ch);
}

// The form is ignored: each form of a character gets the same string.
const char* UnicodeToPlatformSimple::GetAllograph(unsigned int ch, int) {
  const ZuPlatformSimpleEntry* e = GetEntry(ch);
  return e ? e->fBytes : nullptr;
}

const ZuPlatformCursiveEntry* UnicodeToPlatformCursive::GetEntry(unsigned int ch) const {
  return FindEntry(fEntries, fCount, ch);
}

const char* UnicodeToPlatformCursive::GetAllograph(unsigned int ch, int form) {
  if (form < 0 || form > 3) return nullptr;
  const ZuPlatformCursiveEntry* e = GetEntry(ch);
  return e ? e->fForms[form] : nullptr;
}

CalyraFontPlatform::CalyraFontPlatform(IZuFontContext* context,
                                       ZuAllocPool* codeInfoNodes,
                                       ZuAllocPool* glyphInfoNodes,
                                       UnicodeToPlatformMapping* mapping,
                                       uint8_t* bytes, int* ints1, int* ints2)
    : CalyraFont(context, codeInfoNodes, glyphInfoNodes),
      fInts1(ints1),
      fInts2(ints2),
      fBytes(bytes),
      fMapping(mapping) {}

int CalyraFontPlatform::Init(ZuFontDict* dict) {
  if (int failed = CalyraFont::Init(dict)) return failed;
  IZuFontAccess* access = Access();
  if (!access) return 1;
  // The encoding is fetched first because the new instance is created with it.
  fEncoding = access->ZuGetEncoding(3);
  fInstance = access->ZuNewFontInstance(dict, gUnitMatrix, 0, fEncoding, 0);
  if (!fInstance) return 1;
  PostInit();
  return 0;
}

IZuFont::SupportLevel CalyraFontPlatform::ProbeBasicSupport(
    short script, ScriptSupportSelector selector) {
  if (selector == kSelJustificationAlternates) return kSupportNone;
  return script == GetPlatformScript() ? kSupportLegacyEncoding : kSupportNone;
}

// Form numbers 1-4 name the isolated to final forms; a caller asking for
// "no particular form" (0 or below) gets the isolated one.
const char* CalyraFontPlatform::GetPlatformAllographs(unsigned int ch, int form) {
  if (!fMapping) return nullptr;
  // Form 4 becomes index 3, while 0, -1 and 5 all become index 0, so the mapping gets only 0 to 3.
  int index = form >= 1 && form <= 4 ? form - 1 : 0;
  return fMapping->GetAllograph(ch, index);
}

void CalyraFontPlatform::FillAllographs(CodeInfo* record) {
  // Set first, so that every early return below leaves the record at -1, with no nominal glyph.
  record->SetNominalGlyphID(-1);
  const char* bytes = GetPlatformAllographs(record->GetTextChar(), 0);
  IZuFontAccess* access = Access();
  if (!bytes || !bytes[0] || !access) return;
  ZuRealGlyphPoint out{-1, 0, 0};
  int count = 1;
  if (access->ZuCharsToGlyphs(fDict, bytes, 1, fEncoding, 0, &out, &count) != 0 ||
      count != 1)
    return;
  // A character that yields the font's not-defined glyph also stays at -1.
  if (out.fGlyphID != fNotDefGlyph) record->SetNominalGlyphID(out.fGlyphID);
}
