// Truncated and corrupted layout tables: the engine answers an error or
// applies what it can, and never reads outside the table (run under the
// address sanitizer, every table copy has exactly its own size).
#include <cstdio>
#include <fstream>
#include <unistd.h>
#include <iterator>
#include <random>

#include "HostTestUtil.h"

namespace {

using zuhost::ot::FaceTables;
using zuhost::ot::Layout;
using zuhost::ot::Span;

struct Source {
  std::string path;
  std::unique_ptr<zuhost::FontFile> font;
};

std::vector<Source> Sources() {
  std::vector<Source> out;
  for (std::string p : {hosttest::SourcePath("tests/host/fixtures/gsub_context.ttf"),
                        hosttest::SourcePath("tests/host/fixtures/gsub_context5.ttf"),
                        hosttest::SourcePath("tests/host/fixtures/gsub_flags.ttf"),
                        hosttest::SourcePath("tests/host/fixtures/gpos_marks.ttf"),
                        hosttest::SourcePath("tests/host/fixtures/gpos_basic.ttf"),
                        std::string("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"),
                        std::string("/usr/share/fonts/truetype/noto/NotoNastaliqUrdu-Regular.ttf"),
                        std::string("/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf")}) {
    auto f = zuhost::FontFile::Open(p);
    if (f) {
      out.push_back({p, std::move(f)});
    } else {
      ZU_NOTE_MISSING() << p << " is not installed";
    }
  }
  return out;
}

const std::vector<uint8_t>& TableOf(const zuhost::FontFile& f, const char* tag) {
  return f.Table(zuhost::ot::MakeTag(tag[0], tag[1], tag[2], tag[3]));
}

// Runs substitution and positioning with many features over a glyph string
// that mixes the font's first glyphs, marks and placeholders.
void ExerciseScript(const Layout& layout, int numGlyphs, const char* script) {
  static const char* kTags[] = {"ccmp", "liga", "calt", "smcp", "ss01", "ss02", "ss03",
                                "ss04", "salt", "kern", "mark", "mkmk", "curs", "dist",
                                "ss05", "cpsp", "locl", "clig", "init", "medi", "fina",
                                "rlig", "akhn", "half", "pres", "abvs", "blws"};
  std::vector<ZuOTTag> tags = hosttest::Tags(kTags);
  std::vector<ZuRealGlyphPoint> g(256);
  int n = 40;
  for (int i = 0; i < n; ++i) g[size_t(i)] = {i % 7 == 6 ? -20 : (i * 37) % std::max(numGlyphs, 1), 0, 0};
  std::vector<uint8_t> changes(256, 0);
  ZuOTCallbacks cb{};
  _t_ZuOTFeatureInfo info = hosttest::FeatureInfo(kZuOTSubstitute, tags, script, &cb);
  info.fChangeAttribs = changes.data();
  int count = n, capacity = int(g.size());
  int r = layout.Apply(g.data(), &count, &capacity, &info, nullptr);
  EXPECT_TRUE(r == 0 || r == 6 || r == 11) << r;
  if (r == 0) {
    EXPECT_GE(count, 0);
    EXPECT_LE(count, int(g.size()));
  } else {
    count = n;
  }
  info.fFlags = kZuOTPosition;
  float start[2] = {0, 0};
  capacity = int(g.size());
  r = layout.Apply(g.data(), &count, &capacity, &info, start);
  EXPECT_TRUE(r == 0 || r == 11) << r;
}

void Exercise(const Layout& layout, int numGlyphs) {
  for (const char* script : {"latn", "arab", "dev2"}) ExerciseScript(layout, numGlyphs, script);
}

Layout Make(const std::vector<uint8_t>& gsub, const std::vector<uint8_t>& gpos,
            const std::vector<uint8_t>& gdef, const std::vector<uint8_t>& hmtx) {
  FaceTables t;
  t.gsub = Span(gsub.data(), gsub.size());
  t.gpos = Span(gpos.data(), gpos.size());
  t.gdef = Span(gdef.data(), gdef.size());
  t.hmtx = Span(hmtx.data(), hmtx.size());
  t.numHMetrics = uint16_t(std::min<size_t>(hmtx.size() / 4, 0xFFFF));
  t.unitsPerEm = 1000;
  return Layout(t);
}

TEST(CorruptTables, TruncatedTablesNeverReadPastTheirEnd) {
  for (const Source& s : Sources()) {
    const char* names[] = {"GSUB", "GPOS", "GDEF"};
    for (int which = 0; which < 3; ++which) {
      const std::vector<uint8_t>& full = TableOf(*s.font, names[which]);
      if (full.empty()) continue;
      size_t steps = std::min<size_t>(full.size(), s.font->NumGlyphs() > 1000 ? 40 : 120);
      for (size_t k = 0; k < steps; ++k) {
        size_t len = full.size() * k / steps;
        std::vector<uint8_t> cut(full.begin(), full.begin() + long(len));
        cut.shrink_to_fit();
        std::vector<uint8_t> gsub = which == 0 ? cut : TableOf(*s.font, "GSUB");
        std::vector<uint8_t> gpos = which == 1 ? cut : TableOf(*s.font, "GPOS");
        std::vector<uint8_t> gdef = which == 2 ? cut : TableOf(*s.font, "GDEF");
        Layout l = Make(gsub, gpos, gdef, TableOf(*s.font, "hmtx"));
        Exercise(l, s.font->NumGlyphs());
      }
    }
  }
}

TEST(CorruptTables, CorruptedBytesGiveAnAnswerNotACrash) {
  std::mt19937 rng(12345);
  for (const Source& s : Sources()) {
    bool big = s.font->NumGlyphs() > 100;
    for (int round = 0; round < (big ? 40 : 300); ++round) {
      std::vector<uint8_t> gsub = TableOf(*s.font, "GSUB");
      std::vector<uint8_t> gpos = TableOf(*s.font, "GPOS");
      std::vector<uint8_t> gdef = TableOf(*s.font, "GDEF");
      for (std::vector<uint8_t>* t : {&gsub, &gpos, &gdef}) {
        if (t->empty()) continue;
        int flips = 1 + int(rng() % 8);
        for (int f = 0; f < flips; ++f) {
          size_t at = rng() % t->size();
          // Offsets and counts are where damage hurts most: large values.
          (*t)[at] = (rng() & 1) ? uint8_t(rng()) : 0xFF;
        }
      }
      Layout l = Make(gsub, gpos, gdef, TableOf(*s.font, "hmtx"));
      Exercise(l, s.font->NumGlyphs());
    }
  }
}

TEST(CorruptTables, TruncatedFontFilesOpenOrFailCleanly) {
  std::string src = hosttest::SourcePath("tests/host/fixtures/gpos_marks.ttf");
  std::ifstream in(src, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(bytes.empty());
  // Per process: several checkouts may run this test on one machine at once.
  std::string tmp = ::testing::TempDir() + "zu_truncated_font_" + std::to_string(getpid()) + ".ttf";
  for (size_t len = 0; len < bytes.size(); len += 37) {
    {
      std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), long(len));
    }
    auto f = zuhost::FontFile::Open(tmp);
    if (!f) continue;
    Exercise(f->Layout(), f->NumGlyphs());
    f->GlyphOf('a');
    f->CharOf(1);
    float l, t, r, b;
    f->BoxEm(1, &l, &t, &r, &b);
  }
  std::remove(tmp.c_str());
}

