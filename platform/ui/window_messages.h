// Message numbers and their parameters, shared by window procedures, dialog procedures and
// controls.
//
// A message is (window, number, wparam, lparam). The tables below say what each parameter
// holds; the pack/unpack helpers at the end build and read them. Window and dialog
// procedures have the type WindowProc (platform/ui/window.h).
#pragma once
#include <cstdint>

#include "platform/core/geometry.h"
#include "platform/core/handles.h"

using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using MsgResult = std::intptr_t;

// ---- Window messages -----------------------------------------------------------------------
constexpr std::uint32_t MSG_NULL = 0x0000;
// Sent once by CreateAppWindow before it returns, after the client area has its first size.
// lparam: the createParam given to CreateAppWindow. Return -1 to refuse the window (it is
// destroyed and CreateAppWindow returns 0), 0 otherwise.
constexpr std::uint32_t MSG_CREATE = 0x0001;
// Sent while the window is being destroyed (children first get theirs), before its handle
// becomes invalid.
constexpr std::uint32_t MSG_DESTROY = 0x0002;
// The window moved. lparam: PackPoint(new client x, y) in screen coordinates.
constexpr std::uint32_t MSG_MOVE = 0x0003;
// The client area changed size. wparam: SIZE_RESTORED / SIZE_MINIMIZED / SIZE_MAXIMIZED;
// lparam: PackPoint(client width, client height).
constexpr std::uint32_t MSG_SIZE = 0x0005;
// Activation. wparam: 1 when the window becomes active, 0 when it stops being active.
constexpr std::uint32_t MSG_ACTIVATE = 0x0006;
// The window must repaint its invalid area: call BeginPaint / EndPaint.
constexpr std::uint32_t MSG_PAINT = 0x000F;
// Close request (close box, or sent by DefaultWindowProc for SC_CLOSE). Default: destroy.
constexpr std::uint32_t MSG_CLOSE = 0x0010;
// The settings changed (sent by the program itself after it writes settings).
constexpr std::uint32_t MSG_SETTINGCHANGE = 0x001A;
// The cursor is over the window. wparam: the window under the cursor (this window or one
// of its children); lparam: hit area (HIT_CLIENT ...). Return 1 when the procedure set the
// cursor itself; DefaultWindowProc shows the class cursor of the window under the cursor.
constexpr std::uint32_t MSG_SETCURSOR = 0x0020;
// Owner-drawn control must be drawn. wparam: control id; lparam: DrawItemInfo*.
constexpr std::uint32_t MSG_DRAWITEM = 0x002B;
// Keyboard. wparam: key code (KEY_...); lparam: repeat count (low 16 bits).
constexpr std::uint32_t MSG_KEYDOWN = 0x0100;
constexpr std::uint32_t MSG_KEYUP = 0x0101;
// A typed character. wparam: the character (Latin-1 byte; 8 backspace, 13 return,
// 27 escape, 9 tab).
constexpr std::uint32_t MSG_CHAR = 0x0102;
// Dialog initialisation, sent before the dialog is shown. lparam: the initParam given to
// RunDialogBox / CreateDialogBox. Return 1 to let the dialog focus its first control, 0 when
// the procedure set the focus itself.
constexpr std::uint32_t MSG_INITDIALOG = 0x0110;
// A command: menu item, accelerator or control notification.
// wparam: command or control id; lparam: PackCommand(notification code, control window)
// (code 0 and window 0 for menus, code 1 and window 0 for accelerators).
constexpr std::uint32_t MSG_COMMAND = 0x0111;
// System command. wparam: SC_CLOSE. DefaultWindowProc sends MSG_CLOSE.
constexpr std::uint32_t MSG_SYSCOMMAND = 0x0112;
// Timer expired. wparam: the timer id given to SetWindowTimer.
constexpr std::uint32_t MSG_TIMER = 0x0113;
// Scroll bar action. wparam: SCROLL_... code; lparam: thumb position for SCROLL_THUMBTRACK and
// SCROLL_THUMBPOSITION.
constexpr std::uint32_t MSG_HSCROLL = 0x0114;
constexpr std::uint32_t MSG_VSCROLL = 0x0115;
// A menu of the window is about to open. wparam: the window's MenuHandle.
constexpr std::uint32_t MSG_INITMENU = 0x0116;
// F1 was pressed while a menu of the window was open; the menu has been closed. wparam: the
// command id of the highlighted item (0 when a popup title or nothing was highlighted).
// Posted, so it arrives after the menu is gone.
constexpr std::uint32_t MSG_MENUHELPKEY = 0x0121;
// A control asks its dialog (or parent) for colours before it paints.
// wparam: CtlColorRequest*; lparam: PackCommand(control type CTLCOLOR_..., control window).
// Return a brush (its colour fills the control's background) and set the request's
// colours, or return 0 for the control's own colours.
constexpr std::uint32_t MSG_CTLCOLOR = 0x0019;
// Mouse. wparam: MOUSEKEY_... bits held; lparam: PackPoint(x, y) in client coordinates.
constexpr std::uint32_t MSG_MOUSEMOVE = 0x0200;
constexpr std::uint32_t MSG_LBUTTONDOWN = 0x0201;
constexpr std::uint32_t MSG_LBUTTONUP = 0x0202;
constexpr std::uint32_t MSG_LBUTTONDBLCLK = 0x0203;
constexpr std::uint32_t MSG_RBUTTONDOWN = 0x0204;
constexpr std::uint32_t MSG_RBUTTONUP = 0x0205;
constexpr std::uint32_t MSG_RBUTTONDBLCLK = 0x0206;
constexpr std::uint32_t MSG_MOUSEFIRST = MSG_MOUSEMOVE;
constexpr std::uint32_t MSG_MOUSELAST = MSG_RBUTTONDBLCLK;
// Palette messages; on the true-colour display they are sent when the window is activated
// (MSG_QUERYNEWPALETTE) and never otherwise, but procedures handle them as usual.
constexpr std::uint32_t MSG_QUERYNEWPALETTE = 0x030F;
constexpr std::uint32_t MSG_PALETTECHANGED = 0x0311;
// A file was dropped on a top-level window: lparam is a const std::string* with its path (the
// first local file of the drop). The default procedure ignores it.
constexpr std::uint32_t MSG_DROPFILES = 0x0233;
// First number free for class-specific messages (meter, spin, and the control messages of
// platform/ui/controls.h).
constexpr std::uint32_t MSG_USER = 0x0400;

