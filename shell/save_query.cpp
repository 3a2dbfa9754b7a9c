/*
 * Asks the Yes/No/Cancel save question before an edited image is dropped and turns the answer into
 * go on (1) or stop (0).
 */
#include "shell/save_query.h"

#include "shell/command_ids.h"
#include "shell/help_topics.h"
#include "shell/image_state.h"
#include "shell/messages.h"
#include "shell/path_names.h"

void (*PostCommandToWindow)(WindowHandle window, int command) = nullptr;

int QuerySaveChanges(WindowHandle window) {
  if (!ImageModified) return 1;
  int answer = ErrMsgHelp(window, 5013, MB_SHOW_CANCEL | MB_YES_NO, HelpFilePath.c_str(),
                          "Kavelund - Warning", "%s has been modified\ndo you wish to save it?",
                          FileNamePart(CurrentFileName).c_str());
  switch (answer) {
    case IDOK_RESULT:
      if (PostCommandToWindow) PostCommandToWindow(window, CMD_SAVE);
      return 0;
    case IDNO_RESULT:
      // Clearing ImageModified makes later calls return 1 without asking again.
      ImageModified = 0;
      return 1;
    // Cancel, Escape and any other result stop the caller.
    default:
      return 0;
  }
}
