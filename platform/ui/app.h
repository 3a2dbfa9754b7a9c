// The application object and the message loop.
//
// One thread runs everything. Inputs from the user arrive through Qt and become messages
// to window procedures; the program's own messages are either sent (the procedure runs
// before SendWindowMessage returns) or posted (queued, run later by the loop in order).
#pragma once
#include <cstdint>

#include "platform/ui/window_messages.h"

using AccelHandle = std::uint32_t;

// Creates the Qt application (once; later calls return true and do nothing). argc/argv are
// kept for the lifetime of the program. Installs the text renderer and the wait-cursor hook
// of the drawing model, and registers the "meter" and "spin" control classes.
bool AppInit(int& argc, char** argv);
bool AppInitialized();

// Runs the loop until QuitMessageLoop; returns the quit code. Keys go, in order, to:
//   1. the modeless dialog set with SetLoopDialog, when the key is meant for it (it then
//      handles Tab, Enter and Escape as dialogs do);
//   2. the accelerator table, when the key is meant for accelWindow or one of its children
//      and no modal dialog is running: a match sends MSG_COMMAND (id, NOTIFY_ACCELERATOR) to
//      accelWindow, and the key goes no further;
//   3. the window with the focus (MSG_KEYDOWN, MSG_CHAR, MSG_KEYUP).
int RunMessageLoop(WindowHandle accelWindow, AccelHandle accelerators);
// Ends RunMessageLoop with `code` once the messages already posted have been handled.
void QuitMessageLoop(int code);

// The modeless dialog that gets keys first (the STATUS box); 0 for none.
void SetLoopDialog(WindowHandle dialog);

// Calls the window's procedure now and returns its result; 0 for an unknown window.
MsgResult SendWindowMessage(WindowHandle window, std::uint32_t message, WParam wparam,
                            LParam lparam);
// Queues the message; the loop (or any modal dialog's loop, or PumpWindowMessages for that
// window) delivers it later. Dropped when the window is gone by then. Returns false for an
// unknown window.
bool PostWindowMessage(WindowHandle window, std::uint32_t message, WParam wparam,
                       LParam lparam);
// Handles everything waiting for `window` and its controls (input, repaint, posted
// messages) without blocking, and nothing for other windows: user input meant for other
// windows is dropped, their posted messages and timers wait. For progress boxes during
// long work.
void PumpWindowMessages(WindowHandle window);
// Handles all pending events of every window without blocking (tests, start-up).
void ProcessPendingMessages();

// The default sound (counted for tests, see test_driver.h).
void Beep();
