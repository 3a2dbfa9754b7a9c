#include "shell/ui/command_actions.h"

#include <map>

#include "catalog/ui/build_catalog_dialog.h"
#include "catalog/ui/catalog_commands.h"
#include "catalog/ui/slide_view.h"
#include "formats/ui/gif_play_window.h"
#include "formats/ui/load_image_file.h"
#include "shell/command_ids.h"
#include "shell/ui/file_dialog.h"
#include "shell/ui/view_window.h"

ShellHooks Hooks;

namespace {
// GIF playback: the timer advances it; a click or key advances it when the current frame
// waits for input or single-step play is on.
void GifPlaybackInput(WindowHandle window, std::uint32_t message, WParam) {
  if (message == MSG_TIMER)
    GifPlayStep(window, false);
  else
    GifPlayOnInput(window);
}

bool SlideViewActive() { return SlideCount != 0; }
void CloseSlideView() { CloseSlides(); }
void OpenSlideView(WindowHandle window, bool fromFirst) { OpenSlides(window, fromFirst); }

int PlayImageCommand(WindowHandle window, LParam) { return GifPlayImage(window); }
int SetPlayRateCommand(WindowHandle window, LParam) {
  RunPlayDelayDialog(window);
  return 1;
}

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

  SetCommandAction(CMD_SELECT_CATALOG, SelectCatalogCommand);
  SetCommandAction(CMD_DEFAULT_OPTIONS, OptionsCommand);
  SetCommandAction(CMD_REBUILD_INDEX, RebuildIndexCommand);
  SetCommandAction(CMD_BUILD_CATALOG, BuildCatalogCommand);

  RegisterSlidesClass();
  RegisterViewWindowClass();
  Hooks.slideViewActive = SlideViewActive;
  Hooks.closeSlides = CloseSlideView;
  Hooks.openSlides = OpenSlideView;
  Hooks.slideViewResized = SlideViewResized;
  Hooks.slideViewScroll = SlideViewScroll;

  Hooks.gifPlaybackInput = GifPlaybackInput;
  SetCommandAction(CMD_PLAY_IMAGE, PlayImageCommand);
  SetCommandAction(CMD_SET_PLAY_RATE, SetPlayRateCommand);
}
