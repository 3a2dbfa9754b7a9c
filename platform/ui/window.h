// Windows with procedures.
//
// A window is a Qt widget driven by a procedure: every input and every state change reaches
// the procedure as a message (platform/ui/window_messages.h). Top-level windows have a frame
// with an optional menu bar and optional scroll bars around their client area; child windows
// are client areas placed inside a parent's client area.
//
// Painting: each window owns a device bitmap (platform/core/drawing.h) exactly the size of
// its client area; that bitmap is the window's picture and Qt shows its pixels. Invalidating
// marks part of the client area; the next paint (UpdateWindow, or Qt's own repaint) sends
// MSG_PAINT, and the procedure draws with the context BeginPaint returns. The bitmap keeps
// what was drawn: a window whose procedure draws nothing shows the class background.
//
// Handles are never reused while the program runs; a destroyed window's handle is unknown
// to every call, which then does nothing and returns 0 / false / an empty result.
#pragma once
#include <cstdint>
#include <string>

#include "platform/core/drawing.h"
#include "platform/ui/window_messages.h"

using WindowProc = MsgResult (*)(WindowHandle window, std::uint32_t message, WParam wparam,
                                 LParam lparam);

struct MenuItemData;  // resources/menu_data.h

// ---- Classes ---------------------------------------------------------------------------------
constexpr std::uint32_t CLASS_DBLCLKS = 0x0008;  // double clicks arrive as MSG_xBUTTONDBLCLK

struct WindowClass {
  const char* name = nullptr;   // class name; compared without regard to case
  WindowProc procedure = nullptr;
  std::uint32_t style = 0;      // CLASS_...
  int extraBytes = 0;           // per-window extra words (GetWindowWord / SetWindowWord)
  const char* iconName = nullptr;  // icon resource shown in the frame (nullptr: none)
  CursorHandle cursor = 0;      // class cursor (platform/ui/cursors.h); 0 = arrow
  ColorRef background = 0xFFFFFF;  // fills the invalid area on BeginPaint (erase)
  bool noBackground = false;    // true: BeginPaint never erases
  const MenuItemData* menu = nullptr;  // menu each top-level window of the class gets
};
// Registers a class; false when the name is already registered or the record is incomplete.
bool RegisterWindowClass(const WindowClass& wc);
bool IsWindowClassRegistered(const char* name);

// ---- Creation ----------------------------------------------------------------------------------
constexpr std::uint32_t WSTYLE_CHILD = 0x40000000;
constexpr std::uint32_t WSTYLE_VISIBLE = 0x10000000;
constexpr std::uint32_t WSTYLE_DISABLED = 0x08000000;
constexpr std::uint32_t WSTYLE_BORDER = 0x00800000;
constexpr std::uint32_t WSTYLE_VSCROLL = 0x00200000;  // vertical bar exists from the start
constexpr std::uint32_t WSTYLE_HSCROLL = 0x00100000;
constexpr std::uint32_t WSTYLE_OVERLAPPED = 0x00CF0000;  // caption, sizing frame, min/max
// A child window with a title bar above its client area, showing the window's title. The
// user drags the child inside its parent by the title bar; the window follows the mouse and,
// once the button is released, gets one MSG_MOVE with its new place (as dropping it there).
// x, y, width and height of such a child are its outer rectangle, title bar included.
constexpr std::uint32_t WSTYLE_CAPTION = 0x00C00000;
constexpr int USE_DEFAULT = int(0x80000000);  // position / size chosen by the platform

// Creates a window of a registered class. Top-level (no WSTYLE_CHILD): x, y, width, height
// are the outer frame (menu bar and scroll bars included); parent, when given, is the owner
// (the window stays above it). Child: parent is required and x, y, width, height are the
// client rectangle inside the parent's client area; `menu` is then ignored. menu 0 uses the
// class menu (top-level only). Sends MSG_CREATE (lparam = createParam) and then MSG_SIZE.
// The window is shown only with WSTYLE_VISIBLE or a later ShowAppWindow. Returns 0 when the
// class is unknown, the parent is invalid, or MSG_CREATE returned -1.
WindowHandle CreateAppWindow(const char* className, const char* title, std::uint32_t style,
                             int x, int y, int width, int height, WindowHandle parent,
                             MenuHandle menu, LParam createParam);
