// The installed HarfBuzz against the recorded corpus, one test per .tests
// file: hb-shape prints for every case what was recorded (HarfBuzz's own
// output from differences.txt for the cases listed there), FriBidi gives
// every mixed line the recorded levels, and the HarfBuzz library, composing
// whole lines through the same harness a composer will use, matches too.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ShapeCorpus.h"
#include "ZuSkip.h"

#ifdef ZU_HAVE_HARFBUZZ
#include <hb.h>
#endif
#ifdef ZU_HAVE_FRIBIDI
#include <fribidi.h>
#endif

// POSIX leaves it to the program to declare this; RunHbShape copies the environment from it for
// the child.
extern char** environ;

namespace {

// Looks through PATH in order, as a shell would, and answers the first hb-shape that may be
// executed, or an empty string if there is none. An empty entry, as in "/usr/bin::/bin", stands
// for the current directory.
std::string HbShapeBinary() {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t from = 0;
  for (;;) {
    size_t at = dirs.find(':', from);
    std::string dir = dirs.substr(from, at == std::string::npos ? std::string::npos : at - from);
    std::string candidate = (dir.empty() ? "." : dir) + "/hb-shape";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    if (at == std::string::npos) return "";
    from = at + 1;
  }
}

// Runs hb-shape on a case in the C locale (so that its default language
// does not follow the environment) and answers its output line.
bool RunHbShape(const std::string& binary, const shapetest::Case& c, std::string* out,
                std::string* error) {
  std::vector<std::string> args = {binary, "--unicodes=" + shapetest::FormatCodePoints(c.text)};
  // Splits the options at spaces, so each becomes one argument without a shell or quoting. Where
  // two spaces meet, the piece between them is empty and is left out.
  for (size_t from = 0; from < c.options.size();) {
    size_t at = c.options.find(' ', from);
    if (at == std::string::npos) at = c.options.size();
    if (at > from) args.push_back(c.options.substr(from, at - from));
    from = at + 1;
  }
  args.push_back(shapetest::CorpusDir() + "/" + c.font);
  std::vector<char*> argv;
  // The pointers lead into the strings of args, so they are taken only once args is complete;
  // adding another string could move the earlier ones.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = {"LC_ALL=C", "LANG=C"};
  for (char** e = environ; *e; ++e) {
    std::string_view v = *e;
    // Inherited LC_ and LANG settings, LANGUAGE among them, are dropped and not just preceded by
    // the two above, so no variable appears twice with different values.
    if (!v.starts_with("LC_") && !v.starts_with("LANG")) env.emplace_back(v);
  }
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  int pipeFds[2];
  if (pipe(pipeFds) != 0) {
    *error = "no pipe";
    return false;
  }
  pid_t pid = fork();
  if (pid < 0) {
    *error = "no fork";
    return false;
  }
  if (pid == 0) {
    dup2(pipeFds[1], 1);
    close(pipeFds[0]);
    close(pipeFds[1]);
    // execve does no PATH search and needs none, as the binary is already a path. It returns only
    // on failure.
    execve(argv[0], argv.data(), envp.data());
    // _exit leaves without running the exit handlers or flushing the stdio buffers that the child
    // copied from the test program. Status 127 then reaches the parent as a failure.
    _exit(127);
  }
  // The parent has to give up its own write end, or the read loop would never see the end of the
  // output.
  close(pipeFds[1]);
  out->clear();
  char buf[4096];
  // The output is read to its end before waitpid. Waiting first could hang, with the child blocked
  // on a full pipe that nobody empties.
  for (ssize_t n; (n = read(pipeFds[0], buf, sizeof buf)) > 0;) out->append(buf, size_t(n));
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  while (!out->empty() && (out->back() == '\n' || out->back() == '\r')) out->pop_back();
  // A child ended by a signal counts as failed too, not just one with a nonzero exit status.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    *error = "hb-shape failed (status " + std::to_string(status) + ")";
    return false;
  }
  return true;
}

// The parameter is the path of one corpus file. GoogleTest builds a new fixture for each test, so
// a test may change its loaded file without affecting the others.
class Drift : public ::testing::TestWithParam<std::string> {
 protected:
  // A fatal failure in here keeps the test body from running, so the tests can take both members
  // as loaded.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(shapetest::LoadCorpusFile(GetParam(), &file, &error)) << error;
    ASSERT_TRUE(shapetest::LoadDifferences(shapetest::CorpusDir() + "/differences.txt", &table, &error))
        << error;
  }
  // What HarfBuzz printed for the case when it was recorded.
  const std::vector<shapetest::Glyph>& Recorded(const shapetest::Case& c) const {
    const shapetest::DifferenceCase* listed = table.Find(c);
    // The reference leads into the table or into the case passed in, so it is good only as long as
    // those are.
    return listed ? listed->harfbuzz.expected : c.expected;
  }
  shapetest::CorpusFile file;
  shapetest::DifferenceTable table;
};

