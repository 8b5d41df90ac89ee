// Internals of the bidi resolvers: the table-driven reference resolver,
// the hand-written level-run resolvers with their explicit stage, and the
// helpers they share.
#pragma once

#include <cstdint>

#include "zuvari/ZuBidi.h"

// Working numbering of the reference resolver.
enum ZuDSRefType : int {
  kRefON = 0,
  kRefL = 1,
  kRefR = 2,
  kRefAN = 3,
  kRefEN = 4,
  kRefAL = 5,
  kRefNSM = 6,
  kRefCS = 7,
  kRefES = 8,
  kRefET = 9,
  kRefBN = 10,
  kRefS = 11,
  kRefWS = 12,
  kRefB = 13,
  kRefRLO = 14,
  kRefRLE = 15,
  kRefLRO = 16,
  kRefLRE = 17,
  kRefPDF = 18,
  kRefLS = 19,
};
constexpr int kZuDSRefTypeCount = 20;
// ZuDSType values the conversion table knows: the standard classes and
// the library's own stored classes 20-25.
constexpr int kZuDSStoredTypeCount = 26;

extern const int32_t gTypeFromZuTypes[kZuDSStoredTypeCount];
extern const int32_t NTypes[kZuDSRefTypeCount];
extern const int32_t gZuTypeFromTypes[kZuDSRefTypeCount];

// ---- shared level helpers ----

// Smallest even level above the given one, modulo 256.
inline unsigned char GreaterEven(unsigned char level) {
  return static_cast<unsigned char>((level & 1) ? level + 1 : level + 2);
}
// Smallest odd level above the given one, modulo 256.
inline unsigned char GreaterOdd(unsigned char level) {
  return static_cast<unsigned char>((level & 1) ? level + 2 : level + 1);
}
// R for an odd level, L for an even one, in the reference numbering.
inline int EmbeddingDirection(int level) { return (level & 1) ? kRefR : kRefL; }

// ---- reference resolver ----

// Maximum explicit level of the reference resolver.
constexpr int kZuDSRefMaxLevel = 15;

void UC24ResolveDirections(unsigned int flags, short const* classes,
                           unsigned char* levels, short* out, int n);

int resolveParagraphs(short* classes, int n);
int baseLevel(short const* classes, int n);
int resolveExplicit(int level, int override, short* classes,
                    unsigned char* levels, int n, int nesting);
void resolveWeak(int base, short* classes, unsigned char* levels, int n,
                 bool autoDigits);
void resolveNeutrals(int base, short* classes, unsigned char const* levels,
                     int n);
void resolveImplicit(short const* classes, unsigned char* levels, int n);
void resolveWhitespace(int base, short const* classes, unsigned char* levels,
                       int n);

// The run of count entries ending just before end takes value.
void SetDeferredRun(unsigned char* levels, int count, int end,
                    unsigned char value);
void SetDeferredRun(short* classes, int count, int end, int value);

// Action nibbles of the weak and neutral state machines.
inline int GetDeferredType(int action) { return (action >> 4) & 0xF; }
inline int GetResolvedType(int action) { return action & 0xF; }
inline int GetDeferredNeutrals(int action, int level) {
  int cls = (action >> 4) & 0xF;
  return cls == 3 ? EmbeddingDirection(level) : cls;
}
inline int GetResolvedNeutrals(int action) { return action & 0xF; }

// ---- explicit stage of the hand-written resolvers ----

struct ZuLevelAndOverride {
  unsigned char fLevel;
  int fOverride;  // 0 none, 1 left-to-right, 2 right-to-left
};
static_assert(sizeof(ZuLevelAndOverride) == 8, "level and override layout");

// Only embeddings within the level limit are pushed, so the depth stays at
// 61 or below; the room is generous.
class ZuLevelsAndOverridsStack {
 public:
  static constexpr int kCapacity = 256;
  void push(ZuLevelAndOverride entry) {
    if (fCount < kCapacity) fEntries[fCount++] = entry;
  }
  ZuLevelAndOverride pop() {
    if (fCount == 0) return ZuLevelAndOverride{0, 0};
    return fEntries[--fCount];
  }
  bool empty() const { return fCount == 0; }

 private:
  ZuLevelAndOverride fEntries[kCapacity];
  uint16_t fCount = 0;
};

// Maximum explicit level of the hand-written resolvers.
constexpr unsigned char kZuDSMaxExplicitLevel = 61;

class StageX {
 public:
  explicit StageX(unsigned char paragraphLevel)
      : fLevel(paragraphLevel) {}
  // Takes one character's class (in and out) and returns its level.
  unsigned char process(short& cls);

 private:
  ZuLevelsAndOverridsStack fStack;
  uint16_t fOverflow = 0;  // ignored embeddings not yet closed
  unsigned char fLevel;
  int fOverride = 0;
};
static_assert(sizeof(ZuLevelsAndOverridsStack) == 2052, "stack layout");
static_assert(sizeof(StageX) == 2060, "explicit stage layout");

void ZuDSResolveDirectionsLv2(unsigned int flags, short const* classes,
                              unsigned char* levels, short* out, int n,
                              unsigned short const* languages);
void ZuDSResolveDirectionsLv1(unsigned int flags, short const* classes,
                              unsigned char* levels, short* out, int n,
                              unsigned short const* languages);
void ZuDSResolveDirectionsPk2(unsigned int flags, short const* classes,
                              unsigned char* levels, short* out, int n);

// Reverses count entries of map from start.
void Flip(int* map, int start, int count);
