// HarfBuzz as the oracle of the reference host's tests and the yardstick of
// its benchmark: one font, shaped text read back in logical order.
// Include only where ZU_HAVE_HARFBUZZ is defined.
#pragma once

#include <hb.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "ot/OTLayout.h"

namespace hosttest {

struct Shaped {
  std::vector<int> glyphs;
  std::vector<zuhost::ot::RawPosition> pos;
  std::vector<int> clusters;  // the first character of each glyph's cluster
};

class HarfBuzzOracle {
 public:
  explicit HarfBuzzOracle(const std::string& path)
      : blob_(hb_blob_create_from_file(path.c_str())),
        face_(hb_face_create(blob_, 0)),
        font_(hb_font_create(face_)),
        buf_(hb_buffer_create()) {}
  ~HarfBuzzOracle() {
    hb_buffer_destroy(buf_);
    hb_font_destroy(font_);
    hb_face_destroy(face_);
    hb_blob_destroy(blob_);
  }
  HarfBuzzOracle(const HarfBuzzOracle&) = delete;
  HarfBuzzOracle& operator=(const HarfBuzzOracle&) = delete;

  // Shapes text with the default features; a null language leaves it unset,
  // HB_SCRIPT_INVALID has the script guessed as hb-shape guesses it. With
  // `first` and `count`, only those characters are shaped, the rest of the
  // text their context. Answers the number of glyphs, which stay in the
  // buffer in visual order.
  int Run(const std::vector<uint32_t>& text, hb_direction_t dir, hb_script_t script,
          const char* language = nullptr, size_t first = 0, int count = -1) {
    hb_buffer_clear_contents(buf_);
    hb_buffer_set_cluster_level(buf_, level_);
    hb_buffer_add_utf32(buf_, text.data(), int(text.size()), unsigned(first),
                        count < 0 ? int(text.size() - first) : count);
    hb_buffer_set_direction(buf_, dir);
    if (language) hb_buffer_set_language(buf_, hb_language_from_string(language, -1));
    if (script != HB_SCRIPT_INVALID)
      hb_buffer_set_script(buf_, script);
    else
      hb_buffer_guess_segment_properties(buf_);
    // OpenType shaping only: a font that also carries Graphite tables
    // (Scheherazade) would otherwise be shaped through those.
    static const char* const kShapers[] = {"ot", nullptr};
    hb_shape_full(font_, buf_, features_.data(), unsigned(features_.size()), kShapers);
    return int(hb_buffer_get_length(buf_));
  }

  // Shapes text and gives glyphs and positions in logical order (right to
  // left output turned back).
  Shaped Shape(const std::vector<uint32_t>& text, hb_direction_t dir, hb_script_t script,
               const char* language = nullptr) {
    Run(text, dir, script, language);
    unsigned n;
    hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf_, &n);
    hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf_, &n);
    Shaped out;
    for (unsigned k = 0; k < n; ++k) {
      unsigned i = HB_DIRECTION_IS_BACKWARD(dir) ? n - 1 - k : k;
      out.glyphs.push_back(int(info[i].codepoint));
      out.pos.push_back({pos[i].x_advance, pos[i].y_advance, pos[i].x_offset, pos[i].y_offset});
      out.clusters.push_back(int(info[i].cluster));
    }
    return out;
  }

  // Cluster level of the next runs (HarfBuzz's default: grapheme clusters).
  void SetClusterLevel(hb_buffer_cluster_level_t level) { level_ = level; }

  // Features of the next runs in hb-shape's syntax ("-kern", "aalt=2"),
  // beside the default ones.
  void SetFeatures(std::initializer_list<const char*> features) {
    features_.clear();
    for (const char* text : features) {
      hb_feature_t f;
      if (hb_feature_from_string(text, -1, &f)) features_.push_back(f);
    }
  }

  unsigned UnitsPerEm() const { return hb_face_get_upem(face_); }

 private:
  hb_blob_t* blob_;
  hb_face_t* face_;
  hb_font_t* font_;
  hb_buffer_t* buf_;
  hb_buffer_cluster_level_t level_ = HB_BUFFER_CLUSTER_LEVEL_DEFAULT;
  std::vector<hb_feature_t> features_;
};

// One text on the font at path.
inline Shaped ShapeHarfBuzz(const std::string& path, const std::vector<uint32_t>& text,
                            hb_direction_t dir, hb_script_t script,
                            const char* language = nullptr) {
  return HarfBuzzOracle(path).Shape(text, dir, script, language);
}

}  // namespace hosttest
