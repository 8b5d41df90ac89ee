// The engine base of the joining scripts: it decides the contextual form of
// every glyph of a run from the run font's forms (isolated, initial, medial,
// final), marks the connections where the justifier may put a kashida, and
// hands the forms to the run font, which substitutes the glyphs.
#pragma once

#include "composer/CalyraScript.h"

// One per glyph of a run in the composer's shaping buffer, indexed by glyph
// index minus the run start.
enum CursivityForm : int {
  kCursivityNone = 0,  // mark, non-joining glyph or not computed
  kCursivityIsolated = 1,
  kCursivityInitial = 2,
  kCursivityMedial = 3,
  kCursivityFinal = 4,
  kCursivityAlaphFinal2 = 5,   // Syriac
  kCursivityAlaphFinal3 = 6,   // Syriac
  kCursivityAlaphMedial2 = 7,  // Syriac
};

class ZuCursiveScript : public ZuScript {
 public:
  explicit ZuCursiveScript(CalyraImpl* composer) : ZuScript(composer) {}
  ~ZuCursiveScript() override = default;

  // The base flags, optional ligatures off, marks fitted to the base.
  int Init() override;
  void ApplyCursivity(int start, int count, unsigned short language) override;

  // The feature tag that gives a form; 0 for a form without one.
  virtual ZuOTTag CursivityFormToOTTag(int form) const;
  // Forms of glyphs start .. start + count - 1 into the shaping buffer,
  // connection classes and frozen flags into the justification records.
  virtual void ComputeCursivity(int start, int count, unsigned short language);
  // The run font substitutes the forms.
  virtual int CommitCursivity();

  // "isol", "init", "medi", "fina".
  static const ZuOTTag fCursivityTags[4];
};
