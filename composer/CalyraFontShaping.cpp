// The font operations that work on a composer's run: the library's
// ligature matcher, the feature application of the base and OpenType
// classes, joining forms, and the OpenType class's feature lists.
#include "composer/CalyraFontOT.h"

#include <algorithm>
#include <cstring>

#include "composer/CalyraFeatureSet.h"
#include "composer/CalyraImpl.h"
#include "composer/CalyraScript.h"
#include "zuvari/ZuMultiProcessing.h"
#include "zuvari/ZuSubstitutionLog.h"

namespace {

const ZuOTTag kCcmp = ZuMakeOTTag("ccmp"), kRlig = ZuMakeOTTag("rlig"),
              kLiga = ZuMakeOTTag("liga"), kDlig = ZuMakeOTTag("dlig");

// A feature's range clipped to the run [start, end).
void Clip(const CalyraFeature& f, int start, int end, int& first, int& last) {
  first = f.fFirst > start ? f.fFirst : start;
  last = f.fLast < end ? f.fLast : end - 1;
}

// The record index of the first record whose first glyph is g, or -1.
int FindFirstRecord(const int* table, int count, int g) {
  int lo = 0, hi = count - 1, found = -1;
  while (lo <= hi) {
    int mid = lo + (hi - lo) / 2;
    int first = table[mid * kZuLigRecordWords + 1];
    if (first < g) {
      lo = mid + 1;
    } else {
      if (first == g) found = mid;
      hi = mid - 1;
    }
  }
  return found;
}

// Replays the log records from firstToken over one attribute byte per
// glyph (0x1 connected, 0x2 mark), and gives each ligature record the number
// of marks that end it.
void UpdateTermDiacs(ZuVector<uint8_t>& bytes, int count, SubstitutionLog& log,
                     int firstToken) {
  if (bytes.Resize(count) != 0) return;
  SubstitutionLogIterator it(&log, firstToken);
  while (it.GetRecord()) {
    int op = it.Operation();
    if (op == kSLMultiple || op == kSLMultipleWithEnd) {
      int target = it.GetTarget(), n = it.Count();
      if (target < 0 || target >= bytes.Size() || n < 1) continue;
      if (n > 1 && bytes.Insert(bytes[target], target + 1, n - 1) != 0) return;
    } else if (op == kSLLigature) {
      int n = it.Count();
      int first = it.GetNthComp(0);
      if (n < 2 || first < 0 || first >= bytes.Size()) continue;
      int terminal = 0;
      bool ok = true;
      for (int c = 1; c < n && ok; ++c) {
        int p = it.GetNthComp(c);
        if (p <= first || p >= bytes.Size()) {
          ok = false;
          break;
        }
        if (!(bytes[p] & 0x2)) {
          terminal = 0;
          bytes[first] = uint8_t(bytes[first] & ~0x2);
        } else {
          ++terminal;
        }
      }
      if (!ok) continue;
      for (int c = n - 1; c >= 1; --c) bytes.Remove(it.GetNthComp(c), 1);
      if (terminal) it.UpdateTermDiacs(terminal);
    }
  }
}

// Strikes and log as they were before a layout call, to put back when the
// call cannot be recorded.
struct LayoutSnapshot {
  ZuVector<ZuRealGlyphPoint> fStrikes;
  int fLogSize = 0;
  int fLogOutput = 0;

  bool Take(CalyraImpl* impl, SubstitutionLog& log) {
    fLogSize = log.GetSubsSize();
    fLogOutput = log.GetOutputCount();
    int n = impl->GetNumStrikes();
    if (fStrikes.Resize(n) != 0) return false;
    if (n > 0) std::memcpy(fStrikes.PeekArray(), impl->GetStrikes(), sizeof(ZuRealGlyphPoint) * n);
    return true;
  }
  void Restore(CalyraImpl* impl, SubstitutionLog& log) {
    int n = fStrikes.Size();
    if (impl->ResizeOutput(n) == 0 && n > 0)
      std::memcpy(impl->GetStrikes(), fStrikes.PeekArray(), sizeof(ZuRealGlyphPoint) * n);
    log.ResizeSubs(fLogSize);
    log.SetOutputCount(fLogOutput);
  }
};

// A host that keeps answering "too small" gets this many tries.
constexpr int kLayoutTries = 4;

}  // namespace

