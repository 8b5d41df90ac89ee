// The font class for legacy Arabic fonts in the Sahvar encoding: 8-bit
// fonts without layout tables where every joining form, many ligatures and
// the marks are byte codes of their own, and some forms are drawn as two
// glyphs (a letter and its tail, madda or hamza). Characters and forms map
// to bytes through the allograph tables and from there to glyphs through
// the host; the encoding's ligatures become library ligature sets; marks
// are placed by the glyph boxes.
#pragma once

#include "composer/CalyraFont.h"

class CalyraFontSvr : public CalyraFont {
 public:
  CalyraFontSvr(IZuFontContext* context, ZuAllocPool* codeInfoNodes,
                ZuAllocPool* glyphInfoNodes, int encodingKind);

  SupportLevel ProbeBasicSupport(short script,
                                 ScriptSupportSelector selector) override;
  int Init(ZuFontDict* dict) override;
  using CalyraFont::FillAllographs;
  void FillAllographs(CodeInfo* record) override;
  void PositionMarks(CalyraImpl* impl) override;

  // The byte string of a character's form (1 isolated .. 4 final), or null.
  virtual const char* GetSvrAllographs(unsigned int ch, int form) = 0;

  // Appends the ligature records of a word stream to records (eight words
  // each, sorted, ended by two zero words). Entries the font cannot draw
  // are left out; memory running out leaves records empty. Always 0.
  int InitLigatures(ZuFontDict* dict, const unsigned short* table,
                    ZuVector<int>& records);

  int GetEncodingKind() const { return fEncodingKind; }

 protected:
  // The glyphs of a byte string (at most capacity of them) in out; the
  // number made, 0 when the host fails.
  int MapBytes(const char* bytes, int n, int capacity, ZuRealGlyphPoint* out);

 private:
  int32_t fEncodingKind;
};

// The Windows variant: its allograph table has the Windows overrides.
class CalyraFontSvrWin : public CalyraFontSvr {
 public:
  CalyraFontSvrWin(IZuFontContext* context, ZuAllocPool* codeInfoNodes,
                   ZuAllocPool* glyphInfoNodes)
      : CalyraFontSvr(context, codeInfoNodes, glyphInfoNodes, 1) {}
  const char* GetSvrAllographs(unsigned int ch, int form) override;
};

class CalyraFontSvrMac : public CalyraFontSvr {
 public:
  CalyraFontSvrMac(IZuFontContext* context, ZuAllocPool* codeInfoNodes,
                   ZuAllocPool* glyphInfoNodes)
      : CalyraFontSvr(context, codeInfoNodes, glyphInfoNodes, 1) {}
  const char* GetSvrAllographs(unsigned int ch, int form) override;
};
