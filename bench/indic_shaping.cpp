// Composed Devanagari (Noto Sans Devanagari: the node-model engine),
// Bengali (Noto Sans Bengali: the cluster-model engine), Tamil, Malayalam,
// Sinhala and Tibetan lines on the reference host, beside HarfBuzz's
// hb_shape of the same line. After the runs the ratio of the two times is
// printed per line.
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
#include "zuvari/Zuvari.h"

#ifdef ZU_HAVE_HARFBUZZ
#include <hb.h>
#endif

namespace {

struct LineFont {
  const char* fName;
  const char* fPostScript;
  const char* fPath;
  std::u32string fWords;
#ifdef ZU_HAVE_HARFBUZZ
  hb_script_t fScript;
#endif
};
const LineFont kLines[] = {
    {"Devanagari", "NotoSansDevanagari-Regular",
     "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf",
     U"नमस्ते हिन्दी कर्म प्रकाश क्षत्रिय श्री विद्यालय संस्कृत राष्ट्र महत्त्वपूर्ण ",
#ifdef ZU_HAVE_HARFBUZZ
     HB_SCRIPT_DEVANAGARI
#endif
    },
    {"Bengali", "NotoSansBengali-Regular",
     "/usr/share/fonts/truetype/noto/NotoSansBengali-Regular.ttf",
     U"বাংলা ভাষা কর্ম প্রকাশ ক্ষমা স্কুল বিদ্যালয় রাষ্ট্র শ্রী কৌশল ",
#ifdef ZU_HAVE_HARFBUZZ
     HB_SCRIPT_BENGALI
#endif
    },
    {"Tamil", "NotoSansTamil-Regular", "/usr/share/fonts/truetype/noto/NotoSansTamil-Regular.ttf",
     U"தமிழ் மொழி கொண்டு வேண்டும் க்ஷேத்திரம் பொருள் நாட்டு ஸ்ரீ கோயில் ",
#ifdef ZU_HAVE_HARFBUZZ
     HB_SCRIPT_TAMIL
#endif
    },
    {"Malayalam", "NotoSansMalayalam-Regular",
     "/usr/share/fonts/truetype/noto/NotoSansMalayalam-Regular.ttf",
     U"മലയാളം ഭാഷ ക്രമം പ്രകാശം കേരളം വിദ്യാലയം രാഷ്ട്രം കൊണ്ടു ",
#ifdef ZU_HAVE_HARFBUZZ
     HB_SCRIPT_MALAYALAM
#endif
    },
    {"Sinhala", "NotoSansSinhala-Regular",
     "/usr/share/fonts/truetype/noto/NotoSansSinhala-Regular.ttf",
     U"සිංහල භාෂාව ශ්‍රී ලංකාව කොළඹ ප්‍රකාශ විද්‍යාලය ",
#ifdef ZU_HAVE_HARFBUZZ
     HB_SCRIPT_SINHALA
#endif
    },
    {"Tibetan", "NotoSerifTibetan-Regular",
     "/usr/share/fonts/truetype/noto/NotoSerifTibetan-Regular.ttf",
     U"བོད་ཡིག་ བཀྲ་ཤིས་ བདེ་ལེགས། སྒྲུབ་ རྒྱལ་ཁབ་ ",
#ifdef ZU_HAVE_HARFBUZZ
     HB_SCRIPT_TIBETAN
#endif
    },
};

std::vector<uint32_t> Line(const LineFont& f) {
  std::vector<uint32_t> t;
  while (t.size() < 200)
    for (char32_t c : f.fWords)
      if (t.size() < 200) t.push_back(uint32_t(c));
  return t;
}

// The composer on the reference host with the line's font.
struct Composer {
  explicit Composer(const LineFont& f) : fText(Line(f)) {
    context.Init(&access, &info, nullptr, nullptr, &mp);
    context.SetClientSettings(&settings);
    if (access.AddPath(f.fPath) != 1) return;
    dict = access.FindFont(f.fPostScript);
    if (!dict) return;
    style.fFont = dict;
    style.fH = style.fV = 12;
    style.fLigatures = true;
    composer = new CalyraImpl;
    composer->SetFontContext(&context);
    composer->SetStyleClientControl(&client);
    levels.assign(fText.size(), 0);
  }
  ~Composer() {
    delete composer;
    context.Terminate();
  }
  int Compose() {
    int n = int(fText.size());
    composer->SetUnicodes(fText.data(), n);
    composer->SetLevels(0, levels.data());
    composer->CreateRun(&style, 0, n);
    composer->DoShaping(1);
    return composer->GetNumStrikes();
  }
  std::vector<uint32_t> fText;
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

void BM_ComposeIndicLine(benchmark::State& state) {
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
BENCHMARK(BM_ComposeIndicLine)->DenseRange(0, 5);

#ifdef ZU_HAVE_HARFBUZZ
struct Peer {
  explicit Peer(const LineFont& f) : fText(Line(f)), fScript(f.fScript) {
    blob = hb_blob_create_from_file(f.fPath);
    face = hb_face_create(blob, 0);
    font = hb_font_create(face);
    buf = hb_buffer_create();
  }
  ~Peer() {
    hb_buffer_destroy(buf);
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
  }
  unsigned Shape() {
    hb_buffer_clear_contents(buf);
    hb_buffer_add_utf32(buf, fText.data(), int(fText.size()), 0, int(fText.size()));
    hb_buffer_set_direction(buf, HB_DIRECTION_LTR);
    hb_buffer_set_script(buf, fScript);
    hb_shape(font, buf, nullptr, 0);
    return hb_buffer_get_length(buf);
  }
  std::vector<uint32_t> fText;
  hb_script_t fScript;
  hb_blob_t* blob;
  hb_face_t* face;
  hb_font_t* font;
  hb_buffer_t* buf;
};

void BM_HarfBuzzIndicLine(benchmark::State& state) {
  const LineFont& f = kLines[state.range(0)];
  Peer p(f);
  for (auto _ : state) benchmark::DoNotOptimize(p.Shape());
  state.SetLabel(f.fName);
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(p.fText.size()));
}
BENCHMARK(BM_HarfBuzzIndicLine)->DenseRange(0, 5);
#endif

}  // namespace

int main(int argc, char** argv) {
  ZuvariPreInitialize(zuhost::MallocHooks());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
#ifdef ZU_HAVE_HARFBUZZ
  for (const LineFont& f : kLines) {
    Composer c(f);
    if (!c.composer) continue;
    Peer p(f);
    double ours = SecondsPerRun([&] { c.Compose(); });
    double theirs = SecondsPerRun([&] { p.Shape(); });
    std::printf("%s line (%s): composer / hb_shape time ratio: %.2f\n", f.fName, f.fPostScript,
                ours / theirs);
  }
#endif
  return 0;
}
