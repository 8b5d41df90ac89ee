// Running the project's own tools (the Python generators and checkers) from
// tests, and collecting what they print.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// The interpreter the generators' checks are pinned to (the committed
// headers name its version), else whatever python3 the PATH gives.
inline const char* ZuPython() {
  return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

inline std::string ZuSourceDir() {
  const char* root = std::getenv("ZU_SOURCE_DIR");
  return root ? root : ZU_SOURCE_DIR;
}

// The shell command running a tool of the source tree with the given
// (already quoted) arguments; standard error joins the output.
inline std::string ZuToolCommand(const std::string& relativePath,
                                 const std::string& args = "") {
  return std::string(ZuPython()) + " '" + ZuSourceDir() + "/" + relativePath +
         "' " + args + " 2>&1";
}

struct ZuToolRun {
  bool fStarted = false;  // the shell could be started
  bool fExited = false;   // it ended normally (not by a signal)
  int fStatus = -1;       // its exit status
  std::string fOutput;
};

inline ZuToolRun ZuRunCommand(const std::string& command) {
  ZuToolRun run;
  FILE* f = popen(command.c_str(), "r");
  if (!f) return run;
  run.fStarted = true;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) run.fOutput.append(buf, n);
  const int status = pclose(f);
  run.fExited = WIFEXITED(status);
  if (run.fExited) run.fStatus = WEXITSTATUS(status);
  return run;
}
