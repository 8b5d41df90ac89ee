// Hand-written level-run resolvers that keep the behaviour of earlier
// versions (Lv2, Lv1, Pk2), with their explicit stage.

#include "unicode/ZuBidiInternal.h"

unsigned char StageX::process(short& cls) {
  switch (cls) {
    case kZuDSLRE:
    case kZuDSLRO:
    case kZuDSRLE:
    case kZuDSRLO: {
      const bool rtl = cls == kZuDSRLE || cls == kZuDSRLO;
      const unsigned char next = rtl ? GreaterOdd(fLevel) : GreaterEven(fLevel);
      const int override = cls == kZuDSLRO ? 1 : cls == kZuDSRLO ? 2 : 0;
      cls = kZuDSBN;
      if (next <= kZuDSMaxExplicitLevel) {
        fStack.push(ZuLevelAndOverride{fLevel, fOverride});
        fLevel = next;
        fOverride = override;
      } else {
        ++fOverflow;
      }
      return fLevel;
    }
    case kZuDSPDF: {
      cls = kZuDSBN;
      // The PDF keeps the level of the text it closes.
      const unsigned char closed = fLevel;
      if (fOverflow > 0) {
        --fOverflow;
      } else if (!fStack.empty()) {
        const ZuLevelAndOverride top = fStack.pop();
        fLevel = top.fLevel;
        fOverride = top.fOverride;
      }
      return closed;
    }
    default:
      if (fOverride == 1)
        cls = kZuDSL;
      else if (fOverride == 2)
        cls = kZuDSR;
      return fLevel;
  }
}

// The separator rule reads only the low byte of a language code, its row in
// the language table: 1 is Arabic and 16 is Farsi.
static bool ZuBidiSeparatorTakesRight(unsigned short language) {
  const unsigned row = language & 0xFF;
  return row == 1 || row == 16;
}

