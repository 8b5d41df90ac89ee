// Code-page conversion speed beside the C library's iconv: the 8-bit pages
// 1252, 1256, 10000 and 874 and the UTF-8 and UTF-16 translators, decoded to
// UTF-16 and encoded back, on texts of 64 bytes, 4 KiB and 1 MiB, through
// the shared library. Before timing, both sides convert each text once and
// must give the same bytes. After the runs the program prints, per page,
// direction and size, the library's time over iconv's.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "zuvari/ZuTranslator.h"

namespace {

// Times the library's translators against iconv on generated texts that both sides have been seen
// to convert alike. TextOf builds a text once per page and size: MakeText writes it, drawing the
// non-ASCII characters from HighCharacters, and SameOutput judges it, and the verdict is kept with
// the text. The timed functions fetch the text before their loop and skip when the verdict is
// false. main starts the library first, then registers the benchmarks under names it builds again
// afterwards to look up the ratios.
struct Page {
  int codePage;
  const char* iconvName;
};

// Each iconv name must stand for the same encoding as its number. HighCharacters and MakeText
// single out 65001 and 1201 and take other pages as one byte per character, so another multi-byte
// page needs a case of its own there.
const Page kPages[] = {{1252, "CP1252"},   {1256, "CP1256"}, {10000, "MACINTOSH"},
                       {874, "CP874"},     {65001, "UTF-8"}, {1201, "UTF-16BE"}};
// Bytes in the page's encoding, not UTF-16 units: 64 bytes of page 1201 hold 32 units.
const int kSizes[] = {64, 4096, 1 << 20};

// Converts with iconv; false when it cannot.
bool IconvConvert(iconv_t cd, const char* in, size_t n, char* out, size_t room,
                  size_t* produced) {
  // Puts the descriptor back in its initial state, since callers reuse it from one conversion to
  // the next.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* src = const_cast<char*>(in);
  char* dst = out;
  size_t srcLeft = n, dstLeft = room;
  // iconv gives -1 for invalid or cut-off input and for a full output buffer; `produced` is then
  // left as it was.
  if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == size_t(-1)) return false;
  *produced = room - dstLeft;
  return true;
}

// One test text: its bytes in the page and its UTF-16 units, and whether
// both sides convert it alike in both directions.
struct Text {
  std::string bytes;
  std::vector<unsigned short> units;
  // Stays false until SameOutput has passed the text, so an unchecked text is never timed.
  bool same = false;
};

// The characters a page's text draws on besides ASCII letters: the upper
// half bytes that iconv and the library read alike, as (bytes, unit).
std::vector<std::pair<std::string, unsigned short>> HighCharacters(const Page& page) {
  std::vector<std::pair<std::string, unsigned short>> out;
  // These two encodings can hold every character listed, so the bytes are computed here instead of
  // being probed. All of them lie in the BMP, which keeps each to one UTF-16 unit.
  if (page.codePage == 65001 || page.codePage == 1201) {
    // Latin-1 letters, Greek, Cyrillic, Arabic and a few ideographs.
    for (unsigned u : {0xE9u, 0xE8u, 0xFCu, 0xDFu, 0x3B1u, 0x3C9u, 0x430u, 0x44Fu, 0x628u,
                       0x645u, 0x4E00u, 0x65E5u, 0x20ACu}) {
      std::string b;
      if (page.codePage == 1201) {
        b += char(u >> 8);
        b += char(u & 0xFF);
      } else if (u < 0x800) {
        // Two-byte UTF-8: 0xE9 becomes C3 A9.
        b += char(0xC0 | u >> 6);
        b += char(0x80 | (u & 0x3F));
      } else {
        // Three-byte UTF-8: 0x20AC becomes E2 82 AC. No listed character needs four bytes.
        b += char(0xE0 | u >> 12);
        b += char(0x80 | (u >> 6 & 0x3F));
        b += char(0x80 | (u & 0x3F));
      }
      out.push_back({b, (unsigned short)u});
    }
    return out;
  }
  ZuToUnicodeTranslator* to = ZuToUnicodeTranslatorInitialize();
  // Naming the byte order keeps iconv from writing a byte order mark, which would add two bytes to
  // the output.
  iconv_t cd = iconv_open("UTF-16LE", page.iconvName);
  if (cd == iconv_t(-1)) return out;
  for (int b = 0xA0; b < 0x100; ++b) {
    char in = char(b);
    unsigned short ours = 0;
    int n = 1;
    if (to->Translate(0, page.codePage, nullptr, &in, 1, &ours, n) != 0) continue;
    unsigned char theirs[8];
    size_t produced = 0;
    if (!IconvConvert(cd, &in, 1, reinterpret_cast<char*>(theirs), 8, &produced)) continue;
    // Keeps a byte only if iconv made exactly one unit of it, equal to the library's. The low byte
    // comes first: E9 00 reads as 0x00E9.
    if (produced == 2 && (theirs[0] | theirs[1] << 8) == ours && ours != 0)
      out.push_back({std::string(1, in), ours});
  }
  iconv_close(cd);
  return out;
}

