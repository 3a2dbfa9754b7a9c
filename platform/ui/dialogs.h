// Dialogs built from templates (platform/ui/dialog_template.h) and driven by a dialog
// procedure.
//
// A dialog procedure has the WindowProc type. It receives:
//   MSG_INITDIALOG  before the dialog is shown (lparam: initParam); return 1 to let the
//                   dialog focus its first tab-stop control.
//   MSG_COMMAND     wparam = control id; lparam = PackCommand(notification, control).
//                   Buttons send NOTIFY_CLICKED; Enter sends the default push button's id
//                   (ID_OK when there is none); Escape and the close box send ID_CANCEL
//                   (code NOTIFY_CLICKED, control 0) unless MSG_CLOSE was handled.
//   MSG_DRAWITEM    for CTL_OWNERDRAW buttons (lparam: DrawItemInfo*).
//   MSG_CTLCOLOR    from controls asking for colours (the meter: CTLCOLOR_METER).
//   MSG_PAINT       the dialog's background may be painted (BeginPaint gives a context on a
//                   bitmap the size of the dialog, drawn behind the controls).
//   MSG_CLOSE       the close box; return 1 when handled.
//   MSG_TIMER, MSG_USER+n and whatever the program sends.
//   MSG_DESTROY     last, when the dialog goes away.
// It returns 1 when it handled a message, 0 to leave it to the dialog's default handling.
//
// A dialog and each of its controls have window handles: the window calls of
// platform/ui/window.h (titles, show, enable, focus, SendWindowMessage, SubclassWindow)
// apply to them.
#pragma once
#include <cstdint>
#include <string>

#include "platform/ui/dialog_template.h"
#include "platform/ui/window.h"

// Runs a dialog modally: disables the owner (0: none), shows the dialog, handles its
// messages until EndDialog, then destroys it and enables the owner again. Returns the value
// given to EndDialog, or -1 when the template is unknown.
int RunDialogBox(const DialogTemplate* dialog, WindowHandle owner, WindowProc procedure,
                 LParam initParam = 0);
int RunDialogByName(const char* name, WindowHandle owner, WindowProc procedure,
                    LParam initParam = 0);
int RunDialogByNumber(int number, WindowHandle owner, WindowProc procedure,
                      LParam initParam = 0);
// Ends a modal dialog with `result` (RunDialogBox returns once the procedure returns).
// Returns false when `dialog` is not a running modal dialog.
bool EndDialog(WindowHandle dialog, int result);

// Creates a modeless dialog, shown at once; returns its handle or 0. It lives until
// DestroyAppWindow(dialog). The owner is not disabled by this call.
WindowHandle CreateDialogBox(const DialogTemplate* dialog, WindowHandle owner,
                             WindowProc procedure, LParam initParam = 0);
WindowHandle CreateDialogByName(const char* name, WindowHandle owner, WindowProc procedure,
                                LParam initParam = 0);
bool IsDialogWindow(WindowHandle window);
// Whether a control class for CTL_CUSTOM controls exists ("meter" and "spin" are registered
// by AppInit); templates naming an unknown class fail to open.
bool ControlClassRegistered(const char* name);
// The modal dialog running innermost, 0 when none.
WindowHandle CurrentModalDialog();

// Dialog units to pixels for a template's font (x: horizontal units, y: vertical units).
// Horizontal: units * average char width / 4; vertical: units * char height / 8, where the
// average width is that of the 52 letters A-Z a-z divided by 52, both rounded to nearest.
Point DialogUnitsToPixels(const DialogTemplate* dialog, int x, int y);
// The base units (average char width, char height) of a template's font.
Point DialogBaseUnits(const DialogTemplate* dialog);

// ---- Controls -------------------------------------------------------------------------------
// The control of a dialog with this id (0 when there is none).
WindowHandle GetDialogItem(WindowHandle dialog, int id);
int GetControlId(WindowHandle control);
MsgResult SendDialogItemMessage(WindowHandle dialog, int id, std::uint32_t message,
                                WParam wparam, LParam lparam);
// Text of any control (static, edit, button caption, combo edit part). Setting the text of
// an edit sends its dialog NOTIFY_EDIT_CHANGE.
bool SetDialogItemText(WindowHandle dialog, int id, const std::string& text);
std::string GetDialogItemText(WindowHandle dialog, int id);
bool SetDialogItemInt(WindowHandle dialog, int id, int value, bool isSigned);
// Parses the control's text as a decimal number (leading/trailing blanks allowed, "-" only
// when isSigned); *ok tells whether it was a number (result 0 when not).
int GetDialogItemInt(WindowHandle dialog, int id, bool* ok, bool isSigned);
// Button check state: 0 unchecked, 1 checked, 2 indeterminate (three-state).
bool CheckDialogButton(WindowHandle dialog, int id, int state);
int IsDialogButtonChecked(WindowHandle dialog, int id);
// Checks `id` and clears the other buttons first..last.
bool CheckRadioButtonInRange(WindowHandle dialog, int first, int last, int id);
