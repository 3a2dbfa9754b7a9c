// kavelund-cli: runs the program's readers, writers and catalog code without windows.
// Messages that the program shows in boxes go to standard error; failures exit non-zero.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "cli/cli_command.h"

namespace {
struct CommandInfo {
  const char* usage;
  CliCommandFn run;
};

std::map<std::string, CommandInfo>& Commands() {
  static std::map<std::string, CommandInfo> commands;
  return commands;
}

int Usage() {
  std::fprintf(stderr, "usage: kavelund-cli COMMAND ...\n");
  for (const auto& [name, info] : Commands()) std::fprintf(stderr, "  %s\n", info.usage);
  return 2;
}
}  // namespace

CliCommandRegistration::CliCommandRegistration(const char* name, const char* usage, CliCommandFn run) {
  Commands()[name] = CommandInfo{usage, run};
}

int main(int argc, char** argv) {
  if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) return Usage();
  auto it = Commands().find(argv[1]);
  if (it == Commands().end()) {
    std::fprintf(stderr, "kavelund-cli: unknown command '%s'\n", argv[1]);
    return Usage();
  }
  std::vector<std::string> args(argv + 2, argv + argc);
  return it->second.run(args);
}