// An ASCII character in one or two (big-endian) bytes.
std::string Unit(char c, int bytes) {
  // The zero fill leaves the high byte first: 'a' in two bytes is 00 61.
  std::string s(size_t(bytes), '\0');
  s.back() = c;
  return s;
}

// Mostly ASCII words, a third of the letters from the page's other
// characters, up to size bytes in the page.
Text MakeText(const Page& page, int size) {
  auto high = HighCharacters(page);
  Text t;
  // A fixed seed, so each run of the program measures the same text.
  uint32_t seed = 12345;
  // The high half is returned because the low bits of such a generator repeat after short periods.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
  auto put = [&](const std::string& b, unsigned short u) {
    // Refuses a character that would not fit whole, so the text never ends inside one. It may
    // therefore fall short of `size`: at 62 of 64 bytes a three-byte character ends it.
    if (int(t.bytes.size() + b.size()) > size) return false;
    t.bytes += b;
    t.units.push_back(u);
    return true;
  };
  const int unitBytes = page.codePage == 1201 ? 2 : 1;
  // Only a refused put ends the loop; words have 3 to 9 letters.
  for (bool room = true; room;) {
    int len = 3 + int(next() % 7);
    for (int i = 0; i < len && room; ++i) {
      if (!high.empty() && next() % 3 == 0) {
        const auto& h = high[next() % high.size()];
        room = put(h.first, h.second);
      } else {
        unsigned short c = (unsigned short)('a' + next() % 26);
        room = put(Unit(c, unitBytes), c);
      }
    }
    if (room) room = put(Unit(' ', unitBytes), ' ');
  }
  return t;
}

// Both sides once, in both directions: the same bytes?
bool SameOutput(const Page& page, const Text& t) {
  ZuToUnicodeTranslator* to = ZuToUnicodeTranslatorInitialize();
  ZuFromUnicodeTranslator* from = ZuFromUnicodeTranslatorInitialize();
  std::vector<unsigned short> units(t.bytes.size() + 8);
  // Goes in as the room in units and comes back as the number written. The 8 spare units let an
  // output longer than expected show up in that count.
  int n = int(units.size());
  std::string in = t.bytes;
  if (to->Translate(0, page.codePage, nullptr, in.data(), int(in.size()), units.data(), n) != 0)
    return false;
  iconv_t dec = iconv_open("UTF-16LE", page.iconvName);
  iconv_t enc = iconv_open(page.iconvName, "UTF-16LE");
  if (dec == iconv_t(-1) || enc == iconv_t(-1)) return false;
  std::vector<char> theirs(t.bytes.size() * 4 + 16);
  size_t produced = 0;
  // iconv counts bytes and the library units, hence the doubling: 64 units must match 128 bytes.
  // Against t.units only the count is compared here; the encoding below ties the units themselves
  // to the bytes.
  bool same = IconvConvert(dec, in.data(), in.size(), theirs.data(), theirs.size(), &produced) &&
              produced == size_t(n) * 2 && std::memcmp(theirs.data(), units.data(), produced) == 0 &&
              size_t(n) == t.units.size();
  // Encodes the units the text was made from, not those just decoded.
  std::vector<unsigned short> text = t.units;
  std::string bytes(t.bytes.size() + 8, '\0');
  int m = int(bytes.size());
  same = same && from->Translate(0, page.codePage, nullptr, text.data(), int(text.size()),
                                 bytes.data(), m) == 0;
  // The library's bytes must equal both iconv's and the original text, in length as well as
  // content.
  same = same &&
         IconvConvert(enc, reinterpret_cast<const char*>(text.data()), text.size() * 2,
                      theirs.data(), theirs.size(), &produced) &&
         produced == size_t(m) && std::memcmp(theirs.data(), bytes.data(), produced) == 0 &&
         bytes.compare(0, size_t(m), t.bytes) == 0;
  iconv_close(dec);
  iconv_close(enc);
  return same;
}

