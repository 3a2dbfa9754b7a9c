// Subcommands of kavelund-cli. Each command's file defines one CliCommandRegistration at
// namespace scope; main() looks the first argument up among them.
#pragma once
#include <string>
#include <vector>

// Exit code of info and convert when the image was read only in part (a partial picture:
// its reader stopped before the last row and the log says where); 1 is a failure, 2 a usage
// error.
constexpr int kExitPartialPicture = 3;

// Runs a command with the arguments after its name; returns the process exit code.
using CliCommandFn = int (*)(const std::vector<std::string>& args);

struct CliCommandRegistration {
  CliCommandRegistration(const char* name, const char* usage, CliCommandFn run);
};