int CalyraFont::ApplyLigatures(int type, CalyraImpl* impl, CalyraFeatureSet& features,
                               int first, int last) {
  if (!impl) return 0;
  int count = 0;
  const int* table = GetLigTable(type, impl->CurrentScript(), impl->CurrentLanguage(), count);
  if (!table || count <= 0) return 0;
  SubstitutionLog& log = impl->GetLog();
  ZuVector<ZuRealGlyphPoint>& strikes = impl->GetStrikesVector();
  int logSize = log.GetSubsSize();
  int shapingStart = impl->GetLogSizeBeforeShaping();
  int lowest = table[1];
  int highest = table[(count - 1) * kZuLigRecordWords + 1];
  int delta = 0;
  if (first < 0) first = 0;
  for (int i = first; i <= last + delta && i < strikes.Size(); ++i) {
    int end = std::min(last + delta, strikes.Size() - 1);
    int g = strikes[i].fGlyphID;
    if (g < lowest || g > highest) continue;
    int r = FindFirstRecord(table, count, g);
    if (r < 0) continue;
    for (; r < count; ++r) {
      const int* rec = table + r * kZuLigRecordWords;
      int n = rec[0];
      if (rec[1] != g || n == 0) break;
      // Only records that fit their eight words can be read.
      if (n < 2 || n > kZuLigRecordWords - 3) continue;
      bool skipMarks = rec[2] != 0;
      int positions[5] = {i};
      int terminal = 0, j = i + 1;
      bool matched = true;
      for (int c = 1; c < n && matched; ++c) {
        if (skipMarks) {
          while (j <= end && IsMark(strikes[j].fGlyphID)) ++j;
        } else if (j <= end) {
          terminal = IsMark(strikes[j].fGlyphID) ? terminal + 1 : 0;
        }
        matched = j <= end && strikes[j].fGlyphID == rec[2 + c];
        if (matched) positions[c] = j++;
      }
      if (!matched) continue;
      int ligature = rec[n + 2];
      if (IsMark(ligature)) {
        int h0 = 0, h1 = 0;
        int in0 = log.OutputToInput(positions[0], h0, shapingStart);
        int in1 = log.OutputToInput(positions[n - 1], h1, shapingStart);
        if (in1 - in0 >= n) break;
      }
      if (terminal > 7 || terminal >= n) terminal = 0;
      log.StartLigature(n, terminal);
      for (int c = 0; c < n; ++c) log.LigatureComponent(positions[c]);
      // A ligature the log refuses is not formed: log and strikes stay in step.
      if (log.EndLigature(n, terminal) != 0) break;
      strikes[i].fGlyphID = ligature;
      for (int c = n - 1; c >= 1; --c) strikes.Remove(positions[c], 1);
      delta -= n - 1;
      break;
    }
  }
  if (delta != 0) {
    CalyraFeatureSet source;
    if (source.CopyFrom(features) == 0) impl->SyncFeatureSet(source, features, logSize);
  }
  return delta;
}

void CalyraFont::ApplyFeatures(CalyraImpl* impl, CalyraFeatureSet& features,
                               SubstitutionLog& log) {
  if (!impl) return;
  int start = impl->CurrentRunStart();
  int end = start + impl->CurrentRunCount();
  // The set may be replaced while it is walked: index it and read its count
  // again each time.
  for (int k = 0; k < features.Count(); ++k) {
    CalyraFeature f = features[k];
    int first, last;
    Clip(f, start, end, first, last);
    int change = 0;
    if (f.fTag == kCcmp)
      change = ApplyCCMP(impl, log, first, last);
    else if (f.fTag == kRlig)
      change = ApplyLigatures(kZuLigRequired, impl, features, first, last);
    else if (f.fTag == kLiga)
      change = ApplyLigatures(kZuLigStandard, impl, features, first, last);
    else if (f.fTag == kDlig)
      change = ApplyLigatures(kZuLigDiscretionary, impl, features, first, last);
    end += change;
  }
}

int CalyraFont::CommitCursivity(CalyraImpl* impl) {
  if (!impl) return 0;
  int start = impl->CurrentRunStart();
  int end = start + impl->CurrentRunCount();
  ZuVector<int>& forms = impl->GetShapingBuffer();
  ZuVector<JustificationData>& records = impl->GetJustificationDataVector();
  ZuRealGlyphPoint* strikes = impl->GetStrikes();
  int n = impl->GetNumStrikes();
  for (int i = start; i < end && i < n; ++i) {
    if (i - start >= forms.Size()) break;
    int form = forms[i - start];
    if (form == 0) continue;
    if (i < records.Size() && records[i].IsCursivityOverridden()) {
      // A form the override table lacks leaves the glyph as it is.
      CodeInfo* info = GetCodeInfo(impl->GetUnicode(i));
      int g = info ? GetCursivityOverride(info->GetGlyphCursivityOverride(), form) : -1;
      if (g != -1) strikes[i].fGlyphID = g;
    } else if (form < 5) {
      int g = GetGlyphInfo(strikes[i].fGlyphID)->GetAllographID(form);
      if (g != -1) strikes[i].fGlyphID = g;
    }
  }
  return 0;
}

