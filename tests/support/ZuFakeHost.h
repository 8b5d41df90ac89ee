// A table-driven host for tests: fonts described as records, family lists
// that count what they hand out and get back, a scripted layout engine that
// reports its substitutions through the library's callbacks, client
// settings with scripted answers, and simple context components. Every
// call is recorded by name.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "zuvari/ZuCalyraPool.h"
#include "zuvari/ZuClientSettings.h"
#include "zuvari/ZuFontAccess.h"
#include "zuvari/ZuFontCache.h"
#include "zuvari/ZuFontInfo.h"
#include "zuvari/ZuOTFeatureInfo.h"
#include "ZuFakeRules.h"

namespace zutest {

// One feature a font has for a script and language ("" matches any).
struct FakeFeature {
  ZuOTTag fTag;
  std::string fScript;
  std::string fLanguage;
};

struct FakeFont {
  std::string fFamily;
  std::string fName;
  std::string fFullName;
  std::string fStyle;
  // A name the host declines to give (ZuGet...Name answers false).
  bool fNoFamilyName = false, fNoFontName = false, fNoFullName = false,
       fNoStyleName = false;
  ZuScriptCode fScript = 0;
  int16_t fPlatform = 1;
  std::vector<ZuCodePage> fCodePages;
  std::map<uint32_t, int32_t> fCmap;      // code point -> glyph
  std::map<uint8_t, int32_t> fByteMap;    // byte -> glyph (ZuCharsToGlyphs)
  std::vector<uint32_t> fFailingCodePoints;  // mapping answers an error
  // Base and variation selector mapped together to one glyph.
  std::map<std::pair<uint32_t, uint32_t>, int32_t> fVariants;
  int32_t fNotDef = 0;
  bool fNoTranscoder = false;  // ZuNewTranscoder answers null
  int fNumGlyphs = 256;
  float fAscent = 0.8f, fDescent = 0.2f, fLeading = 0.0f;
  float fDefaultWidth = 0.5f;
  std::map<int32_t, float> fWidths;
  std::map<int32_t, ZuFloatRect> fBoxes;
  bool fHasGDEF = false;
  std::map<int32_t, uint16_t> fGlyphClasses;  // missing glyphs: class 1
  std::vector<FakeFeature> fFeatures;
  // Pair kerning the positioning call writes into the second glyph's x.
  std::map<std::pair<int32_t, int32_t>, float> fKerns;
  // The italic box of ZuGetICFBox; none without it.
  bool fHasICFBox = false;
  ZuFloatRect fICFBox{0, 0, 0, 0};
  // Substitution rules per tag (ZuFakeRules.h), used by substitution calls
  // without a scripted answer.
  std::vector<FakeRule> fRules;
};

struct FakeFamily {
  std::string fName;
  std::vector<int> fFonts;  // indices into FakeFontAccess::fFonts
};

// One substitution the scripted engine performs.
struct FakeSubst {
  // kDelete: the glyph goes, reported as a multiple of count 0.
  enum Kind { kSingle, kSingleOther, kMultiple, kLigature, kDelete } fKind;
  int fIndex;                    // glyph index at that moment
  std::vector<int32_t> fGlyphs;  // new glyph(s); one for single and ligature
  int fComponents = 0;           // ligature: glyphs fIndex.. joined
};

// A scripted answer of the layout call, taken in order; without one the
// engine answers 0 and, for positioning with "kern", writes the pair kerns.
struct FakeLayoutAnswer {
  int fResult = 0;  // 0, 6 or 11 (or anything, to fake a failure)
  // For 6: the count and capacity written back (0: computed).
  int fNeededCount = 0, fNeededCapacity = 0;
  std::vector<FakeSubst> fSubsts;
  // Added to the count written back: a count no reported substitution
  // explains.
  int fCountDelta = 0;
  // Positioning: em offsets (x, y) written into the glyphs from the first
  // on, change bytes written from the first byte on, and the glyph indices
  // for which the positioning procedure is called (its answers are kept in
  // the call's record).
  std::vector<std::pair<float, float>> fOffsets;
  std::vector<uint8_t> fChanges;
  std::vector<int> fProcGlyphs;
  // Each glyph's own placement in em, when the call asks for them.
  std::vector<std::pair<float, float>> fPlacements;
  // A glyph ID to write into glyph 0 and a count to report: a host that
  // breaks the rules (-1 and 0: leave them).
  int32_t fReplaceFirstGlyph = -1;
  int fReportCount = 0;
};

// A scripted answer of ZuTranscode, taken in order; without one the host
// maps units below 256 to themselves (others to '?') and bytes to units.
struct FakeTranscodeAnswer {
  int fResult = 0;
  std::vector<uint8_t> fOutput;  // written, as much as the capacity holds
  int fConsumed = -1;            // source bytes reported consumed; -1: all
  int fWritten = -1;             // written count reported; -1: the bytes copied
};

// What one ZuTranscode call received.
struct FakeTranscodeCall {
  std::vector<uint8_t> fSource;
  ZuEncoding* fSourceEncoding;
  int fCapacity;
  int fFlags;
};

// What one layout call received.
struct FakeLayoutCall {
  ZuFontInstance* fInstance;
  std::vector<ZuRealGlyphPoint> fGlyphsIn;
  int fCapacity;
  uint16_t fVersion, fFlags;
  std::vector<ZuOTTag> fTags;
  std::string fScript, fLanguage;
  bool fHasOrigin;
  float fOrigin[2];
  bool fHasCallbacks;
  int fResult;
  std::vector<int32_t> fChoices, fRanges;
  std::vector<int> fProcResults;
};

class FakeFontAccess : public IZuFontAccess {
 public:
  FakeFontAccess() = default;
  ~FakeFontAccess() override;

