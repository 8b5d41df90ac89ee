// The reference host's layout engine applying a Latin feature set to a long
// glyph string, beside HarfBuzz shaping the same text with the same font.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "ZuHostFontFile.h"
#include "zuvari/ZuOTFeatureInfo.h"

#ifdef ZU_HAVE_HARFBUZZ
#include <hb.h>
#endif

namespace {

const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* kSubst[] = {"rvrn", "ltra", "ltrm", "ccmp", "locl", "rlig", "liga", "clig", "calt", "rclt"};
const char* kPos[] = {"curs", "dist", "kern", "mark", "mkmk", "abvm", "blwm"};

std::vector<uint32_t> Text() {
  const char* para =
      "The office affords a fluffy, final flow of AVATAR Wave Type: Yet To LT AT. "
      "Quick brown foxes jump over lazy dogs; efficient staff fill the fjord. ";
  std::vector<uint32_t> t;
  while (t.size() < 8000)
    for (const char* p = para; *p; ++p) t.push_back(uint8_t(*p));
  return t;
}

ZuOTTag Tag(const char* s) { return ZuOTTag(s[0]) | ZuOTTag(s[1]) << 8 | ZuOTTag(s[2]) << 16 | ZuOTTag(s[3]) << 24; }

struct HostShaper {
  std::unique_ptr<zuhost::FontFile> font = zuhost::FontFile::Open(kFont);
  std::vector<ZuOTTag> subst, pos;
  std::vector<ZuRealGlyphPoint> glyphs;
  HostShaper() {
    for (const char* t : kSubst) subst.push_back(Tag(t));
    for (const char* t : kPos) pos.push_back(Tag(t));
  }
  int Shape(const std::vector<uint32_t>& text) {
    glyphs.resize(text.size() * 2);
    for (size_t i = 0; i < text.size(); ++i) glyphs[i] = {font->GlyphOf(text[i]), 0, 0};
    ZuOTCallbacks cb{};
    _t_ZuOTFeatureInfo info{};
    info.fVersion = 3;
    info.fFlags = kZuOTSubstitute;
    info.fTags = subst.data();
    info.fCount = int(subst.size());
    info.fScriptTag = "latn";
    info.fLanguageTag = "dflt";
    info.fCallbacks = &cb;
    int count = int(text.size()), capacity = int(glyphs.size());
    font->Layout().Apply(glyphs.data(), &count, &capacity, &info, nullptr);
    info.fFlags = kZuOTPosition;
    info.fTags = pos.data();
    info.fCount = int(pos.size());
    float start[2] = {0, 0};
    font->Layout().Apply(glyphs.data(), &count, &capacity, &info, start);
    return count;
  }
};

#ifdef ZU_HAVE_HARFBUZZ
struct HarfBuzzShaper {
  hb_blob_t* blob = hb_blob_create_from_file(kFont);
  hb_face_t* face = hb_face_create(blob, 0);
  hb_font_t* font = hb_font_create(face);
  hb_buffer_t* buf = hb_buffer_create();
  ~HarfBuzzShaper() {
    hb_buffer_destroy(buf);
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
  }
  int Shape(const std::vector<uint32_t>& text) {
    hb_buffer_clear_contents(buf);
    hb_buffer_add_utf32(buf, text.data(), int(text.size()), 0, int(text.size()));
    hb_buffer_set_direction(buf, HB_DIRECTION_LTR);
    hb_buffer_set_script(buf, HB_SCRIPT_LATIN);
    hb_shape(font, buf, nullptr, 0);
    return int(hb_buffer_get_length(buf));
  }
};
#endif

void BM_HostLayout(benchmark::State& state) {
  HostShaper s;
  if (!s.font) {
    state.SkipWithError("DejaVu Sans is not installed");
    return;
  }
  std::vector<uint32_t> text = Text();
  for (auto _ : state) benchmark::DoNotOptimize(s.Shape(text));
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_HostLayout);

#ifdef ZU_HAVE_HARFBUZZ
void BM_HarfBuzzShape(benchmark::State& state) {
  HarfBuzzShaper s;
  std::vector<uint32_t> text = Text();
  for (auto _ : state) benchmark::DoNotOptimize(s.Shape(text));
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_HarfBuzzShape);
#endif

template <class S>
double SecondsPerRun(S& s, const std::vector<uint32_t>& text) {
  s.Shape(text);
  int runs = 0;
  auto t0 = std::chrono::steady_clock::now();
  double elapsed = 0;
  do {
    s.Shape(text);
    ++runs;
    elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  } while (elapsed < 0.3);
  return elapsed / runs;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
#ifdef ZU_HAVE_HARFBUZZ
  HostShaper host;
  if (host.font) {
    HarfBuzzShaper hb;
    std::vector<uint32_t> text = Text();
    double h = SecondsPerRun(host, text), b = SecondsPerRun(hb, text);
    std::printf("host layout / HarfBuzz shaping time ratio: %.2f\n", h / b);
  }
#endif
  return 0;
}
