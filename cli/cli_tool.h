// The top level of kavelund-cli: the list of commands, --help, --version, and the dispatch
// to the command the first argument names.
#pragma once
#include <span>
#include <string>

// The help of the tool itself: usage, every command with its summary, exit codes.
std::string ToolHelp();
// "kavelund-cli <version>".
std::string ToolVersion();

// Runs the tool with its arguments (without the program name); returns the exit code.
int RunCliTool(std::span<const std::string> args);
