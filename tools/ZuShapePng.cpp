/*
 * Renders a composed line onto an 8-bit greyscale canvas in memory, white to start with, and then
 * saves it through libpng. Glyph positions come in font units with y up and become pixels with y
 * down around a fixed baseline. FreeType draws each glyph from its own font, whose face is opened
 * once and reused. The faces are closed before the output file is opened, so the file's error
 * paths have only libpng and the file to release.
 */
#include "ZuShapePng.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "ZuHostFontAccess.h"

namespace zushape {

namespace {

constexpr int kPixelsPerEm = 64;
constexpr int kMargin = 16;

}  // namespace

bool WritePng(const ShapedLine& line, const std::string& path, std::string* error) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) {
    *error = "FreeType did not start";
    return false;
  }
  float scale = line.size > 0 ? float(kPixelsPerEm) / line.size : 1;
  float extent = std::max(line.width, line.target);
  int width = int(std::ceil(extent * scale)) + 2 * kMargin;
  int height = 2 * kPixelsPerEm + 2 * kMargin;
  int baseline = kMargin + int(1.3 * kPixelsPerEm);
  std::vector<uint8_t> canvas(size_t(width) * size_t(height), 255);
  auto put = [&](int x, int y, uint8_t ink) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t& p = canvas[size_t(y) * size_t(width) + size_t(x)];
    // The darker value wins, so overlapping glyphs do not add up: ink 40 on white leaves 215, and
    // ink 160 over that leaves 95.
    p = uint8_t(std::min<int>(p, 255 - ink));
  };
  // The baseline, and the guide at the width asked for.
  for (int x = kMargin; x < width - kMargin; ++x) put(x, baseline, 40);
  if (line.target > 0) {
    int gx = kMargin + int(std::lround(line.target * scale));
    for (int y = kMargin; y < height - kMargin; y += 2) put(gx, y, 160);
  }
  std::map<ZuFontDict*, FT_Face> faces;
  for (const ShapedGlyph& g : line.glyphs) {
    if (!g.font) continue;
    FT_Face& face = faces[g.font];
    if (!face) {
      zuhost::FontFile* file = zuhost::HostFontAccess::FileOf(g.font);
      if (FT_New_Face(library, file->Path().c_str(), file->FaceIndex(), &face) != 0) {
        // The null entry stays in the map: the font's next glyph tries again, and the closing loop
        // skips it.
        face = nullptr;
        continue;
      }
      FT_Set_Pixel_Sizes(face, 0, kPixelsPerEm);
    }
    if (!face || g.glyph < 0 || FT_Load_Glyph(face, FT_UInt(g.glyph), FT_LOAD_RENDER) != 0)
      continue;
    FT_GlyphSlot slot = face->glyph;
    int ox = kMargin + int(std::lround((g.x + g.dx) * scale)) + slot->bitmap_left;
    int oy = baseline - int(std::lround((g.y + g.dy) * scale)) - slot->bitmap_top;
    const FT_Bitmap& b = slot->bitmap;
    for (unsigned r = 0; r < b.rows; ++r)
      for (unsigned c = 0; c < b.width; ++c)
        put(ox + int(c), oy + int(r), b.buffer[r * unsigned(std::abs(b.pitch)) + c]);
  }
  for (auto& [font, face] : faces)
    if (face) FT_Done_Face(face);
  FT_Done_FreeType(library);

  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) {
    *error = "cannot write " + path;
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports an error by jumping back to this setjmp, so a failure in the calls below also
  // ends in this cleanup.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(out);
    *error = "cannot write " + path;
    return false;
  }
  png_init_io(png, out);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_GRAY,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, &canvas[size_t(y) * size_t(width)]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(out);
  return true;
}

}  // namespace zushape
