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
