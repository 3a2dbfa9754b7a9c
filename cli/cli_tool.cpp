/*
 * Keeps a list of command factories that CliCommandRegistration objects fill during static
 * initialisation, gives the commands sorted by name, builds the tool's own help and version text,
 * and sends the first argument to the command it names. Factories() is a function-local static, so
 * registrations in other files work whatever order their initialisers run in. RunCliTool passes
 * the remaining arguments, with the path "kCliName name", to RunCliCommand.
 */
#include "cli/cli_tool.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "cli/cli_command.h"

#ifndef KAVELUND_VERSION
// A build that does not define KAVELUND_VERSION still compiles and reports "unknown".
#define KAVELUND_VERSION "unknown"
#endif

namespace {
std::vector<CliCommandFactory>& Factories() {
  static std::vector<CliCommandFactory> factories;
  return factories;
}

const CliCommand* FindCommand(const std::string& name) {
  for (const CliCommand* c : CliCommands())
    if (c->name == name) return c;
  return nullptr;
}
}  // namespace

CliCommandRegistration::CliCommandRegistration(CliCommandFactory command) { Factories().push_back(command); }

std::vector<const CliCommand*> CliCommands() {
  std::vector<const CliCommand*> out;
  // Every factory is called on each call, and the address of what it returns is kept, so a factory
  // must return an object that outlives the call.
  for (CliCommandFactory f : Factories()) out.push_back(&f());
  std::sort(out.begin(), out.end(), [](const CliCommand* a, const CliCommand* b) { return a->name < b->name; });
  return out;
}

std::string ToolHelp() {
  std::string out = std::string("usage: ") + kCliName + " COMMAND [OPTIONS] [ARGUMENTS]\n" +
                    "       " + kCliName + " COMMAND --help\n" +
                    "       " + kCliName + " --version\n\n" +
                    "Reads, converts and catalogues image files with the readers, writers and catalog\n"
                    "code of the Kavelund program, without windows.\n\nCommands:\n";
  for (const CliCommand* c : CliCommands()) {
    std::string head = "  " + c->name;
    // Pads the name to column 14, with at least one space: "  info" (6 characters) gets 8 spaces,
    // while a name of 12 or more characters gets only one.
    head.resize(std::max<std::size_t>(head.size() + 1, 14), ' ');
    out += head + c->summary + "\n";
  }
  out += "\nOptions:\n"
         "  -h, --help    this help\n"
         "  --version     the version\n\n"
         "Exit status: 0 done, 1 failed, 2 usage error, 3 the image was read only in part.\n"
         "Messages go to standard error; a progress line is shown there for long work when it\n"
         "is a terminal.\n";
  return out;
}

std::string ToolVersion() { return std::string(kCliName) + " " + KAVELUND_VERSION; }

int RunCliTool(std::span<const std::string> args) {
  // No arguments at all is a usage error, so the help goes to standard error with exit code 2,
  // unlike an explicit --help.
  if (args.empty()) {
    std::fputs(ToolHelp().c_str(), stderr);
    return kExitUsage;
  }
  const std::string& first = args[0];
  if (first == "--help" || first == "-h") {
    std::fputs(ToolHelp().c_str(), stdout);
    return 0;
  }
  if (first == "--version") {
    std::printf("%s\n", ToolVersion().c_str());
    return 0;
  }
  // A lone "-" is not taken as an option; it falls through to the command lookup and is reported
  // as an unknown command.
  if (first.size() > 1 && first[0] == '-') return UsageError(kCliName, "unknown option '" + first + "'");
  const CliCommand* command = FindCommand(first);
  if (!command) return UsageError(kCliName, "unknown command '" + first + "'");
  return RunCliCommand(std::string(kCliName) + " " + command->name, *command, args.subspan(1));
}