// Sends MSG_DESTROY to the window's children and then to the window, deletes its timers,
// menu and bitmap, and closes it. Returns false for an unknown handle.
bool DestroyAppWindow(WindowHandle window);
bool IsAppWindow(WindowHandle window);

// The default behaviour of every message: MSG_SYSCOMMAND SC_CLOSE sends MSG_CLOSE;
// MSG_CLOSE destroys the window; MSG_SETCURSOR shows the class cursor of the window under
// the cursor; MSG_PAINT validates (BeginPaint/EndPaint with the class background); others 0.
MsgResult DefaultWindowProc(WindowHandle window, std::uint32_t message, WParam wparam,
                            LParam lparam);
// Calls a procedure (e.g. the one a control had before SubclassWindow).
MsgResult CallWindowProcedure(WindowProc procedure, WindowHandle window, std::uint32_t message,
                              WParam wparam, LParam lparam);
// Replaces the procedure of a window or control; returns the previous one (nullptr for an
// unknown handle). Messages the new procedure does not handle must be passed on to the
// previous one with CallWindowProcedure.
WindowProc SubclassWindow(WindowHandle window, WindowProc procedure);

// ---- Relations and properties ---------------------------------------------------------------
WindowHandle GetParentWindow(WindowHandle window);  // parent (child) or owner (top-level)
// True when `child` is `window` or lies inside it (children, and controls of dialogs).
bool IsWindowOrDescendant(WindowHandle window, WindowHandle child);
void SetWindowTitle(WindowHandle window, const std::string& text);
std::string GetWindowTitle(WindowHandle window);
// Extra words of the class's extraBytes (offset in bytes, 2-byte steps); Set returns the old.
std::uint16_t GetWindowWord(WindowHandle window, int offset);
std::uint16_t SetWindowWord(WindowHandle window, int offset, std::uint16_t value);
// Client rectangle: (0, 0, width, height) of the client area (scroll bars and menu excluded).
Rect GetClientRect(WindowHandle window);
// Outer rectangle: top-level windows in screen coordinates (frame without the window
// manager's decorations), children in the parent's client coordinates.
Rect GetWindowRect(WindowHandle window);
// The outer size a top-level window of this one's menu and scroll bars needs for a client
// area of width x height (the reverse of GetClientRect).
Rect OuterRectForClient(WindowHandle window, int clientWidth, int clientHeight);
// Moves and resizes (same coordinates as GetWindowRect). Sends MSG_SIZE when the client
// size changed, and repaints when `repaint`. A dialog takes the new size as its fixed size.
bool MoveAppWindow(WindowHandle window, int x, int y, int width, int height, bool repaint);
// Height in pixels of the title bar of a WSTYLE_CAPTION child.
int ChildCaptionHeight();
// Converts a client point of the window to screen coordinates and back.
Point ClientToScreen(WindowHandle window, Point p);
Point ScreenToClient(WindowHandle window, Point p);
Rect ScreenRect();  // the available screen area (the work area: the screen less its panels)

// Show commands.
constexpr int SHOW_HIDE = 0;
constexpr int SHOW_NORMAL = 1;      // restore and show
constexpr int SHOW_MINIMIZED = 2;
constexpr int SHOW_MAXIMIZED = 3;
constexpr int SHOW_SHOW = 5;        // show in its current state
// Returns whether the window was visible before.
bool ShowAppWindow(WindowHandle window, int showCommand);
bool IsWindowShown(WindowHandle window);   // the window itself is set visible
bool IsWindowMaximized(WindowHandle window);
// Full screen (no frame, the whole screen) on and off for a top-level window.
bool SetWindowFullScreen(WindowHandle window, bool on);
bool IsWindowFullScreen(WindowHandle window);
bool IsWindowMinimized(WindowHandle window);
// Enables or disables input (mouse, keys, menu) to the window and its children; returns
// whether it was disabled before.
bool EnableAppWindow(WindowHandle window, bool enable);
bool IsWindowEnabledNow(WindowHandle window);
// Keyboard focus; SetFocusWindow returns the window that had it.
WindowHandle SetFocusWindow(WindowHandle window);
WindowHandle GetFocusWindow();
WindowHandle GetActiveAppWindow();  // the active top-level window or dialog
void SetActiveAppWindow(WindowHandle window);

