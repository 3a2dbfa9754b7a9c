/*
 * Parses a command line against a command's option table, formats help and usage messages, and
 * dispatches. RunCliCommand is the entry point: a plain command has its words parsed by
 * ParseCliArgs and then runs. A command with subcommands first parses its own leading options and
 * picks the subcommand from the next word. It then parses the remaining words with the group's
 * options inherited and adds the group's values without replacing any the subcommand already has.
 * CommandHelp builds the --help text from the same tables.
 */
#include "cli/cli_options.h"

#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

// A lone "-" counts as an operand, not an option.
bool IsOptionWord(const std::string& a) { return a.size() > 1 && a[0] == '-'; }
bool IsHelpWord(const std::string& a) { return a == "--help" || a == "-h"; }

// Own options are searched first, so a subcommand option shadows a group option of the same name.
const CliOption* FindOption(const std::string& name, std::span<const CliOption> own,
                            std::span<const CliOption> inherited) {
  for (const CliOption& o : own)
    if (o.name == name) return &o;
  for (const CliOption& o : inherited)
    if (o.name == name) return &o;
  return nullptr;
}

std::string JoinChoices(const std::vector<std::string>& choices, const char* separator) {
  std::string out;
  for (const std::string& c : choices) out += (out.empty() ? "" : separator) + c;
  return out;
}

// "" when the value is one the option allows; else what is wrong with it. A choice is
// returned in the table's spelling so the commands compare exactly.
std::string CheckValue(const CliOption& o, std::string& value) {
  if (!o.choices.empty()) {
    for (const std::string& c : o.choices) {
      // Choices match without regard to case, and the table's spelling is stored: --backup=YES
      // becomes "yes".
      if (strcasecmp(c.c_str(), value.c_str()) == 0) {
        value = c;
        return "";
      }
    }
    return "invalid value '" + value + "' for " + o.name + " (allowed: " + JoinChoices(o.choices, ", ") + ")";
  }
  // maxNumber > 0 marks a numeric option: the whole value must parse in base 10 within [minNumber,
  // maxNumber]. "12x", "" and strtol overflow (errno) all fail. An option with neither choices nor
  // maxNumber accepts any value.
  if (o.maxNumber > 0) {
    errno = 0;
    char* end = nullptr;
    long n = std::strtol(value.c_str(), &end, 10);
    if (value.empty() || *end || errno || n < o.minNumber || n > o.maxNumber)
      return "invalid value '" + value + "' for " + o.name + " (allowed: a whole number from " +
             std::to_string(o.minNumber) + " to " + std::to_string(o.maxNumber) + ")";
  }
  return "";
}

// Called only when the count is outside the range, so a count not below the minimum is above the
// maximum.
std::string OperandCountError(const CliCommand& c, std::size_t given) {
  if (given < c.minOperands)
    return "missing " + (c.operands.empty() ? std::string("operand") : c.operands);
  return "too many arguments (expected " + (c.operands.empty() ? std::string("none") : c.operands) + ")";
}

void AppendOptionLines(std::string& out, std::span<const CliOption> options) {
  for (const CliOption& o : options) {
    std::string head = "  " + OptionSynopsis(o);
    // Synopses shorter than 28 columns are padded so the help texts line up; longer ones move the
    // help to the next line, indented 28.
    if (head.size() < 28) head.resize(28, ' ');
    else head += "\n" + std::string(28, ' ');
    out += head + o.help;
    if (o.maxNumber > 0)
      out += " (" + std::to_string(o.minNumber) + " to " + std::to_string(o.maxNumber) + ")";
    out += "\n";
  }
}

}  // namespace

std::string CliArgs::Get(const std::string& name, const std::string& otherwise) const {
  auto it = values.find(name);
  return it == values.end() ? otherwise : it->second;
}

// Options and operands may be interleaved, and operands keep their order. Everything after "--" is
// an operand. --help returns at once, even if later words are wrong. A repeated option keeps its
// last value.
CliParseResult ParseCliArgs(const CliCommand& command, std::span<const std::string> args,
                            std::span<const CliOption> inherited) {
  CliParseResult r;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string a = args[i];
    if (optionsEnded || !IsOptionWord(a)) {
      r.args.operands.push_back(a);
      continue;
    }
    if (a == "--") {
      optionsEnded = true;
      continue;
    }
    if (IsHelpWord(a)) {
      r.outcome = CliParse::Help;
      return r;
    }
    std::string value;
    bool inlineValue = false;
    // Splits at the first '=': "--pattern=*.gif;*.pcx" gives the name --pattern and the value
    // "*.gif;*.pcx".
    if (std::size_t eq = a.find('='); eq != std::string::npos) {
      value = a.substr(eq + 1);
      a.resize(eq);
      inlineValue = true;
    }
    const CliOption* o = FindOption(a, command.options, inherited);
    if (!o) {
      r.error = "unknown option '" + a + "'";
      return r;
    }
    if (o->value.empty()) {
      if (inlineValue) {
        r.error = "option " + a + " takes no value";
        return r;
      }
    } else if (!inlineValue) {
      if (i + 1 >= args.size()) {
        r.error = "option " + a + " needs a value: " + o->value;
        return r;
      }
      // The next word is taken as the value even when it starts with '-'.
      value = args[++i];
    }
    // Flags skip the check and are stored with an empty value, so callers test them with Has.
    if (!o->value.empty()) {
      r.error = CheckValue(*o, value);
      if (!r.error.empty()) return r;
    }
    r.args.values[a] = value;
  }
  // A command made of subcommands takes the subcommand and its arguments as operands.
  if (command.subcommands.empty() &&
      (r.args.operands.size() < command.minOperands || r.args.operands.size() > command.maxOperands)) {
    r.error = OperandCountError(command, r.args.operands.size());
    return r;
  }
  r.outcome = CliParse::Run;
  return r;
}

