// The shaping corpus recorder's check of subsets (tools/record_shape_test.py
// --check), for the tests that run it on committed subsets and on subsets
// made to show what it refuses.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "ZuRunTool.h"

// hb-shape and fontTools, which the recorder's check needs.
inline bool ZuHaveSubsetOracles() {
  return ZuRunCommand("hb-shape --version >/dev/null 2>&1").fStatus == 0 &&
         ZuRunCommand(std::string(ZuPython()) + " -c 'import fontTools' 2>&1").fStatus == 0;
}

// The check of the committed subsets named (file names, space-separated).
inline ZuToolRun ZuCheckSubsets(const std::string& names) {
  return ZuRunCommand(ZuToolCommand("tools/record_shape_test.py", "--check " + names));
}

// Subsets source with fontTools.subset and the given (quoted) arguments
// into a file called name in a folder of this process's own, checks that
// file in place of the committed subset of that name, and removes it. A
// subset that cannot be made answers a run that did not start, with
// fontTools's output.
inline ZuToolRun ZuCheckMadeSubset(const std::string& source, const std::string& name,
                                   const std::string& subsetArgs) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("zu-subset-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::string subset = (dir / name).string();
  ZuToolRun made = ZuRunCommand(std::string(ZuPython()) + " -m fontTools.subset '" + source +
                                "' " + subsetArgs + " --glyph-names --output-file='" + subset +
                                "' 2>&1");
  ZuToolRun run;
  if (made.fStatus != 0) {
    run.fOutput = made.fOutput;
  } else {
    run = ZuRunCommand(ZuToolCommand("tools/record_shape_test.py", "--check '" + subset + "'"));
  }
  std::filesystem::remove_all(dir);
  return run;
}
