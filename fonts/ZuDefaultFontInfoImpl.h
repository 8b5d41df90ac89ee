// The library's font information: one runtime record per host font,
// classified on first use from the font database, the external Arabic
// engine, a name prefix or the host's own script.
#pragma once

#include "zuvari/ZuFontInfo.h"
#include "zuvari/ZuFontList.h"
#include "zuvari/ZuTypes.h"

// Names of the default fonts of one script, tried in order up to the first
// null, and the handle found for them (null until found).
struct ZuFontDefaultsRow {
  ZuFontDict* fCached;
  const char* fNames[6];
};
constexpr int kZuFontDefaultsRows = 90;
// One row per script code 0-89, shared by the whole process.
extern ZuFontDefaultsRow gFontDefaults[kZuFontDefaultsRows];
// Forgets every cached default handle (host handles do not outlive the
// fonts they were found among).
void ZuClearFontDefaults();

// Characters a font must map for CheckScriptSupport: up to four per script,
// ending at the first zero; null for a script without samples.
const uint32_t* ZuScriptSamples(short script);

class ZuDefaultFontInfoImpl : public IZuFontInfo {
 public:
  static constexpr int kBuckets = 1024;

  // The lock is the context's (null: no locking). A new object answers
  // null when its list could not be made.
  static ZuDefaultFontInfoImpl* Create(ZuReadWriteLock* lock);
  explicit ZuDefaultFontInfoImpl(ZuReadWriteLock* lock);
  ~ZuDefaultFontInfoImpl() override;

  void BuildFromCurrentContext() override;
  ZuScriptCode GetWritingScript(ZuFontDict* font) override;
  ZuAccessTechnology GetAccessTechnology(ZuFontDict* font) override;
  ZuCodePage GetCodePage(ZuFontDict* font) override;
  ZuFontDict* GetComplementaryFont(ZuFontDict* font) override;
  void SetComplementaryFont(ZuFontDict* font, ZuFontDict* other) override;
  const char* GetComplementaryFamilyName(ZuFontDict* font) override;
  const char* GetSubstituteFontName(ZuFontDict* font) override;
  const char* ComputeComplementaryFamilyName(ZuFontDict* font) override;
  ZuScriptCode GetWritingScript(const char* name, short platform) override;
  ZuAccessTechnology GetAccessTechnology(const char* name,
                                         short platform) override;
  ZuCodePage GetCodePage(const char* name, short platform) override;
  const char* GetComplementaryFamilyName(const char* name,
                                         short platform) override;
  const char* GetSubstituteFontName(const char* name, short platform) override;
  bool CheckScriptSupport(ZuFontDict* font, short script) override;
  bool CheckCodePageSupport(ZuFontDict* font, int codePage) override;
  ZuFontDict* FindFontByScript(short script) override;
  ZuFontDict* FindFontByCodePage(int codePage) override;
  short RemoveWindowsLanguageSuffix(short script, const char* name, char* out,
                                    int outSize, char verify) override;
  ZuFontDict* GetDefaultFont(short script) override;
  ZuFontDict* SearchFont(const char* name) override;
  ZuFontDict* SearchFont(const char* family, const char* style,
                         int& quality) override;
  ZuFontDict* SearchFamily(const char* family) override;
  bool HasTessils(ZuFontDict* font) override;

  // The record of a font or name, added when missing (null for a null
  // handle or name, or when memory runs out).
  virtual ZuRuntimeFontRec* AddFont(ZuFontDict* font);
  virtual ZuRuntimeFontRec* AddFont(const char* name, short platform);
  virtual ZuRuntimeFontRec* GetFont(ZuFontDict* font);
  virtual ZuRuntimeFontRec* GetFont(const char* name, short platform);

  // For tests: the runtime list (valid while the object lives).
  ZuRuntimeFontList* List() { return fList; }

 private:
  // Builds and adds the record of a host font; the caller holds the write
  // lock.
  ZuRuntimeFontRec* ProtectedAddFont(ZuFontDict* font);
  // The record of a name (cut to what a record keeps), added when missing;
  // the caller holds the write lock.
  ZuRuntimeFontRec* ProtectedAddName(const char* name, short platform);
  // The list's record of the name on the platform, or the name-only record
  // a name lookup made; the caller holds a lock.
  ZuRuntimeFontRec* FindNamed(const char* name, short platform);
  // The handle of the first default name of the row that has a host font.
  ZuFontDict* FindDefaultByName(short script);
  // read(record) for the font's or the name's record, added when missing;
  // none when there is none.
  template <class Read, class Value>
  Value ReadRecord(ZuFontDict* font, Read read, Value none);
  template <class Read, class Value>
  Value ReadRecord(const char* name, short platform, Read read, Value none);
  // The database record's classification, with its names in the list.
  void CopyKnown(ZuRuntimeFontRec& record, const ZuFontRec& known);
  // The list's copy of s in the list's heap; null stays null.
  const char* Keep(const char* s);

  ZuRuntimeFontList* fList;
  ZuReadWriteLock* fLock;
};
