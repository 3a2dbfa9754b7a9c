// Mouse cursors.
//
// The cursor shown is either the class cursor of the window under the mouse (shown by
// DefaultWindowProc on MSG_SETCURSOR) or one set with SetAppCursor, which stays until it is
// replaced or the mouse moves over a window whose procedure leaves MSG_SETCURSOR to
// DefaultWindowProc.
#pragma once
#include "platform/core/handles.h"

constexpr CursorHandle CURSOR_ARROW = 1;
constexpr CursorHandle CURSOR_WAIT = 2;
constexpr CursorHandle CURSOR_CROSS = 3;
constexpr CursorHandle CURSOR_SIZENESW = 4;  // diagonal double arrow (bottom-left / top-right)
constexpr CursorHandle CURSOR_HELP = 5;      // arrow with a question mark

// A named cursor resource: "HelpCursor" gives CURSOR_HELP (its picture is
// resources/pictures/helpcursor.png when present, else drawn here). 0 for other names.
CursorHandle LoadCursorResource(const char* name);
// Shows a cursor now and returns the one shown before (0 = the class cursor was showing).
// 0 goes back to the class cursor.
CursorHandle SetAppCursor(CursorHandle cursor);
// The cursor set with SetAppCursor, 0 when the class cursor is showing.
CursorHandle GetAppCursor();
