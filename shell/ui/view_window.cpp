/*
 * Runs the View window. OpenViewWindow creates it hidden, records it in ViewWindow, refreshes the
 * main window's menu and paint, and leaves showing it to the loadImageFile hook, falling back to
 * the Clear command. VIEWWNDPROC paints the program-wide image at the window's scroll positions
 * and realizes CurrentPalette on activation and when another window changes the palette. It passes
 * keys, scrolling and animation input to the shared image helpers and hooks. Clear and Display
 * Main are handled here before DispatchCommand, and ViewDiscardOnClose decides whether closing
 * also clears the image.
 */
#include "shell/ui/view_window.h"

#include "imaging/ui/image_display.h"
#include "platform/core/drawing.h"
#include "platform/ui/app.h"
#include "platform/ui/cursors.h"
#include "platform/ui/menus.h"
#include "platform/ui/window.h"
#include "resources/view_menu.h"
#include "shell/command_ids.h"
#include "shell/image_state.h"
#include "shell/ui/command_actions.h"
#include "shell/ui/main_window.h"
#include "shell/ui/window_state.h"

int ViewDiscardOnClose = 1;

namespace {
constexpr int kViewExtraBytes = 2;
int gPaletteUpdates = 0;  // UpdateColors calls since the View window's last full repaint

// The main window's menu bar follows at once whether a View window exists.
void RefreshMainMenu() {
  // Sending MSG_INITMENU with the main window's own menu makes it recompute which items are
  // enabled.
  if (MainWindow) SendWindowMessage(MainWindow, MSG_INITMENU, WParam(GetWindowMenu(MainWindow)), 0);
}

// Returns 1 only when realizing CurrentPalette changed the mapping; then the whole window is
// repainted and the count of background updates starts over. Returns 0 when no image is loaded.
MsgResult RealizeForeground(WindowHandle window) {
  if (!ImageLoaded) return 0;
  DcHandle dc = GetWindowDc(window);
  PaletteHandle old = SelectPaletteDc(dc, CurrentPalette, false);
  int changed = RealizePaletteDc(dc);
  SelectPaletteDc(dc, old, false);
  ReleaseWindowDc(window, dc);
  if (!changed) return 0;
  InvalidateWindowRect(window, nullptr, true);
  gPaletteUpdates = 0;
  return 1;
}

void Paint(WindowHandle window) {
  // After two or more background palette changes, the pending area is dropped and the whole window
  // invalidated with erase instead. The next paint, with the count back at 0, then draws
  // everything once.
  if (gPaletteUpdates > 1) {
    ValidateWindowRect(window, nullptr);
    gPaletteUpdates = 0;
    InvalidateWindowRect(window, nullptr, true);
    return;
  }
  PaintInfo ps;
  DcHandle dc = BeginPaint(window, &ps);
  PaintImage(window, dc, GetScrollPos(window, BAR_HORZ), GetScrollPos(window, BAR_VERT));
  EndPaint(window, &ps);
}

// Changes this window made itself are ignored, so realizing here cannot start a loop of palette
// messages.
void PaletteChanged(WindowHandle window, WindowHandle changer) {
  if (changer == window || !ImageLoaded) return;
  DcHandle dc = GetWindowDc(window);
  PaletteHandle old = SelectPaletteDc(dc, CurrentPalette, false);
  if (RealizePaletteDc(dc)) ++gPaletteUpdates;
  SelectPaletteDc(dc, old, false);
  ReleaseWindowDc(window, dc);
}

void CloseRequested() {
  if (MainWindow) SetFocusWindow(MainWindow);
  // Closing clears the image only while ViewDiscardOnClose is 1; after Display Main the image
  // stays for the main window.
  if (ImageLoaded && ViewDiscardOnClose) ClearImage();
}

// Commands the View window carries out before DispatchCommand sees them.
void OwnCommand(int command) {
  switch (command) {
    case CMD_CLEAR:
      // The close is posted, so it runs after the ClearImage below.
      if (ViewWindow) PostWindowMessage(ViewWindow, MSG_SYSCOMMAND, SC_CLOSE, 1);
      if (ImageLoaded) ClearImage();
      break;
    case CMD_DISPLAY_MAIN:
      // Cleared before the close is posted, so that close keeps the image.
      ViewDiscardOnClose = 0;
      if (ViewWindow) PostWindowMessage(ViewWindow, MSG_SYSCOMMAND, SC_CLOSE, 0);
      if (Hooks.closeSlides) Hooks.closeSlides();
      if (MainWindow) {
        FitWindowToImage(MainWindow);
        SetFocusWindow(MainWindow);
        // An animation goes on in the main window (the View window's timer ends with it).
        if (GifFrameList) PostWindowMessage(MainWindow, MSG_TIMER, 1, 0);
      }
      break;
    default:
      break;
  }
}
}  // namespace

