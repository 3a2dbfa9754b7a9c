// Subcommands of kavelund-cli. Each command's file defines one CliCommandRegistration at
// namespace scope; main() looks the first argument up among them.
#pragma once
#include <string>
#include <vector>

// Runs a command with the arguments after its name; returns the process exit code.
using CliCommandFn = int (*)(const std::vector<std::string>& args);

struct CliCommandRegistration {
  CliCommandRegistration(const char* name, const char* usage, CliCommandFn run);
};
