// The composer's font object: one per host font, shared by every composer of
// a font context. It caches per-character facts (CodeInfo) and per-glyph
// facts (GlyphInfo), knows the font's special glyphs and kashida widths, and
// offers the shaping operations that the concrete font classes override.
#pragma once

#include <atomic>
#include <cstdint>

#include "composer/CalyraLigatures.h"
#include "zuvari/ZuCalyra.h"
#include "zuvari/ZuFontAccess.h"
#include "zuvari/ZuHashTable.h"
#include "zuvari/ZuMem.h"
#include "zuvari/ZuPlatformUtils.h"
#include "zuvari/ZuTypes.h"
#include "zuvari/ZuVector.h"

class CalyraImpl;
class CalyraFeatureSet;
struct JustificationData;
struct ZuRealGlyphPoint;
class SubstitutionLog;
struct CalyraOutputRun;
class IZuFontContext;
class IZuFontAccess;
class IZuMultiProcessing;
class ZuAllocPool;

// True for a character-database character kind that names a combining mark.
bool IsMark(int kind);

// The font interface the font cache keeps in its list.
class IZuFont : public ZuClass {
 public:
  // What capability a script support query asks about.
  enum ScriptSupportSelector : int {
    kSelJoiningForms = 0,
    kSelStandardLigatures = 1,
    kSelRequiredLigatures = 2,
    kSelDiscretionaryLigatures = 3,
    kSelMarkPositioning = 4,
    kSelJustificationAlternates = 5,
    kSelStretching = 6,
    kSelComposition = 7,
    kSelCaseForms = 8,
    kSelCapsToSmallCaps = 9,
    kSelSmallCaps = 10,
    kSelCursiveAttachment = 11,
    kSelSanahLayout = 12,
    kSelEndOfAyahLayout = 13,
  };
  // Who does it.
  enum SupportLevel : int {
    kSupportNone = 0,
    kSupportEmulated = 1,        // the library does it itself
    kSupportFont = 2,            // the font's OpenType tables do it
    kSupportLegacyEncoding = 3,
    kSupportExternalEngine = 4,
  };

  IZuFont() = default;
  virtual ~IZuFont();
  IZuFont(const IZuFont&) = delete;
  IZuFont& operator=(const IZuFont&) = delete;

  virtual ZuFontDict* GetDict() = 0;
  virtual SupportLevel ProbeBasicSupport(short script,
                                         ScriptSupportSelector selector) = 0;

  IZuFont* GetNext() const { return fNext; }
  void SetNext(IZuFont* next) { fNext = next; }

 private:
  IZuFont* fNext = nullptr;
};

// What a font knows about one character.
class CodeInfo : public ZuClass {
 public:
  CodeInfo() = default;
  explicit CodeInfo(unsigned int ch) : fTextChar(ch) {}
  CodeInfo(const CodeInfo& other) { *this = other; }
  virtual ~CodeInfo() = default;
  virtual int GetLength() const { return 1; }

  // Copies the five data fields.
  CodeInfo& operator=(const CodeInfo& other) {
    fTextChar = other.fTextChar;
    fSymetric = other.fSymetric;
    fNominalGlyph = other.fNominalGlyph;
    fTailGlyph = other.fTailGlyph;
    fCursivityOverride = other.fCursivityOverride;
    return *this;
  }

  uint32_t Hash() const { return fTextChar; }
  int Compare(const CodeInfo* other) const {
    return int(fTextChar - other->fTextChar);
  }

  unsigned int GetTextChar() const { return fTextChar; }
  void SetTextChar(unsigned int ch) { fTextChar = ch; }
  int GetNominalGlyphID() const { return fNominalGlyph; }
  void SetNominalGlyphID(int glyph) { fNominalGlyph = glyph; }
  int GetTailGlyphID() const { return fTailGlyph; }
  void SetTailGlyphID(int glyph) { fTailGlyph = glyph; }
  unsigned int GetSymetric() const { return fSymetric; }
  void SetSymetric(unsigned int ch) { fSymetric = ch; }
  short GetGlyphCursivityOverride() const { return fCursivityOverride; }
  void SetGlyphCursivityOverride(short index) { fCursivityOverride = index; }

