// Per-style attributes with their defaults and fallbacks, and the two client
// switches that govern complementary and fallback fonts.
#include <functional>
#include <iterator>
#include <optional>
#include <string>

#include "ComposerFixture.h"

using namespace zutest;

namespace {

// One getter: what the host answers (an attribute, a callback value), and
// what the composer then reports.
struct AttributeCase {
  // Goes into the failure trace, since the test parameter is a bare index and would not tell which
  // row failed.
  const char* fName;
  // May be null. The test then takes the row as a preset row, whose expected value must also hold
  // with no style client at all.
  std::function<void(FakeStyleClient&)> fHost;
  // Returns float so that integer, bool and float getters share one table. The test runs it twice
  // per row, first with the client attached and then without.
  std::function<float(CalyraImpl&)> fGet;
  float fExpected;
  // The name must match the one the fake client counts its calls under. A null here leaves the
  // callback count unchecked; it does not assert that no callback was made.
  const char* fFallback;  // the callback that must be asked, or null
};

float AsFloat(bool b) { return b ? 1.0f : 0.0f; }

// Rows come in three kinds: an attribute answers, a named callback answers, or nothing answers and
// a preset comes back. The kind decides which checks the test makes after it detaches the client.
// A new row is picked up without further changes, because the suite's range is taken from the
// array's size.
const AttributeCase kAttributeCases[] = {
    {"digs answered", [](FakeStyleClient& h) {
       // Both sources have an answer here, and the expected 7 is the attribute's: the attribute
       // goes before the callback.
       h.SetAttribute<int32_t>(StyleA(), kZuAttrClassStyle, kZuAttrDigitSet, 7);
       h.Style(StyleA()).fDigits = kZuDigitsThai;
     },
     [](CalyraImpl& c) { return float(c.GetDigitSubstitution(StyleA())); }, 7,
     nullptr},
    {"digs from the callback",
     [](FakeStyleClient& h) { h.Style(StyleA()).fDigits = kZuDigitsThai; },
     [](CalyraImpl& c) { return float(c.GetDigitSubstitution(StyleA())); },
     kZuDigitsThai, "GetStyleDigitSubstitution"},
    {"kash answered", [](FakeStyleClient& h) {
       h.SetAttribute<uint8_t>(StyleA(), kZuAttrClassStyle, kZuAttrKashidas, 1);
     },
     [](CalyraImpl& c) { return AsFloat(c.AreKashidasEnabled(StyleA())); }, 1,
     nullptr},
    {"kash from the callback",
     [](FakeStyleClient& h) { h.Style(StyleA()).fKashidas = true; },
     [](CalyraImpl& c) { return AsFloat(c.AreKashidasEnabled(StyleA())); }, 1,
     "AreStyleKashidasEnabled"},
    {"ligs answered false over the callback", [](FakeStyleClient& h) {
       // An answered 0 is still an answer. If the composer took it for "unanswered", it would go
       // on to the callback and report 1.
       h.SetAttribute<uint8_t>(StyleA(), kZuAttrClassStyle, kZuAttrLigatures, 0);
       h.Style(StyleA()).fLigatures = true;
     },
     [](CalyraImpl& c) { return AsFloat(c.AreLigaturesEnabled(StyleA())); }, 0,
     nullptr},
    {"ligs from the callback",
     [](FakeStyleClient& h) { h.Style(StyleA()).fLigatures = true; },
     [](CalyraImpl& c) { return AsFloat(c.AreLigaturesEnabled(StyleA())); }, 1,
     "AreStyleLigaturesEnabled"},
    {"dvps answered", [](FakeStyleClient& h) {
       h.SetAttribute<int32_t>(StyleA(), kZuAttrClassStyle, kZuAttrDiacPosPolicy, 3);
     },
     [](CalyraImpl& c) { return float(c.GetDiacPosPolicy(StyleA())); }, 3,
     nullptr},
    {"dvps from the callback",
     [](FakeStyleClient& h) { h.Style(StyleA()).fDiacPosPolicy = 2; },
     [](CalyraImpl& c) { return float(c.GetDiacPosPolicy(StyleA())); }, 2,
     "GetStyleDiacPosPolicy"},
    {"the null style answers too", [](FakeStyleClient& h) {
       // Null is a key of its own for attributes, so the lookup must not return early on a null
       // style.
       h.SetAttribute<int32_t>(nullptr, kZuAttrClassStyle, kZuAttrDiacPosPolicy, 6);
     },
     [](CalyraImpl& c) { return float(c.GetDiacPosPolicy(nullptr)); }, 6,
     nullptr},
    {"spsh preset", nullptr,
     [](CalyraImpl& c) { return c.GetSuperscriptShift(StyleA()); }, 0.33f,
     nullptr},
    {"spsh answered", [](FakeStyleClient& h) {
       // The superscript shift has no callback behind it: without this answer the getter gives the
       // preset 0.33, as the row above shows.
       h.SetAttribute<float>(StyleA(), kZuAttrClassCore, kZuAttrSuperscriptShift, 0.4f);
     },
     [](CalyraImpl& c) { return c.GetSuperscriptShift(StyleA()); }, 0.4f,
     nullptr},
    {"sbsh preset", nullptr,
     [](CalyraImpl& c) { return c.GetSubscriptShift(StyleA()); }, 0.33f, nullptr},
    {"spfc preset", nullptr,
     [](CalyraImpl& c) { return c.GetSuperscriptScale(StyleA()); }, 0.583f,
     nullptr},
    {"sbfc answered", [](FakeStyleClient& h) {
       h.SetAttribute<float>(StyleA(), kZuAttrClassCore, kZuAttrSubscriptScale, 0.5f);
     },
     [](CalyraImpl& c) { return c.GetSubscriptScale(StyleA()); }, 0.5f, nullptr},
    {"sbfc preset", nullptr,
     [](CalyraImpl& c) { return c.GetSubscriptScale(StyleA()); }, 0.583f,
     nullptr},
    {"scfc preset", nullptr,
     [](CalyraImpl& c) { return c.GetSmallcapScale(StyleA()); }, 0.7f, nullptr},
    {"scfc answered for another style only", [](FakeStyleClient& h) {
       // The answer belongs to StyleB(), so StyleA() must still give the preset 0.7. The row has a
       // host step but no callback, so the check without a client makes no claim about it.
       h.SetAttribute<float>(StyleB(), kZuAttrClassCore, kZuAttrSmallcapScale, 0.8f);
     },
     [](CalyraImpl& c) { return c.GetSmallcapScale(StyleA()); }, 0.7f, nullptr},
    {"kern none", nullptr,
     [](CalyraImpl& c) { return c.GetManualKerning(StyleA()); }, 1e8f, nullptr},
    {"kern answered", [](FakeStyleClient& h) {
       // A negative value passes through unchanged. What means "no manual kerning" is 1e8, as in
       // the row above, not zero or a negative number.
       h.SetAttribute<float>(StyleA(), kZuAttrClassCore, kZuAttrManualKerning, -20.0f);
     },
     [](CalyraImpl& c) { return c.GetManualKerning(StyleA()); }, -20.0f, nullptr},
};

class Attributes : public ::testing::TestWithParam<int> {};

}  // namespace