int CalyraFontOT::SubstituteInRun(CalyraImpl* impl, SubstitutionLog& log, const int* tags,
                                  const int* choices, const int* ranges, int used,
                                  ZuOTSubstitutionProc proc, bool undoFailure, int& oldCount,
                                  int& oldLogSize) {
  IZuFontAccess* access = Access();
  oldCount = impl->GetNumStrikes();
  oldLogSize = log.GetSubsSize();
  if (!access || !fInstance) return kZuOTNoTable;
  LayoutSnapshot before;
  if (!before.Take(impl, log)) return -1;
  ZuOTCallbacks callbacks{proc, nullptr, &log, 0};
  IZuScript* engine = impl->CurrentScriptObj();
  const char* scriptTag = engine ? engine->GetOTScriptTag() : GetScriptTag(impl->CurrentScript());
  const char* languageTag = GetLanguageTag(impl->CurrentLanguage());

  int count = oldCount, result = 1;
  for (int attempt = 0; attempt < kLayoutTries; ++attempt) {
    count = oldCount;
    int capacity = impl->AllocatedOutput();
    ZuVector<uint8_t>& attribs = impl->GetTempChangeAttribs(capacity);
    if (attribs.Size() < capacity) return -1;
    _t_ZuOTFeatureInfo info;
    std::memset(&info, 0, sizeof info);
    info.fVersion = kZuOTFeatureInfoVersion;
    info.fFlags = kZuOTSubstitute;
    info.fTags = reinterpret_cast<const ZuOTTag*>(tags);
    info.fCount = used;
    info.fChoices = choices;
    info.fChangeAttribs = attribs.PeekArray();
    info.fRanges = ranges;
    info.fScriptTag = scriptTag;
    info.fLanguageTag = languageTag;
    info.fCallbacks = &callbacks;
    result = access->ZuApplyOTFeatures(fInstance, impl->GetStrikes(), &count, &capacity,
                                       &info, nullptr);
    if (result != kZuOTArrayTooSmall) break;
    // The host changed nothing: keep the input count, make the room it
    // asks for and call again.
    int room = std::max(capacity, count);
    if (room <= impl->AllocatedOutput() || impl->EnsureSpaceForOutput(room) != 0) break;
  }
  impl->NoteLayoutResult(result);
  if (result == kZuOTArrayTooSmall || result == kZuOTNoTable) return result;
  if (count < 0 || count > impl->AllocatedOutput() || (result != kZuOTOk && undoFailure)) {
    before.Restore(impl, log);
    return result == kZuOTOk ? -1 : result;
  }
  impl->ResizeOutput(count);
  if (result != kZuOTOk) return result;
  // Every substitution that changes the count must be in the log; a record
  // it refused (a ligature of more components than it holds) leaves it out
  // of step with the strikes, and the call counts as failed.
  if (log.GetOutputCount() - before.fLogOutput != count - oldCount) {
    before.Restore(impl, log);
    return -1;
  }
  return kZuOTOk;
}