  // Shaping property bits (GlyphInfo 0x40/0x80/0x100) of a character.
  static int GetShapingProps(unsigned int ch);
  static const int8_t gShapingProps[0x180];

 private:
  uint32_t fTextChar = 0;
  uint32_t fSymetric = 0;
  int32_t fNominalGlyph = -1;
  int32_t fTailGlyph = -1;
  int16_t fCursivityOverride = -1;
};

// What a font knows about one glyph. Records are shared by every thread that
// uses the font; the property bits, class and forms that are filled after a
// record is stored are atomic so that concurrent fills lose nothing.
class GlyphInfo : public ZuClass {
 public:
  enum GlyphProperties : uint16_t {
    kIsInited = 0x1,
    kConnectsPrevious = 0x2,
    kIsDiac = 0x4,
    kIsLigature = 0x8,
    kIsFaked = 0x10,
    kIsCursivityInited = 0x20,
    kIsAlifLike = 0x40,
    kIsKafLike = 0x80,
    kIsSeenLike = 0x100,
  };

  GlyphInfo() = default;
  GlyphInfo(const GlyphInfo& other) { *this = other; }
  GlyphInfo& operator=(const GlyphInfo& other);

  // Glyph g, isolated form g, the other forms -1, no properties.
  void Init(int glyph);

  uint32_t Hash() const { return uint32_t(fGlyphID); }
  int Compare(const GlyphInfo* other) const {
    return (fGlyphID > other->fGlyphID) - (fGlyphID < other->fGlyphID);
  }

  int GetGlyphID() const { return fGlyphID; }
  uint16_t GetProperties() const {
    return fProperties.load(std::memory_order_acquire);
  }
  // Adds bits (never takes any away).
  void AddProperties(uint16_t bits) {
    fProperties.fetch_or(bits, std::memory_order_acq_rel);
  }
  void ClearProperties(uint16_t bits) {
    fProperties.fetch_and(uint16_t(~bits), std::memory_order_acq_rel);
  }
  void SetProperties(uint16_t bits) {
    fProperties.store(bits, std::memory_order_release);
  }
  bool IsInited() const { return GetProperties() & kIsInited; }
  bool IsDiac() const { return GetProperties() & kIsDiac; }
  bool IsLigature() const { return GetProperties() & kIsLigature; }
  bool IsFaked() const { return GetProperties() & kIsFaked; }
  bool IsCursivityInited() const { return GetProperties() & kIsCursivityInited; }
  bool IsAlifLike() const { return GetProperties() & kIsAlifLike; }
  bool IsAlaphLike() const { return IsAlifLike(); }
  bool IsKafLike() const { return GetProperties() & kIsKafLike; }
  bool IsDalatLike() const { return IsKafLike(); }
  bool IsSeenLike() const { return GetProperties() & kIsSeenLike; }
  bool IsSyriacLetter() const { return IsSeenLike(); }
  bool ConnectsToPrevious() const { return GetProperties() & kConnectsPrevious; }
  // Replaces bit 0x2.
  void SetConnectivity(bool connects);
  // Replaces bits 0x4 and 0x8 together (4 mark, 8 ligature).
  void SetClass(uint16_t markOrLigature);

  ZuGlyphClass GetGlyphClass() const {
    return fGlyphClass.load(std::memory_order_relaxed);
  }
  void SetGlyphClass(ZuGlyphClass c) {
    fGlyphClass.store(c, std::memory_order_relaxed);
  }
  const ZuFloatRect& GetBBox() const { return fBBox; }
  void SetBBox(const ZuFloatRect& box) { fBBox = box; }
  float GetWidth() const { return fWidth; }
  void SetWidth(float width) { fWidth = width; }

  // Forms 1 isolated, 2 initial, 3 medial, 4 final (-1 none). Forms outside
  // 1-4 read -1 and are not stored.
  int GetAllographID(int form) const {
    if (form < 1 || form > 4) return -1;
    return fAllographs[form - 1].load(std::memory_order_relaxed);
  }
  void SetAllographID(int form, int glyph) {
    if (form < 1 || form > 4) return;
    fAllographs[form - 1].store(glyph, std::memory_order_relaxed);
  }
  bool CanConnectBefore() const { return GetAllographID(4) != -1; }
  bool CanConnectAfter() const { return GetAllographID(2) != -1; }