// Each row gets a fresh host, client and composer, so call counts start at zero and no answer
// carries over from another row.
TEST_P(Attributes, Getter) {
  const AttributeCase& k = kAttributeCases[GetParam()];
  SCOPED_TRACE(k.fName);
  // Must come before the composer, whose constructor takes the global font context and reads the
  // client switches. Locals are destroyed in reverse order, so the composer also goes before the
  // host and the client it points to.
  FakeComposerHost host;
  FakeStyleClient client;
  // Calling an empty std::function would throw, so preset rows skip this step.
  if (k.fHost) k.fHost(client);
  CalyraImpl c;
  c.SetStyleClientControl(&client);
  // The call counts checked next rely on this being the one getter call made while the client is
  // attached.
  EXPECT_FLOAT_EQ(k.fGet(c), k.fExpected);
  if (k.fFallback) {
    EXPECT_EQ(client.Calls(k.fFallback), 1);
  }
  // Counts requests for all attributes together. A getter therefore asks for one attribute and
  // does not repeat the question when it goes on to the callback or the preset.
  EXPECT_EQ(client.Calls("GetAttributeValue"), 1) << "asked once";
  // Without a style client: the fallback's empty answers, or the preset.
  c.SetStyleClientControl(nullptr);
  // Rows where an attribute answered also run this call, but their result is not compared: their
  // expected value came from the client that is now gone.
  float empty = k.fGet(c);
  if (k.fFallback) {
    // Holds for digits, flags and policy alike: with nobody to ask, the callback-backed getters
    // answer zero or false.
    EXPECT_EQ(empty, 0.0f);
  } else if (!k.fHost) {
    EXPECT_FLOAT_EQ(empty, k.fExpected);
  }
}