TEST_P(Drift, HbShapePrintsTheRecordedOutput) {
  std::string binary = HbShapeBinary();
  if (binary.empty()) ZU_SKIP_MISSING() << "hb-shape is not installed (libharfbuzz-bin)";
  for (const shapetest::Case& c : file.cases) {
    std::string out, error;
    // If hb-shape cannot run or its line cannot be parsed, the test stops here; a case that merely
    // prints otherwise is reported below and the loop goes on.
    ASSERT_TRUE(RunHbShape(binary, c, &out, &error)) << file.name << ":" << c.lineNumber << ": " << error;
    std::vector<shapetest::Glyph> now;
    ASSERT_TRUE(shapetest::ParseGlyphs(out, &now, &error)) << error;
    EXPECT_EQ(shapetest::FormatGlyphs(now), shapetest::FormatGlyphs(Recorded(c)))
        << file.name << ":" << c.lineNumber << ": the installed hb-shape prints otherwise";
  }
}

#ifdef ZU_HAVE_FRIBIDI
TEST_P(Drift, FriBidiGivesTheRecordedLevels) {
  for (const shapetest::MixedLine& m : file.lines) {
    std::vector<FriBidiChar> text(m.text.begin(), m.text.end());
    FriBidiStrIndex n = FriBidiStrIndex(text.size());
    std::vector<FriBidiCharType> types(text.size());
    std::vector<FriBidiBracketType> brackets(text.size());
    std::vector<FriBidiLevel> levels(text.size());
    // The bracket types are worked out from the character types, so this call must come first.
    fribidi_get_bidi_types(text.data(), n, types.data());
    fribidi_get_bracket_types(text.data(), n, types.data(), brackets.data());
    FriBidiParType base = m.paragraphLevel ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
    // Answers the highest level plus one, so 0 can only mean failure. base is passed by address
    // because FriBidi may write the resolved direction back to it.
    ASSERT_NE(fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &base,
                                                  levels.data()),
              0);
    EXPECT_EQ(std::vector<int>(levels.begin(), levels.end()), m.levels)
        << file.name << ":" << m.lineNumber;
  }
}
#endif

#ifdef ZU_HAVE_HARFBUZZ
// Composes a line with the HarfBuzz library: each level run on its font with
// its features, joined in visual order, clusters counted in the whole line.
bool ComposeWithHarfBuzz(const shapetest::Line& line, std::vector<shapetest::Glyph>* out,
                         std::string* error) {
  out->clear();
  // The runs come in visual order, and HarfBuzz gives a right-to-left run's glyphs in visual order
  // too, so appending them one after another yields the whole line.
  for (const shapetest::Case* run : line.runs) {
    std::string path = shapetest::CorpusDir() + "/" + run->font;
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(path.c_str());
    if (!blob) {
      *error = "cannot read " + path;
      return false;
    }
    // A new font's scale is the face's units per em, so the positions come out in font units like
    // those recorded.
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(face);
    hb_buffer_t* buf = hb_buffer_create();
    hb_buffer_add_codepoints(buf, run->text.data(), int(run->text.size()), 0, int(run->text.size()));
    hb_buffer_set_direction(buf, run->rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    if (!run->script.empty())
      hb_buffer_set_script(buf, hb_script_from_string(run->script.c_str(), -1));
    if (!run->language.empty())
      hb_buffer_set_language(buf, hb_language_from_string(run->language.c_str(), -1));
    // Fills in only what is still unset, so it has to follow the calls that set direction, script
    // and language.
    hb_buffer_guess_segment_properties(buf);
    std::vector<hb_feature_t> features;
    for (const shapetest::Feature& f : run->features)
      features.push_back({HB_TAG(f.tag[0], f.tag[1], f.tag[2], f.tag[3]), f.value, f.start, f.end});
    hb_shape(font, buf, features.data(), unsigned(features.size()));
    unsigned n = 0;
    hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
    hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
    for (unsigned i = 0; i < n; ++i) {
      char name[64];
      // A glyph without a name is written as "gid" and its number, the form hb-shape prints, so
      // that both sides can be compared by name.
      if (!hb_font_get_glyph_name(font, info[i].codepoint, name, sizeof name) || !name[0])
        std::snprintf(name, sizeof name, "gid%u", info[i].codepoint);
      // HarfBuzz counts clusters within the run; adding runStart makes them places in the whole
      // line. In a run that starts at 6, cluster 1 becomes 7.
      out->push_back({name, int(info[i].cluster) + run->runStart, pos[i].x_offset, pos[i].y_offset,
                      pos[i].x_advance, pos[i].y_advance});
    }
    hb_buffer_destroy(buf);
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
  }
  return true;
}

TEST_P(Drift, HarfBuzzComposesWholeLinesAsRecorded) {
  // The listed cases hold the composer's output: compare HarfBuzz with its own.
  for (shapetest::Case& c : file.cases) c.expected = Recorded(c);
  // The tolerance is 0: HarfBuzz is measured against its own recorded output, so not even a
  // difference of one unit is let through.
  for (const std::string& message : shapetest::CheckFile(file, ComposeWithHarfBuzz, 0))
    ADD_FAILURE() << message;
}
#endif

std::string FileTestName(const ::testing::TestParamInfo<std::string>& info) {
  // GoogleTest does not accept a hyphen or dot in a parameter name, so "latin-marks.tests" becomes
  // "latin_marks". The names must also be unique, so two files may not differ only in such
  // characters.
  std::string name = std::filesystem::path(info.param).stem().string();
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}

// The parameters are read from the corpus folder when the program starts, so a new corpus file
// gets its tests without any change here.
INSTANTIATE_TEST_SUITE_P(Corpus, Drift, ::testing::ValuesIn(shapetest::CorpusFiles(shapetest::CorpusDir())),
                         FileTestName);

}  // namespace