// A GSUB whose offsets share one subtable over and over: one ligature
// lookup of `subtables` subtables that all point at the same ligature
// subtable, whose coverage repeats the range of every glyph `ranges` times
// and whose one ligature set points `ligatures` times at the same ligature
// (which never matches). Each count is small; their product is not.
std::vector<uint8_t> SharedOffsetsGsub(uint16_t subtables, uint16_t ligatures, uint16_t ranges) {
  std::vector<uint8_t> t;
  auto u16 = [&](uint32_t v) {
    t.push_back(uint8_t(v >> 8));
    t.push_back(uint8_t(v));
  };
  auto tag = [&](const char* s) { t.insert(t.end(), s, s + 4); };
  u16(1), u16(0), u16(10), u16(30), u16(44);          // header: lists at 10, 30, 44
  u16(1), tag("DFLT"), u16(8);                        // script list
  u16(4), u16(0);                                     // script: default language system
  u16(0), u16(0xFFFF), u16(1), u16(0);                // language system: feature 0
  u16(1), tag("liga"), u16(8);                        // feature list
  u16(0), u16(1), u16(0);                             // feature: lookup 0
  u16(1), u16(4);                                     // lookup list
  const uint32_t sub = 6 + 2u * subtables;            // lookup: type 4
  u16(4), u16(0), u16(subtables);
  for (uint16_t k = 0; k < subtables; ++k) u16(sub);
  const uint32_t ligSet = 10, lig = ligSet + 2 + 2u * ligatures, cov = lig + 8;
  u16(1), u16(cov), u16(2), u16(ligSet), u16(ligSet);  // ligature subtable
  u16(ligatures);
  for (uint16_t k = 0; k < ligatures; ++k) u16(lig - ligSet);
  u16(5), u16(2), u16(9), u16(0);                     // ligature: 9 must follow
  u16(2), u16(ranges);                                // coverage: every glyph, again and again
  for (uint16_t k = 0; k < ranges; ++k) u16(0), u16(0xFFFF), u16(0);
  return t;
}