 private:
  int32_t fGlyphID = 0;
  std::atomic<uint16_t> fProperties{0};
  std::atomic<ZuGlyphClass> fGlyphClass{0};
  ZuFloatRect fBBox{0, 0, 0, 0};
  float fWidth = 1.0f;
  std::atomic<int32_t> fAllographs[4] = {-1, -1, -1, -1};
};
static_assert(sizeof(GlyphInfo) == 48, "glyph record layout");

// The two caches: 512 buckets unless the font sets another count before the
// first record; nodes come from the font context's pools.
class CodeInfoMap : public ZuHashTable<CodeInfo> {
 public:
  explicit CodeInfoMap(ZuAllocPool* pool) : ZuHashTable<CodeInfo>(512, pool) {}
  CodeInfo* GetEntry(unsigned int ch);
  // The existing equal entry, else a stored copy (null when memory runs out).
  CodeInfo* AddEntry(const CodeInfo& record);
};

class GlyphInfoMap : public ZuHashTable<GlyphInfo> {
 public:
  explicit GlyphInfoMap(ZuAllocPool* pool) : ZuHashTable<GlyphInfo>(512, pool) {}
  GlyphInfo* GetEntry(int glyph);
  GlyphInfo* AddEntry(const GlyphInfo& record);
};

// Node sizes of the font context's two pools.
constexpr int kZuCodeInfoNodeSize = int(sizeof(ZuHashTableNode<CodeInfo>));
constexpr int kZuGlyphInfoNodeSize = int(sizeof(ZuHashTableNode<GlyphInfo>));

// The vertical gaps of the geometric mark placement: four per set (above,
// below, second above, second below), in em.
extern const float gDiacGaps[16];

// The unit matrix of the instances the font classes make.
extern const float gUnitMatrix[6];

// Null-terminated list of font names that get the dingbat flag.
extern const char* const gDingbatFontNames[];

class CalyraFont : public IZuFont {
 public:
  CalyraFont(IZuFontContext* context, ZuAllocPool* codeInfoNodes,
             ZuAllocPool* glyphInfoNodes);
  ~CalyraFont() override;

  ZuFontDict* GetDict() override { return fDict; }

  virtual int Init(ZuFontDict* dict);
  virtual int DoProprietaryShaping(bool flag, CalyraImpl* impl, int first,
                                   int last);
  virtual bool ProbeDigitSupport(ZuDigitSet set);
  virtual CodeInfo* GetCodeInfo(unsigned int ch);
  virtual void FillCodeInfo(CodeInfo* record, unsigned int ch);
  virtual void FillAllographs(CodeInfo* record);
  virtual void FillAllographs(GlyphInfo* record, short script,
                              unsigned short language);
  virtual int ApplyCCMP(CalyraImpl* impl, SubstitutionLog& log, int first,
                        int last);
  virtual int* GetLigTable(int type, short script, unsigned short language,
                           int& count);
  virtual int ApplyLigatures(int type, CalyraImpl* impl,
                             CalyraFeatureSet& features, int first, int last);
  virtual int CommitCursivity(CalyraImpl* impl);
  virtual void GetTwoRunsKerning(CalyraImpl* impl, CalyraOutputRun& run1,
                                 int last1, CalyraOutputRun& run2, int first2);
  virtual void GetOneRunKerning(CalyraImpl* impl, CalyraOutputRun& run);
  virtual void PositionMarks(CalyraImpl* impl);
  virtual void PositionCursivity(CalyraImpl* impl);
  virtual int GetGlyphID(unsigned int ch, int* glyphs, int n);
  virtual void ApplyFeatures(CalyraImpl* impl, CalyraFeatureSet& features,
                             SubstitutionLog& log);
  virtual ZuOTTag* PeekAvailableFeatures(unsigned short language, int& count);
  virtual int GetNotDefGlyphID() const { return fNotDefGlyph; }
  virtual int GetSpaceGlyphID() const { return fSpaceGlyph; }
  virtual int GetKashidaGlyphID() const { return fKashidaGlyph; }
  virtual float GetSpaceGlyphWidth() const { return fSpaceWidth; }
  virtual float GetKashidaGlyphWidth() const { return fKashidaGlyphWidth; }
  virtual float GetSimpleKashidaWidth() const { return fSimpleKashidaWidth; }
  virtual float GetDoubleKashidaWidth() const { return fDoubleKashidaWidth; }
  virtual float GetTripleKashidaWidth() const { return fTripleKashidaWidth; }
  virtual int FillGlyphInfo(GlyphInfo* record, int glyph);

