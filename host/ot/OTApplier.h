// The applier of one GSUB or GPOS pass: it runs the lookups of the
// requested features over the engine's copy of the glyphs. The walk over
// the glyphs (GlyphSkipper), the lookup loop and nested lookups live in
// OTApplier.cpp; each lookup family in its own file: substitutions in
// OTSubstitution.cpp, positionings in OTPositioning.cpp, the context rules
// both tables share in OTContext.cpp.
#pragma once

#include <cstdint>
#include <vector>

#include "ot/OTGlyphs.h"
#include "ot/OTLayout.h"
#include "ot/OTTables.h"

namespace zuhost::ot {

// Lookup flags.
constexpr uint16_t kRightToLeft = 0x1;
constexpr uint16_t kIgnoreBase = 0x2;
constexpr uint16_t kIgnoreLigatures = 0x4;
constexpr uint16_t kIgnoreMarks = 0x8;
constexpr uint16_t kUseMarkFilteringSet = 0x10;

constexpr uint32_t kDFLT = MakeTag('D', 'F', 'L', 'T');
constexpr uint32_t kdflt = MakeTag('d', 'f', 'l', 't');

// The language system of a script and language in a GSUB or GPOS table,
// with the fallbacks to "DFLT" and "dflt"; empty when there is none.
LangSys FindLangSys(const LayoutTable& table, uint32_t script, uint32_t language);
// The feature of a tag in a language system, or empty.
FeatureTable FindFeature(const LayoutTable& table, const LangSys& langSys, uint32_t tag);

class Applier;
struct RuleSeq;  // one sequence of a context rule (OTContext.cpp)

// The one way the appliers move over the glyphs: to the next or previous
// glyph that a lookup flag does not ignore (placeholders, with negative IDs,
// are never ignored); input glyphs must also lie in the range of one of the
// running lookup's features.
class GlyphSkipper {
 public:
  GlyphSkipper(const Applier& a, uint16_t flag) : fA(a), fFlag(flag) {}
  int Next(int i, bool input) const;
  int Prev(int i) const;
  // The base of a mark at i: the nearest earlier glyph that is no mark and
  // no placeholder (placeholders stand for marks the font lacks), whatever
  // the flag; -1 when there is none.
  int PrevBase(int i) const;
  bool Ignored(const Glyph& g) const;

 private:
  const Applier& fA;
  uint16_t fFlag;
};

constexpr int kMaxNesting = 8;

struct LookupRef {
  uint16_t lookup;
  int feature;  // index into the requested tags
};

// The buffers of a layout call, kept from one call to the next so that a
// call allocates nothing once the buffers have grown. One set serves one
// call at a time (Scratch::Hold).
struct ApplierScratch {
  GlyphBuf buf;
  std::vector<Range> ranges;
  std::vector<int> choices;
  std::vector<Event> events;
  std::vector<int> features;
  std::vector<LookupRef> refs;
  std::vector<int> rulePos[kMaxNesting + 1];  // a context rule's sequence, by nesting
  std::vector<int> ligPos;
  std::vector<int32_t> px, py;
  std::vector<int64_t> accX, accY;
  std::vector<uint8_t> state;
  bool busy = false;
};

// This thread's scratch buffers for one layout call, or fresh ones while a
// call on this thread already uses them (a host procedure calling back into
// the engine).
class ScratchHold {
 public:
  ScratchHold();
  ~ScratchHold();
  ScratchHold(const ScratchHold&) = delete;
  ScratchHold& operator=(const ScratchHold&) = delete;
  ApplierScratch& operator*() { return *fS; }

 private:
  ApplierScratch* fS;
  bool fOwn;
};

class Applier {
 public:
  Applier(const Layout& layout, const Span& table, bool gpos, ApplierScratch& scratch);

  ApplierScratch& fS;
  GlyphBuf& fBuf;
  std::vector<Range>& fRanges;
  std::vector<int>& fChoices;
  std::vector<Event>& fEvents;
  size_t fMaxLen = 0;
  long fBudget = 0;
  // Subtables and rules tried: a damaged font whose offsets share one big
  // subtable many times over would otherwise take hours.
  long long fWork = 0;
  bool fRTL = false;
  ZuOTCallbacks* fCallbacks = nullptr;
  uint8_t* fChange = nullptr;  // per original glyph (positioning keeps the count)
  int fChangeCount = 0;

