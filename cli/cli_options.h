// The command table of kavelund-cli: every command and catalog subcommand is one CliCommand
// record naming its operands and options. The same record drives the parser, the --help
// text and the shell completion, so what the help lists is exactly what the parser takes.
#pragma once
#include <cstddef>
#include <map>
#include <span>
#include <string>
#include <vector>

// Exit codes: 0 done, 1 failed, 2 usage error (the command line itself is wrong), 3 the
// image was read only in part (info, convert).
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

struct CliOption {
  std::string name;                  // "--backup"
  std::string value;                 // what follows it in the help: "TEXT", "N"; empty: a flag
  std::vector<std::string> choices;  // the values allowed (any case); empty: any text
  long minNumber = 0, maxNumber = 0; // a whole number in this range (when max > 0)
  std::string help;
};

// What a command line gave: options by name (a flag maps to ""), then the operands.
struct CliArgs {
  std::map<std::string, std::string> values;
  std::vector<std::string> operands;
  bool Has(const std::string& name) const { return values.count(name) != 0; }
  std::string Get(const std::string& name, const std::string& otherwise = "") const;
};

struct CliCommand;
using CliRunFn = int (*)(const CliArgs& args);

struct CliCommand {
  std::string name;              // "convert"; for a catalog subcommand "search"
  std::string operands;          // shown after the name: "IN OUT"
  std::size_t minOperands = 0;
  std::size_t maxOperands = 0;
  std::string summary;           // one line for the list of commands
  std::vector<CliOption> options;
  std::string notes;             // further paragraphs of the help (exit codes, formats)
  CliRunFn run = nullptr;        // null for a command made of subcommands
  std::vector<CliCommand> subcommands;  // options of the command then apply to each of them
};

enum class CliParse { Run, Help, Error };
struct CliParseResult {
  CliParse outcome = CliParse::Error;
  std::string error;  // for Error: what is wrong, naming the option and what it allows
  CliArgs args;
};

// Parses the arguments after a command's name. `inherited` are the options of the command a
// subcommand belongs to (accepted after the subcommand too). "--name value", "--name=value",
// "--" (the rest are operands), "-h" / "--help" anywhere.
CliParseResult ParseCliArgs(const CliCommand& command, std::span<const std::string> args,
                            std::span<const CliOption> inherited = {});

// "--backup yes|no|any", "--size N", "--compress": an option as the usage line shows it.
std::string OptionSynopsis(const CliOption& option);
// The help of a command (`path` is how it is called: "kavelund-cli catalog search"):
// usage line, summary, each option with its values, subcommands, notes.
std::string CommandHelp(const std::string& path, const CliCommand& command,
                        std::span<const CliOption> inherited = {});

// Prints "<path>: <message>" and a pointer to --help on standard error; returns kExitUsage.
int UsageError(const std::string& path, const std::string& message);

// Parses the arguments and runs the command (or the subcommand the first operand names),
// printing help or usage errors. Returns the exit code.
int RunCliCommand(const std::string& path, const CliCommand& command,
                  std::span<const std::string> args);
