// Fuzz target: one line composed by DoShaping on the reference host, with
// the fixture fonts and the installed Debian fonts. The input gives the
// text (any code points: surrogates, controls, marks, values past
// U+10FFFF), levels, up to four styles of a table-driven style client
// (fonts, features, capitalization, exceptions, auto texts, digits),
// their runs, OpenType features with ranges, hyphen texts, justification
// settings and the bidi algorithm. Every result is read back: strikes,
// widths, offsets, classes, the log (which must verify), output runs
// forward and backward, and glyph runs in logical and visual order.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "ZuHostFontAccess.h"
#include "ZuHostServices.h"
#include "ZuLineStyleClient.h"
#include "composer/CalyraImpl.h"
#include "zuvari/ZuCalyra.h"
#include "zuvari/ZuCalyraPool.h"
#include "zuvari/ZuFontContext.h"
#include "zuvari/ZuFontInfo.h"
#include "zuvari/ZuString.h"
#include "zuvari/ZuSubstitutionLog.h"

namespace {

struct InstalledFont {
  const char* fName;
  const char* fPath;
};
const InstalledFont kInstalledFonts[] = {
    {"DejaVuSans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
    {"DejaVuSansMono", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"},
    {"NotoSans-Regular", "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"},
    {"NotoSansHebrew-Regular", "/usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf"},
    {"NotoNaskhArabic-Regular", "/usr/share/fonts/truetype/noto/NotoNaskhArabic-Regular.ttf"},
    {"NotoSansArabic-Regular", "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf"},
    {"NotoSansDevanagari-Regular",
     "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf"},
    {"NotoSansThai-Regular", "/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf"},
};

// Blocks the text's characters come from: a code point is a block's start
// plus a byte.
const uint32_t kBlocks[] = {0x0000, 0x0020, 0x0080, 0x0300, 0x0370, 0x0400, 0x0590, 0x0600,
                            0x0700, 0x0900, 0x0E00, 0x0E80, 0x1780, 0x2000, 0x2060, 0x3000,
                            0xD800, 0xDC00, 0xFB00, 0xFE00, 0xFEFF, 0xFF00, 0xFFF0};
constexpr int kBlockCount = int(sizeof kBlocks / sizeof kBlocks[0]);

const char* const kTags[] = {"liga", "clig", "dlig", "calt", "rlig", "smcp", "c2sc", "salt",
                             "ss01", "kern", "mark", "swsh", "frac", "onum", "lnum", "tnum",
                             "init", "medi", "fina", "isol", "zero", "case", "aalt", "xxxx"};
constexpr int kTagCount = int(sizeof kTags / sizeof kTags[0]);

const float kFloats[] = {0, 1, -1, 0.5f, 2, 12, 100, 1000, -0.25f, 1e30f, -1e30f,
                         INFINITY, NAN, 0.0001f, 72, 600};
constexpr int kFloatCount = int(sizeof kFloats / sizeof kFloats[0]);

// The host, built once: its fonts stay loaded from input to input.
struct Host {
  Host() {
    zufuzz::Start();
    access.AddPath(ZU_SOURCE_DIR "/tests/host/fixtures");
    for (const InstalledFont& f : kInstalledFonts) access.AddPath(f.fPath);
    context = IZuFontContext::Create();
    context->Init(&access, nullptr, nullptr, nullptr, &mp);
    context->SetClientSettings(&settings);
    // The built-in font database and the font records of the host's fonts,
    // as a host starts the library.
    ZuvariSetFontContext(context);
    ZuPath builtIn;
    ZuvariInitialize(&builtIn, nullptr, 0, 0);
    if (IZuFontInfo* info = context->Info()) info->BuildFromCurrentContext();
    // The installed fonts first, each in its slot (empty when missing), so
    // that a font's index in an input does not depend on the machine.
    for (const InstalledFont& f : kInstalledFonts) fonts.push_back(access.FindFont(f.fName));
    ZuFamilyList* list = access.ZuNewFamilyList();
    for (int f = 0; list && f < access.ZuGetNumFamilies(list); ++f) {
      ZuFamily* family = access.ZuGetNthFamily(list, f);
      for (int i = 0; family && i < access.ZuGetNumFonts(family); ++i) {
        ZuFontDict* font = access.ZuGetNthFont(family, i);
        if (std::find(fonts.begin(), fonts.end(), font) == fonts.end()) fonts.push_back(font);
      }
      if (family) access.ZuDisposeFamily(family);
    }
    if (list) access.ZuDisposeFamilyList(list);
  }
  zuhost::HostFontAccess access;
  zuhost::HostMultiProcessing mp;
  zuhost::HostClientSettings settings;
  IZuFontContext* context = nullptr;
  std::vector<ZuFontDict*> fonts;
};

Host& TheHost() {
  static Host* host = new Host;  // never destroyed: the fuzzer exits
  return *host;
}

float Float(zufuzz::Input& in) { return kFloats[in.Below(kFloatCount)]; }

ZuOTTag Tag(const char* s) {
  return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
         uint32_t(uint8_t(s[3])) << 24;
}

uint32_t Char(zufuzz::Input& in) {
  switch (in.Below(8)) {
    case 0:
      return in.U16();
    case 1:
      return in.U32();  // any value, also past U+10FFFF
    case 2:
      return 0x10000 + in.U16();
    default: {
      uint32_t block = kBlocks[in.Below(kBlockCount)];
      return block + in.U8();
    }
  }
}

// 255 for none (the composer's SetFont font), else a font by its index.
ZuFontDict* Font(zufuzz::Input& in, const std::vector<ZuFontDict*>& fonts) {
  int i = in.U8();
  return i == 255 || fonts.empty() ? nullptr : fonts[size_t(i) % fonts.size()];
}

void Style(zufuzz::Input& in, const std::vector<ZuFontDict*>& fonts, zutest::LineStyle& s) {
  s.fFont = Font(in, fonts);
  s.fH = Float(in);
  s.fV = in.Bit() ? s.fH : Float(in);
  if (in.Below(4) == 0) {
    s.fComplementary = Font(in, fonts);
    s.fCompH = s.fCompV = Float(in);
  }
  s.fLanguage = in.Bit() ? in.U8() : in.U16();
  s.fCapitalization = in.Below(8) - 1;
  s.fBaseline = in.Below(4);
  s.fTracking = in.Bit() ? 0 : Float(in);
  s.fMirroring = in.Bit();
  s.fDigits = ZuDigitSet(in.Below(22) - 2);
  s.fLigatures = in.Bit();
  for (int k = in.Below(4); k > 0; --k)
    s.fFeatures.push_back({int(Tag(kTags[in.Below(kTagCount)])), int(int8_t(in.U8()))});
  for (int k = in.Below(4); k > 0; --k) {
    uint32_t ch = kBlocks[in.Below(kBlockCount)];
    ch += in.U8();
    zutest::LineException e;
    e.fKind = CalyraExceptionKind(in.Below(12));
    e.fGlyph = in.Bit() ? in.U8() : int(int16_t(in.U16()));
    e.fWidth = Float(in);
    s.fExceptions[ch] = e;
  }
  for (int k = in.Below(3); k > 0; --k) {
    int at = in.Below(40);
    std::vector<uint32_t> text(size_t(in.Below(6)));
    for (uint32_t& c : text) c = Char(in);
    std::vector<int> claimed;
    if (in.Bit()) claimed.push_back(in.Below(12) - 2);
    s.fAutoTexts[at] = zutest::LineAutoText(text, claimed);
  }
  s.fExceptionWidth = Float(in);
  s.fShapingGroup = in.Below(3) - 1;
  s.fOutputGroup = in.Below(3) - 1;
  s.fAllowKerning = in.Bit();
}

// Reads every result of a successful composition of n characters.
void ReadResults(CalyraImpl* c, int n) {
  const int strikes = c->GetNumStrikes();
  ZU_FUZZ_CHECK(strikes >= 0);
  SubstitutionLog& log = c->GetLog();
  ZU_FUZZ_CHECK(log.Verify(n, strikes) == 0);
  for (int g = 0; g < strikes; ++g) {
    int hundredths = 0;
    int input = log.OutputToInput(g, hundredths, 0);
    ZU_FUZZ_CHECK(input >= -1 && input <= n);
  }
  volatile float sink = 0;
  ZuRealGlyphPoint* points = c->GetStrikes();
  float* widths = c->GetGlyphWidths();
  float* dx = c->GetDiacXOffsets();
  float* dy = c->GetDiacYOffsets();
  ZuGlyphClass* classes = c->GetGlyphClasses();
  uint8_t* changes = c->GetChanges();
  for (int g = 0; g < strikes; ++g) {
    sink = sink + points[g].fX + points[g].fY + float(points[g].fGlyphID);
    if (widths) sink = sink + widths[g];
    if (dx) sink = sink + dx[g];
    if (dy) sink = sink + dy[g];
    if (classes) sink = sink + float(classes[g]);
    if (changes) sink = sink + changes[g];
  }
  for (int g = -1; g <= strikes + 1; ++g)
    sink = sink + c->GetAdvanceWidth(g) + c->GetTrueAdvanceWidth(g);
  sink = sink + c->GetWidth() + c->GetTrailingWidth() + float(c->GetTrailingCount()) +
         c->GetAscent() + c->GetDescent() + c->GetLeading() + c->GetGlyphScaling() +
         float(c->GetJustificationBadness());
  ZU_FUZZ_CHECK(c->GetTrailingCount() >= 0 && c->GetTrailingCount() <= strikes);

  // Output runs tile the strikes, under every flag but the reversing one.
  CalyraOutputRun run;
  for (int flags : {0, 2, 4, 8, 8 | 16, 32, 2 | 8 | 32, 64 | 32}) {
    c->InitOutputRunEnum();
    int next = 0;
    while (c->NextOutputRun(run, flags)) {
      ZU_FUZZ_CHECK(run.fStart == next && run.fCount >= 0 && run.fStart + run.fCount <= strikes);
      next = run.fStart + run.fCount;
      if (run.fCount == 0) break;  // a tab ends the enumeration under flag 4
      ZU_FUZZ_CHECK(next <= strikes);
    }
    if (!(flags & 4)) ZU_FUZZ_CHECK(next == strikes);
    c->InitOutputRunEnumBackward();
    int end = strikes;
    while (c->NextOutputRunBackward(run, flags)) {
      ZU_FUZZ_CHECK(run.fCount > 0 && run.fStart + run.fCount == end);
      end = run.fStart;
    }
    ZU_FUZZ_CHECK(end == 0);
  }
  for (bool visual : {false, true}) {
    if (c->PrepareGlyphRuns(visual) != 0) continue;
    int total = 0;
    CalyraOutputRun* runs = c->GetGlyphRuns();
    for (int r = 0; r < c->GetNumGlyphRuns(); ++r) {
      ZU_FUZZ_CHECK(runs[r].fStart >= 0 && runs[r].fCount > 0 &&
                    runs[r].fStart + runs[r].fCount <= c->GetNumStrikes());
      total += runs[r].fCount;
    }
    ZU_FUZZ_CHECK(total == c->GetNumStrikes());
  }
  // The reversing enumeration last: it turns right-to-left runs around.
  c->InitOutputRunEnum();
  while (c->NextOutputRun(run, 1)) ZU_FUZZ_CHECK(run.fStart + run.fCount <= c->GetNumStrikes());
  (void)sink;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Host& host = TheHost();
  zufuzz::Input in(data, size);
  const int mode = in.U8();
  const int shapingFlags = in.Below(4);

  std::vector<uint32_t> text(size_t(in.Below(64)));
  for (uint32_t& ch : text) ch = Char(in);
  const int n = int(text.size());
  std::vector<uint8_t> levels(text.size());
  const uint8_t base = (mode & 2) ? in.U8() : uint8_t(in.Below(2));
  for (uint8_t& l : levels) l = (mode & 4) ? in.U8() : uint8_t(base + in.Below(3));

  zutest::LineStyleClient client;
  std::vector<zutest::LineStyle> styles(size_t(in.Below(5)));
  for (zutest::LineStyle& s : styles) Style(in, host.fonts, s);
  Style(in, host.fonts, client.fDefault);
  bool claimedAutoText = false;
  for (const auto& [at, t] : client.fDefault.fAutoTexts) claimedAutoText |= !t.fClaimed.empty();
  for (const zutest::LineStyle& s : styles)
    for (const auto& [at, t] : s.fAutoTexts) claimedAutoText |= !t.fClaimed.empty();

  IZuCalyraPool* pool = host.context->CalyraPool();
  ZU_FUZZ_CHECK(pool != nullptr);
  // Now a fresh composer, now one a former input left in the pool.
  if (!(mode & 64)) pool->Cleanup();
  IZuCalyra* composer = pool->Create();
  if (!composer) return 0;
  CalyraImpl* c = static_cast<CalyraImpl*>(composer);
  c->SetFontContext(host.context);
  c->SetStyleClientControl(&client);
  // One value a statement: the order of reading must not depend on the
  // compiler.
  ZuFontDict* font = Font(in, host.fonts);
  c->SetFont(font, Float(in));
  c->SetBidiAlgorithm(ZuDSAlgorithm(in.Below(8) - 1));

  if (mode & 8) {
    // Through the UTF-16 entry: code points above U+FFFF are cut to units.
    std::vector<unsigned short> units(text.begin(), text.end());
    c->SetUnicodes(units.data(), n);
  } else {
    c->SetUnicodes(text.data(), n);
  }
  c->SetLevels(base, (mode & 16) ? nullptr : levels.data());

  for (int k = in.Below(8); k > 0; --k) {
    int which = in.Below(int(styles.size()) + 1);
    void* style = which == int(styles.size()) ? nullptr : &styles[size_t(which)];
    int start = int(int8_t(in.U8())), count = int(int8_t(in.U8()));
    if (in.Below(4)) start = in.Below(n + 1), count = in.Below(n - start + 1);
    c->CreateRun(style, start, count);
  }
  for (int k = in.Below(6); k > 0; --k) {
    int first = int(int8_t(in.U8())), last = int(int8_t(in.U8()));
    int tag = int(Tag(kTags[in.Below(kTagCount)]));
    c->AddOTFeature(tag, int(int8_t(in.U8())), first, last);
  }
  for (int k = 0; k < 2; ++k) {
    std::vector<unsigned int> hyphen(size_t(in.Below(4)));
    for (unsigned int& h : hyphen) h = Char(in);
    const unsigned int* p = hyphen.empty() && in.Bit() ? nullptr : hyphen.data();
    if (k == 0)
      c->SetStartOfLineHyphen(p, int(hyphen.size()));
    else
      c->SetEndOfLineHyphen(p, int(hyphen.size()));
  }
  if (mode & 32) {
    ZuJustificationParams params = kZuDefaultJustificationParams;
    float* fields = &params.fMinWordSpacing;
    for (int k = in.Below(6); k > 0; --k) {
      float* field = &fields[in.Below(11)];
      *field = Float(in);
    }
    params.fInEms = in.Below(3);
    ZuJustificationPolicy policy = ZuJustificationPolicy(in.Below(5));
    policy |= in.U16() & 0xFF00u;
    const ZuJustificationParams* given = in.Bit() ? &params : nullptr;
    c->SetJustification(policy, given, Float(in));
  }
  // Tab stops of any type and position, leaders among them, and the grid;
  // read last, so that inputs made before them decode as they did. The
  // leaders live until the line is read back.
  std::vector<std::vector<unsigned int>> leaders(4);
  for (int k = in.Below(5); k > 0; --k) {
    std::vector<unsigned int>& leader = leaders[size_t(k - 1)];
    leader.resize(size_t(in.Below(4)));
    for (unsigned int& l : leader) l = Char(in);
    leader.push_back(0);
    ZuTabStopType type = ZuTabStopType(int(in.Below(6)) - 1);
    float position = Float(in);
    unsigned int alignChar = Char(in);
    c->AddTabStop(type, position, alignChar, in.Bit() ? leader.data() : nullptr);
  }
  // Always set: the grid outlives the line in a composer the pool reuses.
  float interval = 0, offset = 0;
  if (in.Bit()) {
    interval = Float(in);
    offset = Float(in);
  }
  c->SetAutoTabs(interval, offset);

  int status = c->DoShaping(shapingFlags);
  ZU_FUZZ_CHECK(status == n || status == -5 || status == -3);
  if (status == n) {
    // A repeat without new input composes the same line (auto texts
    // answered with a claimed length may change it).
    std::vector<int32_t> glyphs;
    for (int g = 0; g < c->GetNumStrikes(); ++g) glyphs.push_back(c->GetStrikes()[g].fGlyphID);
    ReadResults(c, n);
    ZU_FUZZ_CHECK(c->DoShaping(shapingFlags) == n);
    if (!claimedAutoText) {
      ZU_FUZZ_CHECK(c->GetNumStrikes() == int(glyphs.size()));
      for (int g = 0; g < c->GetNumStrikes(); ++g)
        ZU_FUZZ_CHECK(c->GetStrikes()[g].fGlyphID == glyphs[size_t(g)]);
    }
    ReadResults(c, n);
  } else {
    ZU_FUZZ_CHECK(c->GetNumStrikes() == 0);
  }
  pool->Delete(composer);
  return 0;
}
