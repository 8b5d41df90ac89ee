// Before shaping the composer asks the host which characters are exceptions
// (hidden, host glyphs, special spaces and tabs, automatic text), replaces
// automatic text by the host's text nested one embedding above the
// character, inserts the hyphen texts and records the clusters. While
// shaping, the engines let ProcessExceptions emit the exception glyphs.
#include <algorithm>

#include "composer/CalyraFont.h"
#include "composer/CalyraImpl.h"
#include "zuvari/ZuBidi.h"
#include "zuvari/ZuSubstitutionLog.h"
#include "zuvari/ZuUnicodeData.h"

namespace {

// Starting capacity for the host's text. The buffer grows for a longer text and keeps that size
// for the following characters.
constexpr int kAutoTextStart = 64;
constexpr int kMaxClusterLength = 255;

// A host answer outside the known kinds counts as none.
int CheckedKind(int kind) {
  // A plain range test, so None and IndentTab must stay the first and last kinds; one added behind
  // IndentTab would be treated as none.
  return kind >= kCalyraExceptionNone && kind <= kCalyraExceptionIndentTab ? kind
                                                                           : kCalyraExceptionNone;
}

// Collects clusters of two or more characters into a log's cluster list;
// the list holds 8-bit lengths, so a longer cluster is stored in pieces.
class ClusterGenerator {
 public:
  // Empties the log's cluster list at once, so the old clusters are gone even if nothing is added.
  // The log is not owned and must outlive this object.
  explicit ClusterGenerator(SubstitutionLog* log) : fLog(log) { fLog->ResizeClusters(0); }
  // A new start also ends the cluster before it. Call this with rising positions, then End with
  // the text length, or the last cluster is not recorded.
  int Start(int position) {
    int err = Close(position);
    fStart = position;
    return err;
  }
  int End(int count) {
    int err = Close(count);
    fStart = -1;
    return err;
  }

 private:
  int Close(int position) {
    if (fStart < 0) return 0;
    int start = fStart, length = position - start;
    // A single character is not recorded. A cluster of 300 becomes pieces of 255 and 45.
    while (length > 1) {
      int piece = std::min(length, kMaxClusterLength);
      if (piece < 2) break;
      if (int err = fLog->AppendCluster(start, static_cast<unsigned char>(piece))) return err;
      start += piece;
      length -= piece;
    }
    return 0;
  }

  SubstitutionLog* fLog;
  int fStart = -1;
};

bool StartsCluster(unsigned int ch) {
  // Characters in this range each start a cluster without a property query. Elsewhere only kind 3
  // joins the character before it, and a failed query counts as a start.
  if (ch >= 0x900 && ch <= 0xDFF) return true;
  int32_t kind = 1;
  int size = int(sizeof kind);
  if (ZuUDGetCharacterProperty(ch, ZuUDCharKind, &kind, &size) != kZuUDOK) return true;
  return kind != 3;
}

// Levels nested above the replaced character stay within a byte, with
// their direction.
uint8_t NestedLevel(int level) {
  // Past a byte, the highest level of the same parity is used, since the parity is the direction:
  // 256 becomes 254 and 257 becomes 255.
  if (level <= 255) return uint8_t(level);
  return uint8_t((level & 1) ? 255 : 254);
}

}  // namespace

// Rebuilds the log's clusters from the text alone. If characters 0, 1 and 3 of four start
// clusters, the one recorded is that at 1 with length 2. On an error the list may be partly
// filled.
int CalyraImpl::Clusterize(ZuVector<unsigned int>& text, SubstitutionLog& log) {
  ClusterGenerator clusters(&log);
  int n = text.Size();
  for (int i = 0; i < n; ++i)
    if (StartsCluster(text[i]))
      if (int err = clusters.Start(i)) return err;
  return clusters.End(n);
}

void CalyraImpl::CollectExceptionProcessing() {
  int n = fUnicodes.Size();
  if (fExceptionKinds.Resize(n) || fExceptionGlyphs.Resize(n) || fExceptionWidths.Resize(n)) {
    // All three arrays are emptied together; ProcessExceptions then finds every index out of range
    // and reports no exception.
    fExceptionKinds.Resize(0);
    fExceptionGlyphs.Resize(0);
    fExceptionWidths.Resize(0);
    Fail(kZuErrNoMemory);
    return;
  }
  for (int i = 0; i < n; ++i) {
    int glyph = 0;
    float width = 0;
    int kind = kCalyraExceptionNone;
    void* style = i < fStyles.Size() ? fStyles[i] : nullptr;
    if (fStyleClient)
      kind = CheckedKind(fStyleClient->GetCharException(style, fUnicodes[i], glyph, width));
    // This kind can only have come from the style client, so the pointer needs no second test
    // here.
    if (kind == kCalyraExceptionGlyphLateWidth) {
      // Positions are still the host's own here.
      width = fStyleClient->GetExceptionWidth(style, i);
      // With no width the host glyph is dropped, but the character keeps its entry and is emitted
      // as hidden.
      if (width == 0) kind = kCalyraExceptionHidden;
    }
    fExceptionKinds[i] = kind;
    fExceptionGlyphs[i] = glyph;
    fExceptionWidths[i] = width;
  }
}