  void Load(const ZuRealGlyphPoint* glyphs, int count);
  // Requested features to the sorted list of lookups to run, then runs them.
  void Run(const _t_ZuOTFeatureInfo& info);

 private:
  friend class GlyphSkipper;

  struct LookupInfo {
    uint16_t type = 0, flag = 0, markSet = 0;
    LookupTable table;
    uint32_t subCount = 0;
  };

  // ---- iteration and bookkeeping (OTApplier.cpp) ----
  GlyphSkipper Skipper() const { return GlyphSkipper(*this, fFlag); }
  int Next(int i, bool input) const { return Skipper().Next(i, input); }
  int Prev(int i) const { return Skipper().Prev(i); }
  bool Ignored(const Glyph& g) const { return Skipper().Ignored(g); }
  int FeatureAt(int i) const;
  bool InRange(int i) const { return FeatureAt(i) >= 0; }
  // The first and last positions any running feature covers: a lookup
  // looks only there, not over the whole buffer.
  int RangesFirst() const;
  int RangesLast() const;
  void OnReplace(int i, int n);  // glyph i became n glyphs
  void Remove(int p);
  void Emit(int index, int event, int count) { fEvents.push_back({index, event, count}); }
  void SetGlyph(int i, int32_t gid);
  // A class definition of the running table, flat when the layout keeps it
  // so. The answers of the layout are remembered by address.
  ClassDef ClassDefAt(const Span& cd) const {
    FlatEntry& e = fFlatCache[(reinterpret_cast<uintptr_t>(cd.Data()) >> 1) & 7];
    if (e.at != cd.Data() || !e.at) e = {cd.Data(), fL.FlatClasses(fGPOS, cd)};
    return {cd, e.flat};
  }

  LookupInfo GetLookup(uint16_t index) const;
  Span Subtable(const LookupInfo& li, uint32_t k, uint16_t* type) const;
  void RunLookup(uint16_t index);
  bool ApplyAt(const LookupInfo& li, int i, int* next);
  void ApplyNested(uint16_t index, int i);

  // ---- GSUB (OTSubstitution.cpp) ----
  bool SubstSubtable(uint16_t type, const Span& st, int i, int* next);
  bool Ligature(const Span& st, int i, int* next);
  void FormLigature(const std::vector<int>& pos, int32_t ligGlyph);
  bool ReverseChain(const Span& st, int i);

  // ---- contexts, shared by GSUB 5/6 and GPOS 7/8 (OTContext.cpp) ----
  bool ApplyRule(int i, const RuleSeq& back, const RuleSeq& input, const RuleSeq& ahead,
                 const Span& recData, size_t recOff, uint32_t recCount, int* next);
  bool Context(const Span& st, int i, int* next);
  bool ChainContext(const Span& st, int i, int* next);

  // ---- GPOS (OTPositioning.cpp) ----
  bool PosSubtable(uint16_t type, const Span& st, int i, int* next);
  bool Pair(const Span& st, int i, int* next);
  bool Cursive(const Span& st, int i, int* next);
  bool MarkToBase(const Span& st, int i, int* next, bool ligature);
  bool MarkToMark(const Span& st, int i, int* next);
  void AttachMark(int mark, int base, int32_t bx, int32_t by, int32_t mx, int32_t my, uint8_t kind);

  const Layout& fL;
  LayoutTable fTable;
  bool fGPOS;
  LookupList fLookups;
  uint32_t fLookupCount = 0;
  std::vector<int>& fFeatures;  // requested features of the running lookup
  uint16_t fFlag = 0;
  uint16_t fMarkSet = 0;
  int fNesting = 0;
  uint8_t fNextLigId = 0;
  struct FlatEntry {
    const uint8_t* at;
    const std::vector<uint16_t>* flat;
  };
  mutable FlatEntry fFlatCache[8] = {};
};

// Offsets of attached glyphs in the pen-relative convention: a mark takes its
// base's offset and moves back over the advances between them; a cursive
// child follows its parent in y (OTPositioning.cpp).
void Propagate(std::vector<Glyph>& buf, std::vector<int32_t>& px, std::vector<int32_t>& py,
               std::vector<uint8_t>& state, bool rtl);

}  // namespace zuhost::ot
