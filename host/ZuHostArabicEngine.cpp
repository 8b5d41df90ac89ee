/*
 * Shapes Arabic text into output records, reached through the table of functions that FillTable
 * writes. A caller makes a context, sets its font, shapes, and reads the records back from the
 * same context. ShapeText substitutes glyphs, positions them right to left, and groups them into
 * clusters by the characters they came from. The list of font files is shared by the process and
 * guarded by a mutex, while a context has no lock and must not be used by two threads at once.
 */
#include "ZuHostArabicEngine.h"

#include <algorithm>
#include <mutex>
#include <string>

#include "ZuHostArabicShaper.h"
#include "ZuHostFontAccess.h"
#include "ZuHostOKARecord.h"
#include "ot/OTLayout.h"
#include "zuvari/ZuOTFeatureInfo.h"

namespace zuhost {

namespace {

std::mutex gFontsLock;
std::vector<std::string> gFontFiles;

// Owns the buffers whose addresses the functions below hand out, so those addresses die with the
// context.
struct Context {
  ZuFontDict* font = nullptr;
  std::vector<ZuOKAOutputRecord> output;
  std::vector<float> tracking;
  std::vector<unsigned short> variants;
};

ZuOTTag Tag(const char* t) {
  const char name[5] = {t[0], t[1], t[2], t[3], 0};
  return ZuMakeOTTag(name);
}

void* NewContext() { return new Context; }
void DisposeContext(void* context) { delete static_cast<Context*>(context); }
void ReloadFonts() {}
void ReleaseFonts() {}
bool IsEngineFont(ZuFontDict* font) { return HostArabicEngine::TakesFont(font); }
void SetFont(void* context, ZuFontDict* font) {
  if (context) static_cast<Context*>(context)->font = font;
}
// Points into the context's own records; the next ShapeText call may move or clear them.
void* GetOutput(void* context) {
  return context ? static_cast<Context*>(context)->output.data() : nullptr;
}
int GetOutputCount(void* context) {
  return context ? int(static_cast<Context*>(context)->output.size()) : 0;
}
float* GetTrackingBuffer(void* context, int n) {
  if (!context || n < 0) return nullptr;
  auto& v = static_cast<Context*>(context)->tracking;
  // Each request zeroes the whole buffer and may move it, so a pointer from an earlier request
  // must not be kept.
  v.assign(size_t(n), 0.0f);
  return v.data();
}
unsigned short* GetVariantBuffer(void* context, int n) {
  if (!context || n < 0) return nullptr;
  auto& v = static_cast<Context*>(context)->variants;
  v.assign(size_t(n), 0);
  return v.data();
}

// Returns n when the whole text was shaped and 0 when it was not; there is no partial result.
int ShapeText(void* handle, const unsigned int* text, int n, float h, float v, ZuOKASettings*,
              unsigned short*) {
  auto* context = static_cast<Context*>(handle);
  if (!context || !text || n <= 0 || !context->font) return 0;
  // Comes after the argument checks, so a call they turn away leaves the earlier records in place,
  // while a later failure leaves none.
  context->output.clear();
  const FontFile* font = HostFontAccess::FileOf(context->font);
  const ot::Layout& layout = font->Layout();
  std::vector<uint32_t> chars(text, text + n);
  std::vector<ZuRealGlyphPoint> g;
  std::vector<int> charOf;
  if (!SubstituteArabic(*font, chars, &g, &charOf) || g.empty()) return 0;
  int count = int(g.size());

  std::vector<ZuOTTag> position;
  for (const char* name : {"curs", "dist", "kern", "mark", "mkmk"}) position.push_back(Tag(name));
  ZuOTCallbacks none{};
  _t_ZuOTFeatureInfo info{};
  info.fVersion = kZuOTFeatureInfoVersion;
  info.fFlags = uint16_t(kZuOTPosition | kZuOTRightToLeft);
  info.fTags = position.data();
  info.fCount = int(position.size());
  info.fScriptTag = "arab";
  info.fLanguageTag = "dflt";
  info.fCallbacks = &none;
  std::vector<ot::RawPosition> pos;
  // The loops below index positions by glyph, so a differing count has to fail here.
  if (layout.PositionRaw(g.data(), count, &info, &pos) != 0 || int(pos.size()) != count) return 0;
  // Font units to output units: with h of 12 and 1000 units per em, an advance of 500 becomes 6.
  float sx = h / float(layout.UnitsPerEm()), sy = v / float(layout.UnitsPerEm());

  // Clusters in logical order: a glyph whose character lies past every
  // character before it opens a cluster, which covers the characters up to
  // the next cluster's first.
  std::vector<int> starts;
  // Starting below every index makes the first glyph open a cluster. For charOf of 0, 0, 2, 1, 3
  // the starts are 0, 2 and 4, covering characters 0 to 1, 2, and 3 to the end.
  int highest = -1;
  for (int k = 0; k < count; ++k) {
    int c = charOf[size_t(k)];
    if (c > highest) {
      starts.push_back(k);
      highest = c;
    }
  }
  for (size_t s = 0; s < starts.size(); ++s) {
    int first = starts[s], last = s + 1 < starts.size() ? starts[s + 1] : count;
    // The first cluster begins at character 0 even if its glyph came from a later one, and the
    // last runs to n, so no character is left uncovered.
    int source = s == 0 ? 0 : charOf[size_t(first)];
    int next = s + 1 < starts.size() ? charOf[size_t(last)] : n;
    int glyphs = last - first;
    // A space that shares its cluster with other characters or glyphs goes out as ordinary glyphs
    // instead.
    if (next - source == 1 && glyphs == 1 && chars[size_t(source)] == 0x20) {
      ZuOKAOutputRecord space = OKARecord(kZuOKAWordSpaceCode, source, 1, 1, 0, 0, 0,
                                          float(pos[size_t(first)].xAdvance) * sx);
      space.fSpaceCluster = 1;
      context->output.push_back(space);
      continue;
    }
    for (int k = first; k < last; ++k) {
      const ot::RawPosition& p = pos[size_t(k)];
      // Class 3 is OpenType's mark class. Marks get no advance below, so they do not move the text
      // after them.
      bool mark = layout.GlyphClass(g[size_t(k)].fGlyphID) == 3;
      int32_t glyph = std::max(0, g[size_t(k)].fGlyphID);
      // Only a cluster's first record carries its source and counts. Two characters shaped into
      // three glyphs give one record with 2 and 3, then two with source -1 and zero counts. Glyph
      // 5 is coded 0xF0005.
      ZuOKAOutputRecord r =
          OKARecord(int32_t(kEngineGlyphCodeFirst + uint32_t(glyph)), k == first ? source : -1,
                    k == first ? next - source : 0, k == first ? glyphs : 0, 0,
                    float(p.xOffset) * sx, -float(p.yOffset) * sy,
                    mark ? 0.0f : float(p.xAdvance) * sx);
      context->output.push_back(r);
    }
  }
  return n;
}

}  // namespace

void HostArabicEngine::SetFontFiles(const std::vector<std::string>& paths) {
  std::lock_guard<std::mutex> hold(gFontsLock);
  gFontFiles = paths;
}

bool HostArabicEngine::TakesFont(ZuFontDict* font) {
  if (!font) return false;
  const std::string& path = HostFontAccess::FileOf(font)->Path();
  std::lock_guard<std::mutex> hold(gFontsLock);
  return std::find(gFontFiles.begin(), gFontFiles.end(), path) != gFontFiles.end();
}

bool HostArabicEngine::IsOn() {
  std::lock_guard<std::mutex> hold(gFontsLock);
  return !gFontFiles.empty();
}

int HostArabicEngine::FillTable(void* buffer, int size) {
  if (!IsOn() || !buffer || size < int(sizeof(ZuOKAFuncTable))) return 0;
  auto* t = static_cast<ZuOKAFuncTable*>(buffer);
  // Only the fields set here are written; any other bytes of the buffer keep what they held.
  t->OKAPresent = 1;
  t->OKAReloadFonts = &ReloadFonts;
  t->OKAReleaseFonts = &ReleaseFonts;
  t->OKANewContext = &NewContext;
  t->OKADisposeContext = &DisposeContext;
  t->OKAGetOutput = &GetOutput;
  t->OKAGetOutputCount = &GetOutputCount;
  t->OKAShapeText = &ShapeText;
  t->OKASetFont = &SetFont;
  t->OKAIsEngineFont = &IsEngineFont;
  t->OKAGetTrackingBuffer = &GetTrackingBuffer;
  t->OKAGetVariantBuffer = &GetVariantBuffer;
  return 1;
}

}  // namespace zuhost
