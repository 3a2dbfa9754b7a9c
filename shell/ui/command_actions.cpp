#include "shell/ui/command_actions.h"

#include <map>

#include "formats/ui/load_image_file.h"
#include "shell/command_ids.h"
#include "shell/ui/file_dialog.h"

ShellHooks Hooks;

namespace {
std::map<int, CommandAction>& Table() {
  static std::map<int, CommandAction> table;
  return table;
}
}  // namespace

void SetCommandAction(int command, CommandAction action) {
  if (action) Table()[command] = action;
  else Table().erase(command);
}

CommandAction FindCommandAction(int command) {
  auto it = Table().find(command);
  return it == Table().end() ? nullptr : it->second;
}

void RegisterProgramParts() {
  // Each part adds its own lines here, e.g.
  //   SetCommandAction(CMD_SAVE, SaveCommand);
  //   Hooks.loadImageFile = LoadImageFile;
  //   RegisterWindowClass(slidesClass);
  Hooks.loadImageFile = LoadImageFile;
  Hooks.chooseImageToOpen = ChooseImageToOpen;
  SetCommandAction(CMD_SAVE, SaveImageCommand);
}
