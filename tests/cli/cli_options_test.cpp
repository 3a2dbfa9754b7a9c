// The command table of kavelund-cli: its help lists exactly what its parser takes, and the
// tool refuses wrong command lines as usage errors (exit 2) on standard error.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "cli/cli_options.h"
#include "cli/cli_tool.h"
#include "tests/cli/cli_run.h"

namespace {

// A command with the path it is called by and the options it inherits.
struct TableEntry {
  std::string path;
  const CliCommand* command;
  std::vector<CliOption> inherited;
};

// Lists each top-level command with an empty inherited list, then each of its subcommands with the
// parent's options as inherited, giving paths such as kCliName followed by " catalog show". Only
// one level of subcommands is walked.
std::vector<TableEntry> EveryCommand() {
  std::vector<TableEntry> out;
  for (const CliCommand* c : CliCommands()) {
    const std::string path = std::string(kCliName) + " " + c->name;
    out.push_back({path, c, {}});
    for (const CliCommand& s : c->subcommands) out.push_back({path + " " + s.name, &s, c->options});
  }
  return out;
}

// A value the option takes.
std::string GoodValue(const CliOption& o) {
  // Takes the last choice when there are choices, else the largest number allowed, else any text.
  // For --size with maxNumber 9 this gives "9"; for choices yes and no it gives "no".
  if (!o.choices.empty()) return o.choices.back();
  if (o.maxNumber > 0) return std::to_string(o.maxNumber);
  return "x";
}

// Operands enough for the command.
std::vector<std::string> Operands(const CliCommand& c) { return std::vector<std::string>(c.minOperands, "a"); }

TEST(CliTable, HelpListsEveryOptionTheParserTakes) {
  const std::vector<TableEntry> all = EveryCommand();
  // Keeps an empty table from passing every check below without testing anything.
  ASSERT_GE(all.size(), 4u);
  for (const TableEntry& e : all) {
    const std::string help = CommandHelp(e.path, *e.command, e.inherited);
    EXPECT_NE(help.find("usage: " + e.path), std::string::npos) << help;
    // Own and inherited options are checked together, so a subcommand must both list and accept
    // its parent's options.
    std::vector<CliOption> options = e.command->options;
    options.insert(options.end(), e.inherited.begin(), e.inherited.end());
    for (const CliOption& o : options) {
      // Listed in the options part with its values, and taken by the parser.
      EXPECT_NE(help.find("\n  " + OptionSynopsis(o)), std::string::npos) << e.path << " " << o.name << "\n" << help;
      std::vector<std::string> args = Operands(*e.command);
      args.push_back(o.name);
      // A value-taking option gets a value that passes its own checks, so a failure points at the
      // option itself.
      if (!o.value.empty()) args.push_back(GoodValue(o));
      CliParseResult p = ParseCliArgs(*e.command, args, e.inherited);
      EXPECT_EQ(p.outcome, CliParse::Run) << e.path << " " << o.name << ": " << p.error;
      // Has shows that the option was recorded, not merely tolerated.
      EXPECT_TRUE(p.args.Has(o.name));
    }
    // Each subcommand name appears on its own indented line of the parent's help.
    for (const CliCommand& s : e.command->subcommands) EXPECT_NE(help.find("\n  " + s.name), std::string::npos) << s.name;
    // Options not in the table are refused.
    std::vector<std::string> args = Operands(*e.command);
    // Added after the minimum operands, so the command line is otherwise valid and only the
    // unknown option can cause the error.
    args.push_back("--no-such-option");
    CliParseResult p = ParseCliArgs(*e.command, args, e.inherited);
    EXPECT_EQ(p.outcome, CliParse::Error) << e.path;
    EXPECT_EQ(p.error, "unknown option '--no-such-option'");
  }
  const std::string tool = ToolHelp();
  // The trailing space means the name must be followed by more text on its line, so it cannot
  // match as the start of a longer name.
  for (const CliCommand* c : CliCommands()) EXPECT_NE(tool.find("\n  " + c->name + " "), std::string::npos) << c->name;
}

TEST(CliTable, ValuesOutsideAnOptionsChoicesAreRefusedNamingThem) {
  int checked = 0;
  for (const TableEntry& e : EveryCommand()) {
    for (const CliOption& o : e.command->options) {
      // Only options that restrict their values, by choices or by an upper bound. Inherited
      // options are checked under the command that owns them.
      if (o.choices.empty() && o.maxNumber == 0) continue;
      // Trailing junk, an empty value and a negative number: none of these is a choice or a whole
      // number in range.
      for (const char* bad : {"1x", "", "-5"}) {
        std::vector<std::string> args = Operands(*e.command);
        args.insert(args.end(), {o.name, bad});
        CliParseResult p = ParseCliArgs(*e.command, args, e.inherited);
        ASSERT_EQ(p.outcome, CliParse::Error) << e.path << " " << o.name << " " << bad;
        EXPECT_NE(p.error.find("invalid value '" + std::string(bad) + "' for " + o.name + " (allowed: "), std::string::npos)
            << p.error;
        // The message names every allowed choice.
        for (const std::string& c : o.choices) EXPECT_NE(p.error.find(c), std::string::npos) << p.error;
      }
      ++checked;
    }
  }
  EXPECT_GE(checked, 3);  // --format and --depth of convert, --backup of search at least
}

TEST(CliParser, FormsOfOptionsAndOperands) {
  // A command built just for this test: operand A with an optional B, an option with choices, a
  // flag, and a number option from 1 to 9.
  const CliCommand c{.name = "t", .operands = "A [B]", .minOperands = 1, .maxOperands = 2,
                     .options = {{.name = "--mode", .value = "M", .choices = {"yes", "no"}},
                                 {.name = "--flag"},
                                 {.name = "--size", .value = "N", .minNumber = 1, .maxNumber = 9}}};
  // Each case gives a command line, the expected outcome, the exact error text (empty unless
  // Error) and the operands left after options. The cases cover --opt=value, a bare -- that turns
  // the following --flag into an operand, 9 accepted at the upper bound and 10 refused.
  struct Case {
    std::vector<std::string> args;
    CliParse outcome;
    std::string error;
    std::vector<std::string> operands;
  } cases[] = {
      {{"a", "--mode", "YES"}, CliParse::Run, "", {"a"}},
      {{"--mode=no", "a", "b"}, CliParse::Run, "", {"a", "b"}},
      {{"a", "--", "--flag"}, CliParse::Run, "", {"a", "--flag"}},
      {{"a", "--size", "9"}, CliParse::Run, "", {"a"}},
      {{"a", "-h"}, CliParse::Help, "", {}},
      {{"--help"}, CliParse::Help, "", {}},
      {{}, CliParse::Error, "missing A [B]", {}},
      {{"a", "b", "c"}, CliParse::Error, "too many arguments (expected A [B])", {}},
      {{"a", "--flag=1"}, CliParse::Error, "option --flag takes no value", {}},
      {{"a", "--mode"}, CliParse::Error, "option --mode needs a value: M", {}},
      {{"a", "--size", "10"}, CliParse::Error, "invalid value '10' for --size (allowed: a whole number from 1 to 9)", {}},
      {{"a", "--size", "2x"}, CliParse::Error, "invalid value '2x' for --size (allowed: a whole number from 1 to 9)", {}},
      {{"a", "-x"}, CliParse::Error, "unknown option '-x'", {}},
  };
  for (const Case& k : cases) {
    // Parsed with no inherited options. Operands are compared only when parsing succeeds.
    CliParseResult p = ParseCliArgs(c, k.args);
    EXPECT_EQ(p.outcome, k.outcome) << k.args.size();
    EXPECT_EQ(p.error, k.error);
    if (k.outcome == CliParse::Run) EXPECT_EQ(p.args.operands, k.operands);
  }
  // Choices are matched regardless of case and stored in the table's spelling, so YES comes back
  // as yes.
  EXPECT_EQ(ParseCliArgs(c, std::vector<std::string>{"a", "--mode", "YES"}).args.Get("--mode"), "yes");
}

class CliTool : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test is skipped rather than failed when the binary is not built.
    if (!std::filesystem::exists(CliPath())) GTEST_SKIP() << "kavelund-cli not built";
  }
};

