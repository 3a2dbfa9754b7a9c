/*
 * Implements the main window of class "Kavelund". WNDPROC routes each message to a small helper,
 * and DispatchCommand carries out menu and accelerator commands: first help mode, then the
 * NeedsImage gate, then local handlers, then the recent-file slots, and finally the
 * FindCommandAction table. Optional features are reached through Hooks, and every call checks that
 * its hook is set first, so a missing part makes its command do nothing. The helpers share global
 * state: the help flag and its cursors, the selection and paste rectangles, ViewWindow (which
 * stops this window painting and realizing its palette) and a count of palette realizations that
 * PaintWindow reads. Every path that replaces the image asks QuerySaveChanges before loading.
 */
#include "shell/ui/main_window.h"

#include "imaging/ui/image_display.h"
#include "imaging/ui/program_pictures.h"
#include "platform/core/drawing.h"
#include "platform/core/memory.h"
#include "platform/ui/app.h"
#include "platform/ui/cursors.h"
#include "platform/ui/help.h"
#include "platform/ui/menus.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "shell/command_ids.h"
#include "shell/help_topics.h"
#include "shell/image_neighbours.h"
#include "shell/path_names.h"
#include "shell/recent_files.h"
#include "shell/image_state.h"
#include "shell/menu_rules.h"
#include "shell/messages.h"
#include "shell/save_query.h"
#include "shell/ui/command_actions.h"
#include "shell/ui/file_dialog.h"
#include "shell/ui/message_dialogs.h"
#include "shell/ui/window_state.h"

// Set in MSG_CREATE and cleared on destroy; ClearCommand acts only when its window is this one.
WindowHandle MainWindow = 0;
// While nonzero, this window skips painting the image, realizing its palette and accepting drops,
// and Clear destroys this window instead of clearing the image.
WindowHandle ViewWindow = 0;
int HelpMode = 0;
CursorHandle HelpCursor = 0;
// Cursor to restore when a pending paste is placed or the selection is cancelled; 0 means there is
// nothing to restore.
CursorHandle SavedCursor = 0;
BrushHandle BackgroundBrush = 0;
BitmapHandle CoverBitmap = 0;

int CatalogNotFound = 0;
std::string CommandLineCatalogTitle;
// Allocated in MSG_CREATE only when absent, and freed and zeroed in MSG_DESTROY.
MemHandle PaletteWork = 0;
void (*EndMessageLoop)(int code) = QuitMessageLoop;

