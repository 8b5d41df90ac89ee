// Table-driven reference resolver: explicit levels by recursion, weak types
// and neutrals by two state machines whose actions may defer a decision
// over a run of characters, then implicit levels; the trailing-whitespace
// rule has an entry of its own.

#include "unicode/ZuBidiInternal.h"

// ZuDSType -> ZuDSRefType. The stored classes 20-25 fold to their nearest
// standard class.
const int32_t gTypeFromZuTypes[kZuDSStoredTypeCount] = {
    kRefON,  kRefL,  kRefLRE, kRefLRO, kRefR,  kRefAL, kRefRLE,
    kRefRLO, kRefPDF, kRefEN, kRefES,  kRefET, kRefAN, kRefCS,
    kRefNSM, kRefBN, kRefB,  kRefS,   kRefWS, kRefON,
    kRefON,  kRefON, kRefES, kRefCS,  kRefBN, kRefCS,
};

// Segment separators and whitespace act as neutrals until the whitespace
// rule.
const int32_t NTypes[kZuDSRefTypeCount] = {
    kRefON,  kRefL,   kRefR,   kRefAN,  kRefEN,  kRefAL,  kRefNSM,
    kRefCS,  kRefES,  kRefET,  kRefBN,  kRefON,  kRefON,  kRefB,
    kRefRLO, kRefRLE, kRefLRO, kRefLRE, kRefPDF, kRefON,
};

// ZuDSRefType -> ZuDSType.
const int32_t gZuTypeFromTypes[kZuDSRefTypeCount] = {
    kZuDSON,  kZuDSL,   kZuDSR,   kZuDSAN,  kZuDSEN,  kZuDSAL,  kZuDSNSM,
    kZuDSCS,  kZuDSES,  kZuDSET,  kZuDSBN,  kZuDSS,   kZuDSWS,  kZuDSB,
    kZuDSRLO, kZuDSRLE, kZuDSLRO, kZuDSLRE, kZuDSPDF, kZuDSON,
};