// The range is half open, so the parameters are exactly the valid indexes of the table.
INSTANTIATE_TEST_SUITE_P(Composer, Attributes,
                         ::testing::Range(0, int(std::size(kAttributeCases))));

// One callback delivers both offsets while each offset has its own attribute, so the composer has
// to merge them. For the row {5, none}, x is 5 from the attribute and y is 22 from the callback,
// whose own x of 11 must not overwrite the 5. The callback is skipped only when both attributes
// answer.
TEST(Composer, MarkOffsetsMixAttributesAndTheCallback) {
  struct Row {
    // With nullopt the attribute is not set on the client at all, which is different from
    // answering 0.
    std::optional<float> fX, fY;  // attributes answered
    float fExpectX, fExpectY;
    int fCallbackCalls;
  } rows[] = {
      {std::nullopt, std::nullopt, 11, 22, 1},  // both from the callback
      {5.0f, std::nullopt, 5, 22, 1},           // only "mkdx"
      {std::nullopt, 7.0f, 11, 7, 1},           // only "mkdy"
      {5.0f, 7.0f, 5, 7, 0},
  };
  FakeComposerHost host;
  for (const Row& r : rows) {
    // Made anew for each row, so that attributes and call counts of the previous row do not leak
    // into this one.
    FakeStyleClient client;
    client.Style(StyleA()).fDiacX = 11;
    client.Style(StyleA()).fDiacY = 22;
    if (r.fX)
      client.SetAttribute<float>(StyleA(), kZuAttrClassStyle, kZuAttrMarkOffsetX, *r.fX);
    if (r.fY)
      client.SetAttribute<float>(StyleA(), kZuAttrClassStyle, kZuAttrMarkOffsetY, *r.fY);
    CalyraImpl c;
    c.SetStyleClientControl(&client);
    // No row expects -1, so an output that the getter leaves unwritten makes the test fail.
    float x = -1, y = -1;
    c.GetDiacUserOffsets(StyleA(), x, y);
    EXPECT_EQ(x, r.fExpectX);
    EXPECT_EQ(y, r.fExpectY);
    EXPECT_EQ(client.Calls("GetStyleDiacUserOffsets"), r.fCallbackCalls);
  }
}

// --- Client switches ----------------------------------------------------------

namespace {
// A switch answer: unanswered (nullopt) or a mode.
std::vector<uint8_t> SwitchBytes(int16_t mode) {
  // The mode goes into the second field, and the first stays 0. The fake settings hand out raw
  // bytes, so the record is copied as it lies in memory.
  ClientSwitchRecord record = {0, mode};
  const auto* b = reinterpret_cast<const uint8_t*>(&record);
  return std::vector<uint8_t>(b, b + sizeof record);
}
}  // namespace