  ZuFontInstance* GetInstance() const { return fInstance; }
  IZuFontContext* GetFontContext() const { return fContext; }
  IZuFontAccess* Access() const;
  IZuMultiProcessing* MultiProcessing() const;
  float GetAscent() const { return -fAscent; }
  float GetDescent() const { return fDescent; }
  float GetLeading() const { return fLeading; }
  bool IsDingbatFont() const { return fDingbat; }
  int GetRealZWJGlyph() const { return fRealZWJGlyph; }
  const char* GetFontName() const { return fFontName; }
  // Copies the host's name of the font (at most 127 bytes and a NUL).
  void SetFontName(const char* name);
  int GetNominalGlyphID(unsigned int ch);
  GlyphInfo* GetGlyphInfo(int glyph);
  GlyphInfo* GetFakedGlyphInfo(int fakedGlyph, int realGlyph);
  void FillGlyphMetrics(GlyphInfo* record, int glyph);
  const ZuFloatRect& GetGlyphBBox(int glyph);
  void GetGlyphBBox(int glyph, float* box);
  bool IsMark(int glyph);
  // Element entry * 4 + form - 1 of the override table; -1 outside it.
  int GetCursivityOverride(short entry, int form) const;
  int PostInit();

  CalyraFontLigSets& LigSets() { return fLigSets; }
  ZuEncoding* GetUnicodeEncoding() const { return fEncoding; }
  ZuMutex* GetMutex() const { return fMutex; }

 protected:
  // The run being shaped as mark placement sees it: its range clipped to
  // the strikes, and the per-glyph arrays with the sizes they have.
  struct MarkRun {
    int fCount, fStart, fEnd;
    ZuRealGlyphPoint* fStrikes;
    float* fDiacX;
    float* fDiacY;
    void** fStyles;
    int fStyleCount;
    float* fWidths;
    int fWidthCount;
    JustificationData* fRecords;
    int fRecordCount;
    const uint8_t* fSavedLevels;
    int fSavedLevelCount;
  };
  // False when there is nothing to place marks on.
  static bool GetMarkRun(CalyraImpl* impl, MarkRun& run);

  char fFontName[128] = {};
  ZuMutex* fMutex = nullptr;
  ZuReadWriteLock* fCodeInfoLock = nullptr;
  ZuReadWriteLock* fGlyphInfoLock = nullptr;
  CodeInfoMap fCodeInfos;
  ZuEncoding* fEncoding = nullptr;
  ZuFontDict* fDict = nullptr;
  ZuFontInstance* fInstance = nullptr;
  GlyphInfoMap fGlyphInfos;
  IZuFontContext* fContext = nullptr;
  int32_t fNotDefGlyph = 0;
  float fAscent = 0;
  float fDescent = 0;
  float fLeading = 0;
  std::atomic<uint8_t> fDigitsProbed{0};
  std::atomic<bool> fDigitSupport[18] = {};
  int32_t fSpaceGlyph = -1;
  float fSpaceWidth = 0.5f;
  int32_t fKashidaGlyph = -1;
  float fKashidaGlyphWidth = 1.0f;
  float fSimpleKashidaWidth = 1.0f;
  float fDoubleKashidaWidth = 2.0f;
  float fTripleKashidaWidth = 3.0f;
  ZuVector<int> fCursivityOverrides;
  uint8_t fDingbat = false;
  CalyraFontLigSets fLigSets;
  int32_t fRealZWJGlyph = -1;

  // What a lookup answers when memory runs out before its record can be
  // stored: a character without a glyph, the missing glyph's facts. Filled
  // at Init, never stored in a cache.
  CodeInfo fSpareCodeInfo;
  GlyphInfo fSpareGlyphInfo;

 private:
  // The stored record of glyph, made on a miss (with metrics of
  // metricsGlyph; a faked mark when faked).
  GlyphInfo* LookupGlyphInfo(int glyph, bool faked, int metricsGlyph);
};
