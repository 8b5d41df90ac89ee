/*
 * Looks up what a font knows about a character or a glyph, filling a record on the first request
 * and answering from a cache after that. Init must come first: it makes the locks, sizes both
 * caches and reads the host's name and metrics. PostInit then uses the lookups to find the space
 * and kashida glyphs and to patch special characters. Character lookups go through the virtual
 * GetCodeInfo and FillCodeInfo, which leaves glyph numbers at -1 here for a derived class to
 * supply. A lookup that cannot store its record answers with a spare member, so callers get a
 * record rather than null.
 */
#include "composer/CalyraFont.h"

#include <cstring>

#include "zuvari/ZuFontContext.h"
#include "zuvari/ZuMultiProcessing.h"
#include "zuvari/ZuUnicodeData.h"

namespace {

constexpr uint32_t kZWNJ = 0x200C, kZWJ = 0x200D, kKashida = 0x0640;

}  // namespace

const float gUnitMatrix[6] = {1, 0, 0, 1, 0, 0};

// The one maker's icon font whose glyphs are pictures, not letters.
const char* const gDingbatFontNames[] = {"Wingdings", nullptr};

bool IsMark(int kind) { return kind == 3; }

IZuFont::~IZuFont() = default;

// ---- CodeInfo ----

// One signed byte per character of U+0600..U+077F; times 64 it gives the
// glyph record's shaping bits: 1 alef-like, 3 kaf-like, 4 seen-like,
// 5 alaph, 6 dalath-like.
const int8_t CodeInfo::gShapingProps[0x180] = {
    /* 0600 */ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    /* 0610 */ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    /* 0620 */ 0, 0, 1, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0,
    /* 0630 */ 0, 0, 0, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    /* 0640 */ 0, 0, 0, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    /* 0650 */ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    /* 0660 */ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    /* 0670 */ 0, 1, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    /* 0680 */ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    /* 0690 */ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4, 4, 0, 0, 0,
    /* 06A0 */ 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 3, 3, 3, 3, 3, 3,
    /* 06B0 */ 3, 3, 3, 3, 3, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0,
    /* 06C0 */ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    /* 06D0 */ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    /* 06E0 */ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    /* 06F0 */ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    /* 0700 */ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    /* 0710 */ 5, 0, 4, 4, 4, 6, 6, 4, 4, 4, 4, 4, 4, 4, 4, 4,
    /* 0720 */ 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 6, 4, 4, 0, 0, 0,
    /* 0730 */ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    /* 0740 */ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    /* 0750 */ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0,
    /* 0760 */ 0, 0, 3, 3, 3, 0, 0, 0, 0, 0, 1, 0, 0, 4, 0, 0,
    /* 0770 */ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};

// Characters outside the table have no shaping bits. For example, U+0633 reads element 0x33, which
// is 4, and 4 * 64 = 0x100, the kIsSeenLike bit; U+0627 reads 1 and gives 0x40, kIsAlifLike.
int CodeInfo::GetShapingProps(unsigned int ch) {
  if (ch < 0x600 || ch > 0x77F) return 0;
  return gShapingProps[ch - 0x600] * 64;
}

// ---- GlyphInfo ----

GlyphInfo& GlyphInfo::operator=(const GlyphInfo& other) {
  fGlyphID = other.fGlyphID;
  // Atomics cannot be copied as a whole, so each is loaded and stored by itself. The bits are
  // loaded first with acquire, so forms that the source stored before releasing its bits are seen
  // below.
  fProperties.store(other.fProperties.load(std::memory_order_acquire),
                    std::memory_order_release);
  fGlyphClass.store(other.GetGlyphClass(), std::memory_order_relaxed);
  fBBox = other.fBBox;
  fWidth = other.fWidth;
  for (int f = 0; f < 4; ++f)
    fAllographs[f].store(other.fAllographs[f].load(std::memory_order_relaxed),
                         std::memory_order_relaxed);
  return *this;
}

