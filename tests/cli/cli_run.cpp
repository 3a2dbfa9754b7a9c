/*
 * Runs the built kavelund-cli through the shell with empty standard input, sending each output
 * stream to a file in a TempDir that lives until the return, then reads both files back in binary.
 */
#include "tests/cli/cli_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/reference_tools.h"
#include "tests/support/temp_dir.h"

std::string CliPath() { return std::string(KV_BINARY_DIR) + "/kavelund-cli"; }

CliRun RunCli(const std::string& args) {
  const TempDir temp("clirun");
  const std::string& dir = temp.path();
  const std::string out = dir + "/out", err = dir + "/err";
  CliRun r;
  const std::string cmd = ShellQuote(CliPath()) + " " + args + " </dev/null >" + ShellQuote(out) + " 2>" + ShellQuote(err);
  const int raw = std::system(cmd.c_str());
  // Death by a signal gives -1.
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  auto slurp = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  r.out = slurp(out);
  r.err = slurp(err);
  return r;
}