  // The host's fonts and families: fill before use.
  std::vector<FakeFont> fFonts;
  std::vector<FakeFamily> fFamilies;
  std::deque<FakeLayoutAnswer> fLayoutAnswers;
  // When set, only calls that ask for this tag take the scripted answers.
  ZuOTTag fAnswersOnlyWith = 0;
  // Scripted answers of positioning calls (a start point given), taken
  // before fLayoutAnswers while there are any.
  std::deque<FakeLayoutAnswer> fPositionAnswers;
  std::vector<FakeLayoutCall> fLayoutCalls;
  std::deque<FakeTranscodeAnswer> fTranscodeAnswers;
  std::vector<FakeTranscodeCall> fTranscodeCalls;
  bool fNoCodePageEncodings = false;  // ZuNewCodePageEncoding answers null

  // Adds a font, and its family when new; returns the font's handle.
  ZuFontDict* AddFont(const FakeFont& font);
  ZuFontDict* Font(int index);
  FakeFont* FontOf(ZuFontDict* font);
  // An encoding handle of ZuGetEncoding.
  static ZuEncoding* EncodingOfKind(int kind);

  // Calls made, by operation name ("ZuGetNthFamily", ...).
  int Calls(const std::string& op) const;
  std::vector<std::string> CallLog() const;
  void ClearCalls();
  // Families, family lists, instances, transcoders and code-page encodings
  // handed out and not yet released, and releases of unknown or already
  // released handles.
  int LiveFamilies() const { return fFamiliesOut - fFamiliesBack; }
  int FamiliesAcquired() const { return fFamiliesOut; }
  int FamiliesReleased() const { return fFamiliesBack; }
  int LiveFamilyLists() const { return fListsOut - fListsBack; }
  int LiveInstances() const { return fInstancesOut - fInstancesBack; }
  int LiveTranscoders() const { return fTranscodersOut - fTranscodersBack; }
  int LiveEncodings() const { return fEncodingsOut - fEncodingsBack; }
  int Misuses() const { return fMisuses; }