// Makes the glyph its own isolated form, so form 1 answers without any shaping data, while -1 in
// the others makes CanConnectBefore and CanConnectAfter false. Class, box and width are left as
// they are.
void GlyphInfo::Init(int glyph) {
  fGlyphID = glyph;
  SetProperties(0);
  fAllographs[0].store(glyph, std::memory_order_relaxed);
  for (int f = 1; f < 4; ++f) fAllographs[f].store(-1, std::memory_order_relaxed);
}

void GlyphInfo::SetConnectivity(bool connects) {
  if (connects)
    AddProperties(kConnectsPrevious);
  else
    ClearProperties(kConnectsPrevious);
}

// Bits 0x4 and 0x8 change in one step, so that a reader never sees a glyph
// that is neither or both.
void GlyphInfo::SetClass(uint16_t markOrLigature) {
  uint16_t bits = markOrLigature & (kIsDiac | kIsLigature);
  uint16_t old = fProperties.load(std::memory_order_relaxed);
  // A failed exchange reloads old, so bits another thread added meanwhile survive the retry. With
  // old 0x25 and a new class of 0x8, the stored value is 0x21 | 0x8 = 0x29.
  while (!fProperties.compare_exchange_weak(
      old, uint16_t((old & ~(kIsDiac | kIsLigature)) | bits),
      std::memory_order_acq_rel, std::memory_order_relaxed)) {
  }
}

// ---- the caches ----

CodeInfo* CodeInfoMap::GetEntry(unsigned int ch) {
  // Hash and Compare look at the character alone, so a key with every other field at its default
  // finds the full record.
  CodeInfo key(ch);
  return Search(&key, 0);
}

// Searching before adding keeps one record per character. Search and insertion are two steps, so
// callers that share the map must hold the write lock across both, as GetCodeInfo does.
CodeInfo* CodeInfoMap::AddEntry(const CodeInfo& record) {
  if (CodeInfo* found = Search(&record, 0)) return found;
  return Add(&record);
}

GlyphInfo* GlyphInfoMap::GetEntry(int glyph) {
  GlyphInfo key;
  key.Init(glyph);
  return Search(&key, 0);
}

GlyphInfo* GlyphInfoMap::AddEntry(const GlyphInfo& record) {
  if (GlyphInfo* found = Search(&record, 0)) return found;
  return Add(&record);
}

// ---- CalyraFont ----

CalyraFont::CalyraFont(IZuFontContext* context, ZuAllocPool* codeInfoNodes,
                       ZuAllocPool* glyphInfoNodes)
    : fCodeInfos(codeInfoNodes), fGlyphInfos(glyphInfoNodes), fContext(context) {
  fSpareGlyphInfo.Init(-1);
}

CalyraFont::~CalyraFont() {
  // The instance and the locks are given back through the context, so the context must outlive the
  // font.
  if (fInstance && fContext && Access()) Access()->ZuDisposeFontInstance(fInstance);
  fInstance = nullptr;
  IZuMultiProcessing* mp = MultiProcessing();
  if (mp) {
    if (fMutex) mp->DisposeMutex(fMutex);
    if (fCodeInfoLock) mp->DisposeReadWriteLock(fCodeInfoLock);
    if (fGlyphInfoLock) mp->DisposeReadWriteLock(fGlyphInfoLock);
  }
  fMutex = nullptr;
  fCodeInfoLock = fGlyphInfoLock = nullptr;
}

IZuFontAccess* CalyraFont::Access() const {
  return fContext ? fContext->Access() : nullptr;
}

IZuMultiProcessing* CalyraFont::MultiProcessing() const {
  return fContext ? fContext->MultiProcessing() : nullptr;
}

void CalyraFont::SetFontName(const char* name) {
  if (!name) return;
  // At most 127 bytes are taken, which leaves room for the NUL. A longer name is cut, and a null
  // name keeps the old one.
  std::size_t n = strnlen(name, sizeof fFontName - 1);
  std::memmove(fFontName, name, n);
  fFontName[n] = '\0';
}

