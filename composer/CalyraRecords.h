// Records the composer shares with the script engines and the font classes:
// the per-glyph justification record, glyph runs, the external engine's
// segments, tab stops and kern points. All are plain values copied by
// assignment; none owns memory.
#pragma once

#include <cstdint>

#include "zuvari/ZuCalyra.h"
#include "zuvari/ZuTypes.h"

// One record per glyph (per character while nominal glyphs are made).
struct JustificationData {
  enum : uint8_t {
    kFrozen = 0x1,           // no kashida may be inserted here
    kJoinForced = 0x2,       // joins on both sides whatever its properties
    kCursivityOverridden = 0x4,  // the font's override table gives the forms
    kReplaceByZWSpace = 0x8,
  };
  // Connection classes: 1-3 stretchable (kashida classes).
  enum : uint8_t {
    kConnectionNone = 0,
    kConnectionConsumed = 4,  // extra glyph of a one-to-many substitution
    kConnectionMark = 5,
  };
  // Properties of each CalyraCharType: 0x1 tab-like, 0x2 gets letter spacing.
  static const uint8_t gCharTypeProperties[11];

  uint8_t fCharType;    // CalyraCharType
  uint8_t fConnection;
  uint8_t fFlags;
  int8_t fScript;       // low byte of the run's ZuScriptCode
  uint16_t fLanguage;   // ZuLanguageCode of the run
  int32_t fKashidaGlyph;
  float fSpaceWidth;
  float fKashidaWidth;
  float fDoubleKashidaWidth;
  float fHSize;
  float fAdvance;       // 1e21: the glyph's natural width
  float fScale;
  int32_t fSegment;     // proprietary segment, -1 none

  bool IsFrozen() const { return fFlags & kFrozen; }
  void Freeze() { fFlags |= kFrozen; }
  bool IsJoinForced() const { return fFlags & kJoinForced; }
  void ForceJoin() { fFlags |= kJoinForced; }
  bool IsCursivityOverridden() const { return fFlags & kCursivityOverridden; }
  void CursivityOverride() { fFlags |= kCursivityOverridden; }
  void ReplaceByZWSpace() { fFlags |= kReplaceByZWSpace; }
  bool IsProprietary() const { return fSegment >= 0; }
  // Types outside the table have neither property.
  bool IsTabLike() const { return Properties() & 0x1; }
  bool GetsLetterSpacing() const { return Properties() & 0x2; }

 private:
  uint8_t Properties() const {
    return fCharType < sizeof gCharTypeProperties
               ? gCharTypeProperties[fCharType]
               : 0;
  }
};
static_assert(sizeof(JustificationData) == 40, "justification record layout");

// A natural-width request.
constexpr float kCalyraNaturalWidth = 1e21f;

// The work record of visual glyph runs.
struct InternalCalyraGlyphRun {
  CalyraOutputRun fRun;
  float fX;       // pen position of the run's first glyph
  float fWidth;
  int32_t fShift; // glyphs already moved in front of the run
};

// One run of glyphs produced by the external engine.
struct ProprietarySegment {
  float fAdvance;       // sum of the glyph advances
  int32_t fFirstStrike; // index of its first ProprietaryStrike
  int32_t fGlyphCount;
  int32_t fRecordCount; // justification records it produced
};
static_assert(sizeof(ProprietarySegment) == 16, "segment layout");

struct ProprietaryStrike {
  int32_t fGlyph;
  float fX;
  float fY;
  float fAdvance;
  float fExtra;
};
static_assert(sizeof(ProprietaryStrike) == 20, "segment strike layout");

// A tab stop from the host. The leader text stays the host's.
class CalyraTabStop {
 public:
  CalyraTabStop() = default;
  CalyraTabStop(ZuTabStopType type, float position, unsigned int alignChar,
                const unsigned int* leader)
      : fType(type), fPosition(position), fAlignChar(alignChar),
        fLeader(leader) {}
  ZuTabStopType GetType() const { return fType; }
  void SetType(ZuTabStopType type) { fType = type; }
  float GetPosition() const { return fPosition; }
  unsigned int GetAlignChar() const { return fAlignChar; }
  const unsigned int* GetLeader() const { return fLeader; }

 private:
  ZuTabStopType fType = kZuTabLeft;
  float fPosition = 0;
  uint32_t fAlignChar = 0;
  const unsigned int* fLeader = nullptr;
};

// A stop as applied to one tab glyph.
class EffectiveTabStop : public CalyraTabStop {
 public:
  EffectiveTabStop() = default;
  EffectiveTabStop(ZuTabStopType type, float position, unsigned int alignChar,
                   const unsigned int* leader, int glyph)
      : CalyraTabStop(type, position, alignChar, leader),
        fGlyphPosition(glyph) {}
  EffectiveTabStop(const CalyraTabStop& stop, int glyph)
      : CalyraTabStop(stop), fGlyphPosition(glyph) {}
  int GetGlyphPosition() const { return fGlyphPosition; }
  void SetGlyphPosition(int glyph) { fGlyphPosition = glyph; }
  // The position the tab was aligned on: a host stop's position less the
  // left optical margin, lowered to the justification width when beyond
  // it. The stored position stays the host's.
  float GetAlignPosition() const { return fAlignPosition; }
  void SetAlignPosition(float x) { fAlignPosition = x; }

 private:
  float fAlignPosition = 0;
  // The full glyph index: lines may hold more than 32767 glyphs.
  int32_t fGlyphPosition = -1;
};

// A kern point: for a mark its offset and the attachment kind (0x40 on a
// base or ligature component, 0x80 on a mark); for a base glyph that the
// font's kerning moves on its own (a placement), that move in em with the
// kind kPlacement. A placement stays out of the strike positions: it becomes
// the glyph's own drawing offset, which its marks follow.
struct ZuKernPtAndKind {
  enum : int32_t { kPlacement = 0x20 };
  float fX;
  float fY;
  int32_t fKind;
  ZuKernPtAndKind() = default;
  ZuKernPtAndKind(float x, float y, int kind) : fX(x), fY(y), fKind(kind) {}
};
static_assert(sizeof(ZuKernPtAndKind) == 12, "kern point layout");