// ---- Painting -----------------------------------------------------------------------------------
// Marks a client rectangle (nullptr: all) as needing paint; erase asks BeginPaint to fill
// it with the class background first.
void InvalidateWindowRect(WindowHandle window, const Rect* rect, bool erase);
// Marks a rectangle (nullptr: all) as up to date.
void ValidateWindowRect(WindowHandle window, const Rect* rect);
bool HasPendingPaint(WindowHandle window);
// Paints now: sends MSG_PAINT when anything is invalid, then shows the bitmap.
void UpdateWindow(WindowHandle window);

struct PaintInfo {
  DcHandle dc = 0;
  Rect paintRect;    // the invalid rectangle being painted (client coordinates)
  bool erased = false;
};
// Starts painting: returns a context drawing into the window's bitmap, clipped to the
// invalid rectangle (erased with the class background when erase was asked for), and
// marks the window valid. EndPaint deletes the context and shows the bitmap.
DcHandle BeginPaint(WindowHandle window, PaintInfo* info);
void EndPaint(WindowHandle window, PaintInfo* info);
// A context for drawing into the window outside MSG_PAINT (no clip). Release it with
// ReleaseWindowDc, which shows what was drawn.
DcHandle GetWindowDc(WindowHandle window);
void ReleaseWindowDc(WindowHandle window, DcHandle dc);
// The window's picture (its device bitmap, client size). Owned by the window.
BitmapHandle WindowBitmap(WindowHandle window);
// Moves the picture by (dx, dy) pixels (positive: right / down) and invalidates the uncovered
// strips (with erase), as scrolling does.
void ScrollWindowContents(WindowHandle window, int dx, int dy);

// ---- Scroll bars --------------------------------------------------------------------------------
constexpr int BAR_HORZ = 0;
constexpr int BAR_VERT = 1;
// A bar is shown while its range is not empty (min < max) and hidden when min == max (the
// client area grows, and MSG_SIZE follows). Position is clamped to the range.
void SetScrollRange(WindowHandle window, int bar, int minPos, int maxPos, bool redraw);
void GetScrollRange(WindowHandle window, int bar, int* minPos, int* maxPos);
// Returns the previous position.
int SetScrollPos(WindowHandle window, int bar, int pos, bool redraw);
int GetScrollPos(WindowHandle window, int bar);
// Page size used for the size of the thumb and for page clicks (0: a tenth of the range).
void SetScrollPage(WindowHandle window, int bar, int page);
bool HasScrollBar(WindowHandle window, int bar);
// Thickness of the scroll bars in pixels.
int ScrollBarWidth();

// ---- Timers -------------------------------------------------------------------------------------
// Starts (or restarts) timer `id` of the window: MSG_TIMER with wparam = id arrives every
// `milliseconds` until KillWindowTimer. Returns false for an unknown window.
bool SetWindowTimer(WindowHandle window, int id, unsigned milliseconds);
bool KillWindowTimer(WindowHandle window, int id);

// ---- Mouse capture and tracking -----------------------------------------------------------------
// While a window has the capture, all mouse messages go to it, with client coordinates
// that may lie outside its client area.
WindowHandle SetMouseCapture(WindowHandle window);
void ReleaseMouseCapture();
WindowHandle GetMouseCapture();
// For drag loops (rubber bands): waits until a mouse message arrives for the capture window
// and returns it instead of dispatching it, processing other events (paint, timers) while
// waiting. Returns false when the capture was lost or the window destroyed.
struct MouseMessage {
  std::uint32_t message = 0;  // MSG_MOUSEMOVE ... MSG_RBUTTONDBLCLK
  WParam keys = 0;            // MOUSEKEY_...
  Point pos;                  // client coordinates of the capture window
};
bool WaitMouseMessage(MouseMessage* out);
// Current mouse position in the window's client coordinates.
Point CursorPosInWindow(WindowHandle window);