void CalyraImpl::ExpandAutoText() {
  // Remembers where this call's log records begin; the styles and features are replayed from here
  // at the end.
  fSyncedLogSize = fLog.GetSubsSize();
  bool changed = false;
  if (CopyInto(fClusterLog.Clusters(), fLog.Clusters()) != 0) Fail(kZuErrNoMemory);
  if (fAutoTextBuffer.Size() < kAutoTextStart && fAutoTextBuffer.Resize(kAutoTextStart) != 0)
    Fail(kZuErrNoMemory);
  // Runs from the end to the front, so that inserting or removing at i does not move the positions
  // still to be visited, and inserted text is not visited again. For the same reason i is still a
  // valid index into fStyles, which stays unedited until the replay below.
  for (int i = fExceptionKinds.Size() - 1; i >= 0 && !Failed() && fStyleClient; --i) {
    if (fExceptionKinds[i] != kCalyraExceptionAutoText) continue;
    void* style = i < fStyles.Size() ? fStyles[i] : nullptr;
    int size = fAutoTextBuffer.Size();
    int len = fStyleClient->GetAutoText(style, i, fAutoTextBuffer.PeekArray(), size);
    // The answer is the full length, even when it exceeds the room offered: 100 against a room of
    // 64 enlarges the buffer to 100.
    if (len > size) {
      // Asked once more with room for the whole text; a second, larger
      // answer is cut to that room.
      if (fAutoTextBuffer.Resize(len) != 0) {
        Fail(kZuErrNoMemory);
        break;
      }
      size = len;
      len = fStyleClient->GetAutoText(style, i, fAutoTextBuffer.PeekArray(), size);
      if (len > size) len = size;
    }
    if (len < 0) {
      // No text: the character stays as it is.
      fExceptionKinds[i] = kCalyraExceptionNone;
      continue;
    }
    // Read before the entries at i are overwritten; it sets both the direction and the nesting of
    // the new text.
    uint8_t oldLevel = fLevels[i];
    if (len == 0) {
      // An empty text deletes the character. The log record comes first because it can fail; then
      // the five parallel arrays lose the same entry and stay equally long.
      if (fLog.RecordDelete(1, i) != 0) {
        Fail(kZuErrNoMemory);
        break;
      }
      fUnicodes.Remove(i, 1);
      fLevels.Remove(i, 1);
      fExceptionKinds.Remove(i, 1);
      fExceptionWidths.Remove(i, 1);
      fExceptionGlyphs.Remove(i, 1);
      changed = true;
      continue;
    }
    // Room for everything first, so that a failure changes nothing.
    int grown = fUnicodes.Size() + len - 1;
    if (fUnicodes.EnsureSpace(grown) || fLevels.EnsureSpace(grown) ||
        fExceptionKinds.EnsureSpace(grown) || fExceptionWidths.EnsureSpace(grown) ||
        fExceptionGlyphs.EnsureSpace(grown) || fAutoTextClasses.Resize(len) ||
        fAutoTextResolved.Resize(len) || fAutoTextLanguages.Resize(len)) {
      Fail(kZuErrNoMemory);
      break;
    }
    // A text of one character shifts no positions and needs no log record.
    if (len > 1) {
      if (fLog.RecordMultiple(len, i) != 0) {
        Fail(kZuErrNoMemory);
        break;
      }
      fUnicodes.Insert(0u, i, len - 1);
      fLevels.Insert(uint8_t(0), i, len - 1);
      fExceptionKinds.Insert(0, i, len - 1);
      fExceptionWidths.Insert(0.0f, i, len - 1);
      fExceptionGlyphs.Insert(0, i, len - 1);
    }
    // Each inserted character is asked about in turn with the style of the character it replaces,
    // so automatic text can itself contain tabs, hidden characters or host glyphs.
    for (int k = 0; k < len; ++k) {
      unsigned int c = fAutoTextBuffer[k];
      int glyph = -1;
      float width = 0;
      int kind = CheckedKind(fStyleClient->GetCharException(style, c, glyph, width));
      // Automatic text does not expand again.
      if (kind == kCalyraExceptionAutoText) kind = kCalyraExceptionNone;
      fExceptionGlyphs[i + k] = glyph;
      fExceptionWidths[i + k] = width;
      fExceptionKinds[i + k] = kind;
      fUnicodes[i + k] = c;
      uint16_t bidiClass = 1;
      int bytes = int(sizeof bidiClass);
      if (ZuUDGetCharacterProperty(c, fBidiClassProperty, &bidiClass, &bytes) != kZuUDOK)
        bidiClass = 1;
      fAutoTextClasses[k] = short(bidiClass);
    }
    unsigned short language = fStyleClient->GetStyleLanguage(style);
    for (int k = 0; k < len; ++k) fAutoTextLanguages[k] = language;
    for (int k = 0; k < len; ++k) fLevels[i + k] = 0;
    // Resolves the text as a small paragraph of its own, whose base direction is the parity of the
    // replaced character's level.
    ZuDSResolveDirections((oldLevel & 1) ? kZuDSRightToLeft : 0, fAutoTextClasses.PeekArray(),
                          fLevels.PeekArray() + i, fAutoTextResolved.PeekArray(), len,
                          fAutoTextLanguages.PeekArray(), fBidiAlgorithm);
    // An even amount, so adding it keeps each direction. For an old level of 1 it is 2, and
    // resolved levels 1 and 2 become 3 and 4; for an old level of 2 it is 4, and 0 becomes 4.
    int nest = (oldLevel & 0xFE) + 2;
    for (int k = 0; k < len; ++k) fLevels[i + k] = NestedLevel(fLevels[i + k] + nest);
    changed = true;
  }
  // The exception arrays were edited by hand for the records before this point. Only later ones
  // may be replayed over them, or the automatic text would be applied twice.
  int beforeHyphens = fLog.GetSubsSize();
  int startHyphen = 0, endHyphenAt = -1;
  if (!Failed()) {
    int n = fUnicodes.Size();
    if (AppendHyphenText()) {
      changed = true;
      startHyphen = fStartHyphen.Size() > 0 && n > 0 ? fStartHyphen.Size() : 0;
      // For ten characters and a start hyphen of one, the end hyphen begins at 11.
      endHyphenAt = n + startHyphen;
    }
    NormalizeInput();
    SyncExceptionProcessing(beforeHyphens);
    // Hyphen texts are logged as expansions of a neighbour; they are plain
    // characters, whatever that neighbour is.
    for (int i = 0; i < fExceptionKinds.Size(); ++i) {
      if (i < startHyphen || (endHyphenAt >= 0 && i >= endHyphenAt)) {
        fExceptionKinds[i] = kCalyraExceptionNone;
        fExceptionGlyphs[i] = 0;
        fExceptionWidths[i] = 0;
      }
    }
  }
  // Inserted or removed characters move positions, so the clusters are worked out afresh from the
  // new text.
  if (changed) {
    if (Clusterize(fUnicodes, fClusterLog) != 0) Fail(kZuErrNoMemory);
  } else if (CopyInto(fClusterLog.Clusters(), fLog.Clusters()) != 0) {
    Fail(kZuErrNoMemory);
  }
  int n = fStyles.Size();
  // The styles were left alone until now, so they replay all of this call's records, those for
  // automatic text included.
  ReplayArray(fStyles, n, fLog.MaxExtent(n, fSyncedLogSize), fSyncedLogSize);
  CalyraFeatureSet source;
  // The replay reads from a copy because fFeatures is also where its result goes.
  if (source.CopyFrom(fFeatures) != 0 || SyncFeatureSet(source, fFeatures, fSyncedLogSize) != 0)
    Fail(kZuErrNoMemory);
  // Moves the mark behind the records just applied, so that a later replay does not repeat them.
  fSyncedLogSize = fLog.GetSubsSize();
}

