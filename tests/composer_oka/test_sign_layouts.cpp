// The year sign and the end-of-ayah ring laid out around their digits on a
// font that asks the composer to do it (an engine font without the
// engine), with the boxes of the fixture font at size 10: the sign 0.6 em
// wide (box 0.1..0.7, advance 0.7), the ring 1 em (box 0..1, centre 0.5),
// digits 0.5 em wide and 0.6 em high, extended Arabic-Indic digits 0.25 em.
#include <cmath>
#include <cstring>
#include <limits>

#include "OKAEnv.h"
#include "zuvari/ZuFontCache.h"

using namespace okatest;

namespace {

constexpr float kLsb = 180.0f / 1024 * kSize;  // the default side bearings

struct Laid {
  std::vector<int> glyphs;
  std::vector<float> xs, widths;
  std::vector<float> dx, dy;  // offsets of each glyph's segment strike, 0 without
  std::vector<float> scales;
};

Laid Layout(OKAEnv& e) {
  Laid l;
  l.glyphs = e.Glyphs();
  l.xs = e.Xs();
  l.widths = e.Widths();
  for (int i = 0; i < e.C().GetNumStrikes(); ++i) {
    int k = e.C().SegmentStrikeOf(i);
    l.dx.push_back(k >= 0 ? e.C().fSegmentStrikes[k].fX : 0);
    l.dy.push_back(k >= 0 ? e.C().fSegmentStrikes[k].fY : 0);
    l.scales.push_back(e.C().fJustificationData[i].fScale);
  }
  l.widths.push_back(e.C().GetWidth());
  return l;
}

// The run font's vertical metrics as the layouts read them.
void Metrics(OKAEnv& e, float& ascent, float& descent) {
  CalyraFont* font = e.env.fContext->Cache()->GetFont(e.font);
  ascent = -kSize * font->GetAscent();
  descent = kSize * font->GetDescent();
}

void SetRect(LineStyle& s, int code, ZuFloatRect r) {
  std::vector<uint8_t> bytes(sizeof r);
  std::memcpy(bytes.data(), &r, sizeof r);
  s.fAttributes[{kZuAttrClassOKA, code}] = bytes;
}

// Composes text in one style on the engine font, right to left; levels
// given per character (default: ASCII 2, others 1).
Laid Compose(OKAEnv& e, const std::u32string& text, LineStyle* style = nullptr,
             std::vector<uint8_t> levels = {}) {
  if (style) {
    style->fFont = e.font;
    style->fH = style->fV = kSize;
  }
  e.env.SetText(text);
  if (levels.empty())
    for (char32_t c : text) levels.push_back(c < 0x80 && c != 0x20 ? 2 : 1);
  e.env.SetLevels(levels, 1);
  if (style) e.C().CreateRun(style, 0, int(text.size()));
  EXPECT_EQ(e.C().DoShaping(1), int(text.size()));
  pipetest::ExpectConsistent(e.C(), int(text.size()));
  return Layout(e);
}

}  // namespace

