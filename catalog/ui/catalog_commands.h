// The catalog commands of the main window's menu, in the form the command table takes
// (shell/ui/command_actions.h: SetCommandAction(command, action) in RegisterProgramParts):
//   CMD_SELECT_CATALOG  -> SelectCatalogCommand   ("&Select Catalog...")
//   CMD_DEFAULT_OPTIONS -> OptionsCommand         ("D&efault Options")
//   CMD_REBUILD_INDEX   -> RebuildIndexCommand    ("&Rebuild &Index")
//   CMD_CATALOG_IMAGE   -> CatalogImageCommand    ("&Catalog...")
// Each returns 1 (handled).
#pragma once
#include "platform/ui/window_messages.h"

int SelectCatalogCommand(WindowHandle window, LParam lparam);
int OptionsCommand(WindowHandle window, LParam lparam);
int RebuildIndexCommand(WindowHandle window, LParam lparam);
int CatalogImageCommand(WindowHandle window, LParam lparam);

// Carries out a main window command for a catalog dialog: the command's action directly (the
// dialogs name the file themselves, so the main window's rule that such commands need an
// image on screen does not apply), or the command sent to the main window when no action is
// set.
int SendMainWindowCommand(int command, LParam lparam);