// Answers whether text was inserted. Each hyphen text takes the level of the character next to it
// and so runs in the same direction.
bool CalyraImpl::AppendHyphenText() {
  int n = fUnicodes.Size();
  // An empty line gets no hyphen text: there is no level to give it.
  if (n == 0) return false;
  bool inserted = false;
  int s = fStartHyphen.Size();
  if (s > 0) {
    // Logged as the first character growing into s + 1: a start text of two makes one character
    // three.
    if (fUnicodes.EnsureSpace(n + s) || fLevels.EnsureSpace(n + s) ||
        fLog.RecordMultiple(s + 1, 0) != 0) {
      Fail(kZuErrNoMemory);
      return false;
    }
    uint8_t level = fLevels[0];
    fUnicodes.Insert(0u, 0, s);
    for (int k = 0; k < s; ++k) fUnicodes[k] = fStartHyphen[k];
    fLevels.Insert(level, 0, s);
    n += s;
    inserted = true;
  }
  int m = fEndHyphen.Size();
  int k = 0;
  // Hyphens that the line already ends with are not doubled: a line ending in '-' with the end
  // text "-" gets nothing added.
  if (fUnicodes[n - 1] == '-')
    while (k < m && fEndHyphen[k] == '-') ++k;
  if (k == m) return inserted;
  uint8_t level = fLevels[n - 1];
  // A lone hyphen after a character of the Hebrew block is replaced by the maqaf, U+05BE.
  bool maqaf = m == 1 && fEndHyphen[0] == '-' && fUnicodes[n - 1] >= 0x590 &&
               fUnicodes[n - 1] <= 0x5FF;
  // From here n includes the start hyphen, so n - 1 is the last character of the line, and the
  // record lets it grow by the added ones.
  int added = maqaf ? 1 : m - k;
  if (fUnicodes.EnsureSpace(n + added) || fLevels.EnsureSpace(n + added) ||
      fLog.RecordMultiple(added + 1, n - 1) != 0) {
    Fail(kZuErrNoMemory);
    // The start text may already be in place, and the caller has to know of it despite the
    // failure.
    return inserted;
  }
  if (maqaf) {
    fUnicodes.Append(0x5BEu);
  } else {
    for (int j = k; j < m; ++j) fUnicodes.Append(fEndHyphen[j]);
  }
  fLevels.Append(level, added);
  return true;
}

