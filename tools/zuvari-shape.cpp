// The main job: composes one line of text with the library, started over
// the reference host as a host starts it, and prints the glyphs as
// hb-shape prints them, in visual order.
//
//   zuvari-shape [options] FONT-FILE TEXT
//   zuvari-shape [options] --unicodes=U+XXXX,... FONT-FILE
//
// Options: --features=LIST (hb-shape's syntax), --direction=ltr|rtl|auto,
// --level=N, --font-size=S, --language=TAG, --width=W, --method=0-3,
// --align=start|end|center|justify, --last-align=..., --tab=KIND:POS[:LEADER]
// (repeated), --auto-tabs=INTERVAL[:OFFSET], --fonts-dir=DIR, --png=FILE,
// --show-runs, --output-format=text|json, --no-glyph-names,
// --arabic-engine (the font goes to the reference host's sample Arabic
// engine, which shapes its Arabic runs).
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ZuHostArabicEngine.h"
#include "ZuHostFontAccess.h"
#include "ZuHostServices.h"
#include "ZuShapeLine.h"
#include "ZuShapePng.h"
#include "zuvari/ZuPlatformUtils.h"
#include "zuvari/ZuString.h"
#include "zuvari/ZuTranslator.h"
#include "zuvari/Zuvari.h"

namespace {

// The command line's values before they go into a LineSpec. A level of -1 leaves the levels to the
// direction, a size of 0 leaves the size to the font, and a width of 0 means no justification. The
// last alignment starts as 0 (start) here, unlike in LineSpec, and main copies it over in every
// case, so this default is the one that counts.
struct Options {
  std::string font, text, unicodes, features, direction = "ltr", language, fontsDir, png, format = "text";
  int level = -1;
  float size = 0, width = 0;
  bool showRuns = false, names = true, engine = false;
  int method = 1;
  uint32_t align = kZuJustAlignMask;
  uint32_t lastAlign = 0;
  std::vector<zushape::LineSpec::TabStop> tabs;
  float autoInterval = 0, autoOffset = 0;
};

// Returns the exit status, so that main can report a bad option and leave in one statement.
int Usage(const char* message) {
  std::fprintf(stderr, "zuvari-shape: %s\n", message);
  std::fprintf(stderr,
               "usage: zuvari-shape [--features=LIST] [--direction=ltr|rtl|auto] [--level=N]\n"
               "                    [--font-size=S] [--language=TAG] [--width=W]\n"
               "                    [--method=0-3] [--align=start|end|center|justify]\n"
               "                    [--last-align=start|end|center|justify]\n"
               "                    [--tab=left|right|center|align[C]:POS[:LEADER]]...\n"
               "                    [--auto-tabs=INTERVAL[:OFFSET]]\n"
               "                    [--fonts-dir=DIR] [--png=FILE] [--show-runs]\n"
               "                    [--output-format=text|json] [--no-glyph-names]\n"
               "                    [--arabic-engine]\n"
               "                    FONT-FILE TEXT | --unicodes=U+XXXX,... FONT-FILE\n");
  return 1;
}

// Matches "name=value" and hands back what follows the sign, which may be empty. Since the "="
// must come right after the name, "--align" does not match "--align-x=1", main can test the
// options in any order, and a bare "--tab" falls through to the unknown options.
bool Value(const char* arg, const char* name, std::string* out) {
  size_t n = std::strlen(name);
  if (std::strncmp(arg, name, n) != 0 || arg[n] != '=') return false;
  *out = arg + n + 1;
  return true;
}

// Accepts a number only when it takes up the whole string: "12" passes, "12x" and the empty string
// do not. The output is left alone on failure.
bool Number(const std::string& s, float* out) {
  char* end = nullptr;
  float v = std::strtof(s.c_str(), &end);
  if (s.empty() || !end || *end) return false;
  *out = v;
  return true;
}

// The language row whose OpenType tag is the given one (case aside, spaces
// optional); -1 when none is.
int LanguageCode(const std::string& tag) {
  // Both sides are normalised before comparing, so "trk" and "TRK " both become "TRK". The row
  // index itself is the language code that main stores in the line, and the first matching row
  // wins.
  auto norm = [](std::string t) {
    while (!t.empty() && t.back() == ' ') t.pop_back();
    for (char& c : t) c = char(std::toupper(static_cast<unsigned char>(c)));
    return t;
  };
  std::string want = norm(tag);
  for (int row = 0; row < kZuLanguageRowCount; ++row)
    if (const char* t = gLanguageTags[row].fOTLanguage)
      if (norm(t) == want) return row;
  return -1;
}

// An alignment's name; false when it is none.
bool Alignment(const std::string& name, uint32_t* out) {
  static const struct {
    const char* name;
    uint32_t value;
  } kNames[] = {{"start", 0}, {"end", 0x2000}, {"center", 0x4000}, {"justify", 0x6000}};
  for (const auto& k : kNames)
    if (name == k.name) {
      *out = k.value;
      return true;
    }
  return false;
}

// "right:300", "left:40:.", "align:200" (on '.'), "align,:200" (on the
// character after "align"), the leader being the UTF-8 text after the
// second colon.
bool ParseTab(const std::string& spec, zushape::LineSpec::TabStop* out) {
  // Splits at the first colon and then at the next one: "align,:200:." gives the kind "align,",
  // the position "200" and the leader ".". Only the first two colons separate, so a leader may be
  // a colon itself ("left:40::"), but the align character may not: "align::200" leaves an empty
  // position and is refused.
  size_t colon = spec.find(':');
  if (colon == std::string::npos) return false;
  std::string kind = spec.substr(0, colon), rest = spec.substr(colon + 1);
  size_t second = rest.find(':');
  std::string position = rest.substr(0, second);
  // A second colon promises a leader, so "left:40:" is refused rather than read as a tab without
  // one.
  if (second != std::string::npos &&
      (!zushape::DecodeUtf8(rest.substr(second + 1), &out->leader) || out->leader.empty()))
    return false;
  if (!Number(position, &out->position)) return false;
  if (kind == "left") {
    out->type = kZuTabLeft;
  } else if (kind == "right") {
    out->type = kZuTabRight;
  } else if (kind == "center") {
    out->type = kZuTabCenter;
  } else if (kind.rfind("align", 0) == 0) {
    out->type = kZuTabAlign;
    std::vector<uint32_t> c;
    // At most one code point may follow the word: "align" alone falls back to '.', while "aligned"
    // has two and is refused.
    if (!zushape::DecodeUtf8(kind.substr(5), &c) || c.size() > 1) return false;
    out->alignChar = c.empty() ? '.' : c[0];
  } else {
    return false;
  }
  return true;
}

// "U+0041,U+0301" (or without the "U+").
bool ParseUnicodes(const std::string& list, std::vector<uint32_t>* out) {
  // The loop also runs with from equal to the size, so that a trailing comma yields an empty piece
  // and is refused, as is an empty list. "U+0041,301" gives 0x41 and 0x301.
  size_t from = 0;
  while (from <= list.size()) {
    size_t comma = list.find(',', from);
    std::string one = list.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
    // A piece that is just "U+" is not stripped; it then fails below because strtoul stops at the
    // "U".
    if (one.size() > 2 && (one[0] == 'U' || one[0] == 'u') && one[1] == '+') one = one.substr(2);
    // Six hex digits are enough for 10FFFF, the last code point, so longer pieces are refused
    // before conversion.
    if (one.empty() || one.size() > 6) return false;
    char* end = nullptr;
    unsigned long c = std::strtoul(one.c_str(), &end, 16);
    if (*end || c > 0x10FFFF) return false;
    out->push_back(uint32_t(c));
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  return !out->empty();
}

}  // namespace

// Options are parsed and checked in full before the library starts, so the early returns through
// Usage have nothing to shut down. After that point errors set the status instead of returning, so
// that the shutdown at the end is always reached.
int main(int argc, char** argv) {
  Options o;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    std::string v;
    if (Value(a, "--features", &v)) {
      o.features = v;
    } else if (Value(a, "--direction", &v)) {
      if (v != "ltr" && v != "rtl" && v != "auto") return Usage("--direction takes ltr, rtl or auto");
      o.direction = v;
    } else if (Value(a, "--level", &v)) {
      float l = 0;
      // Number reads fractions, so the comparison with the truncated value is what refuses 1.5.
      if (!Number(v, &l) || l < 0 || l > 125 || l != int(l)) return Usage("--level takes 0 to 125");
      o.level = int(l);
    } else if (Value(a, "--font-size", &v)) {
      // Written as a negated comparison so that "nan", which strtof accepts, is refused too. The
      // width and the tab interval are tested the same way.
      if (!Number(v, &o.size) || !(o.size > 0)) return Usage("--font-size must be above 0");
    } else if (Value(a, "--language", &v)) {
      o.language = v;
    } else if (Value(a, "--width", &v)) {
      if (!Number(v, &o.width) || !(o.width > 0)) return Usage("--width must be above 0");
    } else if (Value(a, "--method", &v)) {
      float m = 0;
      if (!Number(v, &m) || m < 0 || m > 3 || m != int(m)) return Usage("--method takes 0 to 3");
      o.method = int(m);
    } else if (Value(a, "--align", &v)) {
      if (!Alignment(v, &o.align)) return Usage("--align takes start, end, center or justify");
    } else if (Value(a, "--last-align", &v)) {
      if (!Alignment(v, &o.lastAlign))
        return Usage("--last-align takes start, end, center or justify");
    } else if (Value(a, "--tab", &v)) {
      zushape::LineSpec::TabStop tab;
      if (!ParseTab(v, &tab))
        return Usage("--tab takes left|right|center|align[C]:POSITION[:LEADER]");
      o.tabs.push_back(tab);
    } else if (Value(a, "--auto-tabs", &v)) {
      size_t colon = v.find(':');
      // Without a colon, substr takes the whole value as the interval and the offset stays 0.
      // "50:10" gives an interval of 50 and an offset of 10; the offset may be negative, the
      // interval may not.
      if (!Number(v.substr(0, colon), &o.autoInterval) || !(o.autoInterval > 0) ||
          (colon != std::string::npos && !Number(v.substr(colon + 1), &o.autoOffset)))
        return Usage("--auto-tabs takes INTERVAL[:OFFSET], the interval above 0");
    } else if (Value(a, "--fonts-dir", &v)) {
      o.fontsDir = v;
    } else if (Value(a, "--png", &v)) {
      o.png = v;
    } else if (Value(a, "--output-format", &v)) {
      if (v != "text" && v != "json") return Usage("--output-format takes text or json");
      o.format = v;
    } else if (Value(a, "--unicodes", &v)) {
      o.unicodes = v;
    } else if (!std::strcmp(a, "--show-runs")) {
      o.showRuns = true;
    } else if (!std::strcmp(a, "--no-glyph-names")) {
      o.names = false;
    } else if (!std::strcmp(a, "--arabic-engine")) {
      o.engine = true;
    } else if (a[0] == '-' && a[1] == '-') {
      return Usage((std::string("unknown option ") + a).c_str());
    } else {
      // Only a double dash marks an option, so a text such as "-5" is accepted here, while one
      // that starts with "--" has to be given through --unicodes.
      positional.push_back(a);
    }
  }
  bool codePoints = !o.unicodes.empty();
  // With --unicodes the font file is the only positional argument; otherwise the text must follow
  // it. An empty --unicodes= counts as not given.
  if (positional.size() != (codePoints ? 1u : 2u)) return Usage("a font file and a text are needed");
  o.font = positional[0];
  zushape::LineSpec line;
  if (codePoints) {
    if (!ParseUnicodes(o.unicodes, &line.text)) return Usage("--unicodes takes U+XXXX,U+XXXX,...");
  } else {
    o.text = positional[1];
    if (!zushape::DecodeUtf8(o.text, &line.text)) return Usage("the text is not UTF-8");
  }
  std::vector<zushape::FeatureSpec> features;
  std::string error;
  if (!zushape::ParseFeatures(o.features, &features, &error)) return Usage(error.c_str());
  if (!o.language.empty()) {
    int code = LanguageCode(o.language);
    if (code < 0) return Usage(("unknown language " + o.language).c_str());
    line.language = uint16_t(code);
  }

