// The layer for fonts in a platform 8-bit encoding, driven by a table from
// Unicode to byte strings.
#pragma once

#include "composer/CalyraFont.h"

class UnicodeToPlatformMapping : public ZuClass {
 public:
  virtual ~UnicodeToPlatformMapping();
  // The byte string of a character's form (0 isolated .. 3 final), or null.
  virtual const char* GetAllograph(unsigned int ch, int form) = 0;
};

// {Unicode, byte string}, sorted by Unicode value.
struct ZuPlatformSimpleEntry {
  uint32_t fUnicode;
  const char* fBytes;
};
// {Unicode, byte strings of forms 0 isolated, 1 initial, 2 medial, 3 final}.
struct ZuPlatformCursiveEntry {
  uint32_t fUnicode;
  const char* fForms[4];
};

class UnicodeToPlatformSimple : public UnicodeToPlatformMapping {
 public:
  UnicodeToPlatformSimple(const ZuPlatformSimpleEntry* entries, int count)
      : fEntries(entries), fCount(count) {}
  const char* GetAllograph(unsigned int ch, int form) override;
  const ZuPlatformSimpleEntry* GetEntry(unsigned int ch) const;

 private:
  const ZuPlatformSimpleEntry* fEntries;
  int fCount;
};

class UnicodeToPlatformCursive : public UnicodeToPlatformMapping {
 public:
  UnicodeToPlatformCursive(const ZuPlatformCursiveEntry* entries, int count)
      : fEntries(entries), fCount(count) {}
  const char* GetAllograph(unsigned int ch, int form) override;
  const ZuPlatformCursiveEntry* GetEntry(unsigned int ch) const;

 private:
  const ZuPlatformCursiveEntry* fEntries;
  int fCount;
};

class CalyraFontPlatform : public CalyraFont {
 public:
  CalyraFontPlatform(IZuFontContext* context, ZuAllocPool* codeInfoNodes,
                     ZuAllocPool* glyphInfoNodes,
                     UnicodeToPlatformMapping* mapping, uint8_t* bytes,
                     int* ints1, int* ints2);

  int Init(ZuFontDict* dict) override;
  SupportLevel ProbeBasicSupport(short script,
                                 ScriptSupportSelector selector) override;
  using CalyraFont::FillAllographs;
  void FillAllographs(CodeInfo* record) override;

  virtual short GetPlatformScript() = 0;
  // The byte string of form (1-4; 0 and -1 take the isolated form).
  virtual const char* GetPlatformAllographs(unsigned int ch, int form);

 protected:
  int* fInts1;
  int* fInts2;
  uint8_t* fBytes;
  UnicodeToPlatformMapping* fMapping;
};