int CalyraFont::Init(ZuFontDict* dict) {
  IZuMultiProcessing* mp = MultiProcessing();
  // Locks are made only when none exists yet, so a repeated Init does not replace locks already in
  // use.
  if (mp && !fMutex && !fCodeInfoLock && !fGlyphInfoLock) {
    fMutex = mp->NewMutex();
    fCodeInfoLock = mp->NewReadWriteLock();
    fGlyphInfoLock = mp->NewReadWriteLock();
  }
  IZuFontAccess* access = Access();
  // Half the glyph count keeps the chains short; a font reporting fewer
  // than two glyphs keeps the preset count.
  int glyphs = access ? access->ZuGetNumGlyphs(dict) : 0;
  if (glyphs >= 2) {
    // For example, 300 glyphs give 150 buckets, while 65535 would give 32767 and is held to 2048.
    // This has to precede the first lookup, because the bucket count is fixed once a record is
    // stored.
    int buckets = glyphs / 2 > 2048 ? 2048 : glyphs / 2;
    fCodeInfos.SetPrimSize(buckets);
    fGlyphInfos.SetPrimSize(buckets);
  }
  fDict = dict;
  fSpaceGlyph = fKashidaGlyph = -1;
  if (!access) return 0;

  char name[128] = {};
  if (!access->ZuGetFontName(dict, name, sizeof name)) name[0] = '\0';
  name[sizeof name - 1] = '\0';
  SetFontName(name);
  fNotDefGlyph = access->ZuGetNotDefGlyph(dict);
  float ascent = 0, descent = 0, leading = 0;
  // The host's values are taken over only on a 0 return, so a failed call keeps the previous
  // metrics.
  if (access->ZuGetFontMetrics(dict, &ascent, &descent, &leading) == 0) {
    fAscent = ascent;
    fDescent = descent;
    fLeading = leading;
  }
  fSpareGlyphInfo.Init(-1);
  for (const char* const* d = gDingbatFontNames; *d; ++d)
    if (name[0] && std::strcmp(name, *d) == 0) fDingbat = true;
  return 0;
}