TEST(YearSign, ThePartsCases) {
  const struct {
    const char* name;
    std::u32string text;
    std::vector<uint8_t> levels;
    std::vector<float> xs, widths;  // widths end with the line width
    std::vector<float> dx;
    std::vector<float> scales;
  } cases[] = {
      // Digits 8 wide after scaling against a sign box of 6: the sign's
      // advance is 0 and the digits carry the width; x offset 0 - 8/2 - 4.
      {"digits wider than the sign", U"\u060112", {},
       {0, 0, 4}, {0, 4, 4, 8}, {-8, 0, 0}, {1, 0.8f, 0.8f}},
      // Four of five digits: 16 wide; the fifth keeps its size.
      {"four of five digits", U"\u060112345", {},
       {0, 0, 4, 8, 12, 16}, {0, 4, 4, 4, 4, 5, 21}, {-12, 0, 0, 0, 0, 0},
       {1, 0.8f, 0.8f, 0.8f, 0.8f, 1}},
      // Alone: the box width 6 as advance, the box centred in it.
      {"no digit", U"\u0601\u0628", {}, {0, 6}, {6, 5, 11}, {-1, 0}, {1, 1}},
      // One digit of 4 in a sign of 6: pad 1, the digit carries rest 1.
      {"a digit narrower than the sign", U"\u06011", {}, {0, 1}, {1, 5, 6}, {-6, 1}, {1, 0.8f}},
      // Extended digits 2 each: pad 1, rest 1 on the visually first digit,
      // the first logical one when they run left to right...
      {"left-to-right digits", U"\u0601\u06F1\u06F2", {1, 2, 2}, {0, 1, 4}, {1, 3, 2, 6},
       {-6, 1, 0}, {1, 0.8f, 0.8f}},
      // ... and the last logical one when they run right to left.
      {"right-to-left digits", U"\u0601\u06F1\u06F2", {1, 1, 1}, {0, 1, 3}, {1, 2, 3, 6},
       {-6, 0, 1}, {1, 0.8f, 0.8f}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    OKAEnv e(false);
    Laid l = Compose(e, k.text, nullptr, k.levels);
    ExpectNear(l.xs, k.xs, "x");
    ExpectNear(l.widths, k.widths, "widths");
    ExpectNear(l.dx, k.dx, "x offsets");
    ExpectNear(l.scales, k.scales, "scales");
    // y: the sign centred between ascent and descent with the digits
    // above it; the digits at the sign's top.
    float ascent, descent;
    Metrics(e, ascent, descent);
    int digits = 0;
    while (digits < 4 && digits + 1 < int(k.text.size()) &&
           CalyraImpl::IsSanahDigit(k.text[size_t(digits) + 1]))
      ++digits;
    float digitTop = digits ? -6 * 0.8f : 0;
    float signY = (descent + ascent + 6 - digitTop) / 2 - 1;
    EXPECT_NEAR(l.dy[0], signY, 1e-3);
    for (int d = 1; d <= digits; ++d) EXPECT_NEAR(l.dy[size_t(d)], signY - 6, 1e-3);
  }
}

TEST(EndOfAyah, ThePartsCases) {
  const float pad = 1.25f + kLsb;  // (10 - 7.5) / 2 plus the right bearing
  const float rest = 1.25f + kLsb;
  const struct {
    const char* name;
    std::u32string text;
    int capacity;  // 0: not set
    std::vector<int> glyphs;
    std::vector<float> xs, widths;
    std::vector<float> dx;
  } cases[] = {
      // Two digits of 3.75 in a ring of 10; right to left, so the last
      // logical digit is the visually first and carries the rest.
      {"two digits", U"\u06DD\u0661\u0662", 0, {kAyahGlyph, 401, 402},
       {0, pad, pad + 3.75f}, {pad, 3.75f, 3.75f + rest, pad + 7.5f + rest},
       {pad - kLsb - 5 - 5, 0, rest}},
      // Capacity 0: three digits drawn as spaces taking no room; the ring
      // takes its advance and both bearings.
      {"capacity 0", U"\u06DD\u0661\u0662\u0663", 0 /* set below */, {kAyahGlyph, 3, 3, 3},
       {0, 10 + 2 * kLsb, 10 + 2 * kLsb, 10 + 2 * kLsb}, {10 + 2 * kLsb, 0, 0, 0, 10 + 2 * kLsb},
       {kLsb + 10 - 10, 0, 0, 0}},
      {"no digit", U"\u06DD\u0628", 0, {kAyahGlyph, ArabicGlyph(0x0628)},
       {0, 10 + 2 * kLsb}, {10 + 2 * kLsb, 5, 15 + 2 * kLsb}, {kLsb + 10 - 10, 0}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    OKAEnv e(false);
    LineStyle style;
    if (std::string(k.name) == "capacity 0")
      style.SetAttribute(kZuAttrClassOKA, kZuAttrAyahCapacity, int32_t(0));
    Laid l = Compose(e, k.text, &style);
    EXPECT_EQ(l.glyphs, k.glyphs);
    ExpectNear(l.xs, k.xs, "x");
    ExpectNear(l.widths, k.widths, "widths");
    ExpectNear(l.dx, k.dx, "x offsets");
    float ascent, descent;
    Metrics(e, ascent, descent);
    EXPECT_NEAR(l.dy[0], (descent + ascent + 9 - 1) / 2, 1e-3) << "ring centred";
    if (k.glyphs.size() == 3 && k.glyphs[1] == 401) {
      for (int d = 1; d <= 2; ++d) {
        EXPECT_NEAR(l.dy[size_t(d)], (descent + ascent + 6 * 0.75f) / 2, 1e-3);
        EXPECT_NEAR(l.scales[size_t(d)], 0.75f, 1e-6);
      }
    }
  }
}

// A custom ring: the ring glyph becomes the space and the rectangles scale
// so that the inner one is as high as the scaled Arabic-Indic digits, or,
// without digit boxes, so that the outer one spans descent minus ascent.
TEST(EndOfAyah, CustomRings) {
  {
    OKAEnv e(false);
    LineStyle style;
    style.SetAttribute(kZuAttrClassOKA, kZuAttrAyahCustomRing, true);
    Laid l = Compose(e, U"\u06DD\u0661\u0662", &style);
    // Digits 4.5 high after scaling, inner rectangle 0.4: k = 11.25.
    const float k = 11.25f;
    const float pad = kLsb;  // (6.75 - 7.5) / 2 + innerLeft < 0
    const float rest = (0.6f * k - 7.5f) * 0.5f + 0.7f * k + kLsb;
    EXPECT_EQ(l.glyphs, (std::vector<int>{kSpaceGlyph, 401, 402}));
    ExpectNear(l.widths, {pad, 3.75f, 3.75f + rest, pad + 7.5f + rest}, "widths");
    ExpectNear(l.dx, {-k, 0, rest}, "x offsets");
    ExpectNear(l.dy, {0, 0, 0}, "on the inner rectangle's bottom");
  }
  {
    // Neither digits nor Arabic-Indic digit boxes: k = (descent - ascent)
    // / 0.4, the outer height.
    OKAEnv e(false);
    zutest::FakeFont f = ArabicFont("No Indic Digits");
    for (uint32_t c = 0x0660; c <= 0x0669; ++c) f.fCmap.erase(c);
    ZuFontDict* font = e.env.Add(f, 4);
    e.env.fInfo.fFacts[font].fTech = kZuTechOKA;
    e.font = font;
    e.C().SetFont(font, kSize);
    LineStyle style;
    style.SetAttribute(kZuAttrClassOKA, kZuAttrAyahCustomRing, true);
    Laid l = Compose(e, U"\u06DD\u0628", &style);
    float ascent, descent;
    Metrics(e, ascent, descent);
    const float k = (descent - ascent) / 0.4f;
    EXPECT_EQ(l.glyphs[0], kSpaceGlyph);
    ExpectNear(l.widths, {k + 2 * kLsb, 5, k + 2 * kLsb + 5}, "widths");
    ExpectNear(l.dx, {k + kLsb - k / 2 - k / 2, 0}, "x offsets");
    EXPECT_NEAR(l.dy[0], 0, 1e-4);
  }
  {
    // An OpenType font composes its signs itself; a custom ring is drawn
    // all the same.
    OKAEnv e(false);
    ZuFontDict* font = e.env.Add(ArabicFont("Plain Naskh"), 4);
    e.font = font;
    e.C().SetFont(font, kSize);
    LineStyle plain;
    Laid kept = Compose(e, U"\u06DD\u0661\u0662", &plain);
    EXPECT_EQ(kept.glyphs, (std::vector<int>{kAyahGlyph, 401, 402}));
    ExpectNear(kept.widths, {10, 5, 5, 20}, "left as shaped");
    LineStyle custom;
    custom.SetAttribute(kZuAttrClassOKA, kZuAttrAyahCustomRing, true);
    Laid l = Compose(e, U"\u06DD\u0661\u0662", &custom);
    EXPECT_EQ(l.glyphs[0], kSpaceGlyph);
    EXPECT_NEAR(l.widths[0], kLsb, 1e-4);
  }
}

// A partial pass lays the signs again from their segment strikes: every
// sign and digit stays where the full pass put it, and no segment is added.
TEST(SignLayouts, APartialPassKeepsTheLayout) {
  OKAEnv e(false);
  LineStyle style;
  Laid full = Compose(e, U"\u0628\u060112\u0628\u06DD\u0661\u0662\u0663\u0628", &style);
  int segments = e.C().fSegments.Size();
  ASSERT_EQ(segments, 7);
  e.C().ComputeBasePositions(false, 0);
  Laid again = Layout(e);
  ExpectNear(again.xs, full.xs, "x");
  ExpectNear(again.widths, full.widths, "widths");
  ExpectNear(again.dx, full.dx, "x offsets");
  ExpectNear(again.scales, full.scales, "scales");
  EXPECT_EQ(e.C().fSegments.Size(), segments);
  // Again from the middle of the line.
  e.C().ComputeBasePositions(false, 5);
  ExpectNear(Layout(e).xs, full.xs, "x from glyph 5");
}

// What the host answers is checked: rectangles without height and values
// that are not finite take the defaults; a huge capacity takes the digits
// there are, a negative one none.
TEST(EndOfAyah, HostValuesOutOfRange) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  Laid reference;
  {
    OKAEnv e(false);
    LineStyle style;
    style.SetAttribute(kZuAttrClassOKA, kZuAttrAyahCustomRing, true);
    reference = Compose(e, U"\u06DD\u0661\u0662", &style);
  }
  const struct {
    const char* name;
    std::function<void(LineStyle&)> set;
  } same[] = {
      {"inner rectangle of height 0",
       [](LineStyle& s) { SetRect(s, kZuAttrAyahInnerRect, {0.2f, 0, 0.8f, 0}); }},
      {"outer rectangle upside down",
       [](LineStyle& s) { SetRect(s, kZuAttrAyahOuterRect, {0, -0.2f, 1, -0.6f}); }},
      {"a rectangle with NaN",
       [nan](LineStyle& s) { SetRect(s, kZuAttrAyahInnerRect, {0.2f, nan, 0.8f, 0}); }},
      {"scaling NaN", [nan](LineStyle& s) { s.SetAttribute(kZuAttrClassOKA, kZuAttrAyahDigitScale, nan); }},
      {"bearings infinite",
       [inf](LineStyle& s) {
         s.SetAttribute(kZuAttrClassOKA, kZuAttrAyahLeftBearing, inf);
         s.SetAttribute(kZuAttrClassOKA, kZuAttrAyahRightBearing, -inf);
       }},
      {"a capacity of a million",
       [](LineStyle& s) { s.SetAttribute(kZuAttrClassOKA, kZuAttrAyahCapacity, int32_t(1000000)); }},
  };
  for (const auto& k : same) {
    SCOPED_TRACE(k.name);
    OKAEnv e(false);
    LineStyle style;
    style.SetAttribute(kZuAttrClassOKA, kZuAttrAyahCustomRing, true);
    k.set(style);
    Laid l = Compose(e, U"\u06DD\u0661\u0662", &style);
    EXPECT_EQ(l.glyphs, reference.glyphs);
    ExpectNear(l.xs, reference.xs, "x");
    ExpectNear(l.widths, reference.widths, "widths");
    ExpectNear(l.dx, reference.dx, "x offsets");
    ExpectNear(l.dy, reference.dy, "y offsets");
  }
  {
    SCOPED_TRACE("a negative capacity takes no digit");
    OKAEnv e(false);
    LineStyle style;
    style.SetAttribute(kZuAttrClassOKA, kZuAttrAyahCapacity, int32_t(-1));
    Laid l = Compose(e, U"\u06DD\u0661\u0662", &style);
    ExpectNear(l.widths, {10 + 2 * kLsb, 5, 5, 20 + 2 * kLsb}, "digits left as they are");
    ExpectNear(l.scales, {1, 1, 1}, "scales");
  }
}
