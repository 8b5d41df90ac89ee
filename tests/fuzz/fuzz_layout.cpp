// Fuzz target: the reference host's OpenType layout engine over GSUB, GPOS,
// GDEF and hmtx bytes of the input (the seeds hold real fonts' tables),
// with a random glyph string, script, language, feature list, ranges,
// choices and direction: substitution, then positioning of its result, and
// the feature queries.
#include <vector>

#include "FuzzInput.h"
#include "ot/OTLayout.h"
#include "zuvari/ZuOTFeatureInfo.h"

namespace {

using zuhost::ot::FaceTables;
using zuhost::ot::Layout;
using zuhost::ot::Span;

// These strings and those of kLanguages reach the engine as they stand, without passing through
// Tag, so entries shorter than four characters are legitimate test values here.
const char* const kScripts[] = {"latn", "arab", "hebr", "dev2", "deva", "beng", "thai",
                                "cyrl", "grek", "DFLT", "syrc", "mlm2", "xxxx", ""};
const char* const kLanguages[] = {"dflt", "ARA ", "URD ", "TRK ", "SRB ", "HIN ", "", "x"};
const char* const kTags[] = {"ccmp", "locl", "liga", "clig", "dlig", "calt", "rlig", "rclt",
                             "init", "medi", "fina", "isol", "kern", "mark", "mkmk", "curs",
                             "dist", "abvm", "blwm", "smcp", "c2sc", "salt", "ss01", "aalt",
                             "akhn", "half", "pres", "abvs", "blws", "psts", "nukt", "rphf",
                             "pref", "blwf", "abvf", "pstf", "cjct", "haln", "case", "frac"};
constexpr int kTagCount = int(sizeof kTags / sizeof kTags[0]);

// State that the callbacks receive through their data pointer. The component stays fixed for the
// whole run, while capacity is set again between the two Apply calls.
struct Callbacks {
  int capacity;   // the glyphs of the positioning call
  int component;  // the answer of the ligature-mark callback
};

// Substitution events come after the pass, each with the index it had at
// its moment, when the array may have been longer than it ends.
int OnSubstitution(void* data, int index, int event, int count) {
  ZU_FUZZ_CHECK(index >= 0);
  return 0;
}

int OnLigatureMark(void* data, int index, int* result) {
  const Callbacks* cb = static_cast<const Callbacks*>(data);
  ZU_FUZZ_CHECK(index >= 0 && index < cb->capacity);
  *result = cb->component;  // the library's answer, here any value
  return 0;
}

// The first character lands in the lowest byte, so "liga" gives 0x6167696C. The casts to uint8_t
// keep a character above 0x7F from spreading its sign into the higher bytes. Four characters are
// read without a length check, so s must hold at least that many.
ZuOTTag Tag(const char* s) {
  return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
         uint32_t(uint8_t(s[3])) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zufuzz::Input in(data, size);
  const int mode = in.U8();
  const char* script = kScripts[in.Below(int(sizeof kScripts / sizeof kScripts[0]))];
  const char* language = kLanguages[in.Below(int(sizeof kLanguages / sizeof kLanguages[0]))];
  std::vector<ZuOTTag> tags(size_t(in.Below(24)));
  for (ZuOTTag& t : tags) t = Tag(kTags[in.Below(kTagCount)]);
  std::vector<int32_t> ranges, choices;
  for (size_t k = 0; k < tags.size(); ++k) {
    // Tag k owns ranges[2k], ranges[2k + 1] and choices[k], so the arrays must grow in step with
    // tags. Going through int8_t lets negative values in: byte 0xFE becomes -2.
    ranges.push_back(int8_t(in.U8()));
    ranges.push_back(int8_t(in.U8()));
    choices.push_back(int8_t(in.U8()));
  }
  std::vector<int32_t> glyphs(size_t(in.Below(64)));
  for (int32_t& g : glyphs) {
    uint16_t v = in.U16();
    // Values from 0xFFF0 to 0xFFFF become -16 to -1; anything lower stays non-negative.
    g = v >= 0xFFF0 ? int32_t(int16_t(v)) : v;  // now and then a placeholder
  }
  const int extra = in.Below(64);
  Callbacks cb{0, int8_t(in.U8())};
  FaceTables t;
  t.numHMetrics = in.U16();
  t.unitsPerEm = in.U16();
  size_t n = 0;
  const uint8_t* p = in.Block(&n);
  // The tables are cut from the input in the order GSUB, GPOS, GDEF, hmtx. Swapping two reads
  // would give existing seeds another meaning.
  t.gsub = Span(p, n);
  p = in.Block(&n);
  t.gpos = Span(p, n);
  p = in.Block(&n);
  t.gdef = Span(p, n);
  p = in.Block(&n);
  t.hmtx = Span(p, n);
  Layout layout(t);

  const int count = int(glyphs.size());
  int capacity = count + extra;
  // One element is kept even when there are no glyphs and no spare room. Trimming the vector keeps
  // its storage close to capacity, so a memory checker can notice a write past the end.
  std::vector<ZuRealGlyphPoint> strikes(size_t(capacity > 0 ? capacity : 1));
  strikes.shrink_to_fit();
  for (int i = 0; i < count; ++i) strikes[size_t(i)] = {glyphs[size_t(i)], 0, 0};
  std::vector<uint8_t> changes(strikes.size());
  changes.shrink_to_fit();
  cb.capacity = capacity;
  ZuOTCallbacks callbacks{OnSubstitution, OnLigatureMark, &cb, 0};
  _t_ZuOTFeatureInfo info{};
  info.fVersion = (mode & 1) ? kZuOTFeatureInfoVersionArabicProbe : kZuOTFeatureInfoVersion;
  info.fFlags = kZuOTSubstitute;
  info.fTags = tags.empty() ? nullptr : tags.data();
  info.fCount = int(tags.size());
  info.fChoices = (mode & 2) && !tags.empty() ? choices.data() : nullptr;
  info.fRanges = (mode & 4) && !tags.empty() ? ranges.data() : nullptr;
  info.fChangeAttribs = (mode & 8) ? nullptr : changes.data();
  info.fScriptTag = script;
  info.fLanguageTag = (mode & 16) ? nullptr : language;
  info.fCallbacks = (mode & 32) ? nullptr : &callbacks;

  // Apply reads and updates both values, so count and capacity keep the originals for the checks
  // that follow.
  int outCount = count, outCapacity = capacity;
  int status = layout.Apply(strikes.data(), &outCount, &outCapacity, &info, nullptr);
  ZU_FUZZ_CHECK(status == kZuOTOk || status == kZuOTArrayTooSmall || status == kZuOTNoTable);
  if (status == kZuOTOk) {
    ZU_FUZZ_CHECK(outCount >= 0 && outCount <= capacity);
  } else if (status == kZuOTArrayTooSmall) {
    // Here both values report the room needed: 10 glyphs with 2 spare that grow to 15 must give 15
    // and 15 against a capacity of 12. Since strikes cannot hold that many, positioning goes on
    // with the input count.
    ZU_FUZZ_CHECK(outCount > capacity && outCapacity == outCount);
    outCount = count;
  } else {
    outCount = count;
  }

  // The second pass reuses info with its flags replaced, so tags, ranges and callbacks match the
  // first pass; only this pass is given a direction.
  info.fFlags = uint16_t(kZuOTPosition | ((mode & 64) ? kZuOTRightToLeft : 0));
  float start[2] = {0, 0};
  int posCount = outCount, posCapacity = capacity;
  // Positioning works on outCount glyphs, which can be fewer than the array holds, so the
  // callback's index gets the tighter bound.
  cb.capacity = outCount;
  status = layout.Apply(strikes.data(), &posCount, &posCapacity, &info, start);
  ZU_FUZZ_CHECK(status == kZuOTOk || status == kZuOTNoTable);
  ZU_FUZZ_CHECK(posCount == outCount);

  std::vector<zuhost::ot::RawPosition> raw;
  if (layout.PositionRaw(strikes.data(), outCount, &info, &raw) == kZuOTOk)
    ZU_FUZZ_CHECK(int(raw.size()) == outCount);
  std::vector<ZuOTTag> features;
  layout.Features(script, info.fLanguageTag, &features);
  for (ZuOTTag f : features) layout.HasFeature(f, script, info.fLanguageTag);
  // These queries use the glyphs as first read, negative placeholders included. Their answers are
  // not compared; the calls only have to return.
  for (int32_t g : glyphs) {
    layout.GlyphClass(g);
    layout.Advance(g);
  }
  return 0;
}
