// Lines with tabs composed on DejaVu Sans the way a host composes them (the
// main job's line composer over the reference host): a table of contents
// with dotted leaders before right stops, and figures on decimal stops,
// composed only and justified to a width, beside HarfBuzz shaping the same
// lines with the same font. Arabic lines on Noto Naskh Arabic, composed
// only and justified with kashidas (methods 2 and 3), beside HarfBuzz.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "ZuShapeLine.h"

#ifdef ZU_HAVE_HARFBUZZ
#include "tests/host/HarfBuzzOracle.h"
#endif

namespace {

// Times line composition on two kinds of text, tabbed Latin lines and Arabic lines, each with and
// without justification. Composer and ArabicComposer each own a session and a font, and turn each
// line into a LineSpec that the session composes. Peer runs the same texts through HarfBuzz,
// without tab stops or justification, as a baseline. Sessions, fonts and decoded lines are
// prepared outside the timed loops, while building each LineSpec is part of the library's measured
// time. main starts the library before any session is created.
const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Font units at a size of units per em.
constexpr float kWidth = 60000;

using Tabs = std::vector<zushape::LineSpec::TabStop>;

// text holds decoded code points with the tab characters still in it; tabs holds the stops those
// characters move to.
struct TabbedLine {
  std::vector<uint32_t> text;
  Tabs tabs;
};

std::vector<TabbedLine> Lines() {
  // A table of contents: a left stop for the number, a right stop with dots
  // for the page; figures: two decimal stops.
  const Tabs contents = {{kZuTabLeft, 6000, 0, {}}, {kZuTabRight, kWidth, 0, {'.'}}};
  // The align character is the third value and the leader the fourth: figures align on '.' without
  // leaders, while the right stop in contents has no align character and fills with dots. In the
  // row with 1234.5 and 12.25, the two points are meant for 40000 and 52000.
  const Tabs figures = {{kZuTabAlign, 40000, '.', {}}, {kZuTabAlign, 52000, '.', {}}};
  const struct {
    const char* text;
    const Tabs* tabs;
  } lines[] = {
      {"1.2\tThe office affords a fluffy, final flow\t17", &contents},
      {"1.3\tAVATAR T.V. and its caf\xC3\xA9 au lait\t123", &contents},
      {"2\tA longer heading that runs on for a while before its page\t1024", &contents},
      {"Total of the quarter, in thousands\t1234.5\t12.25", &figures},
      {"Wave of the fifth year, as printed\t3.125\t987.5", &figures},
      {"Left as they were\t0.5\t10", &figures},
  };
  std::vector<TabbedLine> out;
  for (const auto& l : lines) {
    // The stops are copied out of the local lists, so the returned lines don't depend on them. The
    // entry is added with empty text first, and the decoder then writes straight into it.
    out.push_back({{}, *l.tabs});
    zushape::DecodeUtf8(l.text, &out.back().text);
  }
  return out;
}

// Composes the tabbed lines. The font stays null when the session did not start, so callers must
// test it before calling Compose().
struct Composer {
  zushape::Session session;
  ZuFontDict* font = nullptr;
  Composer() { font = session.Ok() ? session.AddFontFile(kFont) : nullptr; }
  size_t Compose(const std::vector<TabbedLine>& lines, bool justified) {
    size_t glyphs = 0;
    for (const TabbedLine& l : lines) {
      zushape::LineSpec line;
      line.text = l.text;
      // One embedding level per character; the even level 0 means left to right.
      line.levels.assign(l.text.size(), 0);
      line.runs.push_back({0, int(l.text.size()), font, {}});
      // Composed only, the stops serve without leaders; justified, the
      // text before the last tab fills the width and the leaders come.
      line.method = justified ? 1 : 0;
      // The justified width equals the right stop's position in the table of contents, so the page
      // numbers end at the line's edge.
      line.width = justified ? kWidth : 0;
      line.lastAlign = 0;
      line.tabs = l.tabs;
      zushape::ShapedLine shaped;
      std::string error;
      session.Compose(line, &shaped, &error);
      // The glyph total gives the benchmark a result to keep, so the work can't be discarded as
      // unused.
      glyphs += shaped.glyphs.size();
    }
    return glyphs;
  }
};

// Tabs count as characters here. Both the library and HarfBuzz benchmarks use this total, so their
// rates per item can be compared.
size_t Characters(const std::vector<TabbedLine>& lines) {
  size_t n = 0;
  for (const TabbedLine& l : lines) n += l.text.size();
  return n;
}

// Shared body of the two tabbed benchmarks; only the justified flag differs, so the gap between
// their times is the cost of justifying and of the leaders.
void ComposeBench(benchmark::State& state, bool justified) {
  Composer c;
  if (!c.font) {
    state.SkipWithError("DejaVu Sans is not installed (fonts-dejavu-core)");
    return;
  }
  auto lines = Lines();
  for (auto _ : state) benchmark::DoNotOptimize(c.Compose(lines, justified));
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(Characters(lines)));
}
void BM_ComposeTabbedLines(benchmark::State& s) { ComposeBench(s, false); }
void BM_JustifyTabbedLines(benchmark::State& s) { ComposeBench(s, true); }
BENCHMARK(BM_ComposeTabbedLines);
BENCHMARK(BM_JustifyTabbedLines);