namespace {
// When this exceeds 1, PaintWindow throws the pending paint away and asks for one full repaint
// with erase.
int gPaletteUpdates = 0;  // UpdateColors calls since the last full repaint
// Size type of the previous MSG_SIZE; the first resize after a minimize is skipped because of it.
WParam gLastSizeType = SIZE_RESTORED;

// Reports false when the hook is not set, so every slide-view branch falls back to the image
// window.
bool SlideViewActive() { return Hooks.slideViewActive && Hooks.slideViewActive(); }
void CloseSlides() {
  if (Hooks.closeSlides) Hooks.closeSlides();
}

// Commands that do nothing and return 0 while no image is loaded.
bool NeedsImage(int command) {
  // DispatchCommand checks this before its switch, so it also gates commands that are carried out
  // through the action table.
  switch (command) {
    case CMD_SAVE: case CMD_MOVE_COPY: case CMD_DELETE: case CMD_PRINT: case CMD_COPY:
    case CMD_CUT: case CMD_CROP: case CMD_EXPAND_IMAGE: case CMD_RESIZE_IMAGE: case CMD_UNDO:
    case CMD_PASTE: case CMD_PASTE_PALETTE: case CMD_CHANGE_PALETTE: case CMD_GRAY_PALETTE:
    case CMD_RESTORE_PALETTE: case CMD_CATALOG_IMAGE: case CMD_ZOOM_IN: case CMD_ZOOM_OUT:
    case CMD_ACTUAL_SIZE: case CMD_FIT_TO_WINDOW:
      return true;
    default:
      return false;
  }
}

// loaded is false when no loader is given; the previous cursor is restored whatever the loader
// returns.
void ShowWithWaitCursor(WindowHandle window, int (*load)(WindowHandle), bool* loaded) {
  CursorHandle previous = SetAppCursor(CURSOR_WAIT);
  *loaded = load && load(window) != 0;
  SetAppCursor(previous);
}

// Slides are closed before the save query and again after the dialog. The command returns 1 even
// when it is cancelled or the load fails, and only a successful load joins the recent files.
int OpenCommand(WindowHandle window) {
  CloseSlides();
  if (!QuerySaveChanges(window)) return 1;
  if (!Hooks.chooseImageToOpen || Hooks.chooseImageToOpen(window) <= 0) return 1;
  CloseSlides();
  CoverShown = 0;
  InvalidateWindowRect(window, nullptr, true);
  bool loaded = false;
  ShowWithWaitCursor(window, Hooks.loadImageFile, &loaded);
  if (loaded) RememberRecentFile(CurrentFileName);
  return 1;
}

// Shows the image of a path that came without the file dialog (a drop, the next or previous
// image, a recent file) as Open shows a chosen one; it joins the recent files when it loads
// and leaves them when it cannot be opened.
void ShowImageFile(WindowHandle window, const std::string& path) {
  // An empty path or a missing loader returns before the save query, so no question is asked.
  if (path.empty() || !Hooks.loadImageFile) return;
  CloseSlides();
  if (!QuerySaveChanges(window)) return;
  CurrentFileName = path;
  CoverShown = 0;
  InvalidateWindowRect(window, nullptr, true);
  bool loaded = false;
  ShowWithWaitCursor(window, Hooks.loadImageFile, &loaded);
  if (loaded) RememberRecentFile(path);
  else ForgetRecentFile(path);
}

// The next (step 1) or previous (step -1) image of the current image's folder; a beep at
// either end.
void NeighbourCommand(WindowHandle window, int step) {
  // With no image loaded there is no folder to step through, so the empty name leads to the beep.
  std::string next = ImageLoaded ? NeighbourImage(CurrentFileName, ImagePatterns(), step) : std::string();
  if (next.empty()) {
    Beep();
    return;
  }
  ShowImageFile(window, next);
}

// "&1 NAME" for a recent file (an "&" in the name shows as itself).
std::string RecentItemText(int index, const std::string& path) {
  std::string name;
  // Each '&' is doubled so the menu does not take it as a mnemonic. For example, index 0 with the
  // name "a&b.gif" gives "&1 a&&b.gif".
  for (char c : FileNamePart(path)) name += c == '&' ? std::string("&&") : std::string(1, c);
  return "&" + std::to_string(index + 1) + " " + name;
}

int BrowseCommand(WindowHandle window) {
  // Nothing happens unless the browse hook returns a positive value. A declined save query keeps
  // the current image, and a failed load marks the window as having no image and shows it
  // normally.
  if (!Hooks.runBrowse || Hooks.runBrowse(window) <= 0) return 1;
  CursorHandle previous = SetAppCursor(CURSOR_WAIT);
  CloseSlides();
  if (QuerySaveChanges(window)) {
    if (Hooks.loadImageFile && Hooks.loadImageFile(window)) {
      InvalidateWindowRect(window, nullptr, false);
    } else {
      ImageLoaded = 0;
      ShowAppWindow(window, SHOW_NORMAL);
    }
  }
  SetAppCursor(previous);
  return 1;
}

int ClearCommand(WindowHandle window) {
  // In a View window Clear returns 1 without doing anything. With a View window open, Clear closes
  // that window and keeps the image.
  if (window != MainWindow) return 1;
  if (!QuerySaveChanges(window)) return 1;
  if (ViewWindow) {
    DestroyAppWindow(ViewWindow);
    return 1;
  }
  if (ImageLoaded) ClearImage();
  SetWindowTitle(window, "Kavelund");
  InvalidateWindowRect(window, nullptr, true);
  return 1;
}

int SlideViewCommand(WindowHandle window) {
  if (!Hooks.openSlides) return 1;  // no slide view to open: the picture stays
  if (!QuerySaveChanges(window)) return 1;
  // The image is cleared before the slide view opens, and the repaint is forced at once with
  // UpdateWindow.
  ClearImage();
  InvalidateWindowRect(window, nullptr, true);
  CoverShown = 0;
  UpdateWindow(window);
  SetWindowTitle(window, "Kavelund");
  if (Hooks.openSlides) Hooks.openSlides(window, true);
  return 1;
}

void CancelSelection(WindowHandle window) {
  // The frame is toggled only when a selection exists. Both rectangles are then emptied, which
  // also ends any pending paste.
  if (!Selection.empty()) ToggleSelectionFrame(window, Selection);
  Selection = Rect{};
  PasteRect = Rect{};
  if (SavedCursor) {
    SetAppCursor(SavedCursor);
    SavedCursor = 0;
  }
}

// Whether the part that carries out a command is in the program: its hook or action is set.
bool CommandWorkAvailable(int command) {
  // Browse and slide view depend on their hooks and not on the action table, because
  // DispatchCommand handles them itself.
  switch (command) {
    case CMD_BROWSE_CATALOG: return Hooks.runBrowse != nullptr;
    case CMD_SLIDE_VIEW: return Hooks.openSlides != nullptr;
    default: return FindCommandAction(command) != nullptr;
  }
}

// The order is check marks, then per-item enabling from MenuEnableStates, then the recent-file
// slots. Last, the top-level items of the given menu are enabled or grayed by position as a group.
void InitMenu(WindowHandle window, MenuHandle menu) {
  if (HelpMode) SetAppCursor(HelpCursor);
  for (const MenuItemState& c : MenuCheckStates()) CheckMenuItem(menu, c.id, BY_COMMAND, c.enabled);
  MenuState state = CurrentMenuState();
  state.clipboardHasDib = Hooks.clipboardHasDib && Hooks.clipboardHasDib();
  state.clipboardHasPalette = Hooks.clipboardHasPalette && Hooks.clipboardHasPalette();
  state.viewWindow = ViewWindow != 0;
  state.slideView = SlideViewActive();
  state.paletteDevice = true;  // the display supports logical palettes
  state.workAvailable = CommandWorkAvailable;
  for (const MenuItemState& e : MenuEnableStates(state))
    EnableMenuItem(menu, e.id, BY_COMMAND, e.enabled ? 0 : ITEM_GRAYED);
  const std::vector<std::string> recent = RecentFiles();
  // Each of the kRecentFileCount slots is relabelled only while it has an entry, and slots beyond
  // the list are hidden.
  for (int i = 0; i < kRecentFileCount; ++i) {
    const bool listed = i < static_cast<int>(recent.size());
    if (listed) SetMenuItemText(menu, CMD_RECENT_FILE + i, BY_COMMAND, RecentItemText(i, recent[std::size_t(i)]));
    ShowMenuItem(menu, CMD_RECENT_FILE + i, BY_COMMAND, listed);
  }
  bool top = TopLevelMenuEnabled(state);
  for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i)
    EnableMenuItem(menu, i, BY_POSITION, top ? 0 : ITEM_GRAYED);
  (void)window;
}