void CalyraFontOT::ApplyFeatures(CalyraImpl* impl, CalyraFeatureSet& features,
                                 SubstitutionLog& log) {
  IZuFontAccess* access = Access();
  if (!impl || !fInstance || !access) return;
  int start = impl->CurrentRunStart();
  int end = start + impl->CurrentRunCount();
  short script = impl->CurrentScript();
  bool emuRlig = ProbeBasicSupport(script, kSelRequiredLigatures) == kSupportEmulated;
  bool emuLiga = ProbeBasicSupport(script, kSelStandardLigatures) == kSupportEmulated;
  bool emuDlig = ProbeBasicSupport(script, kSelDiscretionaryLigatures) == kSupportEmulated;
  bool emuCcmp = ProbeBasicSupport(script, kSelComposition) == kSupportEmulated;

  // The library's ligatures first, where the font has none.
  for (int k = 0; k < features.Count(); ++k) {
    CalyraFeature f = features[k];
    int first, last;
    Clip(f, start, end, first, last);
    int change = 0;
    if (f.fTag == kCcmp && emuCcmp)
      change = CalyraFont::ApplyCCMP(impl, log, first, last);
    else if (f.fTag == kRlig && emuRlig)
      change = CalyraFont::ApplyLigatures(kZuLigRequired, impl, features, first, last);
    else if (f.fTag == kLiga && emuLiga)
      change = CalyraFont::ApplyLigatures(kZuLigStandard, impl, features, first, last);
    else if (f.fTag == kDlig && emuDlig)
      change = CalyraFont::ApplyLigatures(kZuLigDiscretionary, impl, features, first, last);
    end += change;
  }

  int nf = features.Count();
  ZuVector<int>& tags = impl->GetTempTags(nf);
  ZuVector<int>& choices = impl->GetTempChoiceIndexes(nf);
  ZuVector<int>& ranges = impl->GetTempRanges(2 * nf);
  if (tags.Size() < nf || choices.Size() < nf || ranges.Size() < 2 * nf) return;
  int used = 0;
  for (int k = 0; k < nf; ++k) {
    const CalyraFeature& f = features[k];
    if (f.fLast < start || f.fFirst >= end) continue;
    int first, last;
    Clip(f, start, end, first, last);
    tags[used] = int(f.fTag);
    choices[used] = f.fChoice;
    ranges[2 * used] = first;
    ranges[2 * used + 1] = last;
    ++used;
  }
  if (used == 0) return;

  int oldCount = 0, oldLogSize = 0;
  int result = SubstituteInRun(impl, log, tags.PeekArray(), choices.PeekArray(),
                               ranges.PeekArray(), used, &LogAllSubstitutionsCB, false,
                               oldCount, oldLogSize);
  if (result != kZuOTOk || log.GetSubsSize() == oldLogSize) return;
  int count = impl->GetNumStrikes();

  // Glyphs that the font's tables made take their connection from the
  // glyphs they replace.
  int newEnd = end - oldCount + count;
  ZuRealGlyphPoint* strikes = impl->GetStrikes();
  int from = -1;
  for (int p = start; p < newEnd && p < count; ++p) {
    if (!GetGlyphInfo(strikes[p].fGlyphID)->IsInited()) {
      from = p;
      break;
    }
  }
  if (from < 0) return;
  int extent = log.MaxExtent(oldCount, oldLogSize);
  ZuVector<uint8_t> bytes;
  if (bytes.Resize(std::max(extent, oldCount), 0) != 0) return;
  bytes.Resize(oldCount);
  JustificationData* records = impl->GetJustificationData();
  int nRecords = impl->GetJustificationDataVector().Size();
  // Records may still be one per input character (an engine shaping one
  // syllable): glyph p reads the record as far past the run's first record
  // as p is past the run start, and none past the last record.
  int firstRecord = impl->CurrentRunRecordStart();
  for (int p = start; p < end && p < oldCount; ++p) {
    int r = firstRecord + (p - start);
    if (r < 0 || r >= nRecords) break;
    bytes[p] = uint8_t((records[r].fConnection != 0 ? 0x1 : 0) |
                       (records[r].fCharType == 1 ? 0x2 : 0));
  }
  UpdateTermDiacs(bytes, oldCount, log, oldLogSize);
  for (int p = from; p < newEnd && p < count && p < bytes.Size(); ++p) {
    GlyphInfo* info = GetGlyphInfo(strikes[p].fGlyphID);
    if (!info->IsInited()) info->SetConnectivity(bytes[p] & 0x1);
  }
}

ZuOTTag* CalyraFontOT::PeekAvailableFeatures(unsigned short language, int& count) {
  count = 0;
  IZuFontAccess* access = Access();
  ZuAutoMutex hold(MultiProcessing(), fMutex);
  if (!fFeatureCaches) fFeatureCaches = new AvailableFeaturesCacheSet;
  if (!fFeatureCaches) return nullptr;
  AvailableFeaturesCache* entry = fFeatureCaches->Get(language);
  if (!entry) return nullptr;
  if (entry->fLanguage != language && access) {
    const char* scriptTag = GetScriptTagForLang(language);
    const char* languageTag = GetLanguageTag(language);
    int n = 0;
    int listed = 0;
    if (access->ZuGetOTFeatures(fDict, 0, nullptr, &n, scriptTag, languageTag) == 0 && n > 0 &&
        entry->Alloc(n) == 0) {
      int m = n;
      if (access->ZuGetOTFeatures(fDict, 0, entry->fTags, &m, scriptTag, languageTag) == 0 &&
          m >= 0)
        listed = m < n ? m : n;
    } else if (entry->Alloc(0) != 0) {
      return nullptr;
    }
    entry->fCount = listed;
    entry->AddEndMarker();
    entry->fLanguage = language;
  }
  count = entry->fCount;
  return entry->fTags;
}

CalyraFontOT::~CalyraFontOT() { delete fFeatureCaches; }

