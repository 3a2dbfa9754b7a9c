// kavelund-cli completion bash: the bash completion script, written from the command table so
// that it completes exactly the commands, options and option values the parser takes. The
// build runs it to make the script that is installed (bash-completion's completions folder).
#include <cstdio>
#include <set>
#include <string>

#include "cli/cli_command.h"

namespace {

// Joins with single spaces; an empty list gives an empty string.
std::string Words(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
  return out;
}

void AddOptions(std::vector<std::string>& words, const std::vector<CliOption>& options) {
  for (const CliOption& o : options) words.push_back(o.name);
}

std::string BashScript() {
  const std::vector<const CliCommand*> commands = CliCommands();
  std::vector<std::string> groups;  // commands made of subcommands
  for (const CliCommand* c : commands)
    if (!c->subcommands.empty()) groups.push_back(c->name);
  // Every option that takes a value, deduplicated and sorted by the set, so that the script can
  // skip that option's value while it looks for the command and subcommand.
  std::set<std::string> valued;
  std::string choiceCases, optionCases;
  std::vector<std::string> names = {"--help", "--version"};
  // For a command's own options `pattern` ends in a space, so an arm reads "convert  --format"
  // (two spaces), which is what "$cmd $sub $prev" expands to when sub is empty; for a subcommand
  // it reads "catalog search --x".
  auto addValued = [&](const std::vector<CliOption>& options, const std::string& pattern) {
    for (const CliOption& o : options) {
      if (o.value.empty()) continue;
      valued.insert(o.name);
      if (!o.choices.empty())
        choiceCases += "    \"" + pattern + " " + o.name + "\") words=\"" + Words(o.choices) + "\" ;;\n";
    }
  };
  for (const CliCommand* c : commands) {
    names.push_back(c->name);
    addValued(c->options, c->name + " ");
    std::vector<std::string> own = {"--help"};
    AddOptions(own, c->options);
    if (c->subcommands.empty()) {
      optionCases += "    \"" + c->name + " \") words=\"" + Words(own) + "\" ;;\n";
      continue;
    }
    // Before a subcommand is typed, a group command completes its own options together with the
    // names of its subcommands.
    std::vector<std::string> subs = own;
    for (const CliCommand& s : c->subcommands) subs.push_back(s.name);
    optionCases += "    \"" + c->name + " \") words=\"" + Words(subs) + "\" ;;\n";
    for (const CliCommand& s : c->subcommands) {
      addValued(s.options, c->name + " " + s.name);
      std::vector<std::string> subOptions = {"--help"};
      AddOptions(subOptions, s.options);
      // After a subcommand, its own options come first, then the group's, because the group's
      // options are also accepted after it.
      AddOptions(subOptions, c->options);
      optionCases += "    \"" + c->name + " " + s.name + "\") words=\"" + Words(subOptions) + "\" ;;\n";
    }
  }
  std::vector<std::string> valuedList(valued.begin(), valued.end());

  std::string s;
  s += "# bash completion for kavelund-cli (made by: kavelund-cli completion bash)\n";
  s += "_kavelund_cli() {\n";
  s += "  local cur=${COMP_WORDS[COMP_CWORD]} prev=\"\" cmd=\"\" sub=\"\" words=\"\" i w\n";
  s += "  local valued=\" " + Words(valuedList) + " \"\n";
  s += "  (( COMP_CWORD > 1 )) && prev=${COMP_WORDS[COMP_CWORD-1]}\n";
  s += "  # The command and subcommand typed so far, skipping options and their values.\n";
  s += "  for (( i = 1; i < COMP_CWORD; i++ )); do\n";
  s += "    w=${COMP_WORDS[i]}\n";
  s += "    if [[ $w == -* ]]; then\n";
  // An option that takes a value also skips the next word, so that the value is never taken as the
  // command.
  s += "      [[ $valued == *\" $w \"* ]] && (( i++ ))\n";
  s += "      continue\n";
  s += "    fi\n";
  s += "    if [[ -z $cmd ]]; then cmd=$w\n";
  // Only a group command turns the next bare word into `sub`; after that the scan stops.
  s += "    elif [[ \" " + Words(groups) + " \" == *\" $cmd \"* ]]; then sub=$w; break\n";
  s += "    fi\n";
  s += "  done\n";
  s += "  case \"$cmd $sub $prev\" in\n" + choiceCases + "  esac\n";
  s += "  # A value after an option that takes any text: catalog titles, files, or nothing.\n";
  // Empty words means no choices arm matched. A free-text option after --catalog completes from
  // the second tab-separated field of "catalog list", with IFS set to a newline so that titles
  // containing spaces stay whole.
  s += "  if [[ -z $words && $valued == *\" $prev \"* ]]; then\n";
  s += "    case $prev in\n";
  s += "      --catalog) local IFS=$'\\n'; COMPREPLY=( $(compgen -W \"$(kavelund-cli catalog list 2>/dev/null | cut -f2)\" -- \"$cur\") ) ;;\n";
  s += "      --file) COMPREPLY=( $(compgen -f -- \"$cur\") ) ;;\n";
  s += "      *) COMPREPLY=() ;;\n";
  s += "    esac\n";
  s += "    return 0\n";
  s += "  fi\n";
  s += "  if [[ -z $words ]]; then\n";
  s += "    if [[ -z $cmd ]]; then\n";
  s += "      words=\"" + Words(names) + "\"\n";
  s += "    else\n";
  s += "      case \"$cmd $sub\" in\n" + optionCases + "      esac\n";
  s += "      # Past the (sub)command, a word not starting with '-' is an operand: a file.\n";
  // Operands are completed as files once a subcommand is chosen or the command has no subcommands.
  s += "      if [[ $cur != -* && ( -n $sub || \" " + Words(groups) + " \" != *\" $cmd \"* ) ]]; then\n";
  s += "        COMPREPLY=( $(compgen -f -- \"$cur\") )\n";
  s += "        return 0\n";
  s += "      fi\n";
  s += "    fi\n";
  s += "  fi\n";
  s += "  COMPREPLY=( $(compgen -W \"$words\" -- \"$cur\") )\n";
  s += "}\n";
  s += "complete -o filenames -o bashdefault -F _kavelund_cli kavelund-cli\n";
  return s;
}

int RunCompletion(const CliArgs& args) {
  // The record below sets both the minimum and the maximum number of operands to 1, which makes
  // operands[0] the shell name.
  if (args.operands[0] != "bash") return UsageError("kavelund-cli completion", "unknown shell '" + args.operands[0] + "' (allowed: bash)");
  std::fputs(BashScript().c_str(), stdout);
  return 0;
}

const CliCommand& CompletionCommand() {
  static const CliCommand command{
      .name = "completion",
      .operands = "bash",
      .minOperands = 1,
      .maxOperands = 1,
      .summary = "the shell completion script (bash)",
      .notes = "Installed with the program; to try it from a build: source <(kavelund-cli completion bash)",
      .run = RunCompletion};
  return command;
}

// Being constructed at static initialisation, this adds the command to the tool's list without any
// other file naming it.
const CliCommandRegistration kCompletion(CompletionCommand);

}  // namespace