int CalyraFont::PostInit() {
  // The spare record is filled before any lookup below, since each of them may have to answer with
  // it.
  fSpareGlyphInfo.Init(fNotDefGlyph);
  FillGlyphMetrics(&fSpareGlyphInfo, fNotDefGlyph);

  fSpaceGlyph = GetNominalGlyphID(0x20);
  fSpaceWidth = fSpaceGlyph != -1 ? GetGlyphInfo(fSpaceGlyph)->GetWidth() : 0.5f;
  fKashidaGlyph = GetNominalGlyphID(kKashida);

  CodeInfo* zwnj = GetCodeInfo(kZWNJ);
  // The spare record is shared by all failed lookups, so a glyph written into it would show up for
  // unrelated characters. The same test guards the other writes below.
  if (zwnj != &fSpareCodeInfo) zwnj->SetNominalGlyphID(fSpaceGlyph);
  CodeInfo* zwj = GetCodeInfo(kZWJ);
  if (zwj != &fSpareCodeInfo) {
    // The font's own joiner glyph is remembered before the space glyph stands in for a missing
    // one, so GetRealZWJGlyph still answers -1 when the font has none.
    fRealZWJGlyph = zwj->GetNominalGlyphID();
    if (fRealZWJGlyph == -1) zwj->SetNominalGlyphID(fSpaceGlyph);
  }

  if (fKashidaGlyph != -1) {
    float k = GetGlyphInfo(fKashidaGlyph)->GetWidth();
    // The kashida is measured against two spaces, and the three widths are chosen by that ratio.
    // With a space of 0.25, s is 0.5: a kashida of 0.15 gives 0.15, 0.3 and 0.45, one of 0.25
    // gives 0.25, 0.25 and 0.5, and one of 0.05 gives thirds of s.
    float s = 2 * fSpaceWidth;
    fKashidaGlyphWidth = k;
    if (k < 0.2f * s) {
      fSimpleKashidaWidth = s / 3;
      fDoubleKashidaWidth = 2 * s / 3;
      fTripleKashidaWidth = s;
    } else if (k < 0.4f * s) {
      fSimpleKashidaWidth = k;
      fDoubleKashidaWidth = 2 * k;
      fTripleKashidaWidth = 3 * k;
    } else if (k < 0.6f * s) {
      fSimpleKashidaWidth = k;
      fDoubleKashidaWidth = k;
      fTripleKashidaWidth = 2 * k;
    } else if (k < 0.8f * s) {
      fSimpleKashidaWidth = 0;
      fDoubleKashidaWidth = k;
      fTripleKashidaWidth = s;
    } else {
      // A kashida nearly as wide as two spaces or wider is too coarse for steps: the simple width
      // is 0, and double and triple are both one kashida.
      fSimpleKashidaWidth = 0;
      fDoubleKashidaWidth = k;
      fTripleKashidaWidth = k;
    }
  }

  // Farsi yeh: the dotless final and isolated forms of alef maksura with
  // the dotted initial and medial forms of yeh.
  int yehGlyph = GetNominalGlyphID(0x064A);
  if (yehGlyph != -1) {
    GlyphInfo* yeh = GetGlyphInfo(yehGlyph);
    GlyphInfo* maksura = GetGlyphInfo(GetNominalGlyphID(0x0649));
    // When the font lacks U+0649, the record made for glyph -1 has no forms, so iso and fina come
    // out as -1.
    int iso = maksura->GetAllographID(1), init = yeh->GetAllographID(2),
        medi = yeh->GetAllographID(3), fina = maksura->GetAllographID(4);
    CodeInfo* farsi = GetCodeInfo(0x06CC);
    int own = farsi->GetNominalGlyphID();
    // A Farsi yeh with a glyph of its own keeps it, and only its missing forms are borrowed. A
    // glyph shared with yeh or alef maksura must not be changed that way, as the other letter uses
    // the same record; the override table serves that case.
    if (own != -1 && own != iso && own != yeh->GetAllographID(1)) {
      GlyphInfo* g = GetGlyphInfo(own);
      const int forms[4] = {own, init, medi, fina};
      for (int f = 1; f <= 4; ++f)
        if (g->GetAllographID(f) == -1) g->SetAllographID(f, forms[f - 1]);
    } else if (farsi != &fSpareCodeInfo) {
      // Each override takes four consecutive elements, and the character stores the group's
      // number. With 8 elements present the new entry is 2, and GetCursivityOverride(2, 3) reads
      // element 2 * 4 + 3 - 1 = 10.
      int entry = fCursivityOverrides.Size() / 4;
      const int forms[4] = {iso, init, medi, fina};
      int before = fCursivityOverrides.Size();
      // The entry number is kept in a 16-bit field, so a larger one cannot be recorded.
      bool ok = entry <= INT16_MAX;
      for (int f = 0; f < 4 && ok; ++f) ok = fCursivityOverrides.Append(forms[f]) == 0;
      if (ok) {
        farsi->SetGlyphCursivityOverride(short(entry));
        farsi->SetNominalGlyphID(iso);
      } else {
        // Dropping a half-written group keeps the size a multiple of four, on which the entry
        // arithmetic relies.
        fCursivityOverrides.Resize(before);
      }
    }
  }

  // Thai: the private-use variants of yo ying and tho than.
  const uint32_t thai[2][2] = {{0x0E0D, 0xF70F}, {0x0E10, 0xF700}};
  for (const auto& pair : thai) {
    int g = GetNominalGlyphID(pair[0]);
    CodeInfo* variant = GetCodeInfo(pair[1]);
    // A variant the font already maps is left alone.
    if (g != -1 && variant != &fSpareCodeInfo && variant->GetNominalGlyphID() == -1)
      variant->SetNominalGlyphID(g);
  }
  return 0;
}

int CalyraFont::DoProprietaryShaping(bool, CalyraImpl*, int, int) { return 0; }

namespace {
// Element k answers for digit set k + 1, so the order must follow the ZuDigitSet values.
const uint32_t kDigitProbes[18] = {0x0030, 0x0660, 0x06F5, 0x06F0, 0x0E50, 0x0ED0,
                                   0x0966, 0x09E6, 0x0A66, 0x0AE6, 0x0B66, 0x0BE7,
                                   0x0C66, 0x0CE6, 0x0D66, 0x0F20, 0x17E0, 0x1040};
}