TEST(CorruptTables, OffsetsSharedManyTimesOverDoNotHang) {
  std::vector<uint8_t> gsub = SharedOffsetsGsub(32000, 20000, 4000);
  std::vector<uint8_t> none;
  Layout l = Make(gsub, none, none, none);
  std::vector<ZuRealGlyphPoint> g(16, ZuRealGlyphPoint{1, 0, 0});
  std::vector<ZuOTTag> liga = hosttest::Tags({"liga"});
  _t_ZuOTFeatureInfo info = hosttest::FeatureInfo(kZuOTSubstitute, liga, "latn", nullptr, nullptr);
  int count = 8, capacity = 16;
  EXPECT_EQ(l.Apply(g.data(), &count, &capacity, &info, nullptr), 0);
  EXPECT_EQ(count, 8);
  EXPECT_EQ(g[0].fGlyphID, 1);
  // The same shapes, small enough to finish anyway: a ligature that does
  // match still forms.
  std::vector<uint8_t> small = SharedOffsetsGsub(3, 3, 3);
  small[small.size() - 3 * 6 - 4 - 8 + 4] = 0;  // the component: glyph 1
  small[small.size() - 3 * 6 - 4 - 8 + 5] = 1;
  Layout s = Make(small, none, none, none);
  count = 2;
  EXPECT_EQ(s.Apply(g.data(), &count, &capacity, &info, nullptr), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(g[0].fGlyphID, 5);
}

TEST(CorruptTables, EmptyAndTinyTables) {
  std::vector<uint8_t> none;
  for (size_t n = 1; n < 16; ++n) {
    std::vector<uint8_t> tiny(n, 0xFF);
    Layout l = Make(tiny, tiny, tiny, none);
    Exercise(l, 10);
  }
  Layout empty = Make(none, none, none, none);
  ZuRealGlyphPoint g{1, 0, 0};
  int count = 1, cap = 1;
  _t_ZuOTFeatureInfo info{};
  info.fVersion = 3;
  info.fFlags = kZuOTSubstitute;
  EXPECT_EQ(empty.Apply(&g, &count, &cap, &info, nullptr), 11);
}

}  // namespace
