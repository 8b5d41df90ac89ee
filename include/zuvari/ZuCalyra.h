// The composer: shapes, positions and justifies one line of text. A host
// takes one from the composer pool (IZuCalyraPool), gives it the text, the
// levels, fonts, style callbacks, runs, features, justification and tabs,
// calls DoShaping and reads the results.
//
// Pointers the composer hands out point into its own arrays and stay valid
// until the next call that changes that array: an input operation,
// DoShaping, PrepareGlyphRuns, an output-run enumeration with flag 1 (it
// reverses strikes in place) or a resize.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zuvari/ZuMem.h"
#include "zuvari/ZuPlatformUtils.h"
#include "zuvari/ZuTypes.h"

class IZuFontContext;
class SubstitutionLog;

// Mark class of a glyph (0 for glyphs that are not marks).
typedef int32_t ZuGlyphClass;

// Character type of a glyph's justification record.
enum CalyraCharType : uint8_t {
  kCalyraCharNormal = 0,
  kCalyraCharMark = 1,
  kCalyraCharWordSpace = 2,
  kCalyraCharTab = 3,        // a tab that uses the tab stops
  kCalyraCharMarginTab = 4,  // aligns the rest right at the justification width
  kCalyraCharType5 = 5,      // a kashida glyph that keeps its width when reversed
  kCalyraCharFlushSpace = 6,
  kCalyraCharHidden = 7,
  kCalyraCharTrailingSpace = 8,
  kCalyraCharIndentTab = 9,  // a left tab at the current pen position
  kCalyraCharFormerMark = 10,
};

// What the host's GetCharException says a character is.
enum CalyraExceptionKind : int {
  kCalyraExceptionNone = 0,
  kCalyraExceptionHidden = 1,
  kCalyraExceptionGlyph = 2,          // host glyph, natural width
  kCalyraExceptionGlyphWidth = 3,     // host glyph, host width; main font only
  kCalyraExceptionWordSpace = 4,
  kCalyraExceptionFlushSpace = 5,
  kCalyraExceptionTab = 6,
  kCalyraExceptionMarginTab = 7,
  kCalyraExceptionAutoText = 8,
  kCalyraExceptionGlyphLateWidth = 9,  // host glyph, GetExceptionWidth
  kCalyraExceptionIndentTab = 10,
};

// Tab-stop kinds.
enum ZuTabStopType : int32_t {
  kZuTabLeft = 0,
  kZuTabRight = 1,   // the text after the tab ends at the stop
  kZuTabCenter = 2,
  kZuTabAlign = 3,   // aligned on a character
};

// The justification policy word.
typedef uint32_t ZuJustificationPolicy;
enum : uint32_t {
  kZuJustMethodMask = 0xFF,  // 0 compose only, 1 spacing, 2 word-based even
                             // kashidas then spacing, 3 alternates and Naskh
                             // kashidas then spacing
  kZuJustSecondAlignMask = 0x1800,  // used when base positioning met a tab
  kZuJustAlignMask = 0x6000,        // 0, 0x2000, 0x4000, 0x6000
  kZuJustTrailingSpaces = 0x8000,   // trailing word spaces count as trailing
};

// Justification parameters: eleven floats and a flag word.
struct ZuJustificationParams {
  float fMinWordSpacing;     // fraction of the natural word space
  float fOptWordSpacing;
  float fMaxWordSpacing;
  float fMinLetterSpacing;   // thousandths of the space width (of an em with
                             // fInEms)
  float fOptLetterSpacing;
  float fMaxLetterSpacing;
  float fMinGlyphScaling;
  float fOptGlyphScaling;
  float fMaxGlyphScaling;
  float fLigatureBandLow;    // optional ligatures stay while the letter
  float fLigatureBandHigh;   // spacing lies inside this band
  int32_t fInEms;            // low byte: letter spacing and band in ems
};
static_assert(sizeof(ZuJustificationParams) == 48, "twelve 32-bit words");
// 0.8, 1, 1.33, 0, 0, 0, 1, 1, 1, -0.2333, 0.08, 0.
ZU_EXPORT extern const ZuJustificationParams kZuDefaultJustificationParams;

