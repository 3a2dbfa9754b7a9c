// The main window (class "Kavelund"): its procedure, the command dispatcher and context help.
#pragma once
#include <cstdint>
#include <string>

#include "platform/ui/window_messages.h"

// Start-up results WM_CREATE reports on: a catalog named on the command line was not found.
extern int CatalogNotFound;
extern std::string CommandLineCatalogTitle;
extern MemHandle PaletteWork;  // 1032-byte logical-palette work block of the palette commands

// Ends the message loop when the main window is destroyed: QuitMessageLoop. Tests replace
// it to see the request without ending the loops of the tests that follow.
extern void (*EndMessageLoop)(int code);

// Window procedure of the class "Kavelund".
MsgResult WNDPROC(WindowHandle window, std::uint32_t message, WParam wparam, LParam lparam);

// Carries out a menu or accelerator command for the main window or the View window. Returns
// 1 when handled (or nothing to return), 0 when refused because no image is loaded. In
// context-help mode the command is not carried out; its help topic is shown instead.
int DispatchCommand(WindowHandle window, int command, LParam lparam);

// Shows the help topic of a command and leaves help mode; for a command without a topic it
// says "Help not available for Help Menu item" and help mode stays on. Returns 1 when a topic
// was shown.
int ContextHelpForCommand(WindowHandle window, int command, LParam lparam);

// Enters or leaves context-help mode (with the help cursor).
void SetHelpMode(bool on);

// Keys of a window that shows the image (main and View window): F1 help index, Escape leaves
// help mode, the navigation keys scroll (posted scroll codes, SB_ENDSCROLL on release).
void ImageWindowKeyDown(WindowHandle window, int key);
void ImageWindowKeyUp(WindowHandle window, int key);