namespace {

constexpr int kWeakStates = 20;
constexpr int kWeakColumns = 10;  // ON L R AN EN AL NSM CS ES ET
constexpr int kNeutralStates = 6;
constexpr int kNeutralColumns = 5;  // N L R AN EN
constexpr int kExtendRun = 0x100;
constexpr int kNoChange = 0xF;

// Next state of the weak machine. States: 0 after AL, 1 after R, 2 after L,
// 3-5 ON after AL/R/L, 6-7 ET after R/L, 8 EN or AN after AL, 9 AN after R,
// 10 EN after R, 11 AN after L, 12 EN after L, 13-17 a separator after
// 8-12, 18-19 ET after 10/12.
const uint8_t stateWeak[kWeakStates][kWeakColumns] = {
    {3, 2, 1, 8, 8, 0, 0, 3, 3, 3},          // 0
    {4, 2, 1, 9, 10, 0, 1, 4, 4, 6},         // 1
    {5, 2, 1, 11, 12, 0, 2, 5, 5, 7},        // 2
    {3, 2, 1, 8, 8, 0, 3, 3, 3, 3},          // 3
    {4, 2, 1, 9, 10, 0, 4, 4, 4, 6},         // 4
    {5, 2, 1, 11, 12, 0, 5, 5, 5, 7},        // 5
    {4, 2, 1, 9, 10, 0, 6, 4, 4, 6},         // 6
    {5, 2, 1, 11, 12, 0, 7, 5, 5, 7},        // 7
    {3, 2, 1, 8, 8, 0, 8, 13, 3, 3},         // 8
    {4, 2, 1, 9, 10, 0, 9, 14, 4, 6},        // 9
    {4, 2, 1, 9, 10, 0, 10, 15, 15, 18},     // 10
    {5, 2, 1, 11, 12, 0, 11, 16, 5, 7},      // 11
    {5, 2, 1, 11, 12, 0, 12, 17, 17, 19},    // 12
    {3, 2, 1, 8, 8, 0, 3, 3, 3, 3},          // 13
    {4, 2, 1, 9, 10, 0, 4, 4, 4, 6},         // 14
    {4, 2, 1, 9, 10, 0, 4, 4, 4, 6},         // 15
    {5, 2, 1, 11, 12, 0, 5, 5, 5, 7},        // 16
    {5, 2, 1, 11, 12, 0, 5, 5, 5, 7},        // 17
    {4, 2, 1, 9, 10, 0, 18, 4, 4, 18},       // 18
    {5, 2, 1, 11, 12, 0, 19, 5, 5, 19},      // 19
};

// Weak actions: high nibble = class for the deferred run, low nibble =
// class for the current character, F = unchanged; 0x100 extends the run.
struct WeakActions {
  uint16_t cells[kWeakStates][kWeakColumns];
};
constexpr WeakActions kActionWeak = {{
    {0xFF, 0xFF, 0xFF, 0xFF, 0xF3, 0xF2, 0xF2, 0xF0, 0xF0, 0xF0},    // 0
    {0xFF, 0xFF, 0xFF, 0xFF, 0xF4, 0xF2, 0xF2, 0xF0, 0xF0, 0x1FF},   // 1
    {0xFF, 0xFF, 0xFF, 0xFF, 0xF1, 0xF2, 0xF1, 0xF0, 0xF0, 0x1FF},   // 2
    {0xFF, 0xFF, 0xFF, 0xFF, 0xF3, 0xF2, 0xF0, 0xF0, 0xF0, 0xF0},    // 3
    {0xFF, 0xFF, 0xFF, 0xFF, 0xF4, 0xF2, 0xF0, 0xF0, 0xF0, 0x1FF},   // 4
    {0xFF, 0xFF, 0xFF, 0xFF, 0xF1, 0xF2, 0xF0, 0xF0, 0xF0, 0x1FF},   // 5
    {0x0F, 0x0F, 0x0F, 0x0F, 0x44, 0x02, 0x1FF, 0x00, 0x00, 0x1FF},  // 6
    {0x0F, 0x0F, 0x0F, 0x0F, 0x11, 0x02, 0x1FF, 0x00, 0x00, 0x1FF},  // 7
    {0xFF, 0xFF, 0xFF, 0xFF, 0xF3, 0xF2, 0xF3, 0x1FF, 0xF0, 0xF0},   // 8
    {0xFF, 0xFF, 0xFF, 0xFF, 0xF4, 0xF2, 0xF3, 0x1FF, 0xF0, 0x1FF},  // 9
    {0xFF, 0xFF, 0xFF, 0xFF, 0xF4, 0xF2, 0xF4, 0x1FF, 0x1FF, 0xF4},  // 10
    {0xFF, 0xFF, 0xFF, 0xFF, 0xF1, 0xF2, 0xF3, 0x1FF, 0xF0, 0x1FF},  // 11
    {0xFF, 0xFF, 0xFF, 0xFF, 0xF1, 0xF2, 0xF1, 0x1FF, 0x1FF, 0xF1},  // 12
    {0x0F, 0x0F, 0x0F, 0x3F, 0x33, 0x02, 0x00, 0x00, 0x00, 0x00},    // 13
    {0x0F, 0x0F, 0x0F, 0x3F, 0x04, 0x02, 0x00, 0x00, 0x00, 0x10F},   // 14
    {0x0F, 0x0F, 0x0F, 0x0F, 0x44, 0x02, 0x00, 0x00, 0x00, 0x10F},   // 15
    {0x0F, 0x0F, 0x0F, 0x3F, 0x01, 0x02, 0x00, 0x00, 0x00, 0x10F},   // 16
    {0x0F, 0x0F, 0x0F, 0x0F, 0x11, 0x02, 0x00, 0x00, 0x00, 0x10F},   // 17
    {0xFF, 0xFF, 0xFF, 0xFF, 0xF4, 0xF2, 0xF4, 0xF0, 0xF0, 0xF4},    // 18
    {0xFF, 0xFF, 0xFF, 0xFF, 0xF1, 0xF2, 0xF1, 0xF0, 0xF0, 0xF1},    // 19
}};

// Without automatic digits, an EN after an EN or AN that follows an AL
// keeps its class.
constexpr WeakActions WithoutAutoDigits(WeakActions t) {
  t.cells[8][kRefEN] = 0xFF;
  return t;
}
constexpr WeakActions kActionWeakNoAutoDigits = WithoutAutoDigits(kActionWeak);

const auto& actionWeak = kActionWeak.cells;
const auto& actionWeakNoAutoDigits = kActionWeakNoAutoDigits.cells;

// Neutral machine. States: 0 after R, 1 after L, 2 N after R, 3 N after L,
// 4 AN after L, 5 N after state 4.
const uint8_t stateNeutrals[kNeutralStates][kNeutralColumns] = {
    {2, 1, 0, 0, 0}, {3, 1, 0, 4, 1}, {2, 1, 0, 0, 0},
    {3, 1, 0, 4, 1}, {5, 1, 0, 4, 1}, {5, 1, 0, 4, 1},
};

// Neutral actions: high nibble = class for the deferred run (3 = the
// embedding direction, 0 = none), low nibble = class for the current
// character (0 = unchanged); 0x100 extends the run.
const uint16_t actionNeutrals[kNeutralStates][kNeutralColumns] = {
    {0x100, 0x00, 0x00, 0x00, 0x00}, {0x100, 0x00, 0x00, 0x00, 0x01},
    {0x100, 0x30, 0x20, 0x20, 0x20}, {0x100, 0x10, 0x30, 0x30, 0x11},
    {0x100, 0x00, 0x00, 0x00, 0x01}, {0x100, 0x30, 0x20, 0x20, 0x30},
};

// Level increments of the implicit rules by level parity and class
// (L, R, AN, EN).
const uint8_t addLevel[2][4] = {{0, 1, 2, 2}, {1, 0, 1, 1}};

int MaxLevel(int a, int b) { return a > b ? a : b; }

}  // namespace

