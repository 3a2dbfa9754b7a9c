// Runs the built kavelund-cli as a user or a script would, capturing what it prints.
#pragma once
#include <string>

struct CliRun {
  int status = -1;  // exit code; -1 when it did not exit normally
  std::string out;
  std::string err;
};

// The built tool's path.
std::string CliPath();
// Runs `kavelund-cli ARGS` (ARGS as a shell would split them) with standard input empty.
CliRun RunCli(const std::string& args);
