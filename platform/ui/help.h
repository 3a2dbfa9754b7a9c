// The help window: shows the HTML topics of resources/help/ (see docs/ui-platform.md).
//
// Topic files: resources/help/<context number>.html for each context; index.html (the
// contents); keys.html (the keyboard topic, keyword "keys"); using_help.html (how to use
// help, shown for the help file "WINHELP.HLP"). Topics may link to each other with relative
// links.
#pragma once
#include <cstdint>
#include <string>

#include "platform/core/handles.h"

enum class HelpCommand {
  Context,  // data = context number
  Index,    // the contents topic
  Key,      // keyword: "keys" shows the keyboard topic; other words the index
  Quit,     // close the help window
};

// Opens (or brings up) the help window at a topic. helpFile is the program's help path; only
// its file name matters: "winhelp.hlp" (any case) selects the using-help topic, a name
// ending in "?" is a help file that cannot be found (a message box says so). Returns true
// when a topic is shown (or for Quit).
bool ShowHelp(WindowHandle owner, const std::string& helpFile, HelpCommand command,
              std::uint32_t data = 0, const std::string& keyword = "");

// The topic file the help window shows ("" when closed), e.g. ".../help/104.html".
std::string CurrentHelpTopic();