void PaintWindow(WindowHandle window) {
  PaintInfo ps;
  // For example, two realizations through MSG_PALETTECHANGED leave the count at 2. This paint is
  // then validated away, the count is reset, and the whole window is invalidated so the next paint
  // draws everything.
  if (gPaletteUpdates > 1) {
    ValidateWindowRect(window, nullptr);
    gPaletteUpdates = 0;
    InvalidateWindowRect(window, nullptr, true);
    return;
  }
  DcHandle dc = BeginPaint(window, &ps);
  // With a View window the image is shown there. BeginPaint and EndPaint still run so the update
  // region is cleared.
  if (!ViewWindow) {
    PaintWindowImage(window, dc, ps.paintRect);
    RedrawSelectionFrames(window, dc);
  }
  EndPaint(window, &ps);
}

// The old palette is selected back before the DC is released. The function returns 1 only when
// realizing changed the palette, and in that case it also repaints and resets the counter.
MsgResult RealizeForeground(WindowHandle window) {
  if (!ImageLoaded || ViewWindow) return 0;
  DcHandle dc = GetWindowDc(window);
  PaletteHandle old = SelectPaletteDc(dc, CurrentPalette, false);
  int changed = RealizePaletteDc(dc);
  SelectPaletteDc(dc, old, false);
  ReleaseWindowDc(window, dc);
  if (changed) {
    InvalidateWindowRect(window, nullptr, true);
    gPaletteUpdates = 0;
    return 1;
  }
  return 0;
}