// Mode 0 turns both fonts off and mode 1 turns both on, whatever the style says. Mode 2 asks the
// style, and an unanswered style falls back to the presets: complementary on, fallback off. An
// unanswered or out-of-range mode gives the presets too, without asking the style. Both switches
// get the same mode and attribute in a row, so where the two columns differ, the presets are the
// reason.
TEST(Composer, ClientSwitchesByModeAndStyleAnswer) {
  // mode (nullopt: unanswered), attribute (nullopt: unanswered) -> use.
  struct Row {
    std::optional<int16_t> fMode;
    std::optional<uint8_t> fAttribute;
    bool fComplementary, fFallback;
  } rows[] = {
      {std::nullopt, std::nullopt, true, false},
      {std::nullopt, 0, true, false},
      {std::nullopt, 1, true, false},
      {0, std::nullopt, false, false},
      {0, 1, false, false},
      {1, std::nullopt, true, true},
      {1, 0, true, true},
      {2, std::nullopt, true, false},
      {2, 0, false, false},
      {2, 1, true, true},
      {3, 0, true, false},  // out of range: the preset
      {-1, 1, true, false},
  };
  for (const Row& r : rows) {
    // In the trace, -99 stands for "unanswered"; no row uses it as a real value.
    SCOPED_TRACE(testing::Message()
                 << "mode " << (r.fMode ? *r.fMode : -99) << " attribute "
                 << (r.fAttribute ? int(*r.fAttribute) : -99));
    FakeComposerHost host;
    if (r.fMode) {
      // The answers have to be in place before the composer is made, because the constructor is
      // what reads them.
      host.fSettings.SetBytes(kZuSettingsClassAll, kZuSettingsCodeComplementary,
                              1, SwitchBytes(*r.fMode));
      host.fSettings.SetBytes(kZuSettingsClassAll, kZuSettingsCodeFallback, 1,
                              SwitchBytes(*r.fMode));
    }
    FakeStyleClient client;
    if (r.fAttribute) {
      client.SetAttribute<uint8_t>(StyleA(), kZuAttrClassStyle,
                                   kZuAttrComplementary, *r.fAttribute);
      client.SetAttribute<uint8_t>(StyleA(), kZuAttrClassStyle,
                                   kZuAttrScriptFallback, *r.fAttribute);
    }
    CalyraImpl c;
    c.SetStyleClientControl(&client);
    // Two rounds separate what is remembered from what is asked again: the mode is read once,
    // while the style's attribute is requested on every call.
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(c.UseComplementaryFont(StyleA()), r.fComplementary);
      EXPECT_EQ(c.UseScriptFallback(StyleA()), r.fFallback);
    }
    // The switches are read once, by the constructor.
    EXPECT_EQ(host.fSettings.Count(kZuSettingsClassAll,
                                   kZuSettingsCodeComplementary), 1);
    EXPECT_EQ(host.fSettings.Count(kZuSettingsClassAll, kZuSettingsCodeFallback),
              1);
    // In mode 2 the two rounds make two requests per attribute, even if the style has no answer.
    // In the other modes the style is not asked, although some of those rows do give it an answer.
    int perStyle = r.fMode && *r.fMode == 2 ? 2 : 0;
    EXPECT_EQ(client.AttributeCalls(kZuAttrClassStyle, kZuAttrComplementary),
              perStyle);
    EXPECT_EQ(client.AttributeCalls(kZuAttrClassStyle, kZuAttrScriptFallback),
              perStyle);
  }
}

// Looks at the request buffers as they were before the host wrote to them. They already hold the
// presets, 1 for complementary and 0 for fallback.
TEST(Composer, SwitchRequestsArePreset) {
  FakeComposerHost host;
  CalyraImpl c;
  auto requests = host.fSettings.Requests();
  // Construction makes these two requests and no others.
  ASSERT_EQ(requests.size(), 2u);
  for (const auto& r : requests) {
    ASSERT_EQ(r.fSize, 4);
    ClientSwitchRecord record;
    std::memcpy(&record, r.fBufferBefore.data(), sizeof record);
    EXPECT_EQ(record.fValue, r.fCode == kZuSettingsCodeComplementary ? 1 : 0);
  }
}

TEST(Composer, WithoutClientSettingsTheSwitchesKeepTheirPresets) {
  // Passing false makes a host without client settings, so there is nobody to answer the two
  // switches.
  FakeComposerHost host(false);
  CalyraImpl c;
  EXPECT_EQ(c.GetComplementaryFontMode(), 1);
  EXPECT_EQ(c.GetScriptFallbackMode(), 0);
  EXPECT_TRUE(c.UseComplementaryFont(StyleA()));
  EXPECT_FALSE(c.UseScriptFallback(StyleA()));
}

// --- The external engine's settings -------------------------------------------