// --- Arabic lines lengthened with kashidas ---

const char* kNaskh = "/usr/share/fonts/truetype/noto/NotoNaskhArabic-Regular.ttf";

std::vector<std::vector<uint32_t>> ArabicLines() {
  const char* lines[] = {
      "\xD8\xA8\xD8\xB3\xD9\x85 \xD8\xA7\xD9\x84\xD9\x84\xD9\x87 "
      "\xD8\xA7\xD9\x84\xD8\xB1\xD8\xAD\xD9\x85\xD9\x86 "
      "\xD8\xA7\xD9\x84\xD8\xB1\xD8\xAD\xD9\x8A\xD9\x85",
      "\xD9\x83\xD8\xAA\xD8\xA8 \xD8\xA7\xD9\x84\xD8\xB7\xD8\xA7\xD9\x84\xD8\xA8 "
      "\xD8\xB1\xD8\xB3\xD8\xA7\xD9\x84\xD8\xA9 \xD8\xB7\xD9\x88\xD9\x8A\xD9\x84\xD8\xA9",
      "\xD9\x87\xD8\xB0\xD8\xA7 \xD9\x86\xD8\xB5 \xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A "
      "\xD9\x84\xD9\x84\xD8\xAA\xD8\xAC\xD8\xB1\xD8\xA8\xD8\xA9",
  };
  std::vector<std::vector<uint32_t>> out;
  for (const char* l : lines) {
    out.emplace_back();
    zushape::DecodeUtf8(l, &out.back());
  }
  return out;
}

size_t Characters(const std::vector<std::vector<uint32_t>>& lines) {
  size_t n = 0;
  for (const auto& l : lines) n += l.size();
  return n;
}

// Composes the Arabic lines. The widths in natural are matched to lines by index, so Compose()
// must get the same lines, in the same order, as the constructor did.
struct ArabicComposer {
  zushape::Session session;
  ZuFontDict* font = nullptr;
  std::vector<float> natural;  // each line's width composed only
  explicit ArabicComposer(const std::vector<std::vector<uint32_t>>& lines) {
    font = session.Ok() ? session.AddFontFile(kNaskh) : nullptr;
    // Without a font natural stays empty, and a justifying Compose() would index past its end;
    // callers check font first.
    if (!font) return;
    for (const auto& text : lines) {
      // Method 0 with width 0 measures the line unjustified. font must already be set, because
      // ComposeOne() puts it in the run.
      zushape::ShapedLine shaped = ComposeOne(text, 0, 0);
      natural.push_back(shaped.width);
    }
  }
  zushape::ShapedLine ComposeOne(const std::vector<uint32_t>& text, int method, float width) {
    zushape::LineSpec line;
    line.text = text;
    // The odd level 1 marks each character as right to left, and the base level below gives the
    // line the same direction.
    line.levels.assign(text.size(), 1);
    line.baseLevel = 1;
    line.runs.push_back({0, int(text.size()), font, {}});
    line.method = method;
    line.width = width;
    zushape::ShapedLine shaped;
    std::string error;
    session.Compose(line, &shaped, &error);
    return shaped;
  }
  // Method 0 composes only; 2 and 3 justify to 130% of the natural width.
  size_t Compose(const std::vector<std::vector<uint32_t>>& lines, int method) {
    size_t glyphs = 0;
    // Each line is stretched in proportion to itself: a natural width of 10000 gives a target of
    // 13000. Method 0 passes 0 and does not read natural.
    for (size_t i = 0; i < lines.size(); ++i)
      glyphs += ComposeOne(lines[i], method, method ? 1.3f * natural[i] : 0).glyphs.size();
    return glyphs;
  }
};

// The lines come first because the composer's constructor measures them. That measuring pass
// happens before the loop and is not timed.
void ArabicBench(benchmark::State& state, int method) {
  auto lines = ArabicLines();
  ArabicComposer c(lines);
  if (!c.font) {
    state.SkipWithError("Noto Naskh Arabic is not installed (fonts-noto-core)");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(c.Compose(lines, method));
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(Characters(lines)));
}
void BM_ComposeArabicLines(benchmark::State& s) { ArabicBench(s, 0); }
// Methods 2 and 3 get the same target widths, so the difference between these two benchmarks comes
// from the kashida method alone.
void BM_EvenKashidasArabicLines(benchmark::State& s) { ArabicBench(s, 2); }
void BM_NaskhKashidasArabicLines(benchmark::State& s) { ArabicBench(s, 3); }
BENCHMARK(BM_ComposeArabicLines);
BENCHMARK(BM_EvenKashidasArabicLines);
BENCHMARK(BM_NaskhKashidasArabicLines);