void SetDeferredRun(unsigned char* levels, int count, int end,
                    unsigned char value) {
  for (int i = end - count; i < end; ++i) levels[i] = value;
}

void SetDeferredRun(short* classes, int count, int end, int value) {
  for (int i = end - count; i < end; ++i) classes[i] = static_cast<short>(value);
}

int resolveParagraphs(short* classes, int n) {
  // The caller passes one paragraph; its final separator takes no part.
  if (n > 0 && classes[n - 1] == kRefB) classes[n - 1] = kRefBN;
  return n;
}

int baseLevel(short const* classes, int n) {
  for (int i = 0; i < n; ++i) {
    if (classes[i] == kRefL) return 0;
    if (classes[i] == kRefR || classes[i] == kRefAL) return 1;
  }
  return 0;
}

int resolveExplicit(int level, int override, short* classes,
                    unsigned char* levels, int n, int nesting) {
  // Nesting counts every open embedding, ignored ones included, so that
  // each PDF closes the embedding it belongs to.
  const int lastValid = nesting;
  int i = 0;
  for (; i < n; ++i) {
    int cls = classes[i];
    switch (cls) {
      case kRefLRO:
      case kRefLRE:
      case kRefRLO:
      case kRefRLE: {
        ++nesting;
        const bool rtl = cls == kRefRLO || cls == kRefRLE;
        const unsigned char lv = static_cast<unsigned char>(level);
        const int next = rtl ? GreaterOdd(lv) : GreaterEven(lv);
        if (next <= kZuDSRefMaxLevel) {
          levels[i] = static_cast<unsigned char>(next);
          classes[i] = kRefBN;
          const int inner = cls == kRefRLO   ? kRefR
                            : cls == kRefLRO ? kRefL
                                             : kRefON;
          i += resolveExplicit(next, inner, classes + i + 1, levels + i + 1,
                               n - (i + 1), nesting);
          --nesting;
          continue;
        }
        classes[i] = kRefBN;
        break;
      }
      case kRefPDF:
        classes[i] = kRefBN;
        if (nesting > 0) {
          if (lastValid < nesting)
            --nesting;  // closes an ignored embedding
          else
            n = i;  // closes this level: end after this character
        }
        break;
      default:
        break;
    }
    if (override != kRefON && classes[i] != kRefBN) classes[i] = override;
    levels[i] = static_cast<unsigned char>(level);
  }
  return i;
}

void resolveWeak(int base, short* classes, unsigned char* levels, int n,
                 bool autoDigits) {
  const uint16_t(*action)[kWeakColumns] =
      autoDigits ? actionWeak : actionWeakNoAutoDigits;
  int state = (base & 1) ? 1 : 2;
  int level = base;
  int run = 0;
  for (int i = 0; i < n; ++i) {
    if (classes[i] == kRefBN) {
      // A BN takes the level around it, except the last one before a level
      // change, which stands for the boundary (sor/eor) of the level runs.
      levels[i] = static_cast<unsigned char>(level);
      if (i + 1 == n && level != base) {
        classes[i] = static_cast<short>(EmbeddingDirection(level));
      } else if (i + 1 < n && level != levels[i + 1] &&
                 classes[i + 1] != kRefBN) {
        const int boundary = MaxLevel(level, levels[i + 1]);
        levels[i] = static_cast<unsigned char>(boundary);
        classes[i] = static_cast<short>(EmbeddingDirection(boundary));
        level = levels[i + 1];
      } else {
        if (run) ++run;
        continue;
      }
    }
    const int cls = classes[i];
    const int column = (cls >= 0 && cls < kWeakColumns) ? cls : kRefON;
    const int act = action[state][column];
    const int deferred = GetDeferredType(act);
    if (deferred != kNoChange) {
      SetDeferredRun(classes, run, i, deferred);
      run = 0;
    }
    const int resolved = GetResolvedType(act);
    if (resolved != kNoChange) classes[i] = static_cast<short>(resolved);
    if (act & kExtendRun) ++run;
    state = stateWeak[state][column];
  }
  // The end of the text acts as a character of the level's direction.
  const int deferred = GetDeferredType(actionWeak[state][EmbeddingDirection(level)]);
  if (deferred != kNoChange) SetDeferredRun(classes, run, n, deferred);
}