// One run of glyphs that share font, style, level and segment.
struct CalyraOutputRun {
  int32_t fStart;      // first glyph
  int32_t fCount;
  void* fStyle;        // the host's style pointer
  uint8_t fLevel;
  int16_t fScript;     // ZuScriptCode
  uint16_t fLanguage;  // ZuLanguageCode
  int8_t fCompIndex;   // 0 main font, 1 complementary, -1 - n fallback of
                       // script n
  int32_t fSegment;    // proprietary segment, or -1
  float fScale;
};
static_assert(offsetof(CalyraOutputRun, fStyle) == 8 &&
                  offsetof(CalyraOutputRun, fLevel) == 16 &&
                  offsetof(CalyraOutputRun, fScript) == 18 &&
                  offsetof(CalyraOutputRun, fLanguage) == 20 &&
                  offsetof(CalyraOutputRun, fCompIndex) == 22 &&
                  offsetof(CalyraOutputRun, fSegment) == 24 &&
                  offsetof(CalyraOutputRun, fScale) == 28 &&
                  sizeof(CalyraOutputRun) == 32,
              "output run layout");

// Per-style attributes: class and code of GetAttributeValue.
constexpr int kZuAttrClassStyle = ZuMakeCode("ZUS ");
constexpr int kZuAttrDigitSet = ZuMakeCode("digs");        // 4, ZuDigitSet
constexpr int kZuAttrKashidas = ZuMakeCode("kash");        // 1, bool
constexpr int kZuAttrLigatures = ZuMakeCode("ligs");       // 1, bool
constexpr int kZuAttrDiacPosPolicy = ZuMakeCode("dvps");   // 4, int
constexpr int kZuAttrMarkOffsetX = ZuMakeCode("mkdx");     // 4, float
constexpr int kZuAttrMarkOffsetY = ZuMakeCode("mkdy");     // 4, float
constexpr int kZuAttrComplementary = ZuMakeCode("cmpf");   // 1, bool, preset 1
constexpr int kZuAttrScriptFallback = ZuMakeCode("scfb");  // 1, bool, preset 0
constexpr int kZuAttrClassCore = ZuMakeCode("CORE");
constexpr int kZuAttrSuperscriptShift = ZuMakeCode("spsh");  // 4, float, 0.33
constexpr int kZuAttrSubscriptShift = ZuMakeCode("sbsh");    // 4, float, 0.33
constexpr int kZuAttrSuperscriptScale = ZuMakeCode("spfc");  // 4, float, 0.583
constexpr int kZuAttrSubscriptScale = ZuMakeCode("sbfc");    // 4, float, 0.583
constexpr int kZuAttrSmallcapScale = ZuMakeCode("scfc");     // 4, float, 0.7
constexpr int kZuAttrManualKerning = ZuMakeCode("kern");     // 4, float; 1e8 none
constexpr int kZuAttrClassOKA = ZuMakeCode("OKA ");
constexpr int kZuAttrInnerKernH = ZuMakeCode("inkh");  // 4, float, 180
constexpr int kZuAttrInnerKernV = ZuMakeCode("inkv");  // 4, float, 10
constexpr int kZuAttrOuterKernH = ZuMakeCode("exkh");  // 4, float, 180
constexpr int kZuAttrOuterKernV = ZuMakeCode("exkv");  // 4, float, 10
constexpr int kZuAttrAyahOuterRect = ZuMakeCode("eaor");    // 16, four floats
constexpr int kZuAttrAyahInnerRect = ZuMakeCode("eoir");    // 16, four floats
constexpr int kZuAttrAyahCapacity = ZuMakeCode("eoac");     // 4, int, 3
constexpr int kZuAttrAyahCustomRing = ZuMakeCode("eoas");   // 1, bool, 0
constexpr int kZuAttrAyahDigitScale = ZuMakeCode("eoad");   // 4, float, 0.75
constexpr int kZuAttrAyahLeftBearing = ZuMakeCode("eoal");  // 4, float, 180
constexpr int kZuAttrAyahRightBearing = ZuMakeCode("eoar"); // 4, float, 180
constexpr int kZuAttrEngineVariant = ZuMakeCode("pvar");    // 2, uint16, 0