bool RegisterViewWindowClass() {
  if (IsWindowClassRegistered("View")) return true;
  WindowClass wc;
  wc.name = "View";
  wc.procedure = VIEWWNDPROC;
  wc.style = CLASS_DBLCLKS;
  wc.extraBytes = kViewExtraBytes;
  wc.iconName = "SHOWICON";
  wc.cursor = CURSOR_ARROW;
  wc.background = RgbColor(192, 192, 192);
  wc.menu = kViewMenu;
  return RegisterWindowClass(wc);
}

WindowHandle OpenViewWindow(WindowHandle owner) {
  Rect screen = ScreenRect();
  WindowHandle w = CreateAppWindow("View", "View", WSTYLE_OVERLAPPED, USE_DEFAULT, USE_DEFAULT,
                                   screen.width() / 2, screen.height() / 2, owner, 0, 0);
  if (!w) return 0;
  ViewWindow = w;
  RefreshMainMenu();
  if (MainWindow) InvalidateWindowRect(MainWindow, nullptr, true);
  // Without the hook, or when it fails, the window gets CMD_CLEAR, which posts its close and
  // clears the image; the handle is still returned.
  if (!Hooks.loadImageFile || !Hooks.loadImageFile(w)) {
    SendWindowMessage(w, MSG_COMMAND, CMD_CLEAR, 0);
  } else {
    ShowAppWindow(w, SHOW_NORMAL);
    SetFocusWindow(w);
  }
  return w;
}

MsgResult VIEWWNDPROC(WindowHandle window, std::uint32_t message, WParam wparam, LParam lparam) {
  switch (message) {
    case MSG_DESTROY:
      // Only the recorded View window resets ViewWindow.
      if (ViewWindow == window) ViewWindow = 0;
      RefreshMainMenu();
      if (MainWindow) InvalidateWindowRect(MainWindow, nullptr, true);
      return 0;
    case MSG_SIZE:
      UpdateScrollRanges(window);
      return 0;
    case MSG_ACTIVATE:
      // Deactivation (wparam 0) realizes nothing.
      if (!wparam) return 0;
      return RealizeForeground(window);
    case MSG_QUERYNEWPALETTE:
      return RealizeForeground(window);
    case MSG_PAINT:
      Paint(window);
      return 0;
    case MSG_PALETTECHANGED:
      PaletteChanged(window, WindowHandle(wparam));
      return 0;
    case MSG_KEYDOWN:
      ImageWindowKeyDown(window, static_cast<int>(wparam));
      return 0;
    case MSG_KEYUP:
      ImageWindowKeyUp(window, static_cast<int>(wparam));
      return 0;
    case MSG_HSCROLL:
      ScrollImageWindow(window, BAR_HORZ, static_cast<int>(wparam), static_cast<int>(lparam));
      return 0;
    case MSG_VSCROLL:
      ScrollImageWindow(window, BAR_VERT, static_cast<int>(wparam), static_cast<int>(lparam));
      return 0;
    case MSG_CHAR:
    case MSG_TIMER:
    case MSG_LBUTTONUP:
      if (Hooks.gifPlaybackInput) Hooks.gifPlaybackInput(window, message, wparam);
      return 0;
    case MSG_SYSCOMMAND:
      if (wparam == SC_CLOSE) CloseRequested();
      return DefaultWindowProc(window, message, wparam, lparam);
    case MSG_COMMAND:
      // In help mode only DispatchCommand sees the command.
      if (!HelpMode) OwnCommand(static_cast<int>(wparam));
      return DispatchCommand(window, static_cast<int>(wparam), lparam);
    default:
      return DefaultWindowProc(window, message, wparam, lparam);
  }
}