void LeftButtonDown(WindowHandle window, Point p) {
  // A click in help mode shows the client-area topic instead of selecting, and it leaves help
  // mode.
  if (HelpMode) {
    SetHelpMode(false);
    ShowHelp(window, HelpFilePath, HelpCommand::Context, HELP_CLIENT_AREA);
    return;
  }
  if (!ImageLoaded) return;
  // With no paste pending, a drag marks the selection. With PasteRect set, the click places the
  // clipboard image at the image point under the mouse and ends the paste.
  if (PasteRect.empty()) {
    // The rubber band takes the button's release; it still counts as the click that
    // advances a GIF playback waiting for one.
    TrackRubberBand(window, p, &Selection, MSG_LBUTTONUP);
    if (Hooks.gifPlaybackInput) Hooks.gifPlaybackInput(window, MSG_LBUTTONUP, 0);
  } else {
    if (Hooks.pasteClipboardDib) Hooks.pasteClipboardDib(window, ImagePointAt(window, p));
    Selection = Rect{};
    PasteRect = Rect{};
    SetAppCursor(SavedCursor);
    SavedCursor = 0;
  }
}

MsgResult CloseRequest(WindowHandle window, std::uint32_t message, WParam wparam, LParam lparam) {
  // Returning 0 without calling the default procedure keeps the window open when the user declines
  // the save query.
  if (!QuerySaveChanges(window)) return 0;
  return DefaultWindowProc(window, message, wparam, lparam);
}
}  // namespace

void SetHelpMode(bool on) {
  // Leaving help mode sets cursor 0 rather than restoring SavedCursor.
  HelpMode = on ? 1 : 0;
  SetAppCursor(on ? HelpCursor : 0);
}

void ImageWindowKeyDown(WindowHandle window, int key) {
  switch (key) {
    case KEY_F1:
      ShowHelp(window, HelpFilePath, HelpCommand::Index);
      break;
    case KEY_ESCAPE:
      if (HelpMode) SetHelpMode(false);
      break;
    case KEY_PAGEUP: PostWindowMessage(window, MSG_VSCROLL, SCROLL_PAGEUP, 0); break;
    case KEY_PAGEDOWN: PostWindowMessage(window, MSG_VSCROLL, SCROLL_PAGEDOWN, 0); break;
    // Home and End scroll horizontally by a page; they do not jump to the ends.
    case KEY_HOME: PostWindowMessage(window, MSG_HSCROLL, SCROLL_PAGEUP, 0); break;
    case KEY_END: PostWindowMessage(window, MSG_HSCROLL, SCROLL_PAGEDOWN, 0); break;
    case KEY_UP: PostWindowMessage(window, MSG_VSCROLL, SCROLL_LINEUP, 0); break;
    case KEY_DOWN: PostWindowMessage(window, MSG_VSCROLL, SCROLL_LINEDOWN, 0); break;
    case KEY_LEFT: PostWindowMessage(window, MSG_HSCROLL, SCROLL_LINEUP, 0); break;
    case KEY_RIGHT: PostWindowMessage(window, MSG_HSCROLL, SCROLL_LINEDOWN, 0); break;
    default: break;
  }
}