// The host's per-style callbacks. Every entry takes the opaque style pointer
// given to CreateRun (null too); the composer compares style pointers and
// never looks into them. The library never destroys this object.
class ZU_EXPORT CalyraStyleClientControl {
 public:
  virtual ~CalyraStyleClientControl();
  // true: one output run (enumeration flag 8 without 16).
  virtual bool StylesMatchForOutput(void* style1, void* style2) = 0;
  // true: one slice; output runs with flag 16.
  virtual bool StylesMatchForShaping(void* style1, void* style2) = 0;
  // false cuts runs under flag 32.
  virtual bool StylesAllowKerning(void* style1, void* style2) = 0;
  // Null: the SetFont font and size.
  virtual ZuFontDict* GetStyleFont(void* style, float& hsize, float& vsize) = 0;
  // Null: no complementary font.
  virtual ZuFontDict* GetStyleComplementaryFont(void* style, float& hsize,
                                                float& vsize) = 0;
  virtual unsigned short GetStyleLanguage(void* style) = 0;
  virtual int GetStyleFeatureCount(void* style) = 0;
  // tag as a ZuOTTag; choice -1 for the default alternate.
  virtual void GetStyleFeature(void* style, int index, int& tag,
                               int& choice) = 0;
  virtual float GetStyleTracking(void* style) = 0;  // ems
  virtual bool UseFontKerning(void* style, ZuFontDict* font) = 0;
  // Kerning between two glyphs of two styles, written into x and y.
  virtual bool GetPairKerning(void* style1, int glyph1, void* style2,
                              int glyph2, bool rightToLeft, float& x, float& y,
                              ZuFontDict* font1, ZuFontDict* font2) = 0;
  virtual int GetStyleDiacPosPolicy(void* style) = 0;
  virtual bool IsStyleMirroring(void* style) = 0;
  // 0 or -1: from the language.
  virtual ZuDigitSet GetStyleDigitSubstitution(void* style) = 0;
  virtual bool AreStyleLigaturesEnabled(void* style) = 0;
  virtual bool AreStyleKashidasEnabled(void* style) = 0;
  // 0 none, 1 small caps, 2 all caps, 3 all small caps, 4 lowercase,
  // 5 title case.
  virtual int GetStyleCapitalization(void* style) = 0;
  // 1 superscript, 2 subscript, else normal.
  virtual int GetStyleBaselinePosition(void* style) = 0;
  // Thousandths of the size.
  virtual void GetStyleDiacUserOffsets(void* style, float& x, float& y) = 0;
  virtual CalyraExceptionKind GetCharException(void* style, unsigned int ch,
                                               int& glyph, float& width) = 0;
  // The full length of the text even when it exceeds size.
  virtual int GetAutoText(void* style, int position, unsigned int* buffer,
                          int size) = 0;
  virtual float GetExceptionWidth(void* style, int position) = 0;
  virtual float GetLeftOpticalMargin(void* style, int glyph) = 0;
  virtual float GetRightOpticalMargin(void* style, int glyph) = 0;
  virtual float GetStyleSkew(void* style) = 0;  // degrees
  // true when it filled the buffer (size bytes).
  virtual bool GetAttributeValue(int classCode, int code, void* style,
                                 void* buffer, int size) = 0;
};

// The composer's interface. The composer is used by one thread at a time.
//
// Input operations answer 0; 3 (nothing changed) for null data with a
// positive count, a negative count or a range outside the text; 5 when
// memory runs out (nothing copied).
//
// DoShaping starts from the host's text, levels, styles and features, which
// the composer keeps apart from the arrays it expands and indexes by glyph:
// a repeat without new input composes the same line. It answers the host's
// character count; -5 when memory runs out, -3 when a slice has no font
// object; after a failure, or a host callback that throws, no strikes
// remain and the host's input is as it was.
class ZU_EXPORT IZuCalyra : public ZuClass {
 public:
  IZuCalyra() = default;
  virtual ~IZuCalyra();
  IZuCalyra(const IZuCalyra&) = delete;
  IZuCalyra& operator=(const IZuCalyra&) = delete;

