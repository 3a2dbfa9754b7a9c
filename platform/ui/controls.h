// Messages understood by the standard controls and by the "meter" and "spin" control
// classes, and typed helpers for list and combo boxes.
//
// Send them with SendWindowMessage(control, ...) or SendDialogItemMessage(dialog, id, ...).
// Strings are passed as const char* in lparam; results as the message result.
#pragma once
#include <cstdint>
#include <string>

#include "platform/ui/window_messages.h"

// ---- Buttons ----------------------------------------------------------------------------------
constexpr std::uint32_t BTN_GETCHECK = MSG_USER + 0;  // result: 0, 1 or 2
constexpr std::uint32_t BTN_SETCHECK = MSG_USER + 1;  // wparam: 0, 1 or 2
constexpr std::uint32_t BTN_CLICK = MSG_USER + 5;     // presses the button as a click would

// ---- Edit controls ------------------------------------------------------------------------------
// Selects characters start .. end-1: wparam = start (-1: remove the selection), lparam = end
// (-1: to the end of the text). In multi-line edits a line break counts as two characters
// ("\r\n"), as in the text GetDialogItemText returns.
constexpr std::uint32_t EDIT_SETSEL = MSG_USER + 1;
// result: start in the low 32 bits, end in the high 32 bits (see EditGetSel).
constexpr std::uint32_t EDIT_GETSEL = MSG_USER + 0;
// wparam: maximum number of characters (0: no limit); typed text beyond it is refused.
constexpr std::uint32_t EDIT_LIMITTEXT = MSG_USER + 21;
// lparam: const char* replacing the selection.
constexpr std::uint32_t EDIT_REPLACESEL = MSG_USER + 18;
// wparam: 1 read-only, 0 editable.
constexpr std::uint32_t EDIT_SETREADONLY = MSG_USER + 31;
// Copies the selection to the clipboard.
constexpr std::uint32_t EDIT_COPY = MSG_USER + 40;
// An edit control receives the user's keys as messages before acting on them, so a
// procedure installed with SubclassWindow can intercept them: every key that would change
// the text arrives as MSG_CHAR (printable characters, and 8 Backspace, 13 Return, 127 Delete,
// 22 paste, 24 cut, 26 undo); other keys (arrows, selection, copy) as MSG_KEYDOWN. The edit's
// own procedure acts on the message; a subclass that does not pass a MSG_CHAR on keeps the
// text unchanged.

// ---- List boxes (and the list of combo boxes) -----------------------------------------------
constexpr std::uint32_t LIST_ADDSTRING = MSG_USER + 50;    // lparam: text; result: index
constexpr std::uint32_t LIST_INSERTSTRING = MSG_USER + 51; // wparam: index (-1 end); lparam: text
constexpr std::uint32_t LIST_DELETESTRING = MSG_USER + 52; // wparam: index; result: count left or -1
constexpr std::uint32_t LIST_RESETCONTENT = MSG_USER + 53;
constexpr std::uint32_t LIST_GETCOUNT = MSG_USER + 54;
constexpr std::uint32_t LIST_SETCURSEL = MSG_USER + 55;    // wparam: index (-1 none); no notice
constexpr std::uint32_t LIST_GETCURSEL = MSG_USER + 56;    // result: index or -1
// wparam: index; lparam: std::string* receiving the text; result: length or -1.
constexpr std::uint32_t LIST_GETTEXT = MSG_USER + 57;
// wparam: start index (-1: from the beginning); lparam: prefix; result: first item after
// start whose text begins with the prefix (case ignored), or -1.
constexpr std::uint32_t LIST_FINDSTRING = MSG_USER + 58;
// As LIST_FINDSTRING, and selects the item found.
constexpr std::uint32_t LIST_SELECTSTRING = MSG_USER + 59;
// wparam: index; lparam: a 32-bit value kept with the item.
constexpr std::uint32_t LIST_SETITEMDATA = MSG_USER + 60;
constexpr std::uint32_t LIST_GETITEMDATA = MSG_USER + 61;
// Lists with CTLS_MULTISEL. SETSEL: wparam 1 selects, 0 deselects; lparam: index, -1 for all
// items (no notice). GETSEL: wparam: index; result 1 when selected, 0 when not, -1 for a
// bad index. SETTOPINDEX: wparam: index scrolled into view. GETCARETINDEX: the item with
// the focus rectangle (the one clicked last), -1 when none.
constexpr std::uint32_t LIST_SETSEL = MSG_USER + 62;
constexpr std::uint32_t LIST_GETSEL = MSG_USER + 63;
constexpr std::uint32_t LIST_SETTOPINDEX = MSG_USER + 64;
constexpr std::uint32_t LIST_GETCARETINDEX = MSG_USER + 65;

void EditSetSel(WindowHandle control, int start, int end);
void EditGetSel(WindowHandle control, int* start, int* end);

int ListAddString(WindowHandle control, const std::string& text);
std::string ListGetText(WindowHandle control, int index);
int ListGetCount(WindowHandle control);
int ListGetCurSel(WindowHandle control);
void ListSetCurSel(WindowHandle control, int index);

// ---- "meter" --------------------------------------------------------------------------------
// A progress bar. Before painting it sends its dialog MSG_CTLCOLOR with CTLCOLOR_METER; the
// returned brush colours the completed part (default: blue), the request's text colour the
// percentage text. Values are 16-bit; a total of 0 shows an empty bar.
constexpr std::uint32_t METER_SETPARTS = MSG_USER + 0;     // wparam: parts in the job
constexpr std::uint32_t METER_SETCOMPLETE = MSG_USER + 2;  // wparam: parts complete
constexpr std::uint32_t METER_GETPARTS = MSG_USER + 4;     // result: parts in the job
constexpr std::uint32_t METER_GETCOMPLETE = MSG_USER + 5;  // result: parts complete

// ---- "spin" -----------------------------------------------------------------------------------
// Up and down arrow buttons over a signed 16-bit position. Every change of the position
// (arrow click or SPIN_SETPOS) sends the parent MSG_COMMAND (id, NOTIFY_SPIN_CHANGED).
// Up increases the position by 1 up to the maximum; down decreases it down to the minimum.
constexpr std::uint32_t SPIN_SETRANGE = MSG_USER + 0;  // lparam: PackWords(minimum, maximum)
constexpr std::uint32_t SPIN_SETPOS = MSG_USER + 2;    // wparam: position (clamped to the range)
constexpr std::uint32_t SPIN_GETPOS = MSG_USER + 3;    // result: position (signed)
constexpr std::uint32_t SPIN_GETRANGE = MSG_USER + 4;  // result: PackWords(minimum, maximum)
