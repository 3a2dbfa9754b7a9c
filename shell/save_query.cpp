#include "shell/save_query.h"

#include <cstring>

#include "shell/command_ids.h"
#include "shell/help_topics.h"
#include "shell/image_state.h"
#include "shell/messages.h"

void (*PostCommandToWindow)(WindowHandle window, int command) = nullptr;

const char* PathFileName(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\' || *p == ':') name = p + 1;
  return name;
}

int QuerySaveChanges(WindowHandle window) {
  if (!ImageModified) return 1;
  int answer = ErrMsgHelp(window, 5013, MB_SHOW_CANCEL | MB_YES_NO, HelpFilePath.c_str(),
                          "Kavelund - Warning", "%s has been modified\ndo you wish to save it?",
                          PathFileName(CurrentFileName.c_str()));
  switch (answer) {
    case IDOK_RESULT:
      if (PostCommandToWindow) PostCommandToWindow(window, CMD_SAVE);
      return 0;
    case IDNO_RESULT:
      ImageModified = 0;
      return 1;
    default:
      return 0;
  }
}