#ifdef ZU_HAVE_HARFBUZZ
// hb_shape over each line with the defaults hb-shape applies, in one
// direction and script (guessed when HB_SCRIPT_INVALID).
struct Peer {
  Peer(const char* path, hb_direction_t dir, hb_script_t script = HB_SCRIPT_INVALID)
      : font(path), dir(dir), script(script) {}
  // Shapes a single text; the two overloads below call it for each line and add up the glyph
  // counts.
  size_t Shape(const std::vector<uint32_t>& text) { return size_t(font.Run(text, dir, script)); }
  size_t Shape(const std::vector<TabbedLine>& lines) {
    size_t glyphs = 0;
    // Only the text is passed on. The stops are dropped, so HarfBuzz sees a tab as an ordinary
    // character and does no positioning for it.
    for (const TabbedLine& l : lines) glyphs += Shape(l.text);
    return glyphs;
  }
  size_t Shape(const std::vector<std::vector<uint32_t>>& lines) {
    size_t glyphs = 0;
    for (const auto& text : lines) glyphs += Shape(text);
    return glyphs;
  }
  hosttest::HarfBuzzOracle font;
  hb_direction_t dir;
  hb_script_t script;
};

void BM_HarfBuzzTabbedLines(benchmark::State& state) {
  // Peer takes a path and has no font pointer to test afterwards, so the file is checked before
  // one is built.
  if (!std::filesystem::exists(kFont)) {
    state.SkipWithError("DejaVu Sans is not installed (fonts-dejavu-core)");
    return;
  }
  // No script is given here, so the default HB_SCRIPT_INVALID leaves it to be guessed from the
  // text; the Arabic benchmark names its script.
  Peer p(kFont, HB_DIRECTION_LTR);
  auto lines = Lines();
  for (auto _ : state) benchmark::DoNotOptimize(p.Shape(lines));
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(Characters(lines)));
}
BENCHMARK(BM_HarfBuzzTabbedLines);

void BM_HarfBuzzArabicLines(benchmark::State& state) {
  if (!std::filesystem::exists(kNaskh)) {
    state.SkipWithError("Noto Naskh Arabic is not installed (fonts-noto-core)");
    return;
  }
  Peer p(kNaskh, HB_DIRECTION_RTL, HB_SCRIPT_ARABIC);
  auto lines = ArabicLines();
  for (auto _ : state) benchmark::DoNotOptimize(p.Shape(lines));
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(Characters(lines)));
}
BENCHMARK(BM_HarfBuzzArabicLines);
#endif

}  // namespace

int main(int argc, char** argv) {
  zubench::StartLibrary();
  return zubench::RunBenchmarks(argc, argv, [](const zubench::RatioReporter&) {
#ifdef ZU_HAVE_HARFBUZZ
    // Each font is checked on its own, so a missing one drops only its own ratios from the report.
    if (std::filesystem::exists(kFont)) {
      Composer c;
      Peer p(kFont, HB_DIRECTION_LTR);
      auto lines = Lines();
      double composed = zubench::SecondsPerRun([&] { c.Compose(lines, false); });
      double justified = zubench::SecondsPerRun([&] { c.Compose(lines, true); });
      // One HarfBuzz timing divides both library timings, so the two ratios share a baseline. A
      // printed 2.00 means the library took twice as long.
      double theirs = zubench::SecondsPerRun([&] { p.Shape(lines); });
      std::printf("tabbed lines composed / HarfBuzz time ratio: %.2f\n", composed / theirs);
      std::printf("tabbed lines justified / HarfBuzz time ratio: %.2f\n", justified / theirs);
    }
    if (std::filesystem::exists(kNaskh)) {
      auto lines = ArabicLines();
      ArabicComposer c(lines);
      Peer p(kNaskh, HB_DIRECTION_RTL, HB_SCRIPT_ARABIC);
      // Measured once, ahead of the loop, so methods 0, 2 and 3 are all divided by the same time
      // and their ratios can be compared directly.
      double theirs = zubench::SecondsPerRun([&] { p.Shape(lines); });
      for (int method : {0, 2, 3})
        std::printf("Arabic lines, method %d / HarfBuzz time ratio: %.2f\n", method,
                    zubench::SecondsPerRun([&] { c.Compose(lines, method); }) / theirs);
    }
#endif
  });
}