namespace {

enum class Variant { kLv2, kLv1, kPk2 };

short DirectionOf(int level) { return (level & 1) ? kZuDSR : kZuDSL; }
int MaxLevel(int a, int b) { return a > b ? a : b; }
bool IsNumber(short c) { return c == kZuDSEN || c == kZuDSAN; }

// One level run [s, e) at level lambda, between sor and eor.
struct LevelRun {
  short* cls;
  unsigned char* levels;
  unsigned short const* languages;
  int s, e;
  int lambda;
  short sor, eor;
  short paragraphDirection;
};

// W1: marks take the class before them.
void PassMarks(const LevelRun& r) {
  short prev = r.sor;
  for (int i = r.s; i < r.e; ++i) {
    const short c = r.cls[i];
    if (c == kZuDSNSM)
      r.cls[i] = prev;
    else if (c != kZuDSBN)
      prev = c;
  }
}

// Pk2: EN after AL becomes AN, then every AL becomes R.
void PassArabicLettersPk2(const LevelRun& r) {
  bool afterAL = false;
  for (int i = r.s; i < r.e; ++i) {
    const short c = r.cls[i];
    if (c == kZuDSR || c == kZuDSL)
      afterAL = false;
    else if (c == kZuDSAL)
      afterAL = true;
    else if (c == kZuDSEN && afterAL)
      r.cls[i] = kZuDSAN;
  }
  for (int i = r.s; i < r.e; ++i)
    if (r.cls[i] == kZuDSAL) r.cls[i] = kZuDSR;
}

// A terminator after R, followed by a number, becomes R. Pk2 does the same
// for a terminator after a number: the earlier versions marked it with a
// value no later pass knew, which left it neither strong nor neutral; R is
// what the surrounding rule gives, and keeps the classes in the numbering.
void PassTerminatorAfterR(const LevelRun& r, Variant v) {
  int state = 0;
  int remembered = -1;
  for (int i = r.s; i < r.e;) {
    const short c = r.cls[i];
    if (c == kZuDSBN) {
      ++i;
      continue;
    }
    switch (state) {
      case 0:  // nothing pending
        if (c == kZuDSR)
          state = 1;
        else if (v == Variant::kPk2 && IsNumber(c))
          state = 2;
        ++i;
        break;
      case 1:  // after R
      case 2:  // after a number (Pk2)
        if (c == kZuDSET) {
          state = state == 1 ? 3 : 4;
          remembered = i;
          ++i;
        } else {
          state = 0;  // examined again
        }
        break;
      case 3:  // R, ET
      case 4:  // number, ET (Pk2)
        if (IsNumber(c)) {
          r.cls[remembered] = kZuDSR;
          ++i;
        } else {
          state = 0;  // examined again
        }
        break;
    }
  }
}

// Lv1 and Lv2: AL becomes R; B and S take the paragraph direction.
void PassArabicLettersAndSeparators(const LevelRun& r) {
  for (int i = r.s; i < r.e; ++i) {
    const short c = r.cls[i];
    if (c == kZuDSAL)
      r.cls[i] = kZuDSR;
    else if (c == kZuDSB || c == kZuDSS)
      r.cls[i] = r.paragraphDirection;
  }
}

// W4: a single separator between two numbers of one kind.
void PassSeparatorsBetweenNumbers(const LevelRun& r, Variant v) {
  const bool pk2 = v == Variant::kPk2;
  int state = 0;
  int remembered = -1;
  for (int i = r.s; i < r.e;) {
    const short c = r.cls[i];
    if (c == kZuDSBN) {
      ++i;
      continue;
    }
    switch (state) {
      case 0:
        if (c == kZuDSEN)
          state = 1;
        else if (c == kZuDSAN)
          state = 2;
        ++i;
        break;
      case 1: {  // after EN
        const bool separator =
            c == kZuDSCS || c == kZuDSES || (!pk2 && c == kZuDSET);
        if (separator) {
          state = 3;
          remembered = i;
          ++i;
        } else if (c == kZuDSEN) {
          ++i;
        } else {
          state = 0;
        }
        break;
      }
      case 2:  // after AN
        if (c == kZuDSCS) {
          state = 4;
          remembered = i;
          ++i;
        } else if (c == kZuDSAN) {
          ++i;
        } else {
          state = 0;
        }
        break;
      case 3:  // EN, separator
        if (c == kZuDSEN) {
          const short sep = r.cls[remembered];
          const unsigned short lang = r.languages ? r.languages[remembered] : 0;
          if (!pk2 && (sep == kZuDSES || sep == kZuDSET) &&
              ZuBidiSeparatorTakesRight(lang))
            r.cls[remembered] = kZuDSR;
          else
            r.cls[remembered] = kZuDSEN;
          state = 1;
          ++i;
        } else {
          state = 0;
        }
        break;
      case 4:  // AN, CS
        if (c == kZuDSAN) {
          r.cls[remembered] = kZuDSAN;
          state = 2;
          ++i;
        } else {
          state = 0;
        }
        break;
    }
  }
}

// W5: terminators next to European numbers; Lv2 also gives R to
// terminators next to Arabic numbers. Each character is examined once.
void PassTerminatorsNextToNumbers(const LevelRun& r, Variant v) {
  const bool lv2 = v == Variant::kLv2;
  enum { kIdle, kAfterEN, kAfterAN, kTerminators };
  int state = kIdle;
  int runStart = -1;
  auto closeRun = [&](int end, short to) {
    for (int j = runStart; j < end; ++j)
      if (v == Variant::kPk2 || r.cls[j] == kZuDSET) r.cls[j] = to;
  };
  for (int i = r.s; i < r.e; ++i) {
    const short c = r.cls[i];
    if (c == kZuDSBN) continue;
    switch (state) {
      case kIdle:
        if (c == kZuDSET) {
          state = kTerminators;
          runStart = i;
        } else if (c == kZuDSEN) {
          state = kAfterEN;
        } else if (lv2 && c == kZuDSAN) {
          state = kAfterAN;
        }
        break;
      case kAfterEN:
        if (c == kZuDSET)
          r.cls[i] = kZuDSEN;
        else if (c != kZuDSEN)
          state = kIdle;
        break;
      case kAfterAN:  // Lv2 only; like the ETs after EN, every ET of the
                      // run after AN is taken
        if (c == kZuDSET)
          r.cls[i] = kZuDSR;
        else if (c != kZuDSAN)
          state = kIdle;
        break;
      case kTerminators:
        if (c == kZuDSEN) {
          closeRun(i, kZuDSEN);
          state = kAfterEN;
        } else if (lv2 && c == kZuDSAN) {
          closeRun(i, kZuDSR);
          state = kAfterAN;
        } else if (c != kZuDSET) {
          state = kIdle;
        }
        break;
    }
  }
}

// Separators, terminators and boundary neutrals left over are neutral.
void PassLeftoversToNeutral(const LevelRun& r) {
  for (int i = r.s; i < r.e; ++i) {
    const short c = r.cls[i];
    if (c == kZuDSCS || c == kZuDSES || c == kZuDSET || c == kZuDSBN)
      r.cls[i] = kZuDSON;
  }
}

// W7: European numbers after L become L.
void PassNumbersAfterL(const LevelRun& r) {
  bool afterL = r.sor == kZuDSL;
  for (int i = r.s; i < r.e; ++i) {
    const short c = r.cls[i];
    if (c == kZuDSR)
      afterL = false;
    else if (c == kZuDSL)
      afterL = true;
    else if (c == kZuDSEN && afterL)
      r.cls[i] = kZuDSL;
  }
}

// N1, N2: runs of WS and ON take the direction around them, else the
// embedding direction. Other classes inside a run keep theirs.
void PassNeutrals(const LevelRun& r) {
  const short e = DirectionOf(r.lambda);
  short prev = r.sor;
  int runStart = -1;
  auto fill = [&](int end, short to) {
    for (int j = runStart; j < end; ++j)
      if (r.cls[j] == kZuDSWS || r.cls[j] == kZuDSON) r.cls[j] = to;
    runStart = -1;
  };
  for (int i = r.s; i < r.e; ++i) {
    const short c = r.cls[i];
    if (c == kZuDSL) {
      if (runStart >= 0) fill(i, prev == kZuDSL ? short(kZuDSL) : e);
      prev = kZuDSL;
    } else if (c == kZuDSR || IsNumber(c)) {
      if (runStart >= 0) fill(i, prev == kZuDSR ? short(kZuDSR) : e);
      prev = kZuDSR;
    } else if (c == kZuDSWS || c == kZuDSON) {
      if (runStart < 0) runStart = i;
    }
  }
  if (runStart >= 0) {
    short to = e;
    if (prev == kZuDSL && r.eor == kZuDSL)
      to = kZuDSL;
    else if (prev == kZuDSR && r.eor == kZuDSR)
      to = kZuDSR;
    fill(r.e, to);
  }
}

// I1, I2.
void PassImplicit(const LevelRun& r) {
  const bool odd = r.lambda & 1;
  for (int i = r.s; i < r.e; ++i) {
    const short c = r.cls[i];
    int add = 0;
    if (!odd)
      add = c == kZuDSR ? 1 : IsNumber(c) ? 2 : 0;
    else
      add = (c == kZuDSL || IsNumber(c)) ? 1 : 0;
    r.levels[i] = static_cast<unsigned char>(r.levels[i] + add);
  }
}

void ResolveByLevelRuns(Variant v, unsigned int flags, short const* classes,
                        unsigned char* levels, short* out, int n,
                        unsigned short const* languages) {
  if (n <= 0 || !classes || !levels || !out) return;
  const int base = flags & kZuDSRightToLeft;
  for (int i = 0; i < n; ++i) out[i] = classes[i];

  StageX stage(static_cast<unsigned char>(base));
  for (int i = 0; i < n; ++i) levels[i] = stage.process(out[i]);

  LevelRun r;
  r.cls = out;
  r.levels = levels;
  r.languages = v == Variant::kPk2 ? nullptr : languages;
  r.paragraphDirection = DirectionOf(base);
  r.sor = DirectionOf(MaxLevel(levels[0], base));
  for (int s = 0; s < n;) {
    const int lambda = levels[s];
    int e = s + 1;
    while (e < n && levels[e] == lambda) ++e;
    r.s = s;
    r.e = e;
    r.lambda = lambda;
    r.eor = DirectionOf(MaxLevel(lambda, e < n ? levels[e] : base));

    PassMarks(r);
    if (v == Variant::kPk2) PassArabicLettersPk2(r);
    PassTerminatorAfterR(r, v);
    if (v != Variant::kPk2) PassArabicLettersAndSeparators(r);
    PassSeparatorsBetweenNumbers(r, v);
    PassTerminatorsNextToNumbers(r, v);
    PassLeftoversToNeutral(r);
    PassNumbersAfterL(r);
    PassNeutrals(r);
    PassImplicit(r);

    r.sor = r.eor;
    s = e;
  }
}

}  // namespace

void ZuDSResolveDirectionsLv2(unsigned int flags, short const* classes,
                              unsigned char* levels, short* out, int n,
                              unsigned short const* languages) {
  ResolveByLevelRuns(Variant::kLv2, flags, classes, levels, out, n, languages);
}

void ZuDSResolveDirectionsLv1(unsigned int flags, short const* classes,
                              unsigned char* levels, short* out, int n,
                              unsigned short const* languages) {
  ResolveByLevelRuns(Variant::kLv1, flags, classes, levels, out, n, languages);
}

void ZuDSResolveDirectionsPk2(unsigned int flags, short const* classes,
                              unsigned char* levels, short* out, int n) {
  ResolveByLevelRuns(Variant::kPk2, flags, classes, levels, out, n, nullptr);
}
