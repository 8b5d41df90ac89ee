/*
 * Chooses a contextual form for the glyphs of a run and has the font substitute them.
 * ComputeCursivity walks the run once, carrying from letter to letter whether the last one joined
 * onward and whether a kashida may follow it. It leaves the forms in the composer's shaping buffer
 * and the connection data in the justification records, and CommitCursivity then passes the
 * composer to the font. The buffer must stay unchanged between the two steps.
 */
#include "scripts/joining/ZuCursiveScript.h"

#include "composer/CalyraFont.h"
#include "composer/CalyraImpl.h"

const ZuOTTag ZuCursiveScript::fCursivityTags[4] = {
    ZuMakeOTTag("isol"), ZuMakeOTTag("init"), ZuMakeOTTag("medi"), ZuMakeOTTag("fina")};

int ZuCursiveScript::Init() {
  ZuScript::Init();
  // Set after the base Init so that these two values are the ones that stand.
  SetFeature(LigaturesOptional, false);
  SetFeature(FitMarksToBase, true);
  return 0;
}

void ZuCursiveScript::ApplyCursivity(int start, int count, unsigned short language) {
  ComputeCursivity(start, count, language);
  CommitCursivity();
}

ZuOTTag ZuCursiveScript::CursivityFormToOTTag(int form) const {
  // Forms count from 1 and the tags from 0: medial, 3, reads entry 2, "medi".
  return form >= kCursivityIsolated && form <= kCursivityFinal ? fCursivityTags[form - 1] : 0;
}

int ZuCursiveScript::CommitCursivity() {
  CalyraImpl* c = fShaper;
  CalyraFont* font = c ? c->GetCalyraFont() : nullptr;
  return font ? font->CommitCursivity(c) : 0;
}

namespace {

// The glyph facts of strike i with its forms filled.
GlyphInfo* FormsOf(CalyraFont* font, int glyph, short script, unsigned short language) {
  GlyphInfo* info = font->GetGlyphInfo(glyph);
  // Filled on first look, so the form and joining queries that follow have data to answer from.
  if (!info->IsCursivityInited()) font->FillAllographs(info, script, language);
  return info;
}

// Whether the font's override table has a glyph of that form for the
// character of position i.
bool OverrideHasForm(CalyraImpl* c, CalyraFont* font, int i, int form) {
  CodeInfo* info = font->GetCodeInfo(c->GetUnicode(i));
  return info && font->GetCursivityOverride(info->GetGlyphCursivityOverride(), form) != -1;
}

}  // namespace

void ZuCursiveScript::ComputeCursivity(int start, int count, unsigned short language) {
  CalyraImpl* c = fShaper;
  if (!c) return;
  ZuVector<int>& forms = c->GetShapingBuffer();
  CalyraFont* font = c->GetCalyraFont();
  if (!font || start < 0 || count <= 0 || forms.Resize(count) != 0) {
    // An empty buffer tells a caller that no forms were computed; ZuSyriacScript checks for it by
    // size.
    forms.Resize(0);
    return;
  }
  for (int k = 0; k < count; ++k) forms[k] = kCursivityNone;
  // Every look stops at the strikes and the records alike: a later run's
  // substitutions may have changed the strike count before the records
  // follow.
  ZuVector<JustificationData>& records = c->GetJustificationDataVector();
  const ZuRealGlyphPoint* strikes = c->GetStrikes();
  int limit = c->GetNumStrikes();
  if (records.Size() < limit) limit = records.Size();
  int runEnd = start + count;
  int end = runEnd < limit ? runEnd : limit;
  void** styles = c->GetStyles();
  int nStyles = c->GetNumStyles();
  short script = GetScriptID();

  bool prevJoins = false, kashidaAllowed = true;
  // Looks back past marks to the nearest character before the run. Only a forced joiner there lets
  // the first letter join backwards; an ordinary letter of another run does not.
  for (int k = (start < limit ? start : limit) - 1; k >= 0; --k) {
    if (records[k].fCharType == kCalyraCharMark) continue;
    prevJoins = records[k].IsJoinForced();
    break;
  }
  // The style asked last and its answer.
  void* askedStyle = nullptr;
  bool askedAny = false, kashidas = false;
  for (int i = start; i < end; ++i) {
    GlyphInfo* g = FormsOf(font, strikes[i].fGlyphID, script, language);
    if (g->IsDiac()) continue;  // marks are transparent
    // A glyph without an isolated form breaks the join and lifts any kashida ban, and its own form
    // stays kCursivityNone.
    if (g->GetAllographID(kCursivityIsolated) == -1) {
      prevJoins = false;
      kashidaAllowed = true;
      continue;
    }
    JustificationData& record = records[i];
    bool joinsAfter = record.IsJoinForced()
                          ? true
                          : record.IsCursivityOverridden()
                                ? OverrideHasForm(c, font, i, kCursivityInitial)
                                : g->CanConnectAfter();
    bool joinsNext = false;
    if (joinsAfter) {
      int j = i + 1;
      GlyphInfo* next = nullptr;
      // Inside the run the glyph tells what is a mark; past runEnd the record's character type
      // does, and next stays null so that only a forced joiner can be joined there.
      for (; j < limit; ++j) {
        if (j < runEnd) {
          next = FormsOf(font, strikes[j].fGlyphID, script, language);
          if (!next->IsDiac()) break;
        } else if (records[j].fCharType != kCalyraCharMark) {
          next = nullptr;
          break;
        }
      }
      if (j < limit) {
        if (records[j].IsJoinForced())
          joinsNext = true;
        else if (j < runEnd && next)
          joinsNext = records[j].IsCursivityOverridden()
                          ? OverrideHasForm(c, font, j, kCursivityFinal)
                          : next->CanConnectBefore();
      }
    }
    // Three letters that join on both sides give initial (no join before, join after), then
    // medial, then final.
    int form = joinsNext ? (prevJoins ? kCursivityMedial : kCursivityInitial)
                         : (prevJoins ? kCursivityFinal : kCursivityIsolated);
    prevJoins = joinsNext;
    // The connection is recorded on the later letter of a pair, and before a forced joiner's form
    // is changed to isolated, so that the joiner keeps its connection too.
    if (form == kCursivityMedial || form == kCursivityFinal) record.fConnection = 1;
    // A forced joiner keeps its isolated glyph while its neighbours join it.
    if (record.IsJoinForced()) form = kCursivityIsolated;
    forms[i - start] = form;
    // The ban comes from the letter before: if its record was frozen, the connection between the
    // two takes no kashida.
    if (record.fConnection == 1 && !kashidaAllowed)
      record.fConnection = JustificationData::kConnectionConsumed;
    void* style = i < nStyles ? styles[i] : nullptr;
    // askedAny is needed because a null style is a valid first value and equals the initial
    // askedStyle.
    if (!askedAny || style != askedStyle) {
      askedAny = true;
      askedStyle = style;
      kashidas = c->AreKashidasEnabled(style);
    }
    if (!kashidas) record.Freeze();
    // Read after the freeze above, so the next letter sees this record's final state.
    if (joinsNext) kashidaAllowed = !record.IsFrozen();
  }
}
