/*
 * Answers the library's font, layout, transcoding and settings requests from tables that a test
 * fills in, and keeps a log the test can check afterwards. A font operation logs its name first,
 * then turns the handle it was given into a record, and answers from that record or from a queue
 * of scripted answers. Instances, families, transcoders and code-page encodings are heap records
 * that stay in their lists after release, merely marked, so a second release can be recognised.
 * fLock covers the log, the handle lists and their counters as they change, while fonts, families
 * and answer queues are used without it and have to be set up before threads share the host.
 */
#include "ZuFakeHost.h"

#include <algorithm>
#include <cstring>

namespace zutest {

// Font handles are numbers, so that they stay valid while fonts are added.
namespace {
// Index 0 becomes 16 and index 2 becomes 48, so a valid font never has the null handle and a value
// between two steps can be told apart as foreign.
constexpr uintptr_t kFontHandleStep = 16;
// Does no range check: index -1 gives null, and an index past the last font gives a handle that
// FontOf later turns down.
ZuFontDict* HandleOfIndex(int index) {
  return reinterpret_cast<ZuFontDict*>(uintptr_t(index + 1) * kFontHandleStep);
}
// The reverse of HandleOfIndex: 48 gives 48 / 16 - 1 = 2, while null or 40 gives -1. It knows
// nothing of how many fonts exist, so the upper bound is left to the caller.
int IndexOfHandle(ZuFontDict* font) {
  uintptr_t value = reinterpret_cast<uintptr_t>(font);
  if (value == 0 || value % kFontHandleStep != 0) return -1;
  return int(value / kFontHandleStep) - 1;
}
// Marks a handle given back; false (and one misuse more) for a handle never
// handed out or given back before.
template <class H>
bool GiveBack(std::vector<H*>& handles, H* h, int& back, int& misuses) {
  // The search compares addresses only, and h is read just when it is in the list, so null or a
  // foreign pointer is counted without being followed. Callers hold fLock, as the list and both
  // counters are shared.
  if (std::find(handles.begin(), handles.end(), h) == handles.end() ||
      h->fDisposed) {
    ++misuses;
    return false;
  }
  // The record is marked and not erased or deleted. If its memory were freed here, a later record
  // could get the same address and a double release would pass as a valid one.
  h->fDisposed = true;
  ++back;
  return true;
}

// Whether a handle was handed out and is still held.
template <class H>
bool Held(const std::vector<H*>& handles, H* h, int& misuses) {
  // Same order as in GiveBack: membership first, then the flag, so an unknown pointer is never
  // followed. Needs fLock held by the caller.
  if (std::find(handles.begin(), handles.end(), h) == handles.end() ||
      h->fDisposed) {
    ++misuses;
    return false;
  }
  return true;
}
}  // namespace

// What a ZuFontInstance handle points to. The font is kept as an index, because a FakeFont pointer
// would go stale when fFonts grows.
struct FakeFontAccess::Instance {
  int fFont;
  float fMatrix[6];
  bool fDisposed = false;
};
// What a ZuFamily handle points to. Two requests for the same family make two records, so each of
// them has to be released.
struct FakeFontAccess::FamilyHandle {
  int fFamily;
  bool fDisposed = false;
};
// What a ZuTranscoder handle points to; like an instance it names its font by index.
struct FakeFontAccess::Transcoder {
  int fFont;
  ZuEncoding* fEncoding;
  bool fDisposed = false;
};
// Its address serves as the ZuEncoding handle of a code page, which is how ZuDisposeEncoding finds
// it again.
struct FakeFontAccess::CodePageEncoding {
  ZuCodePage fCodePage;
  bool fDisposed = false;
};

// Deletes released and unreleased records alike, since disposing only marks them. Handles are dead
// from here on.
FakeFontAccess::~FakeFontAccess() {
  for (Instance* i : fInstances) delete i;
  for (FamilyHandle* f : fFamilyHandles) delete f;
  for (Transcoder* t : fTranscoders) delete t;
  for (CodePageEncoding* e : fEncodings) delete e;
}

// Takes fLock itself, and std::mutex is not recursive, so an operation has to call this before it
// takes the lock. Being called first, it also logs calls that then fail.
void FakeFontAccess::Record(const char* op) {
  std::lock_guard<std::mutex> hold(fLock);
  fCalls.push_back(op);
}

int FakeFontAccess::Calls(const std::string& op) const {
  std::lock_guard<std::mutex> hold(fLock);
  return int(std::count(fCalls.begin(), fCalls.end(), op));
}

// Returns a copy made under the lock, so the caller can walk it while other threads go on
// recording.
std::vector<std::string> FakeFontAccess::CallLog() const {
  std::lock_guard<std::mutex> hold(fLock);
  return fCalls;
}

// Empties the names only; the handle counters, the misuse count and the recorded layout and
// transcode calls stay as they are.
void FakeFontAccess::ClearCalls() {
  std::lock_guard<std::mutex> hold(fLock);
  fCalls.clear();
}

// Stores a copy of the record, so later changes have to go through FontOf. Growing fFonts can move
// the records: handles survive that, pointers from FontOf do not.
ZuFontDict* FakeFontAccess::AddFont(const FakeFont& font) {
  fFonts.push_back(font);
  int index = int(fFonts.size()) - 1;
  // Families are joined by exact name. Adding fonts of families A, B, A gives A the indices 0 and
  // 2, and B the index 1.
  auto family = std::find_if(fFamilies.begin(), fFamilies.end(),
                             [&](const FakeFamily& f) {
                               return f.fName == font.fFamily;
                             });
  if (family == fFamilies.end()) {
    fFamilies.push_back({font.fFamily, {}});
    // push_back can reallocate and leaves the old end iterator invalid, so the new family is
    // looked up again.
    family = fFamilies.end() - 1;
  }
  family->fFonts.push_back(index);
  return HandleOfIndex(index);
}

ZuFontDict* FakeFontAccess::Font(int index) { return HandleOfIndex(index); }

// Null for a malformed handle or one past the last font. The pointer is good until fFonts next
// changes size.
FakeFont* FakeFontAccess::FontOf(ZuFontDict* font) {
  int index = IndexOfHandle(font);
  if (index < 0 || index >= int(fFonts.size())) return nullptr;
  return &fFonts[index];
}

// The addresses of 16 static bytes serve as identities: the same kind gives the same pointer on
// every host, and the bytes are never read. These handles are not in fEncodings, so passing one to
// ZuDisposeEncoding counts as a misuse.
ZuEncoding* FakeFontAccess::EncodingOfKind(int kind) {
  static char kinds[16];
  if (kind < 0 || kind >= 16) return nullptr;
  return reinterpret_cast<ZuEncoding*>(&kinds[kind]);
}

// Takes fLock, so it must not be called with the lock held. A null, unknown or released instance
// gives null and adds one misuse.
FakeFont* FakeFontAccess::InstanceFont(ZuFontInstance* instance) {
  std::lock_guard<std::mutex> hold(fLock);
  auto* i = reinterpret_cast<Instance*>(instance);
  if (!Held(fInstances, i, fMisuses)) return nullptr;
  // The index was valid when the instance was made; the check covers a fFonts that a test has
  // shortened since.
  return i->fFont < int(fFonts.size()) ? &fFonts[i->fFont] : nullptr;
}

ZuFontInstance* FakeFontAccess::ZuNewFontInstance(ZuFontDict* font,
                                                  const float* matrix, int,
                                                  ZuEncoding*, int) {
  Record("ZuNewFontInstance");
  if (!FontOf(font)) return nullptr;
  // Starts from the identity matrix, which stays when the caller passes no matrix. A matrix that
  // is passed must hold six floats.
  auto* i = new Instance{IndexOfHandle(font), {1, 0, 0, 1, 0, 0}};
  if (matrix) std::copy(matrix, matrix + 6, i->fMatrix);
  // Locked only now, because Record above takes the same lock. The list entry and the counter
  // change together, which keeps LiveInstances in step with the list.
  std::lock_guard<std::mutex> hold(fLock);
  fInstances.push_back(i);
  ++fInstancesOut;
  return reinterpret_cast<ZuFontInstance*>(i);
}

void FakeFontAccess::ZuDisposeFontInstance(ZuFontInstance* instance) {
  Record("ZuDisposeFontInstance");
  std::lock_guard<std::mutex> hold(fLock);
  GiveBack(fInstances, reinterpret_cast<Instance*>(instance), fInstancesBack,
           fMisuses);
}

ZuEncoding* FakeFontAccess::ZuGetEncoding(int kind) {
  Record("ZuGetEncoding");
  return EncodingOfKind(kind);
}

int FakeFontAccess::ZuGetGlyphWidth(ZuFontInstance* instance, int32_t glyph,
                                    float* width) {
  Record("ZuGetGlyphWidth");
  FakeFont* f = InstanceFont(instance);
  // Answers 1 without touching *width when the instance is dead or there is nowhere to write. A
  // glyph missing from fWidths is no error and gets the default width.
  if (!f || !width) return 1;
  auto it = f->fWidths.find(glyph);
  *width = it != f->fWidths.end() ? it->second : f->fDefaultWidth;
  return 0;
}

int FakeFontAccess::ZuGetGlyphBBox(ZuFontInstance* instance, int32_t glyph,
                                   ZuFloatRect* box) {
  Record("ZuGetGlyphBBox");
  FakeFont* f = InstanceFont(instance);
  if (!f || !box) return 1;
  // Without an entry the box is made from the font's metrics, giving 0, -0.8, 0.5, 0.2 with the
  // default record. It uses fDefaultWidth even when the glyph has its own entry in fWidths.
  auto it = f->fBoxes.find(glyph);
  *box = it != f->fBoxes.end() ? it->second
                               : ZuFloatRect{0, -f->fAscent, f->fDefaultWidth,
                                             f->fDescent};
  return 0;
}

// Works in two passes: the first adds up the room needed and may refuse the call, the second edits
// the array in place. An index in the script refers to the array as the earlier substitutions have
// left it.
int FakeFontAccess::RunSubsts(const FakeLayoutAnswer& answer,
                              ZuRealGlyphPoint* glyphs, int* count,
                              int* capacity, _t_ZuOTFeatureInfo* info) {
  // The count the substitutions need: the call is refused when they do not
  // fit, before anything changes.
  int needed = *count, peak = *count;
  // The highest count on the way matters, not the final one. With 3 glyphs and room for 4, a
  // multiple into 3 followed by a ligature of 3 runs 3, 5, 3, so the peak of 5 is refused although
  // the result would fit. A kDelete does not lower the sum.
  for (const FakeSubst& s : answer.fSubsts) {
    if (s.fKind == FakeSubst::kMultiple) needed += int(s.fGlyphs.size()) - 1;
    if (s.fKind == FakeSubst::kLigature) needed -= s.fComponents - 1;
    peak = std::max(peak, needed);
  }
  // Count and capacity both report the peak, so the caller can enlarge its arrays. The answer has
  // already left its queue by now, so a repeated call takes the next one.
  if (peak > *capacity) {
    *count = peak;
    *capacity = peak;
    return kZuOTArrayTooSmall;
  }
  ZuOTCallbacks* cb = info ? info->fCallbacks : nullptr;
  // Callbacks are optional: without them the glyphs change just the same and nothing is reported.
  auto report = [&](int index, int event, int n) {
    if (cb && cb->fSubstitutionProc)
      cb->fSubstitutionProc(cb->fClientData, index, event, n);
  };
  // The running glyph count; *count keeps its old value until all substitutions are done.
  int n = *count;
  for (const FakeSubst& s : answer.fSubsts) {
    // An index outside the array at that moment is skipped without an event, and the rest of the
    // script goes on.
    if (s.fIndex < 0 || s.fIndex >= n) continue;
    switch (s.fKind) {
      // Both kinds write alike and differ only in the event they report. An empty fGlyphs writes
      // glyph 0.
      case FakeSubst::kSingle:
      case FakeSubst::kSingleOther:
        glyphs[s.fIndex].fGlyphID = s.fGlyphs.empty() ? 0 : s.fGlyphs[0];
        report(s.fIndex,
               s.fKind == FakeSubst::kSingle ? kZuOTEventSingle
                                             : kZuOTEventSingleOther,
               1);
        break;
      case FakeSubst::kMultiple: {
        int k = int(s.fGlyphs.size());
        // An empty list changes nothing here; removing a glyph is left to kDelete.
        if (k < 1) break;
        // The tail has to move before the new glyphs are written over it, and memmove is used as
        // the ranges can overlap. With n = 4, index 1 and k = 3, glyphs 2 and 3 move to 4 and 5,
        // the new ones fill 1 to 3, and n becomes 6.
        std::memmove(glyphs + s.fIndex + k, glyphs + s.fIndex + 1,
                     sizeof(ZuRealGlyphPoint) * std::size_t(n - s.fIndex - 1));
        for (int j = 0; j < k; ++j)
          glyphs[s.fIndex + j] = {s.fGlyphs[j], 0, 0};
        n += k - 1;
        report(s.fIndex, kZuOTEventMultiple, k);
        break;
      }
      case FakeSubst::kDelete:
        // With n = 4 and index 1, glyphs 2 and 3 move down to 1 and 2. The event follows the move,
        // so its index then names the next glyph, if there is one.
        std::memmove(glyphs + s.fIndex, glyphs + s.fIndex + 1,
                     sizeof(ZuRealGlyphPoint) * std::size_t(n - s.fIndex - 1));
        --n;
        report(s.fIndex, kZuOTEventMultiple, 0);
        break;
      case FakeSubst::kLigature: {
        int k = s.fComponents;
        // A ligature needs at least two components, all inside the array; otherwise it is skipped
        // without an event.
        if (k < 2 || s.fIndex + k > n) break;
        // The events go out before the array shrinks, so their indices name the unjoined glyphs.
        // For index 2 and k = 4 they are start at 2 with 4, start at 3 and 4 with 0, and end at 5
        // with 4. For k = 2 only the first start and the end remain.
        report(s.fIndex, kZuOTEventLigatureStart, k);
        for (int j = 1; j < k - 1; ++j)
          report(s.fIndex + j, kZuOTEventLigatureStart, 0);
        report(s.fIndex + k - 1, kZuOTEventLigatureEnd, k);
        // Only the ID changes, so the ligature keeps the position of its first component. The
        // glyphs behind the last component then close up to it.
        glyphs[s.fIndex].fGlyphID = s.fGlyphs.empty() ? 0 : s.fGlyphs[0];
        std::memmove(glyphs + s.fIndex + 1, glyphs + s.fIndex + k,
                     sizeof(ZuRealGlyphPoint) * std::size_t(n - s.fIndex - k));
        n -= k - 1;
        break;
      }
    }
  }
  *count = n + answer.fCountDelta;
  // The scripted result is returned even though the glyphs have changed, so a script can pair an
  // error code with edited glyphs.
  return answer.fResult;
}

// Copies the arguments first, then picks one source for the answer: error 1 for unusable
// arguments, a scripted answer, the font's rules for substitution, or pair kerning for
// positioning. When none applies it answers 0 and leaves the glyphs alone.
int FakeFontAccess::ZuApplyOTFeatures(ZuFontInstance* instance,
                                      ZuRealGlyphPoint* glyphs, int* count,
                                      int* capacity, _t_ZuOTFeatureInfo* info,
                                      float* origin) {
  Record("ZuApplyOTFeatures");
  // Value-initialised, so a call without info or origin is recorded with zeros and empty lists.
  FakeLayoutCall call{};
  call.fInstance = instance;
  // The input has to be copied here, because the engine edits the same array in place further
  // down.
  if (glyphs && count && *count > 0) call.fGlyphsIn.assign(glyphs, glyphs + *count);
  call.fCapacity = capacity ? *capacity : 0;
  if (info) {
    call.fVersion = info->fVersion;
    call.fFlags = info->fFlags;
    if (info->fTags && info->fCount > 0)
      call.fTags.assign(info->fTags, info->fTags + info->fCount);
    call.fScript = info->fScriptTag ? info->fScriptTag : "";
    call.fLanguage = info->fLanguageTag ? info->fLanguageTag : "";
    call.fHasCallbacks = info->fCallbacks != nullptr;
    if (info->fChoices && info->fCount > 0)
      call.fChoices.assign(info->fChoices, info->fChoices + info->fCount);
    // A range is a pair of numbers per feature, hence twice fCount.
    if (info->fRanges && info->fCount > 0)
      call.fRanges.assign(info->fRanges, info->fRanges + 2 * info->fCount);
  }
  call.fHasOrigin = origin != nullptr;
  if (origin) {
    call.fOrigin[0] = origin[0];
    call.fOrigin[1] = origin[1];
  }
  FakeFont* font = InstanceFont(instance);
  int result = 0;
  // A rejected call takes no scripted answer, but it is still recorded, with result 1.
  if (!font || !glyphs || !count || !capacity) {
    result = 1;
  } else if ((!fLayoutAnswers.empty() &&
              (fAnswersOnlyWith == 0 ||
               std::find(call.fTags.begin(), call.fTags.end(), fAnswersOnlyWith) !=
                   call.fTags.end())) ||
             (origin && !fPositionAnswers.empty())) {
    // Calls with an origin use up fPositionAnswers before fLayoutAnswers. The fAnswersOnlyWith
    // test applies to fLayoutAnswers and does not hold back fPositionAnswers.
    std::deque<FakeLayoutAnswer>& answers =
        origin && !fPositionAnswers.empty() ? fPositionAnswers : fLayoutAnswers;
    // Copied before the pop, which destroys the queue's front element.
    FakeLayoutAnswer answer = answers.front();
    answers.pop_front();
    // A scripted refusal, given whether or not the arrays were large enough. With a count of 5 and
    // both needed values 0 it writes back 6 and 6; with only fNeededCapacity set to 9 it writes 6
    // and 9.
    if (answer.fResult == kZuOTArrayTooSmall) {
      *count = answer.fNeededCount ? answer.fNeededCount : *count + 1;
      *capacity = answer.fNeededCapacity ? answer.fNeededCapacity : *count;
      result = kZuOTArrayTooSmall;
    } else if (answer.fResult == kZuOTNoTable) {
      result = kZuOTNoTable;
    } else if (origin && info && (info->fFlags & kZuOTPosition)) {
      // Bounds the scripted lists below: a longer list is cut at the glyph count, and a shorter
      // one leaves the later glyphs untouched. The offsets replace fX and fY, while pair kerning
      // adds to them.
      int n = *count;
      for (size_t i = 0; i < answer.fOffsets.size() && int(i) < n; ++i) {
        glyphs[i].fX = answer.fOffsets[i].first;
        glyphs[i].fY = answer.fOffsets[i].second;
      }
      if (info->fChangeAttribs)
        for (size_t i = 0; i < answer.fChanges.size() && int(i) < n; ++i)
          info->fChangeAttribs[i] = answer.fChanges[i];
      if (info->fPlacements)
        for (size_t i = 0; i < answer.fPlacements.size() && int(i) < n; ++i) {
          // Two floats per glyph, x at 2i and y at 2i + 1, so the caller's array must hold twice
          // the glyph count.
          info->fPlacements[2 * i] = answer.fPlacements[i].first;
          info->fPlacements[2 * i + 1] = answer.fPlacements[i].second;
        }
      ZuOTCallbacks* cb = info->fCallbacks;
      for (int g : answer.fProcGlyphs) {
        // A recorded -1 means that there was no procedure, or that it left its result alone or
        // answered -1 itself.
        int r = -1;
        if (cb && cb->fPositioningProc) cb->fPositioningProc(cb->fClientData, g, &r);
        call.fProcResults.push_back(r);
      }
      if (answer.fReplaceFirstGlyph >= 0 && n > 0) glyphs[0].fGlyphID = answer.fReplaceFirstGlyph;
      if (answer.fReportCount > 0) *count = answer.fReportCount;
      result = answer.fResult;
    } else {
      result = RunSubsts(answer, glyphs, count, capacity, info);
    }
  } else if (!origin && info && (info->fFlags & kZuOTSubstitute) &&
             !font->fRules.empty()) {
    // Reached by substitution calls that took no scripted answer, so a scripted answer overrides
    // the font's rules for that call.
    result = ApplyFakeRules(font->fRules, glyphs, count, capacity, info);
  } else if (origin && info && (info->fFlags & kZuOTPosition)) {
    bool kern = false;
    for (ZuOTTag t : call.fTags) kern |= t == ZuMakeOTTag("kern");
    if (kern) {
      // The kern goes into the second glyph's x alone and is not carried on: with -0.1 for the
      // pair (1, 2), glyphs 1, 2, 1 shift only the middle one. With fewer than two glyphs the loop
      // does not run.
      for (int i = 0; i + 1 < *count; ++i) {
        auto it = font->fKerns.find({glyphs[i].fGlyphID, glyphs[i + 1].fGlyphID});
        if (it != font->fKerns.end()) glyphs[i + 1].fX += it->second;
      }
    }
  }
  call.fResult = result;
  // Locked only at the end: InstanceFont takes the same lock, and the callbacks above run without
  // it, so they may call the host themselves. Calls are therefore listed in the order they finish.
  std::lock_guard<std::mutex> hold(fLock);
  fLayoutCalls.push_back(std::move(call));
  return result;
}

bool FakeFontAccess::ZuGetICFBox(ZuFontDict* font, ZuFloatRect* box) {
  Record("ZuGetICFBox");
  FakeFont* f = FontOf(font);
  // Without a font, a place to write or an italic box, the base class decides the answer.
  if (!f || !box || !f->fHasICFBox) return IZuFontAccess::ZuGetICFBox(font, box);
  *box = f->fICFBox;
  return true;
}

int FakeFontAccess::ZuCharsToGlyphs(ZuFontDict* font, const char* bytes, int n,
                                    ZuEncoding*, int, ZuRealGlyphPoint* out,
                                    int* count) {
  Record("ZuCharsToGlyphs");
  FakeFont* f = FontOf(font);
  // Zero bytes with null arrays are accepted and give a count of 0.
  if (!f || !count || n < 0 || (n > 0 && (!bytes || !out))) return 1;
  // On entry *count is the room in the output. Too little room answers 6 and leaves *count as it
  // was, so the needed size is not reported back.
  if (n > *count) return 6;
  for (int i = 0; i < n; ++i) {
    auto it = f->fByteMap.find(uint8_t(bytes[i]));
    out[i] = {it != f->fByteMap.end() ? it->second : f->fNotDef, 0, 0};
  }
  *count = n;
  return 0;
}

int FakeFontAccess::ZuUnicodeToGlyphs(ZuFontDict* font,
                                      const uint32_t* codePoints, int n,
                                      ZuEncoding*, int, int32_t* glyphs,
                                      int* count) {
  Record("ZuUnicodeToGlyphs");
  FakeFont* f = FontOf(font);
  if (!f || !count || n < 0 || (n > 0 && (!codePoints || !glyphs))) return 1;
  if (n > *count) return 6;
  // A variation pair is looked up only when the input is exactly those two code points; inside a
  // longer run both are mapped one by one. The lookup comes before the failing code points are
  // checked, so a known pair succeeds even if one of the two is listed there.
  if (n == 2) {
    auto variant = f->fVariants.find({codePoints[0], codePoints[1]});
    if (variant != f->fVariants.end()) {
      glyphs[0] = variant->second;
      *count = 1;
      return 0;
    }
  }
  for (int i = 0; i < n; ++i) {
    // Stops at the first failing code point. Glyphs before it are already written, but *count is
    // unchanged.
    if (std::count(f->fFailingCodePoints.begin(), f->fFailingCodePoints.end(),
                   codePoints[i]))
      return 1;
    auto it = f->fCmap.find(codePoints[i]);
    glyphs[i] = it != f->fCmap.end() ? it->second : f->fNotDef;
  }
  *count = n;
  return 0;
}

int FakeFontAccess::ZuGlyphToChars(ZuTranscoder* transcoder, int32_t glyph,
                                   char* bytes, int* length, int) {
  Record("ZuGlyphToChars");
  auto* t = reinterpret_cast<Transcoder*>(transcoder);
  {
    std::lock_guard<std::mutex> hold(fLock);
    // After the lock is gone t can still be read, because records are freed only by the host's
    // destructor.
    if (!Held(fTranscoders, t, fMisuses)) return 1;
  }
  if (!bytes || !length || *length < 1) return 1;
  FakeFont* f = t->fFont < int(fFonts.size()) ? &fFonts[t->fFont] : nullptr;
  if (!f) return 1;
  // A reverse search in ascending byte order, so the lowest byte wins: if 65 and 97 both map to
  // the glyph, the answer is 65. An unmapped glyph answers 1.
  for (auto& [byte, g] : f->fByteMap) {
    if (g == glyph) {
      bytes[0] = char(byte);
      *length = 1;
      return 0;
    }
  }
  return 1;
}

int FakeFontAccess::ZuGetGlyphClasses(ZuFontDict* font, const int32_t* glyphs,
                                      int n, uint16_t* classes) {
  Record("ZuGetGlyphClasses");
  FakeFont* f = FontOf(font);
  // An unknown font gives the same answer as a font without the table, and classes is left
  // untouched.
  if (!f || !f->fHasGDEF) return kZuOTNoTable;
  for (int i = 0; i < n; ++i) {
    auto it = f->fGlyphClasses.find(glyphs[i]);
    classes[i] = it != f->fGlyphClasses.end() ? it->second : 1;
  }
  return 0;
}

// A family list is a token; its contents are the host's families.
ZuFamilyList* FakeFontAccess::ZuNewFamilyList() {
  Record("ZuNewFamilyList");
  std::lock_guard<std::mutex> hold(fLock);
  ++fListsOut;
  // The host's own address is the token, so all its lists compare equal and only the counters tell
  // how many are held.
  return reinterpret_cast<ZuFamilyList*>(this);
}

void FakeFontAccess::ZuDisposeFamilyList(ZuFamilyList* list) {
  Record("ZuDisposeFamilyList");
  std::lock_guard<std::mutex> hold(fLock);
  // As lists cannot be told apart, a release is accepted while more are out than back. One list
  // released twice counts one misuse at the second release.
  if (list != reinterpret_cast<ZuFamilyList*>(this) || fListsBack >= fListsOut)
    ++fMisuses;
  else
    ++fListsBack;
}

int FakeFontAccess::ZuGetNumFamilies(ZuFamilyList* list) {
  Record("ZuGetNumFamilies");
  return list ? int(fFamilies.size()) : 0;
}

ZuFamily* FakeFontAccess::ZuGetNthFamily(ZuFamilyList* list, int index) {
  Record("ZuGetNthFamily");
  if (!list || index < 0 || index >= int(fFamilies.size())) return nullptr;
  // A new record on each call, even for the same index; the caller owes one ZuDisposeFamily for
  // each.
  auto* h = new FamilyHandle{index};
  std::lock_guard<std::mutex> hold(fLock);
  fFamilyHandles.push_back(h);
  ++fFamiliesOut;
  return reinterpret_cast<ZuFamily*>(h);
}

void FakeFontAccess::ZuDisposeFamily(ZuFamily* family) {
  Record("ZuDisposeFamily");
  std::lock_guard<std::mutex> hold(fLock);
  GiveBack(fFamilyHandles, reinterpret_cast<FamilyHandle*>(family),
           fFamiliesBack, fMisuses);
}

int FakeFontAccess::ZuGetNumFonts(ZuFamily* family) {
  Record("ZuGetNumFonts");
  auto* h = reinterpret_cast<FamilyHandle*>(family);
  if (!h) return 0;
  // The record is read straight through the handle, so it has to be one from ZuGetNthFamily.
  return int(fFamilies[h->fFamily].fFonts.size());
}

ZuFontDict* FakeFontAccess::ZuGetNthFont(ZuFamily* family, int index) {
  Record("ZuGetNthFont");
  auto* h = reinterpret_cast<FamilyHandle*>(family);
  if (!h) return nullptr;
  const FakeFamily& f = fFamilies[h->fFamily];
  if (index < 0 || index >= int(f.fFonts.size())) return nullptr;
  // The index counts within the family: when the family holds fonts 0 and 2, index 1 gives the
  // handle of font 2, which is 48.
  return HandleOfIndex(f.fFonts[index]);
}

// The member pointers choose the name and the flag that declines it, so the four name operations
// share one set of checks. On false the buffer is untouched.
bool FakeFontAccess::GetName(ZuFontDict* font,
                             const std::string FakeFont::*name,
                             bool FakeFont::*declined, char* buffer, int size) {
  FakeFont* f = FontOf(font);
  if (!f || f->*declined || !buffer || size < 1) return false;
  const std::string& text = f->*name;
  // One byte is kept for the terminator. With size 5, "Regular" becomes "Regu", and the answer is
  // still true.
  std::size_t n = std::min(text.size(), std::size_t(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
  return true;
}

bool FakeFontAccess::ZuGetFamilyName(ZuFontDict* font, char* buffer, int size) {
  Record("ZuGetFamilyName");
  return GetName(font, &FakeFont::fFamily, &FakeFont::fNoFamilyName, buffer,
                 size);
}
bool FakeFontAccess::ZuGetFontName(ZuFontDict* font, char* buffer, int size) {
  Record("ZuGetFontName");
  return GetName(font, &FakeFont::fName, &FakeFont::fNoFontName, buffer, size);
}
bool FakeFontAccess::ZuGetFullName(ZuFontDict* font, char* buffer, int size) {
  Record("ZuGetFullName");
  return GetName(font, &FakeFont::fFullName, &FakeFont::fNoFullName, buffer,
                 size);
}
bool FakeFontAccess::ZuGetStyleName(ZuFontDict* font, char* buffer, int size) {
  Record("ZuGetStyleName");
  return GetName(font, &FakeFont::fStyle, &FakeFont::fNoStyleName, buffer,
                 size);
}

ZuScriptCode FakeFontAccess::ZuGetFontScript(ZuFontDict* font) {
  Record("ZuGetFontScript");
  FakeFont* f = FontOf(font);
  return f ? f->fScript : kZuScriptNone;
}

int16_t FakeFontAccess::ZuGetFontPlatform(ZuFontDict* font) {
  Record("ZuGetFontPlatform");
  FakeFont* f = FontOf(font);
  return f ? f->fPlatform : 0;
}

int FakeFontAccess::ZuGetNumCodePages(ZuFontDict* font) {
  Record("ZuGetNumCodePages");
  FakeFont* f = FontOf(font);
  return f ? int(f->fCodePages.size()) : 0;
}

ZuCodePage FakeFontAccess::ZuGetNthCodePage(ZuFontDict* font, int index) {
  Record("ZuGetNthCodePage");
  FakeFont* f = FontOf(font);
  if (!f || index < 0 || index >= int(f->fCodePages.size())) return 0;
  return f->fCodePages[index];
}

int32_t FakeFontAccess::ZuGetNotDefGlyph(ZuFontDict* font) {
  Record("ZuGetNotDefGlyph");
  FakeFont* f = FontOf(font);
  return f ? f->fNotDef : 0;
}

namespace {
// Null is treated differently in the two arguments: a null script fails a feature that names one,
// while a null language matches whatever the feature names. An empty field in the feature matches
// all requests.
bool Matches(const FakeFeature& f, const char* script, const char* language) {
  if (!f.fScript.empty() && (!script || f.fScript != script)) return false;
  if (language && !f.fLanguage.empty() && f.fLanguage != language) return false;
  return true;
}
}  // namespace

bool FakeFontAccess::ZuHasOTFeature(ZuFontDict* font, ZuOTTag feature,
                                    const char* script, const char* language) {
  Record("ZuHasOTFeature");
  FakeFont* f = FontOf(font);
  if (!f) return false;
  for (const FakeFeature& ff : f->fFeatures)
    if (ff.fTag == feature && Matches(ff, script, language)) return true;
  return false;
}

int FakeFontAccess::ZuGetOTFeatures(ZuFontDict* font, int, ZuOTTag* tags,
                                    int* count, const char* script,
                                    const char* language) {
  Record("ZuGetOTFeatures");
  FakeFont* f = FontOf(font);
  // A null tags asks only for the total. Otherwise *count is the room on entry and the number
  // written on return.
  if (!f || !count) return 1;
  std::vector<ZuOTTag> found;
  // A tag listed for several scripts or languages is given once, at its first place in the table.
  for (const FakeFeature& ff : f->fFeatures)
    if (Matches(ff, script, language) &&
        std::find(found.begin(), found.end(), ff.fTag) == found.end())
      found.push_back(ff.fTag);
  if (tags) {
    // Too little room shortens the list and still answers 0: with 5 tags found and room for 3, 3
    // are written. A negative *count is treated as no room.
    int n = std::min(*count, int(found.size()));
    std::copy(found.begin(), found.begin() + std::max(n, 0), tags);
    *count = std::max(n, 0);
  } else {
    *count = int(found.size());
  }
  return 0;
}

int FakeFontAccess::ZuGetFontMetrics(ZuFontDict* font, float* ascent,
                                     float* descent, float* leading) {
  Record("ZuGetFontMetrics");
  FakeFont* f = FontOf(font);
  if (!f) return 1;
  // The three outputs are independent; a null one is skipped.
  if (ascent) *ascent = f->fAscent;
  if (descent) *descent = f->fDescent;
  if (leading) *leading = f->fLeading;
  return 0;
}

ZuTranscoder* FakeFontAccess::ZuNewTranscoder(ZuFontDict* font,
                                              ZuEncoding* encoding) {
  Record("ZuNewTranscoder");
  if (!FontOf(font) || FontOf(font)->fNoTranscoder) return nullptr;
  auto* t = new Transcoder{IndexOfHandle(font), encoding};
  std::lock_guard<std::mutex> hold(fLock);
  fTranscoders.push_back(t);
  ++fTranscodersOut;
  return reinterpret_cast<ZuTranscoder*>(t);
}

void FakeFontAccess::ZuDisposeTranscoder(ZuTranscoder* transcoder) {
  Record("ZuDisposeTranscoder");
  std::lock_guard<std::mutex> hold(fLock);
  GiveBack(fTranscoders, reinterpret_cast<Transcoder*>(transcoder),
           fTranscodersBack, fMisuses);
}

// Code units below 256 stand for themselves; others become '?'.
int FakeFontAccess::ZuTranscode(ZuTranscoder* transcoder, const void* source,
                                int* sourceBytes, ZuEncoding* sourceEncoding,
                                void* destination, int* capacity, int* written,
                                int flags) {
  Record("ZuTranscode");
  if (!transcoder || !source || !sourceBytes || !destination || !capacity ||
      !written)
    return 1;
  {
    std::lock_guard<std::mutex> hold(fLock);
    if (!Held(fTranscoders, reinterpret_cast<Transcoder*>(transcoder),
              fMisuses))
      return 1;
    // The source is copied before any conversion, with a negative length taken as empty. The
    // capacity is recorded as the caller gave it.
    const auto* in = static_cast<const uint8_t*>(source);
    fTranscodeCalls.push_back({std::vector<uint8_t>(in, in + std::max(0, *sourceBytes)),
                               sourceEncoding, *capacity, flags});
  }
  // A scripted answer replaces the conversion whatever the flags say. The copy stays within the
  // capacity, but fWritten can report another number than was copied.
  if (!fTranscodeAnswers.empty()) {
    FakeTranscodeAnswer a = fTranscodeAnswers.front();
    fTranscodeAnswers.pop_front();
    int n = std::min(int(a.fOutput.size()), std::max(0, *capacity));
    std::copy(a.fOutput.begin(), a.fOutput.begin() + n,
              static_cast<uint8_t*>(destination));
    *written = a.fWritten != -1 ? a.fWritten : n;
    // A negative fConsumed leaves *sourceBytes alone, which reports the whole source as consumed.
    if (a.fConsumed >= 0) *sourceBytes = a.fConsumed;
    return a.fResult;
  }
  if (flags & 32) {  // bytes to UTF-16
    const auto* in = static_cast<const uint8_t*>(source);
    auto* out = static_cast<uint16_t*>(destination);
    // Capacity is in bytes and a unit takes two. With 5 source bytes and a capacity of 6, 3 units
    // are written, *written is 6, and the answer is 10 because source is left over.
    int n = std::min(*sourceBytes, *capacity / 2);
    for (int i = 0; i < n; ++i) out[i] = in[i];
    *written = n * 2;
    return n < *sourceBytes ? 10 : 0;
  }
  const auto* in = static_cast<const uint16_t*>(source);
  auto* out = static_cast<uint8_t*>(destination);
  // Here the source counts in units of two bytes, and an odd last byte is ignored. 6 source bytes
  // with a capacity of 2 give 2 bytes and the answer 10.
  int n = std::min(*sourceBytes / 2, *capacity);
  for (int i = 0; i < n; ++i) out[i] = in[i] < 256 ? uint8_t(in[i]) : '?';
  *written = n;
  return n < *sourceBytes / 2 ? 10 : 0;
}

ZuEncoding* FakeFontAccess::ZuNewCodePageEncoding(ZuCodePage codePage) {
  Record("ZuNewCodePageEncoding");
  // The refused call is logged, but no handle goes out and the counters stay.
  if (fNoCodePageEncodings) return nullptr;
  auto* e = new CodePageEncoding{codePage};
  std::lock_guard<std::mutex> hold(fLock);
  fEncodings.push_back(e);
  ++fEncodingsOut;
  return reinterpret_cast<ZuEncoding*>(e);
}

void FakeFontAccess::ZuDisposeEncoding(ZuEncoding* encoding) {
  Record("ZuDisposeEncoding");
  std::lock_guard<std::mutex> hold(fLock);
  GiveBack(fEncodings, reinterpret_cast<CodePageEncoding*>(encoding),
           fEncodingsBack, fMisuses);
}

int FakeFontAccess::ZuGetNumGlyphs(ZuFontDict* font) {
  Record("ZuGetNumGlyphs");
  FakeFont* f = FontOf(font);
  return f ? f->fNumGlyphs : 0;
}

// --- FakeClientSettings ------------------------------------------------------

void FakeClientSettings::SetAnswer(int classCode, int code, Answer answer) {
  // A later answer for the same class and code replaces the earlier one, and it stays in force for
  // repeated requests.
  std::lock_guard<std::mutex> hold(fLock);
  fAnswers[{classCode, code}] = std::move(answer);
}

void FakeClientSettings::SetBytes(int classCode, int code, int result,
                                  std::vector<uint8_t> bytes) {
  // The function holds its own copy of the bytes, so it can answer again after the caller's vector
  // is gone.
  SetAnswer(classCode, code, [result, bytes](void* buffer, int size) {
    // The shorter of the two lengths is copied and a negative size counts as 0. The result is
    // returned as given, even when the bytes were cut.
    std::memcpy(buffer, bytes.data(),
                std::min(bytes.size(), std::size_t(size > 0 ? size : 0)));
    return result;
  });
}

int FakeClientSettings::GetClientData(int classCode, int code, void* buffer,
                                      int size) {
  Answer answer;
  {
    std::lock_guard<std::mutex> hold(fLock);
    Request r{classCode, code, size, {}};
    // Keeps what the caller had put in the buffer, since the answer may overwrite it.
    if (buffer && size > 0) {
      const auto* b = static_cast<const uint8_t*>(buffer);
      r.fBufferBefore.assign(b, b + size);
    }
    fRequests.push_back(std::move(r));
    auto it = fAnswers.find({classCode, code});
    // The request is already recorded here, so unscripted requests show up in Requests and Count
    // as well.
    if (it == fAnswers.end()) return 0;
    answer = it->second;
  }
  // Runs a copy of the answer after the lock is released. The answer may thus call SetAnswer or
  // Count without a deadlock, and replacing it meanwhile does no harm to the running copy.
  return answer(buffer, size);
}

std::vector<FakeClientSettings::Request> FakeClientSettings::Requests() const {
  std::lock_guard<std::mutex> hold(fLock);
  return fRequests;
}

int FakeClientSettings::Count(int classCode, int code) const {
  std::lock_guard<std::mutex> hold(fLock);
  return int(std::count_if(fRequests.begin(), fRequests.end(),
                           [&](const Request& r) {
                             return r.fClass == classCode && r.fCode == code;
                           }));
}

// --- Components -------------------------------------------------------------

FakeFontCache::~FakeFontCache() {
  // The counter belongs to the test and has to outlive the component.
  if (fDestroyed) ++*fDestroyed;
}

FakeCalyraPool::~FakeCalyraPool() {
  if (fDestroyed) ++*fDestroyed;
}

FakeFontInfo::~FakeFontInfo() {
  if (fDestroyed) ++*fDestroyed;
}

ZuScriptCode FakeFontInfo::GetWritingScript(ZuFontDict* font) {
  // Uses find because operator[] would add a record for a font that was merely asked about.
  auto it = fFacts.find(font);
  return it != fFacts.end() ? it->second.fScript : Facts{}.fScript;
}

ZuAccessTechnology FakeFontInfo::GetAccessTechnology(ZuFontDict* font) {
  auto it = fFacts.find(font);
  return it != fFacts.end() ? it->second.fTech : Facts{}.fTech;
}

ZuCodePage FakeFontInfo::GetCodePage(ZuFontDict* font) {
  auto it = fFacts.find(font);
  return it != fFacts.end() ? it->second.fCodePage : Facts{}.fCodePage;
}

ZuFontDict* FakeFontInfo::GetComplementaryFont(ZuFontDict* font) {
  auto it = fFacts.find(font);
  return it != fFacts.end() ? it->second.fComplementary : nullptr;
}

void FakeFontInfo::SetComplementaryFont(ZuFontDict* font, ZuFontDict* other) {
  // Creates the record if there is none. Its other facts then hold the defaults, so the other
  // queries answer as before.
  fFacts[font].fComplementary = other;
}

bool FakeFontInfo::CheckScriptSupport(ZuFontDict* font, short script) {
  auto it = fScripts.find(font);
  // An entry overrides the writing script, and an empty set means that no script is supported.
  if (it != fScripts.end()) return it->second.count(script) != 0;
  return GetWritingScript(font) == script;
}

ZuFontDict* FakeFontInfo::GetDefaultFont(short script) {
  auto it = fDefaultFonts.find(script);
  return it != fDefaultFonts.end() ? it->second : nullptr;
}

bool FakeFontInfo::CheckCodePageSupport(ZuFontDict* font, int codePage) {
  // A font without a record has code page -1, so it matches no other number.
  return GetCodePage(font) == codePage;
}

short FakeFontInfo::RemoveWindowsLanguageSuffix(short script, const char* name,
                                                char* out, int outSize, char) {
  if (out && outSize > 0 && name) {
    // Nothing is stripped: the name is copied as it is, cut to leave room for the terminator. With
    // outSize 4, "Sample" becomes "Sam".
    std::size_t n = std::min(std::strlen(name), std::size_t(outSize - 1));
    std::memcpy(out, name, n);
    out[n] = 0;
  }
  return script;
}

}  // namespace zutest