  ZuFontInstance* ZuNewFontInstance(ZuFontDict* font, const float* matrix,
                                    int reserved, ZuEncoding* encoding,
                                    int options) override;
  void ZuDisposeFontInstance(ZuFontInstance* instance) override;
  ZuEncoding* ZuGetEncoding(int kind) override;
  int ZuGetGlyphWidth(ZuFontInstance* instance, int32_t glyph,
                      float* width) override;
  int ZuGetGlyphBBox(ZuFontInstance* instance, int32_t glyph,
                     ZuFloatRect* box) override;
  bool ZuGetICFBox(ZuFontDict* font, ZuFloatRect* box) override;
  int ZuApplyOTFeatures(ZuFontInstance* instance, ZuRealGlyphPoint* glyphs,
                        int* count, int* capacity, _t_ZuOTFeatureInfo* info,
                        float* origin) override;
  int ZuCharsToGlyphs(ZuFontDict* font, const char* bytes, int n,
                      ZuEncoding* encoding, int options, ZuRealGlyphPoint* out,
                      int* count) override;
  int ZuUnicodeToGlyphs(ZuFontDict* font, const uint32_t* codePoints, int n,
                        ZuEncoding* encoding, int options, int32_t* glyphs,
                        int* count) override;
  int ZuGlyphToChars(ZuTranscoder* transcoder, int32_t glyph, char* bytes,
                     int* length, int option) override;
  int ZuGetGlyphClasses(ZuFontDict* font, const int32_t* glyphs, int n,
                        uint16_t* classes) override;
  ZuFamilyList* ZuNewFamilyList() override;
  void ZuDisposeFamilyList(ZuFamilyList* list) override;
  ZuFontDict* ZuGetNthFont(ZuFamily* family, int index) override;
  int ZuGetNumFamilies(ZuFamilyList* list) override;
  ZuFamily* ZuGetNthFamily(ZuFamilyList* list, int index) override;
  void ZuDisposeFamily(ZuFamily* family) override;
  int ZuGetNumFonts(ZuFamily* family) override;
  bool ZuGetFamilyName(ZuFontDict* font, char* buffer, int size) override;
  bool ZuGetFontName(ZuFontDict* font, char* buffer, int size) override;
  bool ZuGetFullName(ZuFontDict* font, char* buffer, int size) override;
  bool ZuGetStyleName(ZuFontDict* font, char* buffer, int size) override;
  ZuScriptCode ZuGetFontScript(ZuFontDict* font) override;
  int16_t ZuGetFontPlatform(ZuFontDict* font) override;
  int ZuGetNumCodePages(ZuFontDict* font) override;
  ZuCodePage ZuGetNthCodePage(ZuFontDict* font, int index) override;
  int32_t ZuGetNotDefGlyph(ZuFontDict* font) override;
  bool ZuHasOTFeature(ZuFontDict* font, ZuOTTag feature, const char* script,
                      const char* language) override;
  int ZuGetOTFeatures(ZuFontDict* font, int reserved, ZuOTTag* tags,
                      int* count, const char* script,
                      const char* language) override;
  int ZuGetFontMetrics(ZuFontDict* font, float* ascent, float* descent,
                       float* leading) override;
  ZuTranscoder* ZuNewTranscoder(ZuFontDict* font,
                                ZuEncoding* encoding) override;
  void ZuDisposeTranscoder(ZuTranscoder* transcoder) override;
  int ZuTranscode(ZuTranscoder* transcoder, const void* source,
                  int* sourceBytes, ZuEncoding* sourceEncoding,
                  void* destination, int* capacity, int* written,
                  int flags) override;
  ZuEncoding* ZuNewCodePageEncoding(ZuCodePage codePage) override;
  void ZuDisposeEncoding(ZuEncoding* encoding) override;
  int ZuGetNumGlyphs(ZuFontDict* font) override;

 private:
  struct Instance;
  struct FamilyHandle;
  struct Transcoder;
  struct CodePageEncoding;
  void Record(const char* op);
  bool GetName(ZuFontDict* font, const std::string FakeFont::*name,
               bool FakeFont::*declined, char* buffer, int size);
  FakeFont* InstanceFont(ZuFontInstance* instance);
  int RunSubsts(const FakeLayoutAnswer& answer, ZuRealGlyphPoint* glyphs,
                int* count, int* capacity, _t_ZuOTFeatureInfo* info);

  mutable std::mutex fLock;
  std::vector<std::string> fCalls;
  std::vector<Instance*> fInstances;
  std::vector<FamilyHandle*> fFamilyHandles;
  std::vector<Transcoder*> fTranscoders;
  std::vector<CodePageEncoding*> fEncodings;
  int fFamiliesOut = 0, fFamiliesBack = 0, fListsOut = 0, fListsBack = 0,
      fInstancesOut = 0, fInstancesBack = 0, fTranscodersOut = 0,
      fTranscodersBack = 0, fEncodingsOut = 0, fEncodingsBack = 0,
      fMisuses = 0;
};

// Client settings with scripted answers per (class, code); unscripted
// requests answer 0 and leave the buffer alone.
class FakeClientSettings : public IZuClientSettings {
 public:
  struct Request {
    int fClass, fCode, fSize;
    std::vector<uint8_t> fBufferBefore;
  };
  using Answer = std::function<int(void* buffer, int size)>;