std::string OptionSynopsis(const CliOption& o) {
  if (o.value.empty()) return o.name;
  return o.name + " " + (o.choices.empty() ? o.value : JoinChoices(o.choices, "|"));
}

std::string CommandHelp(const std::string& path, const CliCommand& c, std::span<const CliOption> inherited) {
  // The usage line, wrapped before 80 columns under the command's name.
  std::vector<std::string> words;
  for (const CliOption& o : inherited) words.push_back("[" + OptionSynopsis(o) + "]");
  for (const CliOption& o : c.options) words.push_back("[" + OptionSynopsis(o) + "]");
  if (!c.subcommands.empty()) words.push_back("SUBCOMMAND ...");
  if (!c.operands.empty()) words.push_back(c.operands);
  std::string out = "usage: " + path;
  const std::size_t indent = out.size() + 1;
  std::size_t column = out.size();
  for (const std::string& w : words) {
    // Wraps when the next word would pass column 79, but never before the first word of a line, so
    // an overlong word stands alone.
    if (column + 1 + w.size() > 79 && column > indent) {
      out += "\n" + std::string(indent - 1, ' ');
      column = indent - 1;
    }
    out += " " + w;
    column += 1 + w.size();
  }
  out += "\n\n" + c.summary + "\n";
  if (!c.options.empty() || !inherited.empty()) {
    out += "\nOptions:\n";
    AppendOptionLines(out, c.options);
    AppendOptionLines(out, inherited);
  }
  out += "  -h, --help                this help\n";
  if (!c.subcommands.empty()) {
    out += "\nSubcommands (" + path + " SUBCOMMAND --help tells more):\n";
    for (const CliCommand& s : c.subcommands) {
      std::string head = "  " + s.name + (s.operands.empty() ? "" : " " + s.operands);
      if (head.size() < 28) head.resize(28, ' ');
      else head += "\n" + std::string(28, ' ');
      out += head + s.summary + "\n";
    }
  }
  // Adds a final newline to the notes only when they lack one.
  if (!c.notes.empty()) out += "\n" + c.notes + (c.notes.back() == '\n' ? "" : "\n");
  return out;
}

int UsageError(const std::string& path, const std::string& message) {
  std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", path.c_str(), message.c_str(),
               path.c_str());
  return kExitUsage;
}

// Help prints and exits 0 before anything runs; a parse error returns kExitUsage through
// UsageError.
int RunCliCommand(const std::string& path, const CliCommand& command, std::span<const std::string> args) {
  if (command.subcommands.empty()) {
    CliParseResult p = ParseCliArgs(command, args);
    if (p.outcome == CliParse::Help) {
      std::fputs(CommandHelp(path, command).c_str(), stdout);
      return 0;
    }
    if (p.outcome == CliParse::Error) return UsageError(path, p.error);
    return command.run(p.args);
  }

  // The command's own options come before the subcommand's name (and may follow it).
  std::size_t at = 0;
  std::vector<std::string> leading;
  // Leading options last until the first non-option word or "--". An option that takes a value and
  // has no '=' also takes the next word, so in "--file a.cat records" the word a.cat is not read
  // as the subcommand.
  while (at < args.size() && IsOptionWord(args[at]) && args[at] != "--") {
    leading.push_back(args[at]);
    const CliOption* o = FindOption(args[at].substr(0, args[at].find('=')), command.options, {});
    if (o && !o->value.empty() && args[at].find('=') == std::string::npos && at + 1 < args.size())
      leading.push_back(args[++at]);
    ++at;
  }
  CliParseResult group = ParseCliArgs(command, leading);
  if (group.outcome == CliParse::Help) {
    std::fputs(CommandHelp(path, command).c_str(), stdout);
    return 0;
  }
  if (group.outcome == CliParse::Error) return UsageError(path, group.error);
  // Options with no subcommand after them, or no words at all, give this message, listing the
  // subcommands in table order.
  if (at >= args.size()) {
    std::string names;
    for (const CliCommand& s : command.subcommands) names += (names.empty() ? "" : ", ") + s.name;
    return UsageError(path, "missing subcommand (" + names + ")");
  }
  const std::string& name = args[at];
  for (const CliCommand& sub : command.subcommands) {
    if (sub.name != name) continue;
    const std::string subPath = path + " " + name;
    // The group's options are inherited, so they may also follow the subcommand's name.
    CliParseResult p = ParseCliArgs(sub, args.subspan(at + 1), command.options);
    if (p.outcome == CliParse::Help) {
      std::fputs(CommandHelp(subPath, sub, command.options).c_str(), stdout);
      return 0;
    }
    if (p.outcome == CliParse::Error) return UsageError(subPath, p.error);
    // emplace never replaces an existing key, so a group option given after the subcommand name
    // wins over the same option given before it.
    for (const auto& [option, value] : group.args.values) p.args.values.emplace(option, value);
    return sub.run(p.args);
  }
  return UsageError(path, "unknown subcommand '" + name + "'");
}