void ImageWindowKeyUp(WindowHandle window, int key) {
  switch (key) {
    // On release, each navigation key ends the scroll on the same axis that its key-down scrolled.
    case KEY_PAGEUP: case KEY_PAGEDOWN: case KEY_UP: case KEY_DOWN:
      PostWindowMessage(window, MSG_VSCROLL, SCROLL_ENDSCROLL, 0);
      break;
    case KEY_HOME: case KEY_END: case KEY_LEFT: case KEY_RIGHT:
      PostWindowMessage(window, MSG_HSCROLL, SCROLL_ENDSCROLL, 0);
      break;
    default: break;
  }
}

int ContextHelpForCommand(WindowHandle window, int command, LParam /*lparam*/) {
  int topic = ContextHelpTopic(command);
  // Topic 0 means the command has no topic. Help mode then stays on, so the next click or command
  // still asks for help.
  if (topic) {
    SetHelpMode(false);
    ShowHelp(window, HelpFilePath, HelpCommand::Context, static_cast<std::uint32_t>(topic));
    return 1;
  }
  ShowMessageBox(window, "Help not available for Help Menu item", "Help Example", MSGBOX_OK);
  return 0;
}

int DispatchCommand(WindowHandle window, int command, LParam lparam) {
  // This command is handled before the help-mode branch, so choosing it again while in help mode
  // only keeps the mode on.
  if (command == CMD_CONTEXT_HELP_MODE) {
    SetHelpMode(true);
    return 1;
  }
  if (HelpMode) {
    // Escape arrives as the accelerator command 2: it leaves help mode.
    if (command == CMD_CANCEL_SELECTION) {
      SetHelpMode(false);
      return 1;
    }
    // The result of this call is ignored, so in help mode every command reports 1, even one
    // without a topic.
    ContextHelpForCommand(window, command, lparam);
    return 1;
  }
  // This is the only place that returns 0, which lets the caller tell a refusal apart from a
  // handled command.
  if (NeedsImage(command) && !ImageLoaded) return 0;

  switch (command) {
    case CMD_CANCEL_SELECTION:
      CancelSelection(window);
      return 1;
    case CMD_OPEN:
      return OpenCommand(window);
    case CMD_BROWSE_CATALOG:
      return BrowseCommand(window);
    case CMD_CLEAR:
      return ClearCommand(window);
    case CMD_TECH_INFO:
      if (TechInfoLog) ShowTechInfo(window);
      return 1;
    case CMD_EXIT:
      // The posted SC_CLOSE goes through CloseRequest, which calls QuerySaveChanges again.
      if (QuerySaveChanges(window) && IsAppWindow(window))
        PostWindowMessage(window, MSG_SYSCOMMAND, SC_CLOSE, 0);
      return 1;
    case CMD_SLIDE_VIEW:
      return SlideViewCommand(window);
    case CMD_NORMAL_VIEW:
      CloseSlides();
      return 1;
    case CMD_SINGLE_STEP_PLAY:
      SingleStepPlay = !SingleStepPlay;
      return 1;
    case CMD_SOLID_BACKGROUND:
      SolidBackground = !SolidBackground;
      return 1;
    case CMD_DIB_TO_SCREEN:
      DibToScreen = !DibToScreen;
      InvalidateWindowRect(window, nullptr, true);
      return 1;
    case CMD_DISPLAY_WARNINGS:
      DisplayWarnings = !DisplayWarnings;
      return 1;
    case CMD_TRANSPARENT:
      // Any value other than TRANSPARENT_MODE becomes TRANSPARENT_MODE, so an unexpected mode
      // resolves on the first toggle.
      BackgroundMode = BackgroundMode == TRANSPARENT_MODE ? OPAQUE_MODE : TRANSPARENT_MODE;
      return 1;
    case CMD_HELP_INDEX:
      ShowHelp(window, HelpFilePath, HelpCommand::Index);
      return 1;
    case CMD_HELP_KEYBOARD:
      ShowHelp(window, HelpFilePath, HelpCommand::Key, 0, "keys");
      return 1;
    case CMD_USING_HELP:
      ShowHelp(window, "WINHELP.HLP", HelpCommand::Index);
      return 1;
    case CMD_ABOUT:
      ShowAboutBox(window);
      return 1;
    case CMD_FULL_SCREEN:
      SetWindowFullScreen(window, !IsWindowFullScreen(window));
      return 1;
    case CMD_NEXT_IMAGE:
    case CMD_PREVIOUS_IMAGE:
      NeighbourCommand(window, command == CMD_NEXT_IMAGE ? 1 : -1);
      return 1;
    default:
      break;
  }
  // For example, the third slot is CMD_RECENT_FILE + 2, which gives index 2. If the list has since
  // shrunk below three entries, nothing opens, and 1 is still returned.
  if (command >= CMD_RECENT_FILE && command < CMD_RECENT_FILE + kRecentFileCount) {
    const std::vector<std::string> recent = RecentFiles();
    const std::size_t index = std::size_t(command - CMD_RECENT_FILE);
    if (index < recent.size()) ShowImageFile(window, recent[index]);
    return 1;
  }
  // A command that matches nothing falls through to 1, the same result as a handled command.
  if (CommandAction action = FindCommandAction(command)) return action(window, lparam);
  return 1;
}