TEST(Composer, EngineSettingsWithoutStylesAreTheDefaultsUnasked) {
  FakeComposerHost host;
  FakeStyleClient client;
  // This value is a tripwire: 77 would show up below if the composer asked the client before it
  // had any text.
  client.SetAttribute<float>(StyleA(), kZuAttrClassOKA, kZuAttrOuterKernH, 77.0f);
  CalyraImpl c;
  c.SetStyleClientControl(&client);
  // The last argument is the caller's default, which comes back as it is.
  EXPECT_EQ(c.GetOKAKerningSetting(StyleA(), kZuAttrOuterKernH, 180), 180);
  EXPECT_EQ(c.GetOKAKerningSetting(StyleA(), kZuAttrInnerKernV, 10), 10);
  ZuFloatRect outer = c.GetEndOfAyahOuterRect(StyleA());
  EXPECT_EQ(outer.fTop, -0.6f);
  EXPECT_EQ(c.GetEndOfAyahRingCapacity(StyleA()), 3);
  EXPECT_EQ(c.GetOKAVariant(StyleA()), 0);
  // Covers callbacks as well as attributes: with no text set, the client is left entirely alone.
  EXPECT_EQ(client.TotalCalls(), 0);
}

// The counterpart of the test above: the same 77 is returned once the composer has text.
TEST(Composer, EngineSettingsWithStyles) {
  FakeComposerHost host;
  FakeStyleClient client;
  client.SetAttribute<float>(StyleA(), kZuAttrClassOKA, kZuAttrOuterKernH, 77.0f);
  client.SetAttribute<ZuFloatRect>(StyleA(), kZuAttrClassOKA, kZuAttrAyahInnerRect,
                                   ZuFloatRect{1, 2, 3, 4});
  client.SetAttribute<int32_t>(StyleA(), kZuAttrClassOKA, kZuAttrAyahCapacity, 5);
  client.SetAttribute<uint8_t>(StyleA(), kZuAttrClassOKA, kZuAttrAyahCustomRing, 1);
  client.SetAttribute<uint16_t>(StyleA(), kZuAttrClassOKA, kZuAttrEngineVariant, 3);
  CalyraImpl c;
  c.SetStyleClientControl(&client);
  const unsigned int text[] = {0x627};
  // One character is enough to give the composer a style array. No run assigns StyleA() to it, so
  // the getters go by the style they are passed, not by the styles in the text.
  ASSERT_EQ(c.SetUnicodes(text, 1), 0);
  EXPECT_EQ(c.GetOKAKerningSetting(StyleA(), kZuAttrOuterKernH, 180), 77);
  // The client has no answer for this attribute, so the caller's default of 180 stands even though
  // styles exist.
  EXPECT_EQ(c.GetOKAKerningSetting(StyleA(), kZuAttrInnerKernH, 180), 180);
  ZuFloatRect inner = c.GetEndOfAyahInnerRect(StyleA());
  EXPECT_EQ(inner.fLeft, 1);
  EXPECT_EQ(inner.fBottom, 4);
  // Answering the inner rectangle does not touch the outer one, which keeps all four of its
  // default edges.
  ZuFloatRect outer = c.GetEndOfAyahOuterRect(StyleA());
  EXPECT_EQ(outer.fLeft, 0);
  EXPECT_EQ(outer.fTop, -0.6f);
  EXPECT_EQ(outer.fRight, 1.0f);
  EXPECT_EQ(outer.fBottom, -0.2f);
  EXPECT_EQ(c.GetEndOfAyahRingCapacity(StyleA()), 5);
  EXPECT_TRUE(c.GetEndOfAyahHasCustomRing(StyleA()));
  // StyleB() has no answers, so those given for StyleA() must not be reused for it.
  EXPECT_FALSE(c.GetEndOfAyahHasCustomRing(StyleB()));
  EXPECT_EQ(c.GetEndOfAyahDigitScaling(StyleA()), 0.75f);
  EXPECT_EQ(c.GetEndOfAyahLeftSidebearing(StyleA()), 180.0f);
  EXPECT_EQ(c.GetEndOfAyahRightSidebearing(StyleA()), 180.0f);
  EXPECT_EQ(c.GetOKAVariant(StyleA()), 3);
  EXPECT_EQ(c.GetOKAVariant(StyleB()), 0);
}
