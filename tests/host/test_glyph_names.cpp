// Glyph names from the host's font access: the font's own names, "gidN" for
// glyphs the font leaves unnamed, and the same names HarfBuzz prints.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "HostTestUtil.h"
#include "ZuHostFontAccess.h"
#include "ZuSkip.h"

#ifdef ZU_HAVE_HARFBUZZ
#include <hb.h>
#endif

namespace {

// Names of glyphs through the interface, each in a buffer of `size` bytes
// prefilled with '#' so that untouched buffers show.
std::vector<std::string> Names(zuhost::HostFontAccess& access, ZuFontDict* font,
                               const std::vector<int32_t>& glyphs, int size = 64) {
  std::vector<std::vector<char>> store(glyphs.size(), std::vector<char>(size_t(size) + 1, '#'));
  std::vector<char*> names;
  for (auto& s : store) {
    s.back() = 0;
    names.push_back(s.data());
  }
  access.ZuGetGlyphNames(font, glyphs.data(), int(glyphs.size()), names.data(), size);
  std::vector<std::string> out;
  for (auto& s : store) out.emplace_back(s.data());
  return out;
}

// A copy of a font whose "post" table says it names no glyphs (format 3).
std::string UnnamedCopy(const std::string& from) {
  std::ifstream in(from, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < 12) return "";
  auto u16 = [&](size_t o) { return unsigned(uint8_t(bytes[o])) << 8 | uint8_t(bytes[o + 1]); };
  auto u32 = [&](size_t o) { return uint32_t(u16(o)) << 16 | u16(o + 2); };
  bool patched = false;
  for (unsigned i = 0, n = u16(4); i < n && 12 + 16 * (i + 1) <= bytes.size(); ++i) {
    size_t rec = 12 + 16 * i;
    if (std::memcmp(&bytes[rec], "post", 4) != 0) continue;
    size_t at = u32(rec + 8);
    if (at + 4 > bytes.size()) return "";
    const char format3[4] = {0, 3, 0, 0};
    std::memcpy(&bytes[at], format3, 4);
    patched = true;
  }
  if (!patched) return "";
  std::string path = ::testing::TempDir() + "zu_unnamed_glyphs.ttf";
  std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  return path;
}

TEST(GlyphNames, FontNamesUnnamedGlyphsAndBadArguments) {
  zuhost::HostFontAccess access;
  ASSERT_EQ(access.AddPath(hosttest::SourcePath("tests/host/fixtures/plain.ttf")), 1);
  ZuFontDict* font = access.FindFont("Zu Fixture plain Regular");
  ASSERT_NE(font, nullptr);
  int last = access.ZuGetNumGlyphs(font) - 1;
  EXPECT_EQ(Names(access, font, {0, 1, 14, 15, last, last + 1, -1}),
            (std::vector<std::string>{".notdef", "a", "f_i", "f_f_i", "dotbelow", "", ""}));
  // A name longer than the buffer gives the glyph's ID, and nothing at all
  // when even that does not fit; the buffer is never overrun.
  ASSERT_EQ(last, 20);
  EXPECT_EQ(Names(access, font, {20, 1, 14}, 6), (std::vector<std::string>{"gid20", "a", "f_i"}));
  EXPECT_EQ(Names(access, font, {20, 1}, 5), (std::vector<std::string>{"", "a"}));
  EXPECT_EQ(Names(access, font, {1}, 2), (std::vector<std::string>{"a"}));

  // Bad arguments write nothing; a null buffer among good ones is passed by.
  const std::string untouched(64, '#');
  EXPECT_EQ(Names(access, reinterpret_cast<ZuFontDict*>(&access), {1}), std::vector<std::string>{untouched});
  EXPECT_EQ(Names(access, nullptr, {1}), std::vector<std::string>{untouched});
  char a[8] = "#", b[8] = "#";
  char* names[3] = {a, nullptr, b};
  int32_t glyphs[3] = {1, 2, 3};
  access.ZuGetGlyphNames(font, glyphs, 3, names, 8);
  EXPECT_STREQ(a, "a");
  EXPECT_STREQ(b, "c");
  access.ZuGetGlyphNames(font, glyphs, 0, names, 8);
  access.ZuGetGlyphNames(font, nullptr, 3, names, 8);
  access.ZuGetGlyphNames(font, glyphs, 3, nullptr, 8);
  a[0] = '#';
  access.ZuGetGlyphNames(font, glyphs, 3, names, 0);
  access.ZuGetGlyphNames(font, glyphs, 3, names, -1);
  EXPECT_EQ(a[0], '#') << "no room: nothing written";

  // Without names in the font every glyph is named by its ID.
  std::string unnamed = UnnamedCopy(hosttest::SourcePath("tests/host/fixtures/plain.ttf"));
  ASSERT_FALSE(unnamed.empty());
  zuhost::HostFontAccess bare;
  ASSERT_EQ(bare.AddPath(unnamed), 1);
  ZuFontDict* bareFont = bare.FindFont("Zu Fixture plain Regular");
  ASSERT_NE(bareFont, nullptr);
  EXPECT_EQ(Names(bare, bareFont, {0, 14, last + 1}), (std::vector<std::string>{"gid0", "gid14", ""}));
  std::remove(unnamed.c_str());
}

#ifdef ZU_HAVE_HARFBUZZ
// Every glyph of the installed DejaVu and Noto fonts gets the name hb-shape
// prints for it.
TEST(GlyphNames, SameAsHarfBuzzOnRealFonts) {
  const char* paths[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                         "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
                         "/usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf"};
  for (const char* path : paths) {
    SCOPED_TRACE(path);
    zuhost::HostFontAccess access;
    if (access.AddPath(path) != 1) ZU_SKIP_MISSING() << path << " is not installed";
    // The one loaded font, found through its file's PostScript name.
    auto file = zuhost::FontFile::Open(path);
    ASSERT_TRUE(file);
    ZuFontDict* font = access.FindFont(file->PostScriptName());
    ASSERT_NE(font, nullptr);
    int n = access.ZuGetNumGlyphs(font);
    std::vector<int32_t> glyphs(static_cast<size_t>(n));
    for (int g = 0; g < n; ++g) glyphs[size_t(g)] = g;
    std::vector<std::string> ours = Names(access, font, glyphs);

    hb_blob_t* blob = hb_blob_create_from_file(path);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* hb = hb_font_create(face);
    int differing = 0;
    for (int g = 0; g < n; ++g) {
      char name[64];
      if (!hb_font_get_glyph_name(hb, hb_codepoint_t(g), name, sizeof name) || !name[0])
        std::snprintf(name, sizeof name, "gid%d", g);
      if (ours[size_t(g)] != name && differing++ < 5)
        ADD_FAILURE() << "glyph " << g << ": " << ours[size_t(g)] << " vs " << name;
    }
    EXPECT_EQ(differing, 0);
    hb_font_destroy(hb);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
  }
}
#endif

}  // namespace