bool CalyraFont::ProbeDigitSupport(ZuDigitSet set) {
  int s = int(set);
  if (s < 0 || s > 18) return false;
  // The acquire pairs with the release below: a thread that sees the flag set also sees all 18
  // answers. Threads arriving before that may each run the probe.
  if (!fDigitsProbed.load(std::memory_order_acquire)) {
    for (int k = 0; k < 18; ++k) {
      int g = -1;
      // GetGlyphID returns at least 1 even for an unmapped character and hands back the missing
      // glyph, so the comparison with fNotDefGlyph is what decides.
      bool has = GetGlyphID(kDigitProbes[k], &g, 1) != 0 && g != fNotDefGlyph;
      fDigitSupport[k].store(has, std::memory_order_relaxed);
    }
    fDigitsProbed.store(1, std::memory_order_release);
  }
  if (s == 0) return true;
  return fDigitSupport[s - 1].load(std::memory_order_relaxed);
}

CodeInfo* CalyraFont::GetCodeInfo(unsigned int ch) {
  IZuMultiProcessing* mp = MultiProcessing();
  {
    ZuAutoReader hold(mp, fCodeInfoLock);
    if (CodeInfo* found = fCodeInfos.GetEntry(ch)) return found;
  }
  ZuAutoWriter hold(mp, fCodeInfoLock);
  // Another thread may have stored the record between the release of the read lock and the grant
  // of the write lock, so the search is repeated.
  if (CodeInfo* found = fCodeInfos.GetEntry(ch)) return found;
  CodeInfo record(ch);
  // The fill runs with the write lock held, so an override that called GetCodeInfo would ask for
  // the same lock again.
  FillCodeInfo(&record, ch);
  CodeInfo* stored = fCodeInfos.AddEntry(record);
  // The pointer is used after the lock is released, so stored records must not move or go away
  // while the font is in use.
  return stored ? stored : &fSpareCodeInfo;
}

void CalyraFont::FillCodeInfo(CodeInfo* record, unsigned int ch) {
  record->SetTextChar(ch);
  record->SetGlyphCursivityOverride(-1);
  uint32_t mirror[2] = {0, 0};
  int size = sizeof mirror;
  if (ZuUDGetCharacterProperty(ch, ZuUDMirror, mirror, &size) == kZuUDOK && size > 0)
    record->SetSymetric(mirror[0]);
  else
    record->SetSymetric(0);
  record->SetNominalGlyphID(-1);
  record->SetTailGlyphID(-1);
  FillAllographs(record);
}

void CalyraFont::FillAllographs(CodeInfo*) {}

void CalyraFont::FillAllographs(GlyphInfo* record, short, unsigned short) {
  // Only marks the forms as settled; without shaping data here, the record keeps the forms it has.
  record->AddProperties(GlyphInfo::kIsCursivityInited);
}

int CalyraFont::ApplyCCMP(CalyraImpl*, SubstitutionLog&, int, int) { return 0; }

int* CalyraFont::GetLigTable(int type, short script, unsigned short language,
                             int& count) {
  // Zeroed first, so a null return comes with a count of 0.
  count = 0;
  CalyraLigSet* set = fLigSets.Get(type, script, language);
  if (!set || !set->IsBuilt()) return nullptr;
  count = set->RecordCount();
  return set->Table().PeekArray();
}

int CalyraFont::GetGlyphID(unsigned int ch, int* glyphs, int n) {
  CodeInfo* record = GetCodeInfo(ch);
  if (!record) return 0;
  int nominal = record->GetNominalGlyphID();
  int tail = record->GetTailGlyphID();
  if (n > 0 && glyphs) {
    glyphs[0] = nominal != -1 ? nominal : fNotDefGlyph;
    if (n >= 2 && tail != -1) glyphs[1] = tail;
  }
  // The result is the number of glyphs the character needs, not the number written: with n = 1 and
  // a tail glyph it is 2, though only glyphs[0] is set.
  return tail != -1 ? 2 : 1;
}

ZuOTTag* CalyraFont::PeekAvailableFeatures(unsigned short, int& count) {
  count = 0;
  return nullptr;
}