MsgResult WNDPROC(WindowHandle window, std::uint32_t message, WParam wparam, LParam lparam) {
  switch (message) {
    case MSG_CREATE:
      MainWindow = window;
      // Reports the catalog failure that PrepareStartup recorded, once, when the window is
      // created.
      if (CatalogNotFound)
        ErrMsgHelp(0, 5018, 0, HelpFilePath.c_str(), "Kavelund Error", 2,
                   CommandLineCatalogTitle.c_str());
      if (!PaletteWork) PaletteWork = MemAlloc(1032);
      if (!CurrentFileName.empty()) {
        // A command-line image that fails to load has its name cleared, so the cover is shown
        // instead of a stale title.
        if (!Hooks.loadImageFile || !Hooks.loadImageFile(window)) CurrentFileName.clear();
        else RememberRecentFile(CurrentFileName);
      }
      if (CurrentFileName.empty()) {
        // The cover bitmap is loaded once and kept until MSG_DESTROY deletes it.
        if (!CoverBitmap) CoverBitmap = LoadPictureBitmap("ZULCOVER");
        if (CoverBitmap) {
          CoverShown = 1;
          FitWindowToCover(window);
        }
      }
      if (Hooks.printerChanged) Hooks.printerChanged(window);
      return 0;

    case MSG_SETTINGCHANGE:
      if (Hooks.printerChanged) Hooks.printerChanged(window);
      return 0;

    case MSG_DESTROY:
      ShowHelp(window, HelpFilePath, HelpCommand::Quit);
      // The clipboard is rendered before ClearImage runs, and the window resources are released
      // and zeroed after it.
      if (Hooks.renderClipboardBeforeExit) Hooks.renderClipboardBeforeExit();
      ClearImage();
      DeleteDeviceBitmap(CoverBitmap);
      CoverBitmap = 0;
      CoverShown = 0;
      DeleteBrush(BackgroundBrush);
      BackgroundBrush = 0;
      MemFree(PaletteWork);
      PaletteWork = 0;
      if (window == MainWindow) MainWindow = 0;
      if (EndMessageLoop) EndMessageLoop(0);
      return 0;

    case MSG_SIZE:
      // No scroll ranges are recomputed while minimized or on the restore that follows.
      if (wparam != SIZE_MINIMIZED && gLastSizeType != SIZE_MINIMIZED) {
        if (SlideViewActive()) {
          if (Hooks.slideViewResized) Hooks.slideViewResized(window);
        } else {
          UpdateScrollRanges(window);
        }
      }
      gLastSizeType = wparam;
      return 0;

    case MSG_ACTIVATE:
      if (!wparam) return 0;
      // The menu bar's items follow the state at once (a View window that closed gives
      // them back), not only when a menu opens.
      InitMenu(window, GetWindowMenu(window));
      return RealizeForeground(window);
    case MSG_QUERYNEWPALETTE:
      return RealizeForeground(window);
    case MSG_PALETTECHANGED:
      // Palette changes made by this window or one of its children are ignored, as are all changes
      // while no image is loaded or a View window is open.
      if (WindowHandle(wparam) == window || IsWindowOrDescendant(window, WindowHandle(wparam)) ||
          !ImageLoaded || ViewWindow)
        return 0;
      {
        DcHandle dc = GetWindowDc(window);
        PaletteHandle old = SelectPaletteDc(dc, CurrentPalette, false);
        // Only a realization that changed the palette counts toward PaintWindow's full-repaint
        // rule.
        if (RealizePaletteDc(dc)) ++gPaletteUpdates;
        SelectPaletteDc(dc, old, false);
        ReleaseWindowDc(window, dc);
      }
      return 0;

    case MSG_PAINT:
      PaintWindow(window);
      return 0;

    case MSG_HSCROLL:
      ScrollImageWindow(window, BAR_HORZ, static_cast<int>(wparam), static_cast<int>(lparam));
      return 0;
    case MSG_VSCROLL:
      // Only vertical scrolling goes to the slide view; horizontal scrolling always moves the
      // image.
      if (SlideViewActive()) {
        if (Hooks.slideViewScroll) Hooks.slideViewScroll(window, static_cast<int>(wparam), static_cast<int>(lparam));
        return 0;
      }
      ScrollImageWindow(window, BAR_VERT, static_cast<int>(wparam), static_cast<int>(lparam));
      return 0;

    case MSG_KEYDOWN:
      ImageWindowKeyDown(window, static_cast<int>(wparam));
      return 0;
    case MSG_KEYUP:
      ImageWindowKeyUp(window, static_cast<int>(wparam));
      return 0;

    case MSG_LBUTTONDOWN:
      LeftButtonDown(window, UnpackPoint(lparam));
      return 0;
    case MSG_LBUTTONUP:
    case MSG_CHAR:
    case MSG_TIMER:
      // Button release, typed characters and timer ticks all drive GIF playback when that hook is
      // set.
      if (Hooks.gifPlaybackInput) Hooks.gifPlaybackInput(window, message, wparam);
      return 0;
    case MSG_RBUTTONDOWN:
      if (HelpMode) return 0;
      if (Hooks.rightButtonDown) Hooks.rightButtonDown(window, UnpackPoint(lparam));
      return 0;

    case MSG_SETCURSOR:
      if (HelpMode) {
        SetAppCursor(HelpCursor);
        return 1;
      }
      // Over a child window, but not over this window itself, the diagonal sizing cursor is shown.
      if (WindowHandle(wparam) != window && IsWindowOrDescendant(window, WindowHandle(wparam))) {
        SetAppCursor(CURSOR_SIZENESW);
        return 1;
      }
      return DefaultWindowProc(window, message, wparam, lparam);

    case MSG_SYSCOMMAND:
      // Both the system-menu close and MSG_CLOSE go through the save query.
      if (wparam == SC_CLOSE) return CloseRequest(window, message, wparam, lparam);
      return DefaultWindowProc(window, message, wparam, lparam);
    case MSG_CLOSE:
      return CloseRequest(window, message, wparam, lparam);

    case MSG_INITMENU:
      InitMenu(window, static_cast<MenuHandle>(wparam));
      return 0;
    case MSG_MENUHELPKEY:
      // F1 on a highlighted menu item: the item is chosen in help mode, so its topic shows
      // instead of the command being carried out.
      SetHelpMode(true);
      // A value of 0 names no item, so help mode is entered without showing a topic. Otherwise
      // DispatchCommand, now in help mode, shows the item's topic.
      if (wparam) DispatchCommand(window, static_cast<int>(wparam), 0);
      return 0;

    case MSG_COMMAND:
      return DispatchCommand(window, static_cast<int>(wparam), lparam);
    case MSG_DROPFILES:
      // A file dropped on the window opens as if chosen with Open.
      if (lparam && !HelpMode && !ViewWindow) ShowImageFile(window, *reinterpret_cast<const std::string*>(lparam));
      return 0;

    default:
      return DefaultWindowProc(window, message, wparam, lparam);
  }
}
