// kavelund-cli: runs the program's readers, writers and catalog code without windows.
// Messages that the program shows in boxes go to standard error; failures exit non-zero.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "cli/cli_tool.h"
#include "cli/progress_line.h"

int main(int argc, char** argv) {
  InstallProgressLine();
  std::vector<std::string> args(argv + 1, argv + argc);
  return RunCliTool(args);
}
