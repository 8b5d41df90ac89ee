// The font class of fonts that a host-supplied Arabic engine shapes: Arabic
// runs go to the engine whole, its positioned output becomes the glyphs of
// one segment of the composer, and the OpenType-style operations do
// nothing, since the engine has done them. Other scripts get the font's
// Unicode glyphs through the base engine.
#pragma once

#include "composer/CalyraFont.h"

struct ZuOKAOutputRecord;

class CalyraFontOKA : public CalyraFont {
 public:
  CalyraFontOKA(IZuFontContext* context, ZuAllocPool* codeInfoNodes,
                ZuAllocPool* glyphInfoNodes);
  ~CalyraFontOKA() override;

  SupportLevel ProbeBasicSupport(short script,
                                 ScriptSupportSelector selector) override;
  int Init(ZuFontDict* dict) override;
  int DoProprietaryShaping(bool probeOnly, CalyraImpl* impl, int start,
                           int end) override;
  void FillCodeInfo(CodeInfo* record, unsigned int ch) override;
  using CalyraFont::FillAllographs;
  void FillAllographs(CodeInfo* record) override;

  int CommitCursivity(CalyraImpl*) override { return 0; }
  void GetOneRunKerning(CalyraImpl*, CalyraOutputRun&) override {}
  void PositionMarks(CalyraImpl*) override {}
  void PositionCursivity(CalyraImpl*) override {}
  void ApplyFeatures(CalyraImpl*, CalyraFeatureSet&, SubstitutionLog&) override {}
  ZuOTTag* PeekAvailableFeatures(unsigned short, int& count) override {
    count = 0;
    return nullptr;
  }

  // Whether the engine's output of one shaping is sound: clusters in
  // logical order covering exactly the consumed characters, each within the
  // records, hidden counts that agree with the flags. Nothing is appended
  // from output that is not.
  static bool IsSoundOutput(const ZuOKAOutputRecord* records, int count,
                            int consumed);

 private:
  // The glyph that draws an engine code: the missing glyph when the font
  // has none.
  int EngineGlyph(int32_t code);
  // Appends the glyphs of sound output to the composer's open segment.
  void AppendOutput(CalyraImpl* impl, const ZuOKAOutputRecord* records,
                    int count, const float* tracking);
};
