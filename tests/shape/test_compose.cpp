// The composer against the corpus, one test per .tests file: every line is
// composed with the library on the reference host (each level run in its
// font with its features, levels as recorded) and compared, through the
// corpus's harness, with what hb-shape printed, or with the composer's own
// output for the cases the table of differences lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ComposedGlyphs.h"
#include "ShapeCorpus.h"
#include "ZuHostFontAccess.h"
#include "ZuShapeLine.h"

namespace {

// One session for the whole program: fonts stay loaded between lines.
zushape::Session& TheSession() {
  static zushape::Session* session = new zushape::Session;
  return *session;
}

bool ComposeWithLibrary(const shapetest::Line& line, std::vector<shapetest::Glyph>* out,
                        std::string* error) {
  out->clear();
  zushape::Session& session = TheSession();
  if (!session.Ok()) {
    *error = "the library did not start";
    return false;
  }
  zushape::LineSpec spec;
  spec.text = line.text;
  int n = int(line.text.size());
  std::vector<const shapetest::Case*> runs = line.runs;
  std::sort(runs.begin(), runs.end(),
            [](const shapetest::Case* a, const shapetest::Case* b) { return a->runStart < b->runStart; });
  for (const shapetest::Case* run : runs) {
    std::string path = shapetest::CorpusDir() + "/" + run->font;
    ZuFontDict* font = session.AddFontFile(path);
    if (!font) {
      *error = "cannot read " + path;
      return false;
    }
    zushape::RunSpec r;
    r.start = run->runStart;
    r.end = run->runStart + int(run->text.size());
    r.font = font;
    for (const shapetest::Feature& f : run->features) {
      zushape::FeatureSpec s;
      std::copy(f.tag, f.tag + 5, s.tag);
      s.value = f.value;
      s.start = f.start;
      s.end = f.end;
      r.features.push_back(s);
    }
    spec.runs.push_back(r);
  }
  if (line.levels.empty()) {
    uint8_t level = !runs.empty() && runs[0]->rtl ? 1 : 0;
    spec.baseLevel = level;
    spec.levels.assign(size_t(n), level);
  } else {
    spec.baseLevel = uint8_t(line.paragraphLevel);
    for (int l : line.levels) spec.levels.push_back(uint8_t(l));
  }
  zushape::ShapedLine shaped;
  if (session.Compose(spec, &shaped, error) != 0) return false;
  *out = shapetest::ComposedGlyphs(session, shaped);
  return true;
}

class Compose : public ::testing::TestWithParam<std::string> {};

TEST_P(Compose, TheComposerGivesTheRecordedGlyphsAndPositions) {
  shapetest::CorpusFile file;
  std::string error;
  ASSERT_TRUE(shapetest::LoadCorpusFile(GetParam(), &file, &error)) << error;
  for (const std::string& message : shapetest::CheckFile(file, ComposeWithLibrary, 1))
    ADD_FAILURE() << message;
}

std::string FileTestName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = std::filesystem::path(info.param).stem().string();
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Corpus, Compose,
                         ::testing::ValuesIn(shapetest::CorpusFiles(shapetest::CorpusDir())),
                         FileTestName);

}  // namespace