// The benchmark library may call a function several times while it settles the iteration count;
// the cache spares rebuilding and rechecking the text each time. References into a std::map stay
// valid when later texts are added.
const Text& TextOf(const Page& page, int size) {
  static std::map<std::pair<int, int>, Text> texts;
  auto key = std::make_pair(page.codePage, size);
  auto it = texts.find(key);
  if (it == texts.end()) {
    Text t = MakeText(page, size);
    t.same = SameOutput(page, t);
    it = texts.emplace(key, std::move(t)).first;
  }
  return it->second;
}

void ZuvariDecode(benchmark::State& state, Page page) {
  const Text& t = TextOf(page, int(state.range(0)));
  if (!t.same) return state.SkipWithError("the two sides differ on the text");
  ZuToUnicodeTranslator* to = ZuToUnicodeTranslatorInitialize();
  // Exactly the room needed, as SameOutput found the decoded count equal to the number of units.
  std::vector<unsigned short> out(t.units.size());
  std::string in = t.bytes;
  for (auto _ : state) {
    // Set again on each pass because Translate overwrites it with the count written.
    int n = int(out.size());
    to->Translate(0, page.codePage, nullptr, in.data(), int(in.size()), out.data(), n);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}

void ZuvariEncode(benchmark::State& state, Page page) {
  const Text& t = TextOf(page, int(state.range(0)));
  if (!t.same) return state.SkipWithError("the two sides differ on the text");
  ZuFromUnicodeTranslator* from = ZuFromUnicodeTranslatorInitialize();
  std::vector<unsigned short> in = t.units;
  std::string out(t.bytes.size(), '\0');
  for (auto _ : state) {
    int n = int(out.size());
    from->Translate(0, page.codePage, nullptr, in.data(), int(in.size()), out.data(), n);
    benchmark::DoNotOptimize(out.data());
  }
  // Both directions count the bytes in the page, not the UTF-16 side, so their rates can be
  // compared.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(t.bytes.size()));
}

void IconvRun(benchmark::State& state, Page page, bool decode) {
  const Text& t = TextOf(page, int(state.range(0)));
  if (!t.same) return state.SkipWithError("the two sides differ on the text");
  iconv_t cd = decode ? iconv_open("UTF-16LE", page.iconvName)
                      : iconv_open(page.iconvName, "UTF-16LE");
  if (cd == iconv_t(-1)) return state.SkipWithError("iconv lacks the page");
  // iconv is told UTF-16LE and reads the units straight from memory, which presumes a
  // little-endian host.
  const char* in = decode ? t.bytes.data() : reinterpret_cast<const char*>(t.units.data());
  size_t n = decode ? t.bytes.size() : t.units.size() * 2;
  std::vector<char> out(decode ? t.units.size() * 2 : t.bytes.size());
  for (auto _ : state) {
    size_t produced = 0;
    if (!IconvConvert(cd, in, n, out.data(), out.size(), &produced)) {
      // SkipWithError does not leave the loop by itself, so the break must follow.
      state.SkipWithError("iconv failed on the text");
      break;
    }
    benchmark::DoNotOptimize(out.data());
  }
  iconv_close(cd);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(t.bytes.size()));
}

void Sizes(benchmark::internal::Benchmark* b) {
  // Each size is appended to the benchmark's name, as in decode/iconv/1252/4096.
  for (int s : kSizes) b->Arg(s);
}

}  // namespace

int main(int argc, char** argv) {
  zubench::StartLibrary();
  auto add = [] {
    for (const Page& p : kPages) {
      std::string cp = std::to_string(p.codePage);
      benchmark::RegisterBenchmark(("decode/zuvari/" + cp).c_str(), ZuvariDecode, p)->Apply(Sizes);
      benchmark::RegisterBenchmark(("decode/iconv/" + cp).c_str(), IconvRun, p, true)->Apply(Sizes);
      benchmark::RegisterBenchmark(("encode/zuvari/" + cp).c_str(), ZuvariEncode, p)->Apply(Sizes);
      benchmark::RegisterBenchmark(("encode/iconv/" + cp).c_str(), IconvRun, p, false)
          ->Apply(Sizes);
    }
  };
  return zubench::RunBenchmarks(argc, argv, add, [](const zubench::RatioReporter& reporter) {
    std::printf("\nzuvari time / iconv time (below 1: the library is faster)\n");
    for (const Page& p : kPages)
      for (const char* dir : {"decode", "encode"})
        for (int s : kSizes) {
          std::string cp = std::to_string(p.codePage), size = std::to_string(s);
          // The keys must match the registered names plus the size. PrintRatio prints nothing when
          // either side has no time, so skipped pages simply drop out.
          reporter.PrintRatio(cp + " " + dir + " " + size + " B",
                              std::string(dir) + "/zuvari/" + cp + "/" + size,
                              std::string(dir) + "/iconv/" + cp + "/" + size);
        }
  });
}