  // Each UTF-16 unit becomes one code point (surrogates are not paired).
  virtual int SetUnicodes(const unsigned short* text, int n) = 0;
  virtual int SetUnicodes(const unsigned int* text, int n) = 0;
  // 0 for an index outside the text.
  virtual unsigned int GetUnicode(int i) = 0;
  virtual unsigned int* GetUnicodes() = 0;
  // The base level; with levels, one level per character of the text.
  virtual int SetLevels(uint8_t baseLevel, const uint8_t* levels) = 0;
  virtual uint8_t* GetLevels() = 0;
  // The font of styles whose GetStyleFont answers null.
  virtual void SetFont(ZuFontDict* font, float size) = 0;
  virtual void SetStyleClientControl(CalyraStyleClientControl* client) = 0;
  virtual CalyraStyleClientControl* GetStyleClientControl() = 0;
  virtual void SetFontContext(IZuFontContext* context) = 0;
  virtual IZuFontContext* GetFontContext() = 0;
  // Gives characters start .. start + count - 1 the style, with the style's
  // capitalization, ligature and OpenType features.
  virtual int CreateRun(void* style, int start, int count) = 0;
  // first and last inclusive; overlapping or touching ranges of the same
  // tag and choice merge.
  virtual int AddOTFeature(int tag, int choice, int first, int last) = 0;
  // 0 when there is no font object for the handle, else 1 (the nominal
  // glyph in glyphs[0]) or 2 (and a tail glyph in glyphs[1]).
  virtual int GetGlyphID(ZuFontDict* font, unsigned int ch, int* glyphs,
                         int max) = 0;
  // The font's zero-terminated feature list for the language, valid until
  // the font cache is invalidated; null and count 0 without a font object.
  virtual const ZuOTTag* PeekAvailableFeatures(ZuFontDict* font,
                                               unsigned short language,
                                               int& count) = 0;
  // Null parameters keep the current ones. A non-finite width or parameter
  // answers 3 and the line is only composed (method 0): such a width is
  // kept as 0 and such parameters are not taken.
  virtual int SetJustification(ZuJustificationPolicy policy,
                               const ZuJustificationParams* params,
                               float width) = 0;
  virtual int SetStartOfLineHyphen(const unsigned int* text, int n) = 0;
  virtual int SetEndOfLineHyphen(const unsigned int* text, int n) = 0;
  // A grid of automatic tabs every interval from offset, kept for later
  // lines until set again; an interval of 0 or less turns them off. The
  // offset is kept in (-interval, 0]; a non-finite value stores interval 0.
  virtual void SetAutoTabs(float interval, float offset) = 0;
  // Adds a stop for this line (SetUnicodes drops them), after the stops of
  // equal or lower position. The leader (zero-terminated, or null) is not
  // copied: it must live until the composition is done. 0; 3 for a type
  // outside 0-3 or a non-finite position (nothing added); 5 out of memory.
  virtual int AddTabStop(ZuTabStopType type, float position,
                         unsigned int alignChar,
                         const unsigned int* leader) = 0;
  virtual bool UsesComplementaryFont(ZuFontDict* main, ZuFontDict* comp,
                                     const unsigned int* text, int n,
                                     ZuDigitSet digits, unsigned short language,
                                     unsigned int (*map)(unsigned int)) = 0;
  // Flag 1 mark offsets, 2 the trailing-direction fix. Answers the input
  // count the host set, or -5 or -3 (above).
  virtual int DoShaping(int flags) = 0;
  virtual ZuRealGlyphPoint* GetStrikes() = 0;
  virtual int GetNumStrikes() = 0;
  virtual float* GetDiacXOffsets() = 0;
  virtual float* GetDiacYOffsets() = 0;
  virtual float* GetGlyphWidths() = 0;
  virtual ZuGlyphClass* GetGlyphClasses() = 0;
  virtual SubstitutionLog& GetLog() = 0;
  virtual uint8_t* GetChanges() = 0;
  virtual float GetWidth() = 0;
  virtual float GetTrailingWidth() = 0;
  virtual int GetTrailingCount() = 0;
  virtual float GetAscent() = 0;
  virtual float GetDescent() = 0;
  virtual float GetLeading() = 0;
  // x of glyph i + 1 (the line width after the last glyph) minus x of glyph
  // i; 0 outside the strikes.
  virtual float GetAdvanceWidth(int i) = 0;
  virtual float GetTrueAdvanceWidth(int i) = 0;
  virtual int GetJustificationBadness() = 0;  // 0-4
  virtual void InitOutputRunEnum() = 0;
  // false when the enumeration is over.
  virtual bool NextOutputRun(CalyraOutputRun& run, int flags) = 0;
  virtual float GetGlyphScaling() = 0;
  virtual ZuDSAlgorithm GetBidiAlgorithm() const = 0;
  virtual void SetBidiAlgorithm(ZuDSAlgorithm algorithm) = 0;
  virtual int PrepareGlyphRuns(bool visual) = 0;
  virtual int GetNumGlyphRuns() = 0;
  virtual CalyraOutputRun* GetGlyphRuns() = 0;

  // Link of the composer pool's free list.
  void SetNext(IZuCalyra* next) { fNext = next; }
  IZuCalyra* GetNext() const { return fNext; }

  // UTF-16 text given as char16_t.
  int SetUnicodes(const char16_t* text, int n) {
    return SetUnicodes(reinterpret_cast<const unsigned short*>(text), n);
  }

 private:
  IZuCalyra* fNext = nullptr;
};