// MSG_SIZE types.
constexpr WParam SIZE_RESTORED = 0;
constexpr WParam SIZE_MINIMIZED = 1;
constexpr WParam SIZE_MAXIMIZED = 2;

// MSG_SYSCOMMAND codes.
constexpr WParam SC_CLOSE = 0xF060;

// MSG_SETCURSOR hit areas.
constexpr LParam HIT_NOWHERE = 0;
constexpr LParam HIT_CLIENT = 1;

// Scroll codes of MSG_HSCROLL / MSG_VSCROLL (UP = left for the horizontal bar).
constexpr WParam SCROLL_LINEUP = 0;
constexpr WParam SCROLL_LINEDOWN = 1;
constexpr WParam SCROLL_PAGEUP = 2;
constexpr WParam SCROLL_PAGEDOWN = 3;
constexpr WParam SCROLL_THUMBPOSITION = 4;
constexpr WParam SCROLL_THUMBTRACK = 5;
constexpr WParam SCROLL_TOP = 6;
constexpr WParam SCROLL_BOTTOM = 7;
constexpr WParam SCROLL_ENDSCROLL = 8;

// Mouse key bits of mouse messages.
constexpr WParam MOUSEKEY_LBUTTON = 0x0001;
constexpr WParam MOUSEKEY_RBUTTON = 0x0002;
constexpr WParam MOUSEKEY_SHIFT = 0x0004;
constexpr WParam MOUSEKEY_CONTROL = 0x0008;

// Command notification codes (high part of a MSG_COMMAND lparam).
constexpr int NOTIFY_CLICKED = 0;       // push, radio, check and owner-drawn buttons
constexpr int NOTIFY_ACCELERATOR = 1;   // from an accelerator table
constexpr int NOTIFY_SPIN_CHANGED = 1;  // spin control: position changed
constexpr int NOTIFY_LIST_SELCHANGE = 1;   // list box: selection changed by the user
constexpr int NOTIFY_LIST_DBLCLK = 2;      // list box: item double-clicked
constexpr int NOTIFY_COMBO_SELCHANGE = 1;  // combo box: selection changed
constexpr int NOTIFY_COMBO_EDITCHANGE = 5; // combo box with edit: text changed by the user
constexpr int NOTIFY_EDIT_SETFOCUS = 0x100;
constexpr int NOTIFY_EDIT_KILLFOCUS = 0x200;
constexpr int NOTIFY_EDIT_CHANGE = 0x300;  // edit: text changed (by the user or SetWindowText)

