// Composed Arabic (Noto Naskh Arabic) and Urdu (Noto Nastaliq Urdu) lines:
// the library's bidi resolution and composition on the reference host,
// beside GNU FriBidi's levels plus HarfBuzz's hb_shape of the same line.
// After the runs the ratio of the two times is printed per line.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "ZuHostFontAccess.h"
#include "ZuHostServices.h"
#include "ZuLineStyleClient.h"
#include "composer/CalyraImpl.h"
#include "fonts/ZuFontContextImpl.h"
#include "tests/support/ZuFakeHost.h"
#include "zuvari/ZuBidi.h"
#include "zuvari/ZuUnicodeData.h"
#include "zuvari/Zuvari.h"

#if defined(ZU_HAVE_HARFBUZZ) && defined(ZU_HAVE_FRIBIDI)
#include <fribidi.h>
#include <hb.h>
#define ZU_HAVE_PEERS 1
#endif

namespace {

struct LineFont {
  const char* fName;
  const char* fPostScript;
  const char* fPath;
  unsigned short fLanguage;  // the composer's language row
  const char* fHbLanguage;
  std::u32string fWords;
};
const LineFont kLines[] = {
    {"Arabic", "NotoNaskhArabic-Regular",
     "/usr/share/fonts/truetype/noto/NotoNaskhArabic-Regular.ttf", 1, "ar",
     U"\u0628\u0650\u0633\u0652\u0645\u0650 \u0627\u0644\u0644\u0651\u064E\u0647\u0650 "
     U"\u0627\u0644\u0631\u0651\u064E\u062D\u0652\u0645\u064E\u0646\u0650 \u0644\u0627 "
     U"\u0643\u062A\u0627\u0628 \u0645\u0624\u0645\u0646 \u0633\u0644\u0627\u0645 "},
    {"Urdu", "NotoNastaliqUrdu-Regular",
     "/usr/share/fonts/truetype/noto/NotoNastaliqUrdu-Regular.ttf", 62, "ur",
     U"\u0627\u0631\u062F\u0648 \u06C1\u06D2 \u067E\u0627\u06A9\u0633\u062A\u0627\u0646 "
     U"\u06A9\u06CC \u0642\u0648\u0645\u06CC \u0632\u0628\u0627\u0646 "},
};

std::vector<uint32_t> Line(const LineFont& f) {
  std::vector<uint32_t> t;
  while (t.size() < 200)
    for (char32_t c : f.fWords)
      if (t.size() < 200) t.push_back(uint32_t(c));
  return t;
}

// The composer on the reference host with the line's font and language.
struct Composer {
  explicit Composer(const LineFont& f) : fText(Line(f)) {
    context.Init(&access, &info, nullptr, nullptr, &mp);
    context.SetClientSettings(&settings);
    if (access.AddPath(f.fPath) != 1) return;
    dict = access.FindFont(f.fPostScript);
    if (!dict) return;
    info.fScripts[dict] = {-1, 0, 4};
    style.fFont = dict;
    style.fH = style.fV = 12;
    style.fLigatures = true;
    style.fKashidas = true;
    style.fLanguage = f.fLanguage;
    composer = new CalyraImpl;
    composer->SetFontContext(&context);
    composer->SetStyleClientControl(&client);
    for (uint32_t c : fText) {
      uint16_t cls = 0;
      int size = int(sizeof cls);
      ZuUDGetCharacterProperty(c, ZuUDBidiClass, &cls, &size);
      classes.push_back(short(cls));
    }
    levels.resize(fText.size());
    resolved.resize(fText.size());
  }
  ~Composer() {
    delete composer;
    context.Terminate();
  }
  int Compose() {
    int n = int(fText.size());
    ZuDSResolveDirections(1, classes.data(), levels.data(), resolved.data(), n, nullptr,
                          ZuDSUC24Current);
    composer->SetUnicodes(fText.data(), n);
    composer->SetLevels(1, levels.data());
    composer->CreateRun(&style, 0, n);
    composer->DoShaping(1);
    return composer->GetNumStrikes();
  }
  std::vector<uint32_t> fText;
  std::vector<short> classes, resolved;
  std::vector<uint8_t> levels;
  zuhost::HostFontAccess access;
  zuhost::HostMultiProcessing mp;
  zuhost::HostClientSettings settings;
  zutest::FakeFontInfo info;
  zutest::LineStyleClient client;
  zutest::LineStyle style;
  ZuFontContextImpl context;
  ZuFontDict* dict = nullptr;
  CalyraImpl* composer = nullptr;
};

void BM_ComposeLine(benchmark::State& state) {
  const LineFont& f = kLines[state.range(0)];
  Composer c(f);
  if (!c.composer) {
    state.SkipWithError((std::string(f.fPostScript) + " is not installed").c_str());
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(c.Compose());
  state.SetLabel(f.fName);
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(c.fText.size()));
}
BENCHMARK(BM_ComposeLine)->Arg(0)->Arg(1);

#ifdef ZU_HAVE_PEERS
// FriBidi's levels, then hb_shape of the line in its direction.
struct Peers {
  explicit Peers(const LineFont& f) : fText(Line(f)) {
    blob = hb_blob_create_from_file(f.fPath);
    face = hb_face_create(blob, 0);
    font = hb_font_create(face);
    buf = hb_buffer_create();
    language = hb_language_from_string(f.fHbLanguage, -1);
    types.resize(fText.size());
    levels.resize(fText.size());
    fribidi_get_bidi_types(fText.data(), FriBidiStrIndex(fText.size()), types.data());
  }
  ~Peers() {
    hb_buffer_destroy(buf);
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
  }
  unsigned Shape() {
    FriBidiParType dir = FRIBIDI_PAR_RTL;
    if (!fribidi_get_par_embedding_levels_ex(types.data(), nullptr,
                                             FriBidiStrIndex(fText.size()), &dir, levels.data()))
      return 0;
    hb_buffer_clear_contents(buf);
    hb_buffer_add_utf32(buf, fText.data(), int(fText.size()), 0, int(fText.size()));
    hb_buffer_set_direction(buf, HB_DIRECTION_RTL);
    hb_buffer_set_script(buf, HB_SCRIPT_ARABIC);
    hb_buffer_set_language(buf, language);
    hb_shape(font, buf, nullptr, 0);
    return hb_buffer_get_length(buf);
  }
  std::vector<uint32_t> fText;
  std::vector<FriBidiCharType> types;
  std::vector<FriBidiLevel> levels;
  hb_blob_t* blob;
  hb_face_t* face;
  hb_font_t* font;
  hb_buffer_t* buf;
  hb_language_t language;
};

void BM_FriBidiHarfBuzzLine(benchmark::State& state) {
  const LineFont& f = kLines[state.range(0)];
  Peers p(f);
  for (auto _ : state) benchmark::DoNotOptimize(p.Shape());
  state.SetLabel(f.fName);
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(p.fText.size()));
}
BENCHMARK(BM_FriBidiHarfBuzzLine)->Arg(0)->Arg(1);

#endif

}  // namespace

int main(int argc, char** argv) {
  ZuvariPreInitialize(zuhost::MallocHooks());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
#ifdef ZU_HAVE_PEERS
  for (const LineFont& f : kLines) {
    Composer c(f);
    if (!c.composer) continue;
    Peers p(f);
    double ours = SecondsPerRun([&] { c.Compose(); });
    double theirs = SecondsPerRun([&] { p.Shape(); });
    std::printf("%s line (%s): composer / FriBidi + hb_shape time ratio: %.2f\n", f.fName,
                f.fPostScript, ours / theirs);
  }
#endif
  return 0;
}