TEST_F(CliTool, HelpAndVersionGoToStandardOutput) {
  CliRun r = RunCli("--help");
  EXPECT_EQ(r.status, 0);
  // The output must equal ToolHelp exactly, the same text the in-process tests check.
  EXPECT_EQ(r.out, ToolHelp());
  EXPECT_EQ(r.err, "");
  r = RunCli("--version");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, ToolVersion() + "\n");
  EXPECT_NE(r.out.find(" 1."), std::string::npos) << r.out;
  for (const TableEntry& e : EveryCommand()) {
    // Drops kCliName and the space after it, so "kavelund-cli catalog show" is run as "catalog
    // show --help".
    r = RunCli(e.path.substr(std::string(kCliName).size() + 1) + " --help");
    EXPECT_EQ(r.status, 0) << e.path;
    EXPECT_EQ(r.out, CommandHelp(e.path, *e.command, e.inherited));
    EXPECT_EQ(r.err, "");
  }
}

TEST_F(CliTool, WrongCommandLinesAreUsageErrorsOnStandardError) {
  struct Case {
    const char* args;
    const char* says;
  } cases[] = {
      {"", "usage: kavelund-cli COMMAND"},
      {"frobnicate", "kavelund-cli: unknown command 'frobnicate'"},
      {"--frobnicate", "kavelund-cli: unknown option '--frobnicate'"},
      {"info", "kavelund-cli info: missing FILE"},
      {"info a b", "kavelund-cli info: too many arguments"},
      {"catalog", "kavelund-cli catalog: missing subcommand (list, records, show, search, export"},
      {"catalog frobnicate", "kavelund-cli catalog: unknown subcommand 'frobnicate'"},
      {"catalog --catalog", "kavelund-cli catalog: option --catalog needs a value: TITLE"},
      {"catalog show", "kavelund-cli catalog show: missing NAME"},
      {"catalog search --backup 1", "invalid value '1' for --backup (allowed: yes, no, any)"},
      {"catalog search --keywords", "option --keywords needs a value"},
      {"catalog search --all-catalogs --catalog X", "--all-catalogs searches every catalog"},
      {"catalog export --json --csv", "choose one of --json and --csv"},
      {"catalog records --bogus", "kavelund-cli catalog records: unknown option '--bogus'"},
  };
  // Each case must exit with kExitUsage, contain the quoted text somewhere on standard error, and
  // print nothing on standard output. Matching a substring lets a message carry more detail.
  for (const Case& c : cases) {
    CliRun r = RunCli(c.args);
    EXPECT_EQ(r.status, kExitUsage) << c.args;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
    EXPECT_EQ(r.out, "") << c.args;
  }
}

}  // namespace
