// The script engine interface and the base engine. An engine is the
// composer's strategy for one writing system: which characters share a run,
// how a run's characters become nominal glyphs cluster by cluster, which
// composition features apply, joining and kashida classes, digits and mark
// placement. Engines are made only by a composer's script server, one per
// script code, and reach everything through that composer.
#pragma once

#include <cstdint>

#include "zuvari/ZuMem.h"
#include "zuvari/ZuPlatformUtils.h"
#include "zuvari/ZuTypes.h"

class CalyraImpl;
class CalyraFont;
class CalyraFontOT;
struct _t_ZuOTFeatureInfo;

// Which glyph of a ligature a mark at glyphIndex attaches to (0 the first).
typedef int (*ZuFindComponentMarkHolderProc)(CalyraFontOT* font,
                                             CalyraImpl* composer,
                                             int glyphIndex);

// Horizontal placement of a mark on its base.
enum DiacPositionRule : int {
  kDiacNoAdjustment = 0,
  kDiacCentered = 1,           // the mark's box centred on the base cluster
  kDiacRightOnBaseLeft = 2,
  kDiacLeftOnBaseLeft = 3,
  kDiacRightOnBaseRight = 4,
  kDiacLeftOnBaseRight = 5,
  kDiacCenteredOnOrigin = 6,   // centred on the mark's own origin
  kDiacEngineDecides = 7,      // SubstituteDiacritic
};

class IZuScript : public ZuClass {
 public:
  // Flags the composer and the font classes read.
  enum ScriptFeature : int {
    LigaturesOptional = 0,  // 'liga' may be dropped (second pass, small caps)
    HasLetterCase = 1,      // bicameral: 'liga' dropped under small caps
                            // when the font lacks 'smcp' or 'c2sc'
    FitMarksToBase = 2,     // marks also placed against the base's box
    ZeroMarkSpacing = 3,    // marks get no letter spacing or tracking
    NoUserMarkOffsets = 4,  // the user's mark offsets do not apply
  };
  static constexpr int kFeatureCount = 5;

  IZuScript() = default;
  virtual ~IZuScript() = default;
  IZuScript(const IZuScript&) = delete;
  IZuScript& operator=(const IZuScript&) = delete;

  virtual const char* GetScriptName() const = 0;
  virtual ZuScriptCode GetScriptID() const = 0;
  virtual int Init() = 0;
  virtual void Reset() = 0;
  virtual const char* GetOTScriptTag() const = 0;
  // Whether ch may join a run of runScript; an unset run script (-1) takes
  // the character's.
  virtual bool IsCharCompatible(short& runScript, unsigned int ch) const = 0;
  // 13 code points: digits 0-9, percent, decimal and thousands separators.
  virtual const unsigned int* GetDigitSet(ZuDigitSet set) const = 0;
  // The next input index, or -1 when the run must end here.
  virtual int GetNextClusterNominalGlyphs(int index, int outIndex) = 0;
  virtual void ApplyCanonicalNormalizationFeatures() = 0;
  virtual void ApplyCursivity(int start, int count,
                              unsigned short language) = 0;
  virtual void PrepareJustification(int start, int count) = 0;
  virtual CalyraImpl* GetShaper() = 0;
  virtual bool HasFeature(ScriptFeature feature) const = 0;
  virtual int GetDiacPositionRule(unsigned int base, unsigned int mark) const = 0;
  virtual void SubstituteDiacritic(unsigned int base, unsigned int mark,
                                   int glyphIndex, int runEnd, CalyraFont* font,
                                   bool carried, bool& substituted) const = 0;
  // Writes the mark-positioning feature tags and their count.
  virtual void SetMarkPositionOTFeature(_t_ZuOTFeatureInfo& info) const = 0;
  virtual ZuFindComponentMarkHolderProc GetFindComponentMarkHolderProc()
      const = 0;
};

// The base engine: the defaults of scripts without special needs, and the
// base of every engine.
class ZuScript : public IZuScript {
 public:
  explicit ZuScript(CalyraImpl* composer) : fShaper(composer) {}
  ~ZuScript() override = default;

  const char* GetScriptName() const override { return "Root"; }
  ZuScriptCode GetScriptID() const override { return -2; }
  // Flags on, off, off, on, off.
  int Init() override;
  void Reset() override {}
  const char* GetOTScriptTag() const override { return "DFLT"; }
  bool IsCharCompatible(short& runScript, unsigned int ch) const override;
  // Sets 2-18 their own table; every other value the Western digits.
  const unsigned int* GetDigitSet(ZuDigitSet set) const override;
  // One character per call, or a base with the variation selector after
  // it: exceptions first, then the adjusted character's nominal glyph.
  int GetNextClusterNominalGlyphs(int index, int outIndex) override;
  // 'locl' and 'ccmp' over the current run.
  void ApplyCanonicalNormalizationFeatures() override;
  void ApplyCursivity(int start, int count, unsigned short language) override {}
  void PrepareJustification(int start, int count) override {}
  CalyraImpl* GetShaper() override { return fShaper; }
  bool HasFeature(ScriptFeature feature) const override;
  int GetDiacPositionRule(unsigned int base, unsigned int mark) const override {
    return kDiacCentered;
  }
  void SubstituteDiacritic(unsigned int base, unsigned int mark,
                           int glyphIndex, int runEnd, CalyraFont* font,
                           bool carried, bool& substituted) const override {}
  // "mark", "mkmk".
  void SetMarkPositionOTFeature(_t_ZuOTFeatureInfo& info) const override;
  ZuFindComponentMarkHolderProc GetFindComponentMarkHolderProc()
      const override {
    return &FindComponentMarkHolder;
  }
  // Character type of the new-model Indic input queue.
  virtual int GetCharType(unsigned int ch) { return 0; }

  // The component of the ligature at glyphIndex that holds the base of the
  // marks before glyphIndex; 0 when no base precedes.
  static int FindComponentMarkHolder(CalyraFontOT* font, CalyraImpl* composer,
                                     int glyphIndex);

  // The digit tables of the engines without a table of their own.
  static const unsigned int gDefaultDigitSet[13];

 protected:
  void SetFeature(ScriptFeature feature, bool on) { fFeatures[feature] = on; }

  CalyraImpl* const fShaper;
  // Set by Init; an engine that sets none keeps them off.
  bool fFeatures[kFeatureCount] = {};
};

// U+FE00..U+FE0F, U+E0100..U+E01EF and the Mongolian free variation
// selectors U+180B..U+180D.
bool IsVariationSelector(unsigned int ch);

// The 13-code-point table of every digit set (0, 1 and anything outside
// 2..18: the Western digits).
const unsigned int* ZuDigitTable(ZuDigitSet set);