  void SetAnswer(int classCode, int code, Answer answer);
  // Copies bytes into the buffer (at most its size) and answers result.
  void SetBytes(int classCode, int code, int result,
                std::vector<uint8_t> bytes);

  int GetClientData(int classCode, int code, void* buffer, int size) override;

  std::vector<Request> Requests() const;
  int Count(int classCode, int code) const;

 private:
  mutable std::mutex fLock;
  std::map<std::pair<int, int>, Answer> fAnswers;
  std::vector<Request> fRequests;
};

// Components a host may give the context, recording what it does to them.
// Each counts its destruction in *destroyed when set.
class FakeFontCache : public IZuFontCache {
 public:
  ~FakeFontCache() override;
  CalyraFont* GetFont(ZuFontDict*) override { return nullptr; }
  void Open() override { ++fOpens; }
  void Close() override { ++fCloses; }
  void Invalidate() override { ++fInvalidations; }
  int fOpens = 0, fCloses = 0, fInvalidations = 0;
  int* fDestroyed = nullptr;
};

class FakeCalyraPool : public IZuCalyraPool {
 public:
  ~FakeCalyraPool() override;
  IZuCalyra* Create() override { return nullptr; }
  void Delete(IZuCalyra*) override {}
  void Cleanup() override { ++fCleanups; }
  int fCleanups = 0;
  int* fDestroyed = nullptr;
};

// Answers from a per-handle table of records; unknown fonts get the
// defaults below.
class FakeFontInfo : public IZuFontInfo {
 public:
  struct Facts {
    ZuScriptCode fScript = 0;
    ZuAccessTechnology fTech = kZuTechUnicode;
    ZuCodePage fCodePage = -1;
    ZuFontDict* fComplementary = nullptr;
  };
  ~FakeFontInfo() override;
  std::map<ZuFontDict*, Facts> fFacts;
  // The scripts a font supports; a font without an entry supports its
  // writing script only.
  std::map<ZuFontDict*, std::set<short>> fScripts;
  // GetDefaultFont's answers; null for other scripts.
  std::map<short, ZuFontDict*> fDefaultFonts;
  int* fDestroyed = nullptr;

  void BuildFromCurrentContext() override {}
  ZuScriptCode GetWritingScript(ZuFontDict* font) override;
  ZuAccessTechnology GetAccessTechnology(ZuFontDict* font) override;
  ZuCodePage GetCodePage(ZuFontDict* font) override;
  ZuFontDict* GetComplementaryFont(ZuFontDict* font) override;
  void SetComplementaryFont(ZuFontDict* font, ZuFontDict* other) override;
  const char* GetComplementaryFamilyName(ZuFontDict*) override { return ""; }
  const char* GetSubstituteFontName(ZuFontDict*) override { return ""; }
  const char* ComputeComplementaryFamilyName(ZuFontDict*) override {
    return "";
  }
  ZuScriptCode GetWritingScript(const char*, short) override { return 0; }
  ZuAccessTechnology GetAccessTechnology(const char*, short) override {
    return kZuTechNone;
  }
  ZuCodePage GetCodePage(const char*, short) override { return -1; }
  const char* GetComplementaryFamilyName(const char*, short) override {
    return "";
  }
  const char* GetSubstituteFontName(const char*, short) override { return ""; }
  bool CheckScriptSupport(ZuFontDict* font, short script) override;
  bool CheckCodePageSupport(ZuFontDict* font, int codePage) override;
  ZuFontDict* FindFontByScript(short) override { return nullptr; }
  ZuFontDict* FindFontByCodePage(int) override { return nullptr; }
  short RemoveWindowsLanguageSuffix(short script, const char* name, char* out,
                                    int outSize, char) override;
  ZuFontDict* GetDefaultFont(short script) override;
  ZuFontDict* SearchFont(const char*) override { return nullptr; }
  ZuFontDict* SearchFont(const char*, const char*, int& quality) override {
    quality = 4;
    return nullptr;
  }
  ZuFontDict* SearchFamily(const char*) override { return nullptr; }
};

}  // namespace zutest
