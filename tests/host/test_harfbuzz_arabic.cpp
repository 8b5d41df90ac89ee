// Arabic substitution in stages, as a composer drives it: joining forms
// requested per glyph run (one range per run, the same tag repeated), then
// the ligature and contextual stages, then positioning from right to left.
// The glyphs and positions equal HarfBuzz's (an oracle used only here).
#include "HostTestUtil.h"

#ifdef ZU_HAVE_HARFBUZZ
#include "HarfBuzzOracle.h"
#include "ZuHostArabicJoining.h"

namespace {

// Follows the reported substitutions to keep, per glyph, the character it
// came from.
struct CharTracker {
  std::vector<int> charOf;
  std::vector<int> components;
  static int Proc(void* data, int index, int event, int count) {
    auto* t = static_cast<CharTracker*>(data);
    std::vector<int>& c = t->charOf;
    switch (event) {
      case kZuOTEventMultiple:
        if (count == 0) c.erase(c.begin() + index);
        else c.insert(c.begin() + index, size_t(count - 1), c[size_t(index)]);
        break;
      case kZuOTEventLigatureStart:
        if (count > 1) t->components.clear();
        t->components.push_back(index);
        break;
      case kZuOTEventLigatureEnd:
        t->components.push_back(index);
        for (size_t k = t->components.size(); k-- > 1;) c.erase(c.begin() + t->components[k]);
        t->components.clear();
        break;
      default:
        break;
    }
    return 0;
  }
};

int Stage(const zuhost::FontFile& font, std::vector<ZuRealGlyphPoint>& g, int* count,
          const std::vector<std::string>& tags, const std::vector<int>& ranges,
          CharTracker* tracker = nullptr) {
  ZuOTCallbacks cb{&CharTracker::Proc, nullptr, tracker, 0};
  return hosttest::Substitute(font, g, count, hosttest::Tags(tags), "arab", ranges,
                              tracker ? &cb : nullptr);
}

class HarfBuzzArabic : public ::testing::TestWithParam<const char*> {};

TEST_P(HarfBuzzArabic, StagedShapingAlike) {
  std::string path = GetParam();
  auto font = zuhost::FontFile::Open(path);
  if (!font) ZU_SKIP_MISSING() << path << " is not installed";
  const zuhost::ArabicJoining& joining = zuhost::ArabicJoining::Debian();
  if (joining.Empty()) ZU_SKIP_MISSING() << "ArabicShaping.txt is not installed";
  const std::u32string texts[] = {
      U"\u0628\u0633\u0645 \u0627\u0644\u0644\u0647 \u0627\u0644\u0631\u062D\u0645\u0646 \u0627\u0644\u0631\u062D\u064A\u0645",
      U"\u0643\u062A\u0628\u064E \u0645\u064F\u062D\u064E\u0645\u0651\u064E\u062F\u064C \u0644\u0627 \u0644\u0623",
      U"\u0641\u064A \u0628\u064A\u062A\u0647\u0645 \u0646\u062C\u0645 \u0644\u064A\u0644\u0629 \u0633\u0644\u0627\u0645",
      U"\u0647\u0630\u0627 \u0643\u062A\u0627\u0628 \u062C\u0645\u064A\u0644 \u062C\u062F\u064B\u0627",
  };
  int compared = 0;
  for (const std::u32string& t : texts) {
    std::vector<uint32_t> text(t.begin(), t.end());
    if (std::any_of(text.begin(), text.end(), [&](uint32_t c) { return font->GlyphOf(c) == 0; })) continue;
    hosttest::Shaped hb = hosttest::ShapeHarfBuzz(path, text, HB_DIRECTION_RTL, HB_SCRIPT_ARABIC);

    // The host, stage by stage.
    std::vector<ZuRealGlyphPoint> g(text.size() * 4 + 16);
    hosttest::FillGlyphs(*font, text, g);
    int count = int(text.size());
    ASSERT_EQ(Stage(*font, g, &count, {"rvrn"}, {}), 0);
    ASSERT_EQ(Stage(*font, g, &count, {"stch", "rtla", "rtlm"}, {}), 0);
    CharTracker tracker;
    for (int i = 0; i < count; ++i) tracker.charOf.push_back(i);
    ASSERT_EQ(Stage(*font, g, &count, {"ccmp", "locl"}, {}, &tracker), 0);
    ASSERT_EQ(int(tracker.charOf.size()), count);
    std::vector<std::string> charForms = joining.Forms(text);
    for (const char* form : {"isol", "fina", "medi", "init"}) {
      // Glyphs take the joining form of the character they came from.
      std::vector<std::string> forms;
      for (int c : tracker.charOf) forms.push_back(charForms[size_t(c)]);
      std::vector<std::string> tags;
      std::vector<int> ranges;
      for (int i = 0; i < count;) {
        if (forms[size_t(i)] != form) { ++i; continue; }
        int j = i;
        while (j + 1 < count && forms[size_t(j + 1)] == form) ++j;
        tags.push_back(form);
        ranges.push_back(i);
        ranges.push_back(j);
        i = j + 1;
      }
      if (!tags.empty()) {
        ASSERT_EQ(Stage(*font, g, &count, tags, ranges, &tracker), 0);
      }
      ASSERT_EQ(int(tracker.charOf.size()), count);
    }
    ASSERT_EQ(Stage(*font, g, &count, {"rlig"}, {}), 0);
    ASSERT_EQ(Stage(*font, g, &count, {"rclt", "calt"}, {}), 0);
    ASSERT_EQ(Stage(*font, g, &count, {"mset", "liga", "clig"}, {}), 0);
    std::vector<int> glyphs;
    for (int i = 0; i < count; ++i) glyphs.push_back(g[size_t(i)].fGlyphID);
    ASSERT_EQ(glyphs, hb.glyphs) << path << " text " << (&t - texts);
    ++compared;

    std::vector<zuhost::ot::RawPosition> got;
    ASSERT_EQ(hosttest::PositionRaw(*font, g.data(), count, hosttest::Tags(hosttest::kPosFeatures), "arab", true, &got),
              0);
    hosttest::ZeroMarkAdvances(*font, g.data(), got);
    hosttest::ExpectSamePositions(got, hb.pos, path + " text " + std::to_string(&t - texts));
  }
  EXPECT_GE(compared, 3) << path;
}

INSTANTIATE_TEST_SUITE_P(Fonts, HarfBuzzArabic,
                         ::testing::Values("/usr/share/fonts/truetype/noto/NotoNaskhArabic-Regular.ttf",
                                           "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
                                           "/usr/share/fonts/truetype/noto/NotoKufiArabic-Regular.ttf",
                                           "/usr/share/fonts/truetype/noto/NotoNastaliqUrdu-Regular.ttf",
                                           "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));

}  // namespace
#endif
