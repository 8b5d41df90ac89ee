// Glyph IDs and clusters of a composed line beside HarfBuzz's, for the
// end-to-end comparisons of substitution. Include only where
// ZU_HAVE_HARFBUZZ is defined.
#pragma once

#include <hb.h>

#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "HarfBuzzOracle.h"

namespace hosttest {

struct Glyphs {
  std::vector<int> ids, clusters;
  bool operator==(const Glyphs& o) const { return ids == o.ids && clusters == o.clusters; }
};

inline std::string Show(const Glyphs& g) {
  std::string s = "[";
  for (size_t i = 0; i < g.ids.size(); ++i) {
    if (i) s += '|';
    s += std::to_string(g.ids[i]);
    s += '=';
    s += std::to_string(g.clusters[i]);
  }
  return s + "]";
}

// The composer's log maps a glyph to one character; HarfBuzz's to the
// first character of its grapheme cluster. Ours are compared by the
// cluster they fall in: the last of HarfBuzz's cluster starts at or before
// them.
inline void ToClustersOf(Glyphs& ours, const Glyphs& theirs) {
  std::set<int> starts(theirs.clusters.begin(), theirs.clusters.end());
  for (int& c : ours.clusters) {
    auto it = starts.upper_bound(c);
    if (it != starts.begin()) c = *std::prev(it);
  }
}

// A left-to-right line shaped by HarfBuzz with substitution only.
inline Glyphs HarfBuzzSubstitution(const std::string& path, const std::u32string& text,
                                   hb_script_t script) {
  HarfBuzzOracle oracle(path);
  oracle.SetClusterLevel(HB_BUFFER_CLUSTER_LEVEL_MONOTONE_GRAPHEMES);
  oracle.SetFeatures(
      {"-kern", "-mark", "-mkmk", "-abvm", "-blwm", "-dist", "-curs", "-ltra", "-ltrm"});
  Shaped shaped =
      oracle.Shape(std::vector<uint32_t>(text.begin(), text.end()), HB_DIRECTION_LTR, script);
  return {shaped.glyphs, shaped.clusters};
}

}  // namespace hosttest
