// A composer whose run state a test sets as input slicing would: the run's
// font, engine, script and language, its range and nominal strikes with one
// record each.
#pragma once

#include <vector>

#include "composer/CalyraImpl.h"
#include "composer/CalyraFont.h"

namespace fonttest {

class RunComposer : public CalyraImpl {
 public:
  explicit RunComposer(IZuFontContext* context) { SetFontContext(context); }

  // Strikes from glyphs (x, y 0), records from the font's glyph facts, the
  // text, a log of glyphs.size() elements, the run over [start, start + count).
  // False when memory runs out.
  bool SetRun(CalyraFont* font, short script, unsigned short language,
              const std::vector<int>& glyphs, const std::vector<unsigned>& text = {},
              int start = 0, int count = -1, bool withEngine = true) {
    fRunFont = fMainFont = font;
    fScript = script;
    fLanguage = language;
    fScriptObj = withEngine ? GetScriptServer().GetScript(short(script)) : nullptr;
    fHSize = fVSize = 1;
    int n = int(glyphs.size());
    if (fStrikes.Resize(n) != 0 || fJustificationData.Resize(n) != 0 ||
        fUnicodes.Resize(int(text.size())) != 0)
      return false;
    for (int i = 0; i < n; ++i) {
      fStrikes[i] = {glyphs[size_t(i)], 0, 0};
      JustificationData d{};
      bool mark = font && glyphs[size_t(i)] != -1 && font->IsMark(glyphs[size_t(i)]);
      d.fCharType = mark ? 1 : 0;
      d.fConnection = mark ? 5 : 0;
      fJustificationData[i] = d;
    }
    for (size_t i = 0; i < text.size(); ++i) fUnicodes[int(i)] = text[i];
    fLog.Reset();
    fLog.SetInputCount(n);
    fLog.SetOutputCount(n);
    fSavedLog.Reset();
    SetCurrentRunStart(start);
    SetCurrentRunCount(count < 0 ? n - start : count);
    return true;
  }
  std::vector<int> Glyphs() {
    std::vector<int> g;
    for (int i = 0; i < GetNumStrikes(); ++i) g.push_back(GetStrikes()[i].fGlyphID);
    return g;
  }
  JustificationData& Record(int i) { return fJustificationData[i]; }
  int InputCount() const { return fLog.GetInputCount(); }
};

}  // namespace fonttest
