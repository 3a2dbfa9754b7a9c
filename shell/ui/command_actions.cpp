/*
 * Fills the command table and the ShellHooks through which DispatchCommand reaches work done by
 * other parts of the program. Command ids map to actions in a function-local static map.
 * FindCommandAction sees whatever RegisterProgramParts, or a test, set last: setting an id again
 * replaces its action, and a null action erases it. The small adapters in the anonymous namespace
 * fit other parts' functions to the hook and action signatures. RegisterProgramParts runs at
 * start-up; after that the shell only reads the table and Hooks.
 */
#include "shell/ui/command_actions.h"

#include <map>

#include "catalog/ui/browse_dialog.h"
#include "catalog/ui/build_catalog_dialog.h"
#include "catalog/ui/catalog_commands.h"
#include "catalog/ui/slide_view.h"
#include "formats/ui/gif_play_window.h"
#include "formats/ui/load_image_file.h"
#include "imaging/palette_adjust.h"
#include "imaging/ui/change_palette.h"
#include "imaging/ui/clipboard_commands.h"
#include "imaging/ui/edit_commands.h"
#include "imaging/ui/print_image.h"
#include "imaging/ui/resize_image.h"
#include "imaging/ui/select_printer.h"
#include "imaging/ui/zoom_commands.h"
#include "shell/command_ids.h"
#include "shell/image_state.h"
#include "shell/ui/file_commands.h"
#include "shell/ui/file_dialog.h"
#include "shell/ui/view_window.h"

// Every member starts as nullptr and stays so until RegisterProgramParts assigns it.
ShellHooks Hooks;

namespace {
// GIF playback: the timer advances it; a click or key advances it when the current frame
// waits for input or single-step play is on.
void GifPlaybackInput(WindowHandle window, std::uint32_t message, WParam) {
  // Timer ticks advance playback with false. Any other message (a button release or a character)
  // goes to GifPlayOnInput, which decides whether to advance. wparam is not used.
  if (message == MSG_TIMER)
    GifPlayStep(window, false);
  else
    GifPlayOnInput(window);
}

// Adapters giving the slide-view functions the shapes ShellHooks expects. The view counts as
// active exactly while SlideCount is nonzero.
bool SlideViewActive() { return SlideCount != 0; }
void CloseSlideView() { CloseSlides(); }
void OpenSlideView(WindowHandle window, bool fromFirst) { OpenSlides(window, fromFirst); }

// Play returns GifPlayImage's result. Set Play Rate always reports handled (1), whatever the
// dialog ends with.
int PlayImageCommand(WindowHandle window, LParam) { return GifPlayImage(window); }
int SetPlayRateCommand(WindowHandle window, LParam) {
  RunPlayDelayDialog(window);
  return 1;
}

// A function-local static, so the map exists on first use even if SetCommandAction is called
// before other globals are initialized.
std::map<int, CommandAction>& Table() {
  static std::map<int, CommandAction> table;
  return table;
}
}  // namespace

void SetCommandAction(int command, CommandAction action) {
  // Erasing on null makes FindCommandAction give nullptr for that id, the same as an id never set.
  if (action) Table()[command] = action;
  else Table().erase(command);
}

// nullptr for an id with no entry; the dispatcher then does nothing for that command.
CommandAction FindCommandAction(int command) {
  auto it = Table().find(command);
  return it == Table().end() ? nullptr : it->second;
}

// A repeat call assigns the same values again to the same map entries and hook members; only the
// Register calls below do more than overwrite.
void RegisterProgramParts() {
  // Each part adds its own lines here, e.g.
  //   SetCommandAction(CMD_SAVE, SaveCommand);
  //   Hooks.loadImageFile = LoadImageFile;
  //   RegisterWindowClass(slidesClass);
  Hooks.loadImageFile = LoadImageFile;
  Hooks.chooseImageToOpen = ChooseImageToOpen;
  SetCommandAction(CMD_SAVE, SaveImageCommand);
  SetCommandAction(CMD_MOVE_COPY, MoveCopyCommand);
  SetCommandAction(CMD_DELETE, DeleteCommand);

  SetCommandAction(CMD_SELECT_CATALOG, SelectCatalogCommand);
  SetCommandAction(CMD_DEFAULT_OPTIONS, OptionsCommand);
  SetCommandAction(CMD_REBUILD_INDEX, RebuildIndexCommand);
  SetCommandAction(CMD_CATALOG_IMAGE, CatalogImageCommand);
  Hooks.runBrowse = BrowseCatalogHook;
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

  SetCommandAction(CMD_ZOOM_IN, ZoomInCommand);
  SetCommandAction(CMD_ZOOM_OUT, ZoomOutCommand);
  SetCommandAction(CMD_ACTUAL_SIZE, ActualSizeCommand);
  SetCommandAction(CMD_FIT_TO_WINDOW, FitToWindowCommand);

  SetCommandAction(CMD_CROP, CropCommand);
  SetCommandAction(CMD_EXPAND_IMAGE, ExpandImageCommand);
  SetCommandAction(CMD_UNDO, UndoCommand);
  Hooks.rightButtonDown = StretchWithRightButton;
  SetCommandAction(CMD_RESIZE_IMAGE, ResizeImageCommand);

  SetCommandAction(CMD_COPY, CopyCommand);
  SetCommandAction(CMD_CUT, CutCommand);
  SetCommandAction(CMD_PASTE, PasteCommand);
  SetCommandAction(CMD_PASTE_PALETTE, PastePaletteCommand);
  Hooks.pasteClipboardDib = PasteClipboardDib;
  Hooks.clipboardHasDib = ClipboardHasPicture;
  Hooks.clipboardHasPalette = ClipboardHasPalette;
  Hooks.renderClipboardBeforeExit = RenderAnnouncedClipboardFormats;
  SetClipboardRenderer(RenderWholeImageFormat);

  SetCommandAction(CMD_CHANGE_PALETTE, ChangePaletteCommand);
  SetCommandAction(CMD_GRAY_PALETTE, GrayPaletteCommand);
  SetCommandAction(CMD_RESTORE_PALETTE, RestorePaletteCommand);
  SetCommandAction(CMD_BACKGROUND_COLOR, BackgroundColorCommand);
  // Not a ShellHooks member but a function variable of the palette-adjust code, set here with the
  // rest.
  ResetPaletteAdjustment = ResetPaletteAdjustmentValues;
  SetCommandAction(CMD_SET_PLAY_RATE, SetPlayRateCommand);

  SetCommandAction(CMD_PRINT, PrintCommand);
  SetCommandAction(CMD_SELECT_PRINTER, SelectPrinterCommand);
  Hooks.printerChanged = UpdatePrintMenuItem;
}