int CalyraFont::FillGlyphInfo(GlyphInfo* record, int glyph) {
  // The ID is the record's key already; the class starts as no mark.
  record->SetGlyphClass(0);
  (void)glyph;
  return 0;
}

int CalyraFont::GetNominalGlyphID(unsigned int ch) {
  CodeInfo* record = GetCodeInfo(ch);
  return record ? record->GetNominalGlyphID() : -1;
}

GlyphInfo* CalyraFont::GetGlyphInfo(int glyph) {
  // Glyph -1 keeps its own record under the key -1 but gets the width and box of the missing
  // glyph.
  return LookupGlyphInfo(glyph, false, glyph == -1 ? fNotDefGlyph : glyph);
}

// A faked glyph is a mark drawn as the real glyph, with its metrics.
GlyphInfo* CalyraFont::GetFakedGlyphInfo(int fakedGlyph, int realGlyph) {
  return LookupGlyphInfo(fakedGlyph, true, realGlyph);
}

GlyphInfo* CalyraFont::LookupGlyphInfo(int glyph, bool faked, int metricsGlyph) {
  IZuMultiProcessing* mp = MultiProcessing();
  {
    ZuAutoReader hold(mp, fGlyphInfoLock);
    // A hit ignores faked and metricsGlyph, so the first request for a number decides what its
    // record holds.
    if (GlyphInfo* found = fGlyphInfos.GetEntry(glyph)) return found;
  }
  ZuAutoWriter hold(mp, fGlyphInfoLock);
  if (GlyphInfo* found = fGlyphInfos.GetEntry(glyph)) return found;
  GlyphInfo record;
  record.Init(glyph);
  FillGlyphInfo(&record, glyph);
  if (faked) {
    // This replaces all property bits, so it must follow FillGlyphInfo, whose overrides could
    // otherwise add to the set.
    record.SetProperties(GlyphInfo::kIsInited | GlyphInfo::kIsDiac | GlyphInfo::kIsFaked |
                         GlyphInfo::kIsCursivityInited);
    // The isolated form leads from the faked number to the real glyph.
    record.SetAllographID(1, metricsGlyph);
  }
  FillGlyphMetrics(&record, metricsGlyph);
  GlyphInfo* stored = fGlyphInfos.AddEntry(record);
  return stored ? stored : &fSpareGlyphInfo;
}

void CalyraFont::FillGlyphMetrics(GlyphInfo* record, int glyph) {
  // The defaults go in first, so they stand when there is no instance or a host call fails. A hit
  // is not measured again, so a record stored before fInstance is set keeps width 1 and an empty
  // box.
  record->SetWidth(1.0f);
  record->SetBBox(ZuFloatRect{0, 0, 0, 0});
  // Placeholders never reach the host.
  IZuFontAccess* access = Access();
  if (!fInstance || !access || glyph < 0) return;
  float width = 1.0f;
  if (access->ZuGetGlyphWidth(fInstance, glyph, &width) == 0) record->SetWidth(width);
  ZuFloatRect box{0, 0, 0, 0};
  if (access->ZuGetGlyphBBox(fInstance, glyph, &box) == 0) record->SetBBox(box);
}

const ZuFloatRect& CalyraFont::GetGlyphBBox(int glyph) {
  return GetGlyphInfo(glyph)->GetBBox();
}

void CalyraFont::GetGlyphBBox(int glyph, float* box) {
  if (!box) return;
  const ZuFloatRect& b = GetGlyphBBox(glyph);
  box[0] = b.fLeft;
  box[1] = b.fTop;
  box[2] = b.fRight;
  box[3] = b.fBottom;
}

bool CalyraFont::IsMark(int glyph) { return GetGlyphInfo(glyph)->IsDiac(); }

int CalyraFont::GetCursivityOverride(short entry, int form) const {
  // A character without an override carries -1 as its entry, which ends here and answers -1 like
  // any form outside 1 to 4.
  if (entry < 0 || form < 1 || form > 4) return -1;
  int index = int(entry) * 4 + form - 1;
  if (index >= fCursivityOverrides.Size()) return -1;
  return fCursivityOverrides[index];
}
