/*
 * Adapts the catalog dialogs to the main window's command table, giving each command a function
 * that takes the window and lparam and returns 1. SendMainWindowCommand lets a catalog dialog run
 * a main window command, calling its registered action directly before falling back to a message.
 */
#include "catalog/ui/catalog_commands.h"

#include "catalog/rebuild_index.h"
#include "catalog/ui/catalog_image_dialog.h"
#include "catalog/ui/options_dialog.h"
#include "catalog/ui/select_catalog_dialog.h"
#include "shell/image_state.h"
#include "platform/ui/app.h"
#include "shell/ui/command_actions.h"
#include "shell/ui/window_state.h"

int SelectCatalogCommand(WindowHandle window, LParam) {
  // After a completed action the slide view, when open, shows the catalog now current.
  if (RunSelectCatalog(window) == 1 && Hooks.slideViewActive && Hooks.slideViewActive()) {
    if (Hooks.closeSlides) Hooks.closeSlides();
    if (Hooks.openSlides) Hooks.openSlides(window, true);
  }
  return 1;
}

// Runs the Options dialog; its result is not passed on.
int OptionsCommand(WindowHandle window, LParam) {
  RunOptionsDialog(window);
  return 1;
}

int RebuildIndexCommand(WindowHandle window, LParam) {
  RebuildIndex(window);
  return 1;
}

// Catalogues the image on screen; with no file loaded the command does nothing but still counts as
// handled.
int CatalogImageCommand(WindowHandle window, LParam) {
  // The image on screen, catalogued under the name of its file.
  if (CurrentFileName.empty()) return 1;
  std::string path = CurrentFileName;
  RunCatalogImage(window, "Catalog an Image", kCatalogCurrentImage, path);
  return 1;
}

int SendMainWindowCommand(int command, LParam lparam) {
  // The action is called with MainWindow whichever dialog asks. Only when no action is registered
  // does the command go out as MSG_COMMAND, and the message's result is returned instead.
  if (CommandAction action = FindCommandAction(command)) return action(MainWindow, lparam);
  return static_cast<int>(SendWindowMessage(MainWindow, MSG_COMMAND, static_cast<WParam>(command), lparam));
}
