// Context help: the help topic of each command and window part, and the help file.
#pragma once
#include <span>
#include <string>

// Where the help topics are (set at start-up; passed to ErrMsgHelp and the help window).
extern std::string HelpFilePath;

// Help topic of a command of the main or View window menu, or 0 when it has none
// (Escape, About, the three Help menu items and Tech Info have none).
int ContextHelpTopic(int command);

// Topics of the parts of the main window that can be clicked in help mode.
constexpr int HELP_CLIENT_AREA = 300;
constexpr int HELP_MAXIMIZE_BUTTON = 301;
constexpr int HELP_MINIMIZE_BUTTON = 302;
constexpr int HELP_SYSTEM_MENU = 305;
constexpr int HELP_CAPTION = 306;
constexpr int HELP_SIZING_BORDER = 307;

// Every context number the help file has a topic for: the command topics, the window parts
// and the message contexts 5000-5020 (for checking that each has its page).
std::span<const int> AllHelpContexts();

// The help file of a program file: the program's directory (the text up to and including
// the last '/') followed by "kavelund.hlp". The help window shows the topics of
// resources/help/ for it.
std::string BuildHelpPath(const std::string& moduleFileName);
// The full name of the running program ("" when the system does not tell).
std::string ModuleFileName();
