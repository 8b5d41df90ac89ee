// 8-bit code-page conversion speed, beside the C library's iconv: a text of
// about 1 MB in pages 1252, 1256, 10000 and 874, decoded to UTF-16 and
// encoded back. After the runs the program prints, per page and direction,
// the library's time over iconv's.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "zuvari/ZuTranslator.h"

namespace {

struct Page {
  int codePage;
  const char* iconvName;
};

const Page kPages[] = {
    {1252, "CP1252"}, {1256, "CP1256"}, {10000, "MACINTOSH"}, {874, "CP874"}};

constexpr size_t kTextBytes = 1 << 20;

// Converts with iconv; false when it cannot.
bool IconvConvert(iconv_t cd, const char* in, size_t n, char* out,
                  size_t room, size_t* produced) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* src = const_cast<char*>(in);
  char* dst = out;
  size_t srcLeft = n, dstLeft = room;
  if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == size_t(-1)) return false;
  *produced = room - dstLeft;
  return true;
}

// The test text of a page: mostly ASCII words, a third of the letters from
// the page's upper half; only bytes that iconv and the library read alike.
struct PageText {
  std::string bytes;
  std::vector<unsigned short> units;
};

PageText MakeText(const Page& page) {
  ZuToUnicodeTranslator* to = ZuToUnicodeTranslatorInitialize();
  iconv_t cd = iconv_open("UTF-16LE", page.iconvName);
  std::vector<char> high;
  for (int b = 0xA0; b < 0x100; ++b) {
    char in = char(b);
    unsigned short ours = 0;
    int n = 1;
    if (to->Translate(0, page.codePage, nullptr, &in, 1, &ours, n) != 0) continue;
    unsigned char theirs[8];
    size_t produced = 0;
    if (cd == iconv_t(-1) ||
        !IconvConvert(cd, &in, 1, reinterpret_cast<char*>(theirs), 8, &produced))
      continue;
    if (produced == 2 && (theirs[0] | theirs[1] << 8) == ours && ours != 0)
      high.push_back(in);
  }
  if (cd != iconv_t(-1)) iconv_close(cd);
  PageText t;
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
  while (t.bytes.size() < kTextBytes) {
    int len = 3 + int(next() % 7);
    for (int i = 0; i < len; ++i) {
      if (!high.empty() && next() % 3 == 0) {
        t.bytes.push_back(high[next() % high.size()]);
      } else {
        t.bytes.push_back(char('a' + next() % 26));
      }
    }
    t.bytes.push_back(' ');
  }
  int n = int(t.bytes.size()) * 2;
  t.units.resize(size_t(n));
  to->Translate(0, page.codePage, nullptr, t.bytes.data(), int(t.bytes.size()),
                t.units.data(), n);
  t.units.resize(size_t(n));
  return t;
}

const PageText& TextOf(const Page& page) {
  static std::map<int, PageText> texts;
  auto it = texts.find(page.codePage);
  if (it == texts.end()) it = texts.emplace(page.codePage, MakeText(page)).first;
  return it->second;
}

void ZuvariDecode(benchmark::State& state, Page page) {
  const PageText& t = TextOf(page);
  ZuToUnicodeTranslator* to = ZuToUnicodeTranslatorInitialize();
  std::vector<unsigned short> out(t.bytes.size());
  std::string in = t.bytes;
  for (auto _ : state) {
    int n = int(out.size());
    to->Translate(0, page.codePage, nullptr, in.data(), int(in.size()),
                  out.data(), n);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}

void ZuvariEncode(benchmark::State& state, Page page) {
  const PageText& t = TextOf(page);
  ZuFromUnicodeTranslator* from = ZuFromUnicodeTranslatorInitialize();
  std::vector<unsigned short> in = t.units;
  std::string out(in.size(), '\0');
  for (auto _ : state) {
    int n = int(out.size());
    from->Translate(0, page.codePage, nullptr, in.data(), int(in.size()),
                    out.data(), n);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}

void IconvRun(benchmark::State& state, Page page, bool decode) {
  const PageText& t = TextOf(page);
  iconv_t cd = decode ? iconv_open("UTF-16LE", page.iconvName)
                      : iconv_open(page.iconvName, "UTF-16LE");
  if (cd == iconv_t(-1)) {
    state.SkipWithError("iconv lacks the page");
    return;
  }
  const char* in = decode ? t.bytes.data()
                          : reinterpret_cast<const char*>(t.units.data());
  size_t n = decode ? t.bytes.size() : t.units.size() * 2;
  std::vector<char> out(t.bytes.size() * 2 + 16);
  for (auto _ : state) {
    size_t produced = 0;
    if (!IconvConvert(cd, in, n, out.data(), out.size(), &produced)) {
      state.SkipWithError("iconv failed on the text");
      break;
    }
    benchmark::DoNotOptimize(out.data());
  }
  iconv_close(cd);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(t.bytes.size()));
}

// Keeps each run's time per iteration for the ratios printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs)
      if (!r.error_occurred && r.iterations > 0)
        times[r.benchmark_name()] = r.GetAdjustedRealTime();
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  for (const Page& p : kPages) {
    std::string cp = std::to_string(p.codePage);
    benchmark::RegisterBenchmark(("decode/zuvari/" + cp).c_str(), ZuvariDecode, p);
    benchmark::RegisterBenchmark(("decode/iconv/" + cp).c_str(), IconvRun, p, true);
    benchmark::RegisterBenchmark(("encode/zuvari/" + cp).c_str(), ZuvariEncode, p);
    benchmark::RegisterBenchmark(("encode/iconv/" + cp).c_str(), IconvRun, p, false);
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nzuvari time / iconv time (below 1: the library is faster)\n");
  for (const Page& p : kPages) {
    for (const char* dir : {"decode", "encode"}) {
      std::string cp = std::to_string(p.codePage);
      auto ours = reporter.times.find(std::string(dir) + "/zuvari/" + cp);
      auto theirs = reporter.times.find(std::string(dir) + "/iconv/" + cp);
      if (ours == reporter.times.end() || theirs == reporter.times.end() ||
          theirs->second <= 0)
        continue;
      std::printf("  %-6s %-6s %.2f\n", cp.c_str(), dir,
                  ours->second / theirs->second);
    }
  }
  benchmark::Shutdown();
  return 0;
}