// Brings the exception arrays in step with the log records from fromToken on. Glyphs and widths
// take part only if they are as long as the kinds, whose old size n describes all three.
void CalyraImpl::SyncExceptionProcessing(int fromToken) {
  int n = fExceptionKinds.Size();
  if (fromToken >= fLog.GetSubsSize()) return;
  int extent = fLog.MaxExtent(n, fromToken);
  if (fExceptionGlyphs.Size() == n) ReplayArray(fExceptionGlyphs, n, extent, fromToken);
  if (fExceptionWidths.Size() == n) ReplayArray(fExceptionWidths, n, extent, fromToken);
  ReplayArray(fExceptionKinds, n, extent, fromToken);
}

// True means the character needs no ordinary shaping now: either its glyph was appended, or
// waitForMainFont is set and nothing was. False leaves the character to the engine.
bool CalyraImpl::ProcessExceptions(int index, bool& wordSpace, bool& waitForMainFont) {
  wordSpace = false;
  waitForMainFont = false;
  if (index < 0 || index >= fExceptionKinds.Size() || !fRunFont) return false;
  int kind = fExceptionKinds[index];
  int glyph = index < fExceptionGlyphs.Size() ? fExceptionGlyphs[index] : 0;
  float width = index < fExceptionWidths.Size() ? fExceptionWidths[index] : 0;
  int space = fRunFont->GetSpaceGlyphID();
  switch (kind) {
    case kCalyraExceptionHidden:
      // A hidden character still gets a glyph, the space at width 0, so it keeps a place in the
      // output.
      AppendGlyph(space, 0, kCalyraCharHidden);
      return true;
    case kCalyraExceptionGlyph:
      AppendGlyph(glyph, kCalyraNaturalWidth, kCalyraCharNormal);
      return true;
    case kCalyraExceptionGlyphWidth:
    case kCalyraExceptionGlyphLateWidth:
      // Host glyphs belong to the main font.
      if (fCompIndex != 0) {
        // Nothing is appended in a sub-slice of another font; the caller has to come back to this
        // character with the main font.
        waitForMainFont = true;
        return true;
      }
      if (kind == kCalyraExceptionGlyphLateWidth && fStyleClient) {
        int hundredths = 0;
        // The index counts characters of the changed text, while the host knows its own positions,
        // so the saved log maps it back before the width is asked for.
        int p = fSavedLog.OutputToInput(index, hundredths, 0);
        void* style = index < fStyles.Size() ? fStyles[index] : nullptr;
        width = fStyleClient->GetExceptionWidth(style, p);
      }
      AppendGlyph(glyph, width, kCalyraCharNormal);
      return true;
    case kCalyraExceptionWordSpace:
      // Set even when the method then returns false for a font with an external engine, so the
      // caller still learns that this is a word space.
      wordSpace = true;
      if (fRunFont->ProbeBasicSupport(4, IZuFont::kSelJoiningForms) ==
          IZuFont::kSupportExternalEngine)
        return false;
      AppendGlyph(space, kCalyraNaturalWidth, kCalyraCharWordSpace);
      return true;
    case kCalyraExceptionFlushSpace:
      fHasFlushSpace = 1;
      AppendGlyph(space, kCalyraNaturalWidth, kCalyraCharFlushSpace);
      return true;
    case kCalyraExceptionTab:
      AppendGlyph(space, 0, kCalyraCharTab);
      return true;
    case kCalyraExceptionMarginTab:
      AppendGlyph(space, 0, kCalyraCharMarginTab);
      return true;
    case kCalyraExceptionIndentTab:
      AppendGlyph(space, 0, kCalyraCharIndentTab);
      return true;
    default:
      return false;
  }
}
