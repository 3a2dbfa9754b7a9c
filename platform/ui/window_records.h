// Internal to platform/ui: the record behind every window, dialog and control handle, and the
// table that maps handles to records.
#pragma once
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/dialog_template.h"
#include "platform/ui/window.h"

class QScrollBar;
class QMenuBar;
class QTimer;
class QDialog;

enum class WindowKind { Window, Dialog, Control };

struct ScrollState {
  int minPos = 0;
  int maxPos = 0;
  int pos = 0;
  int page = 0;
  QPointer<QScrollBar> bar;
};

// The record behind a handle lives in the table (window_registry.cpp) from NewRecord to
// DropRecord. The code obeys one rule about holding on to it; the lines that keep the rule
// cite it ("window rule 1").
//   1. A record found before a call that may run a window procedure is looked up again by
//      its handle after that call, and the code stops when it is gone. The procedure may
//      destroy the window (its record is dropped) or create and destroy other windows (the
//      table changes). Calls that may run a procedure: SendWindowMessage, a procedure
//      called directly, CreateAppWindow, DestroyAppWindow, LayoutWindowFrame (MSG_SIZE),
//      EnsurePainted (MSG_PAINT), showing or focusing a widget, and anything that runs a
//      nested event loop. So keep the handle across such a call, never the pointer.
struct WindowRecord {
  WindowHandle handle = 0;
  WindowKind kind = WindowKind::Window;
  WindowClass cls;           // windows: their class; controls: class name only
  std::string className;
  WindowProc proc = nullptr;
  WindowHandle parent = 0;   // parent of a child / control, owner of a top-level / dialog
  bool child = false;
  std::uint32_t style = 0;
  QPointer<QWidget> widget;  // frame (windows), QDialog (dialogs), the control's widget
  QPointer<QWidget> client;  // the client area (windows); the dialog itself for dialogs
  QPointer<QMenuBar> menuBar;
  QPointer<QWidget> captionBar;  // the title bar of a WSTYLE_CAPTION child
  bool captionDragging = false;  // the user drags the child by its title bar
  MenuHandle menu = 0;
  ScrollState bars[2];
  // The picture: a device bitmap of the client size.
  BitmapHandle bitmap = 0;
  int clientWidth = 0;
  int clientHeight = 0;
  Rect invalid;              // empty: nothing to paint
  bool erase = false;
  bool painting = false;
  int sizeType = SIZE_RESTORED;
  bool keepOnWorkArea = false;  // placed by the program; checked once the frame is known
  int frameWaits = 0;           // checks left while waiting for the window manager's frame
  bool created = false;      // MSG_CREATE has been sent (MSG_SIZE only after it)
  std::map<int, QTimer*> timers;  // stopped and deleted later by KillWindowTimer
  std::vector<std::uint16_t> extra;
  bool destroying = false;
  // Dialogs.
  const DialogTemplate* dialogTemplate = nullptr;
  bool modal = false;
  bool ended = false;
  int result = 0;
  std::vector<WindowHandle> controls;
  // Controls.
  int controlId = 0;
  ControlKind controlKind = CTL_STATIC;
  WindowHandle dialog = 0;
  std::uint32_t classStyle = 0;
  int groupStart = 0;        // index in the dialog's controls of the first control of the group
};

// The table. NewRecord assigns the next handle (handles are never reused).
WindowRecord* NewRecord(WindowKind kind);
WindowRecord* FindRecord(WindowHandle handle);
// Removes the record (the caller has already torn down its widgets and children).
void DropRecord(WindowHandle handle);
std::vector<WindowHandle> AllWindowHandles();
// The window whose widget (or a widget inside it) is `w`: the nearest ancestor carrying a
// handle. 0 when none.
WindowHandle HandleOfWidget(const QObject* w);
// Marks a widget as belonging to a handle (used by HandleOfWidget).
void TagWidget(QWidget* w, WindowHandle handle);
// Top-level window or dialog a handle belongs to (itself, or the dialog of a control, or the
// top-level ancestor of a child window).
WindowHandle TopLevelOf(WindowHandle handle);

// Picture helpers (window_paint.cpp).
void ResizePicture(WindowRecord* rec, int width, int height);
// A top-level window the program placed or sized is kept whole on the screen's work area,
// frame included. Until the window manager has put its frame around it the frame is not
// known; the check then runs again from the window's move and resize events.
void KeepOnWorkArea(WindowRecord* rec);
void PaintPictureTo(WindowRecord* rec, QWidget* target, const QRect& area);
void EnsurePainted(WindowRecord* rec);
// Lays out a window's frame (menu bar, scroll bars, client) and sends MSG_SIZE when the
// client size changed (window_widgets.cpp).
void LayoutWindowFrame(WindowRecord* rec);
QWidget* CreateFrameWidgets(WindowRecord* rec, QWidget* parentWidget, bool topLevel);
void AttachMenuBar(WindowRecord* rec);  // menus.cpp: fills the frame's menu bar from rec->menu
void DetachMenu(WindowRecord* rec);     // menus.cpp: deletes the window's menu

// Pump filtering (app.cpp): while PumpWindowMessages runs, only this window may get input,
// posted messages and timers.
WindowHandle PumpingWindow();
bool DeliveryAllowed(WindowHandle target);

// Mouse routing (mouse_capture.cpp): true when the message was taken by a WaitMouseMessage loop.
bool CaptureTakesMouse(WindowHandle window, const MouseMessage& m);

// Shows a top-level window or dialog above its owner (window_registry.cpp).
void ShowOwned(QWidget* w, WindowHandle owner);

// Shows a window's class cursor over its widgets (cursors.cpp).
void ShowClassCursor(WindowRecord* rec, CursorHandle cursor);

// Stops and deletes all timers of a window (window_timers.cpp).
void KillAllTimers(WindowRecord* rec);
// The colour BeginPaint erases with; false when the window never erases (window_paint.cpp).
bool EraseColor(const WindowRecord* rec, ColorRef* color);

// Counters for the test driver.
void CountBeep();