// Control types of MSG_CTLCOLOR.
constexpr int CTLCOLOR_EDIT = 1;
constexpr int CTLCOLOR_LISTBOX = 2;
constexpr int CTLCOLOR_BUTTON = 3;
constexpr int CTLCOLOR_DIALOG = 4;
constexpr int CTLCOLOR_STATIC = 6;
constexpr int CTLCOLOR_METER = 100;  // the "meter" control

// Well-known control ids.
constexpr int ID_OK = 1;
constexpr int ID_CANCEL = 2;

// ---- Key codes (MSG_KEYDOWN / MSG_KEYUP wparam, accelerator keys) ----------------------------
constexpr int KEY_BACK = 0x08;
constexpr int KEY_TAB = 0x09;
constexpr int KEY_RETURN = 0x0D;
constexpr int KEY_SHIFT = 0x10;
constexpr int KEY_CONTROL = 0x11;
constexpr int KEY_ALT = 0x12;
constexpr int KEY_ESCAPE = 0x1B;
constexpr int KEY_SPACE = 0x20;
constexpr int KEY_PAGEUP = 0x21;
constexpr int KEY_PAGEDOWN = 0x22;
constexpr int KEY_END = 0x23;
constexpr int KEY_HOME = 0x24;
constexpr int KEY_LEFT = 0x25;
constexpr int KEY_UP = 0x26;
constexpr int KEY_RIGHT = 0x27;
constexpr int KEY_DOWN = 0x28;
constexpr int KEY_INSERT = 0x2D;
constexpr int KEY_DELETE = 0x2E;
// '0'..'9' and 'A'..'Z' are their ASCII codes.
constexpr int KEY_F1 = 0x70;  // KEY_F1 + n - 1 is Fn, up to F12
constexpr int KEY_F4 = 0x73;
constexpr int KEY_F12 = 0x7B;
// The "=/+" key (also "+" of the keypad and of layouts with a "+" key of its own) and the
// "-" key (also "-" of the keypad).
constexpr int KEY_OEM_PLUS = 0xBB;
constexpr int KEY_OEM_MINUS = 0xBD;

// ---- Parameter records ---------------------------------------------------------------------
// MSG_DRAWITEM: what to draw. The dc draws into a bitmap the size of the control; rect is the
// control's rectangle in that bitmap ((0, 0, width, height)).
constexpr int DRAWACTION_ENTIRE = 1;
constexpr int DRAWACTION_SELECT = 2;
constexpr int DRAWACTION_FOCUS = 4;
constexpr int DRAWSTATE_SELECTED = 1;
constexpr int DRAWSTATE_DISABLED = 4;
constexpr int DRAWSTATE_FOCUS = 0x10;
struct DrawItemInfo {
  int controlId = 0;
  WindowHandle control = 0;
  int action = DRAWACTION_ENTIRE;
  int state = 0;
  DcHandle dc = 0;
  Rect rect;
};

// MSG_CTLCOLOR: colours the procedure may set (0x00RRGGBB, see platform/core/drawing.h);
// they start as the control's defaults.
struct CtlColorRequest {
  std::uint32_t textColor = 0;
  std::uint32_t backColor = 0xFFFFFF;
};

// ---- Packing helpers -----------------------------------------------------------------------
// Two signed 16-bit values in one lparam (x low, y high), as mouse and size messages carry.
constexpr LParam PackPoint(int x, int y) {
  return LParam(std::uint32_t(std::uint16_t(std::int16_t(x))) |
                (std::uint32_t(std::uint16_t(std::int16_t(y))) << 16));
}
constexpr int LowPart(LParam lp) { return std::int16_t(std::uint16_t(std::uint32_t(lp))); }
constexpr int HighPart(LParam lp) { return std::int16_t(std::uint16_t(std::uint32_t(lp) >> 16)); }
constexpr Point UnpackPoint(LParam lp) { return Point{LowPart(lp), HighPart(lp)}; }
// Two unsigned 16-bit values (low, high), e.g. a spin range as low = minimum, high = maximum
// read back signed with LowPart / HighPart.
constexpr LParam PackWords(int low, int high) { return PackPoint(low, high); }

// MSG_COMMAND / MSG_CTLCOLOR lparam: notification code (or control type) and control window.
constexpr LParam PackCommand(int code, WindowHandle control) {
  return LParam((std::uint64_t(std::uint32_t(code)) << 32) | std::uint64_t(control));
}
constexpr int CommandCode(LParam lp) { return int(std::uint32_t(std::uint64_t(lp) >> 32)); }
constexpr WindowHandle CommandControl(LParam lp) {
  return WindowHandle(std::uint64_t(lp) & 0xFFFFFFFFu);
}