void resolveNeutrals(int base, short* classes, unsigned char const* levels,
                     int n) {
  int state = (base & 1) ? 0 : 1;
  int level = base;
  int run = 0;
  for (int i = 0; i < n; ++i) {
    if (classes[i] == kRefBN) {
      if (run) ++run;
      continue;
    }
    const int cls = classes[i];
    const int column = (cls >= 0 && cls < kNeutralColumns) ? cls : kRefON;
    const int act = actionNeutrals[state][column];
    const int deferred = GetDeferredNeutrals(act, level);
    if (deferred != kRefON) {
      SetDeferredRun(classes, run, i, deferred);
      run = 0;
    }
    const int resolved = GetResolvedNeutrals(act);
    if (resolved != kRefON) classes[i] = static_cast<short>(resolved);
    if (act & kExtendRun) ++run;
    state = stateNeutrals[state][column];
    level = levels[i];
  }
  const int eor = EmbeddingDirection(level);
  SetDeferredRun(classes, run, n,
                 GetDeferredNeutrals(actionNeutrals[state][eor], level));
}

void resolveImplicit(short const* classes, unsigned char* levels, int n) {
  for (int i = 0; i < n; ++i) {
    const int cls = classes[i];
    // Everything but BN is resolved to L, R, AN or EN by now.
    if (cls >= kRefL && cls <= kRefEN)
      levels[i] = static_cast<unsigned char>(
          levels[i] + addLevel[levels[i] & 1][cls - kRefL]);
  }
}

void resolveWhitespace(int base, short const* classes, unsigned char* levels,
                       int n) {
  const unsigned char baseLevel8 = static_cast<unsigned char>(base);
  int run = 0;
  unsigned char old = baseLevel8;
  for (int i = 0; i < n; ++i) {
    switch (classes[i]) {
      case kRefWS:
        ++run;
        break;
      case kRefBN:
      case kRefRLO:
      case kRefRLE:
      case kRefLRO:
      case kRefLRE:
      case kRefPDF:
        levels[i] = old;
        ++run;
        break;
      case kRefS:
      case kRefB:
        SetDeferredRun(levels, run, i, baseLevel8);
        run = 0;
        levels[i] = baseLevel8;
        break;
      default:
        run = 0;
        break;
    }
    old = levels[i];
  }
  SetDeferredRun(levels, run, n, baseLevel8);
}

namespace {
int RefTypeOf(short cls) {
  return (cls >= 0 && cls < kZuDSStoredTypeCount) ? gTypeFromZuTypes[cls]
                                                  : kRefON;
}
}  // namespace

void UC24ResolveDirections(unsigned int flags, short const* classes,
                           unsigned char* levels, short* out, int n) {
  if (n <= 0 || !classes || !levels || !out) return;
  if (flags & kZuDSWhitespaceOnly) {
    for (int i = 0; i < n; ++i) out[i] = static_cast<short>(RefTypeOf(classes[i]));
    resolveWhitespace(flags & kZuDSRightToLeft, out, levels, n);
  } else {
    for (int i = 0; i < n; ++i)
      out[i] = static_cast<short>(NTypes[RefTypeOf(classes[i])]);
    resolveParagraphs(out, n);
    const int base = (flags & kZuDSLevelFromText) ? baseLevel(out, n)
                                                  : int(flags & kZuDSRightToLeft);
    resolveExplicit(base, kRefON, out, levels, n, 0);
    resolveWeak(base, out, levels, n, (flags & kZuDSAutoDigits) != 0);
    resolveNeutrals(base, out, levels, n);
    resolveImplicit(out, levels, n);
  }
  for (int i = 0; i < n; ++i)
    out[i] = static_cast<short>(gZuTypeFromTypes[out[i]]);
}
