// Commands of kavelund-cli. Each command's file defines one CliCommandRegistration at
// namespace scope with a function that returns its CliCommand record (built on first use);
// main() looks the first argument up among them.
#pragma once
#include <string>
#include <vector>

#include "cli/cli_options.h"

// Exit code of info and convert when the image was read only in part (a partial picture:
// its reader stopped before the last row and the log says where); 1 is a failure, 2 a usage
// error.
constexpr int kExitPartialPicture = 3;

using CliCommandFactory = const CliCommand& (*)();

struct CliCommandRegistration {
  explicit CliCommandRegistration(CliCommandFactory command);
};

// Every registered command, in name order.
std::vector<const CliCommand*> CliCommands();

// The tool's name as help and messages show it.
constexpr const char* kCliName = "kavelund-cli";
