// Driving windows and dialogs from tests, without a display (QT_QPA_PLATFORM=offscreen).
//
// Modal dialogs block their caller, so a test queues what to do with each dialog before
// starting it: OnNextDialog(fn) runs fn once the next dialog (modal or modeless, message
// boxes included) is initialised and shown. fn receives the dialog's handle, reads and
// changes its controls with the calls below, and typically ends it with PressButton or
// PressKey. Handlers queued in order serve dialogs in the order they open (a nested
// dialog opened from within a handler takes the next one).
//
//   OnNextDialog([](WindowHandle dlg) {
//     EXPECT_EQ(GetDialogItemText(dlg, 1), "&Yes");
//     PressButton(dlg, 3);
//   });
//   EXPECT_EQ(ErrMsgHelp(0, 5013, 0x05, "", "Question", "Save?"), 4);
//
// A modal dialog that is still open after its handler returned (and has no further
// handler) is ended with -1 so a failing test does not hang; DialogsEndedByDriver() counts
// them so the test can assert it is 0.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/dialogs.h"  // tests read controls with GetDialogItemText and the like
#include "platform/ui/window_messages.h"
#include "resources/menu_data.h"  // ACCEL_ modifier bits

// Makes a modal dialog that opens with no handler queued (or that a handler left open) end
// with -1 instead of waiting for a user; ui_test_main calls it once.
void StartTestDriver();
void OnNextDialog(std::function<void(WindowHandle dialog)> handler);
// Drops handlers that were not used (call at the end of a test).
int ClearDialogHandlers();
int DialogsEndedByDriver();
// The same count, set back to 0 (for tests that end a dialog this way on purpose).
int TakeDialogsEndedByDriver();

// Controls by id.
bool PressButton(WindowHandle dialog, int id);      // a click: as the user would
bool IsControlVisible(WindowHandle dialog, int id); // would be visible when the dialog is
bool IsControlEnabled(WindowHandle dialog, int id);
// Types text into the focused-by-this-call control key by key, so subclass procedures and
// length limits see each character.
bool TypeText(WindowHandle dialog, int id, const std::string& text);
// A key (KEY_... with ACCEL_ modifier bits of resources/menu_data.h) to the dialog's
// control `id`, or to the dialog itself when id is 0 (Escape, Enter).
bool PressKey(WindowHandle dialog, int id, int key, std::uint8_t modifiers = 0);
// Selects a list or combo item as the user would (with the selection-change notice), or
// double-clicks it. On a multiple-selection list (CTLS_MULTISEL) it is a click: the item is
// selected or deselected and becomes the caret item.
bool SelectListItem(WindowHandle dialog, int id, int index);
bool DoubleClickListItem(WindowHandle dialog, int id, int index);
// Selected text of an edit control.
std::string SelectedText(WindowHandle dialog, int id);

// What a user would see wrong in the dialog's layout, one line per fault: a control whose
// text does not fit it at the dialog's font (clipped or wrapped out of sight), a closed combo
// box taller than one line, two visible controls that overlap (group boxes aside). Empty
// when the layout is sound.
std::vector<std::string> DialogLayoutFaults(WindowHandle dialog);

// Windows.
// Key and mouse input to a window as the user would give it (through the loop's routing:
// accelerators of the window given to SetTestAccelerators first).
bool SendKeyToWindow(WindowHandle window, int key, std::uint8_t modifiers = 0);
void SetTestAccelerators(WindowHandle window, std::uint32_t accelerators);
// Opens the window's menu at item `id`, highlights it and presses F1 there.
bool PressHelpKeyInMenu(WindowHandle window, int id);
bool ClickWindow(WindowHandle window, int x, int y, bool right = false, bool dbl = false);
// Drops a file on a top-level window as a file manager's drag does (a local file URL).
bool DropFileOnWindow(WindowHandle window, const std::string& path);
// The next popup menu (TrackPopupMenuAt) is not shown: item `id` is chosen at once (its
// command is sent when the item is enabled), or the menu is dismissed when id is 0. Without
// a queued choice, a popup under the test driver is dismissed at once.
void ChooseInNextPopup(int id);
// Drags a child window with a title bar (WSTYLE_CAPTION) by its title bar so that its
// top-left corner lands at (x, y) of the parent's client area, as the user would.
bool DragChildByCaption(WindowHandle child, int x, int y);
// Pixel of the window's picture (client coordinates) as 0x00RRGGBB; 0xFFFFFFFF outside.
std::uint32_t WindowPixel(WindowHandle window, int x, int y);
// Pixel of a control as it is drawn on screen (owner-drawn buttons, meter), 0x00RRGGBB.
std::uint32_t ControlPixel(WindowHandle dialog, int id, int x, int y);

// Effects the platform produces.
int BeepCount();
std::string ClipboardText();
void SetClipboardTextForTest(const std::string& text);
// Puts data of one MIME type on the clipboard as another program would.
void SetClipboardDataForTest(const std::string& mimeType, const std::vector<std::uint8_t>& bytes);
// The clipboard's data of one MIME type as another program would get it (empty: none).
std::vector<std::uint8_t> ClipboardDataForTest(const std::string& mimeType);

// The next printer page-setup dialog (RunPrinterDeviceSetup of platform/ui/printer.h): once it
// is shown, the handler gets the paper (a page-size key such as "A4") and orientation it
// offers, may change them, and returns true to accept (false cancels).
void OnNextPrinterSetup(std::function<bool(std::string& paper, bool& landscape)> handler);