  // The library asks for the engine once, when the session starts.
  if (o.engine) zuhost::HostArabicEngine::SetFontFiles({o.font});
  ZuvariPreInitialize(zuhost::MallocHooks());
  int status = 0;
  {
    // The session lives in this block so that it is destroyed before the translators and the
    // memory hooks' storage go away below.
    zushape::Session session;
    ZuFontDict* font = session.Ok() ? session.AddFontFile(o.font) : nullptr;
    if (!font) {
      std::fprintf(stderr, "zuvari-shape: cannot read the font %s\n", o.font.c_str());
      status = 1;
    } else {
      if (!o.fontsDir.empty()) {
        session.AddFontDirectory(o.fontsDir);
        // Script fallback is turned on only when a directory was named; without one the line keeps
        // to the font given.
        line.scriptFallback = true;
      }
      int n = int(line.text.size());
      // An explicit level overrides --direction and applies to the whole text. The fixed
      // directions do the same with level 0 or 1, so "rtl" puts Latin letters at level 1 as well;
      // only "auto" looks at the characters, and it also sets the base level from them.
      if (o.level >= 0) {
        line.baseLevel = uint8_t(o.level);
        line.levels.assign(size_t(n), uint8_t(o.level));
      } else {
        int paragraph = o.direction == "rtl" ? 1 : o.direction == "auto" ? 2 : 0;
        if (paragraph == 2) {
          line.levels = zushape::ResolveLevels(line.text, 2, &line.baseLevel);
        } else {
          line.baseLevel = uint8_t(paragraph);
          line.levels.assign(size_t(n), uint8_t(paragraph));
        }
      }
      // A single run covers the whole text, so the features given apply to the line unless they
      // carry a range of their own.
      line.runs.push_back({0, n, font, features});
      line.size = o.size;
      line.width = o.width;
      line.method = o.method;
      line.align = o.align;
      line.lastAlign = o.lastAlign;
      line.tabs = o.tabs;
      line.autoTabInterval = o.autoInterval;
      line.autoTabOffset = o.autoOffset;
      zushape::ShapedLine shaped;
      if (session.Compose(line, &shaped, &error) != 0) {
        std::fprintf(stderr, "zuvari-shape: %s\n", error.c_str());
        status = 1;
      } else {
        if (o.showRuns) {
          for (size_t r = 0; r < shaped.runs.size(); ++r) {
            // The glyph runs and their fonts are parallel lists, hence the shared index. The
            // printed range includes its last glyph: a start of 3 with 4 glyphs shows as 3..6. A
            // run without a font prints "?".
            const CalyraOutputRun& run = shaped.runs[r];
            char name[256] = "?";
            if (shaped.runFonts[r]) session.Access().ZuGetFullName(shaped.runFonts[r], name, sizeof name);
            std::printf("run %zu: glyphs %d..%d level %d script %d font %s\n", r, run.fStart,
                        run.fStart + run.fCount - 1, run.fLevel, run.fScript, name);
          }
        }
        std::string printed = o.format == "json"
                                  ? zushape::FormatJson(session.Access(), shaped, o.names)
                                  : zushape::FormatText(session.Access(), shaped, o.names);
        std::printf("%s\n", printed.c_str());
        if (o.width > 0)
          std::printf("target %g width %g badness %d\n", shaped.target, shaped.width,
                      shaped.badness);
        // The picture comes after the text output, so a failure to write it changes the exit
        // status but the glyphs have already been printed.
        if (!o.png.empty() && !zushape::WritePng(shaped, o.png, &error)) {
          std::fprintf(stderr, "zuvari-shape: %s\n", error.c_str());
          status = 1;
        }
      }
    }
  }
  // The translators are released before the library's memory, which goes last.
  ZuFromUnicodeTranslatorTerminate();
  ZuToUnicodeTranslatorTerminate();
  DeleteZuMem();
  return status;
}
