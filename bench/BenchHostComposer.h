// The composer on the reference host with one font file and the tests'
// table-driven style client, composing one line again and again: what the
// script engines' composed-line benchmarks measure. Programs that include
// it link the test support library.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "BenchSupport.h"
#include "ZuHostFontAccess.h"
#include "ZuHostServices.h"
#include "ZuLineStyleClient.h"
#include "composer/CalyraImpl.h"
#include "fonts/ZuFontContextImpl.h"
#include "tests/support/ZuFakeHost.h"

namespace zubench {

struct HostComposer {
  // No composer when the font file or its PostScript name is not there.
  HostComposer(const char* path, const char* postScript, std::vector<uint32_t> line)
      : text(std::move(line)) {
    context.Init(&access, &info, nullptr, nullptr, &mp);
    context.SetClientSettings(&settings);
    if (access.AddPath(path) != 1) return;
    dict = access.FindFont(postScript);
    if (!dict) return;
    style.fFont = dict;
    style.fH = style.fV = 12;
    style.fLigatures = true;
    composer = new CalyraImpl;
    composer->SetFontContext(&context);
    composer->SetStyleClientControl(&client);
    levels.assign(text.size(), 0);
  }
  ~HostComposer() {
    delete composer;
    context.Terminate();
  }
  HostComposer(const HostComposer&) = delete;
  HostComposer& operator=(const HostComposer&) = delete;

  // The line as one run at `levels` over the paragraph level; the strikes.
  int Compose(int baseLevel) {
    int n = int(text.size());
    composer->SetUnicodes(text.data(), n);
    composer->SetLevels(baseLevel, levels.data());
    composer->CreateRun(&style, 0, n);
    composer->DoShaping(1);
    return composer->GetNumStrikes();
  }

  std::vector<uint32_t> text;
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

// Runs `compose` (a line of `characters`) as the benchmark's work, or
// skips when the font is not installed.
template <class Compose>
void ComposeLineBench(benchmark::State& state, bool ready, const char* name,
                      const char* postScript, size_t characters, Compose compose) {
  if (!ready) {
    state.SkipWithError((std::string(postScript) + " is not installed").c_str());
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(compose());
  state.SetLabel(name);
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(characters));
}

// Prints, for each line whose font is installed, the time of composing it
// over the time the peer takes for the same line. Composer and Peer are
// made from one entry of `lines`, which names the line's font.
template <class Composer, class Peer, class Lines>
void PrintLineRatios(const Lines& lines, const char* peerName) {
  for (const auto& f : lines) {
    Composer c(f);
    if (!c.composer) continue;
    Peer p(f);
    double ours = SecondsPerRun([&] { c.Compose(); });
    double theirs = SecondsPerRun([&] { p.Shape(); });
    std::printf("%s line (%s): composer / %s time ratio: %.2f\n", f.fName, f.fPostScript,
                peerName, ours / theirs);
  }
}

}  // namespace zubench
