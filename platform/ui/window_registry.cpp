// The handle table, window classes, creation and destruction of windows, their properties
// and the default window procedure.
#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstring>

#include "platform/ui/app.h"
#include "platform/ui/cursors.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/menus.h"
#include "platform/ui/window.h"
#include "platform/ui/window_records.h"

namespace {
// Function-local static map that owns every record through unique_ptr. Erasing an entry destroys
// its record, so a WindowRecord* kept by a caller dangles after DropRecord. Being built on first
// use, it exists before any other file's code asks for it.
std::map<WindowHandle, std::unique_ptr<WindowRecord>>& Records() {
  static std::map<WindowHandle, std::unique_ptr<WindowRecord>> records;
  return records;
}
// Only ever incremented, so a handle is never given out twice and 0 is never a handle. The rest of
// the code uses 0 to mean "no window" (TopLevelOf, HandleOfWidget, parent).
WindowHandle gNextHandle = 0x100;

// Registered classes in registration order. push_back may reallocate, so a pointer from FindClass
// is valid only until the next registration. CreateAppWindow copies the class into the record and
// keeps no such pointer.
std::vector<WindowClass>& Classes() {
  static std::vector<WindowClass> classes;
  return classes;
}

// Compares after Latin-1 conversion and ignores case, so "MainWnd" and "MAINWND" match. A null
// name on either side never matches, which makes FindClass(nullptr) return nullptr.
bool SameName(const char* a, const char* b) {
  if (!a || !b) return false;
  return QString::fromLatin1(a).compare(QString::fromLatin1(b), Qt::CaseInsensitive) == 0;
}

// Linear search. Since RegisterWindowClass refuses duplicates, at most one entry can match.
const WindowClass* FindClass(const char* name) {
  for (const WindowClass& wc : Classes())
    if (SameName(wc.name, name)) return &wc;
  return nullptr;
}

// Name of the dynamic Qt property in which TagWidget stores a handle on a widget.
const char* kHandleProperty = "kvWindowHandle";
}  // namespace

// The record enters the table before any field is filled, so the caller can use rec->handle right
// away, for example for widget tags and slot captures. The table keeps ownership. Example: the
// first call gives 0x100 and the second 0x101.
WindowRecord* NewRecord(WindowKind kind) {
  auto rec = std::make_unique<WindowRecord>();
  rec->handle = gNextHandle++;
  rec->kind = kind;
  WindowRecord* raw = rec.get();
  Records()[raw->handle] = std::move(rec);
  return raw;
}

// Returns nullptr for 0 and for dropped handles. Handles are not reused, so a stale handle can
// never find some later window.
WindowRecord* FindRecord(WindowHandle handle) {
  auto it = Records().find(handle);
  if (it == Records().end()) return nullptr;
  return it->second.get();
}

// Erasing a missing handle does nothing. The QPointer members do not own their widgets, so erasing
// leaves the widgets alive.
void DropRecord(WindowHandle handle) { Records().erase(handle); }

// A snapshot copy in ascending handle order, which is creation order. Callers may create or
// destroy windows while walking it, as DestroyAppWindow does.
std::vector<WindowHandle> AllWindowHandles() {
  std::vector<WindowHandle> out;
  for (auto& [h, rec] : Records()) out.push_back(h);
  return out;
}

void TagWidget(QWidget* w, WindowHandle handle) {
  w->setProperty(kHandleProperty, QVariant::fromValue<quint32>(handle));
}

// Walks up the QObject parents and returns the first tagged object whose handle still has a
// record. A tag left by a dropped record is skipped and the walk goes on upward. Example: the
// untagged scroll bar of a frame yields the frame's handle.
WindowHandle HandleOfWidget(const QObject* w) {
  for (const QObject* o = w; o; o = o->parent()) {
    QVariant v = o->property(kHandleProperty);
    if (v.isValid()) {
      WindowHandle h = v.value<quint32>();
      if (FindRecord(h)) return h;
    }
  }
  return 0;
}

// Dialogs and non-child windows end the walk. Controls and child windows climb through parent. The
// result is 0 when the chain reaches a handle without a record.
WindowHandle TopLevelOf(WindowHandle handle) {
  WindowRecord* rec = FindRecord(handle);
  while (rec) {
    if (rec->kind == WindowKind::Dialog) return rec->handle;
    if (rec->kind == WindowKind::Window && !rec->child) return rec->handle;
    rec = FindRecord(rec->parent);
  }
  return 0;
}

// Fails on a null or empty name, a null procedure, or a name already registered (ignoring case).
// Success stores a copy of wc.
bool RegisterWindowClass(const WindowClass& wc) {
  if (!wc.name || !*wc.name || !wc.procedure || FindClass(wc.name)) return false;
  Classes().push_back(wc);
  return true;
}

bool IsWindowClassRegistered(const char* name) { return FindClass(name) != nullptr; }

WindowHandle CreateAppWindow(const char* className, const char* title, std::uint32_t style,
                             int x, int y, int width, int height, WindowHandle parent,
                             MenuHandle menu, LParam createParam) {
  // Windows are only created after the application is initialized.
  if (!AppInitialized()) return 0;
  const WindowClass* wc = FindClass(className);
  if (!wc) return 0;
  bool child = (style & WSTYLE_CHILD) != 0;
  WindowRecord* parentRec = parent ? FindRecord(parent) : nullptr;
  // A nonzero parent must still exist, both as a child's parent and as an owner.
  if (parent && !parentRec) return 0;
  // A child's frame is parented to the parent's client widget, so that widget must exist.
  if (child && (!parentRec || !parentRec->client)) return 0;

  // The record comes first because CreateFrameWidgets needs rec->handle for tagging and for its
  // slots.
  WindowRecord* rec = NewRecord(WindowKind::Window);
  rec->cls = *wc;
  rec->className = wc->name;
  rec->proc = wc->procedure;
  rec->parent = parent;
  rec->child = child;
  rec->style = style;
  // Extra bytes are rounded up to 16-bit words, and a negative count counts as 0. Example:
  // extraBytes 5 gives (5+1)/2 = 3 words; 0 gives none.
  rec->extra.assign(std::size_t(std::max(0, wc->extraBytes) + 1) / 2, 0);

  // An owned top-level window has no Qt parent (disabling the owner must not disable it);
  // it is kept above its owner when shown (ShowOwned).
  QWidget* parentWidget = child ? parentRec->client.data() : nullptr;
  QWidget* frame = CreateFrameWidgets(rec, parentWidget, !child);
  frame->setWindowTitle(QString::fromLatin1(title ? title : ""));
  if (!child) {
    // An explicit menu wins over the class menu. Child windows get no menu, because only top-level
    // frames have a menu bar.
    MenuHandle m = menu;
    if (!m && wc->menu) m = CreateMenuFromData(wc->menu);
    if (m) {
      rec->menu = m;
      AttachMenuBar(rec);
    }
  }
  // A range of 0..100 makes BarShown true, so LayoutWindowFrame shows this bar.
  if (style & WSTYLE_VSCROLL) {
    rec->bars[BAR_VERT].maxPos = 100;
  }
  if (style & WSTYLE_HSCROLL) {
    rec->bars[BAR_HORZ].maxPos = 100;
  }
  // USE_DEFAULT gives 640x480. Any other size is clamped to at least 1.
  int w = width == USE_DEFAULT ? 640 : std::max(1, width);
  int h = height == USE_DEFAULT ? 480 : std::max(1, height);
  // If either coordinate is USE_DEFAULT, the window is placed as if both were.
  if (x == USE_DEFAULT || y == USE_DEFAULT) {
    if (child) {
      frame->setGeometry(0, 0, w, h);
    } else {
      // Falls back to 1024x768 at the origin when there is no primary screen.
      QRect screen = QApplication::primaryScreen() ? QApplication::primaryScreen()->availableGeometry()
                                                   : QRect(0, 0, 1024, 768);
      // The static counter cycles 1..7 and then 0, so successive default top-levels step down by
      // 24 pixels. Example: the first goes to +64,+64 and the eighth back to +40,+40.
      static int cascade = 0;
      cascade = (cascade + 1) % 8;
      frame->setGeometry(screen.x() + 40 + cascade * 24, screen.y() + 40 + cascade * 24, w, h);
    }
  } else {
    frame->setGeometry(x, y, w, h);
  }
  if (style & WSTYLE_DISABLED) frame->setEnabled(false);
  // The picture and the client size exist before MSG_CREATE; MSG_SIZE follows it.
  rec->sizeType = SIZE_RESTORED;
  WindowHandle handle = rec->handle;
  // Creates the picture and sets the client size. created is still false, so this layout sends no
  // MSG_SIZE.
  LayoutWindowFrame(rec);
  // A procedure returning -1 to MSG_CREATE aborts the creation: the half-made window is destroyed
  // and the caller gets 0.
  if (SendWindowMessage(handle, MSG_CREATE, 0, createParam) == -1) {
    DestroyAppWindow(handle);
    return 0;
  }
  rec = FindRecord(handle);  // window rule 1
  if (!rec) return 0;
  // From here on, LayoutWindowFrame sends MSG_SIZE whenever the client size changes.
  rec->created = true;
  SendWindowMessage(handle, MSG_SIZE, SIZE_RESTORED, PackPoint(rec->clientWidth, rec->clientHeight));
  // Showing comes last and may run procedures again. The handle is returned even if the window is
  // gone by then.
  if (style & WSTYLE_VISIBLE) ShowAppWindow(handle, SHOW_SHOW);
  return handle;
}

bool IsAppWindow(WindowHandle window) { return FindRecord(window) != nullptr; }

bool DestroyAppWindow(WindowHandle window) {
  WindowRecord* rec = FindRecord(window);
  // The destroying flag makes a nested destroy of the same window, for example from its own
  // MSG_DESTROY, return false.
  if (!rec || rec->destroying) return false;
  rec->destroying = true;
  // Owned and child windows go first, as the window's MSG_DESTROY may still use them.
  for (WindowHandle h : AllWindowHandles()) {
    WindowRecord* other = FindRecord(h);
    if (other && other->parent == window && h != window && !other->destroying) {
      if (other->kind == WindowKind::Control) continue;
      DestroyAppWindow(h);
    }
  }
  // Window rule 1, here and after each MSG_DESTROY below.
  rec = FindRecord(window);
  if (!rec) return false;
  // Capture is released before MSG_DESTROY.
  if (GetMouseCapture() == window) ReleaseMouseCapture();
  // MSG_DESTROY goes straight to the procedure, not through SendWindowMessage.
  if (rec->proc) rec->proc(window, MSG_DESTROY, 0, 0);
  rec = FindRecord(window);
  if (!rec) return false;
  // Controls of a dialog.
  for (WindowHandle c : rec->controls) {
    WindowRecord* crec = FindRecord(c);
    if (crec && crec->proc) crec->proc(c, MSG_DESTROY, 0, 0);
    DropRecord(c);
  }
  rec = FindRecord(window);
  if (!rec) return false;
  // Drops the handles that were just removed from the table.
  rec->controls.clear();
  KillAllTimers(rec);
  DetachMenu(rec);
  if (rec->bitmap) DeleteDeviceBitmap(rec->bitmap);
  rec->bitmap = 0;
  // A weak pointer to the widget, taken before DropRecord destroys the record.
  QPointer<QWidget> widget = rec->widget;
  // A modal dialog destroyed while it runs ends its loop with -1.
  if (rec->kind == WindowKind::Dialog && rec->modal && !rec->ended) EndDialog(window, -1);
  DropRecord(window);
  // hide() takes the window off screen at once. deleteLater waits for the event loop, so a Qt
  // handler of this widget that is still on the stack is not deleted under itself.
  if (widget) {
    widget->hide();
    widget->deleteLater();
  }
  // true only when this call dropped the record.
  return true;
}

MsgResult DefaultWindowProc(WindowHandle window, std::uint32_t message, WParam wparam,
                            LParam lparam) {
  WindowRecord* rec = FindRecord(window);
  // Controls get no default handling.
  if (!rec || rec->kind == WindowKind::Control) return 0;
  switch (message) {
    case MSG_SYSCOMMAND:
      // SC_CLOSE becomes MSG_CLOSE. FrameWidget::closeEvent starts this chain.
      if (wparam == SC_CLOSE) SendWindowMessage(window, MSG_CLOSE, 0, 0);
      return 0;
    case MSG_CLOSE:
      // For a dialog, closing acts like a click on its ID_CANCEL item, and the dialog is not
      // destroyed here.
      if (rec->kind == WindowKind::Dialog) {
        SendWindowMessage(window, MSG_COMMAND, ID_CANCEL,
                          PackCommand(NOTIFY_CLICKED, GetDialogItem(window, ID_CANCEL)));
      } else {
        DestroyAppWindow(window);
      }
      return 0;
    case MSG_SETCURSOR: {
      SetAppCursor(0);
      // wparam names the window under the mouse; when it has no record, the window itself is used.
      WindowRecord* under = FindRecord(WindowHandle(wparam));
      if (!under) under = rec;
      // Only windows use their class cursor. Dialogs, controls and a class cursor of 0 get the
      // arrow.
      CursorHandle c = under->kind == WindowKind::Window ? under->cls.cursor : CURSOR_ARROW;
      ShowClassCursor(under, c ? c : CURSOR_ARROW);
      // Returns 1 to report the cursor as set. ClientWidget::mouse calls this default only when
      // the procedure returned 0.
      return 1;
    }
    case MSG_PAINT: {
      PaintInfo info;
      BeginPaint(window, &info);
      EndPaint(window, &info);
      return 0;
    }
    default:
      (void)lparam;
      return 0;
  }
}

MsgResult CallWindowProcedure(WindowProc procedure, WindowHandle window, std::uint32_t message,
                              WParam wparam, LParam lparam) {
  // A null procedure falls back to DefaultWindowProc.
  if (!procedure) return DefaultWindowProc(window, message, wparam, lparam);
  return procedure(window, message, wparam, lparam);
}

WindowProc SubclassWindow(WindowHandle window, WindowProc procedure) {
  WindowRecord* rec = FindRecord(window);
  // A null new procedure is refused and changes nothing. Otherwise the old procedure is returned,
  // so the new one can chain to it through CallWindowProcedure.
  if (!rec || !procedure) return nullptr;
  WindowProc old = rec->proc;
  rec->proc = procedure;
  return old;
}

WindowHandle GetParentWindow(WindowHandle window) {
  WindowRecord* rec = FindRecord(window);
  return rec ? rec->parent : 0;
}

bool IsWindowOrDescendant(WindowHandle window, WindowHandle child) {
  if (!window) return false;
  // Walks up from child, and child == window counts. Controls and child windows climb. A top-level
  // or dialog ends the walk, so an owned window is not a descendant of its owner.
  for (WindowRecord* rec = FindRecord(child); rec; rec = FindRecord(rec->parent)) {
    if (rec->handle == window) return true;
    if (rec->kind != WindowKind::Control && !rec->child) return false;
  }
  return false;
}

void SetWindowTitle(WindowHandle window, const std::string& text) {
  WindowRecord* rec = FindRecord(window);
  if (!rec) return;
  if (rec->kind == WindowKind::Control) {
    // A control's text is the dialog item's text.
    SetDialogItemText(rec->dialog, rec->controlId, text);
    return;
  }
  // Titles pass through Latin-1 both ways.
  if (rec->widget) rec->widget->setWindowTitle(QString::fromLatin1(text.c_str()));
  // CaptionBar draws the frame's title, so it is repainted here.
  if (rec->captionBar) rec->captionBar->update();
}

std::string GetWindowTitle(WindowHandle window) {
  WindowRecord* rec = FindRecord(window);
  if (!rec) return {};
  if (rec->kind == WindowKind::Control) return GetDialogItemText(rec->dialog, rec->controlId);
  return rec->widget ? rec->widget->windowTitle().toLatin1().toStdString() : std::string();
}

std::uint16_t GetWindowWord(WindowHandle window, int offset) {
  WindowRecord* rec = FindRecord(window);
  // offset is in bytes, must be even, and must fall inside the extra words. Otherwise the result
  // is 0, which looks the same as a stored 0. Example: with 4 extra bytes, offsets 0 and 2 work,
  // while 3 and 4 give 0.
  if (!rec || offset < 0 || offset % 2 || std::size_t(offset / 2) >= rec->extra.size()) return 0;
  return rec->extra[std::size_t(offset / 2)];
}

std::uint16_t SetWindowWord(WindowHandle window, int offset, std::uint16_t value) {
  WindowRecord* rec = FindRecord(window);
  // An invalid offset writes nothing and returns 0. A valid one returns the previous value.
  if (!rec || offset < 0 || offset % 2 || std::size_t(offset / 2) >= rec->extra.size()) return 0;
  std::uint16_t old = rec->extra[std::size_t(offset / 2)];
  rec->extra[std::size_t(offset / 2)] = value;
  return old;
}

Rect GetClientRect(WindowHandle window) {
  WindowRecord* rec = FindRecord(window);
  if (!rec) return {};
  // A control's client area is its whole widget. A window's is the size from its last layout.
  if (rec->kind == WindowKind::Control) {
    if (!rec->widget) return {};
    return Rect{0, 0, rec->widget->width(), rec->widget->height()};
  }
  return Rect{0, 0, rec->clientWidth, rec->clientHeight};
}

Rect GetWindowRect(WindowHandle window) {
  WindowRecord* rec = FindRecord(window);
  if (!rec || !rec->widget) return {};
  QRect g = rec->widget->geometry();
  // Controls and child windows give parent-relative coordinates. QRect's right() and bottom() are
  // inclusive, hence the +1 for exclusive edges.
  if (rec->kind == WindowKind::Control || rec->child) return Rect{g.left(), g.top(), g.right() + 1, g.bottom() + 1};
  // A visible top-level gives the global position of its widget. A hidden one gives its stored
  // geometry. Neither includes the window manager's frame.
  QPoint p = rec->widget->isVisible() ? rec->widget->mapToGlobal(QPoint(0, 0)) : g.topLeft();
  return Rect{p.x(), p.y(), p.x() + g.width(), p.y() + g.height()};
}

bool MoveAppWindow(WindowHandle window, int x, int y, int width, int height, bool repaint) {
  WindowRecord* rec = FindRecord(window);
  if (!rec || !rec->widget) return false;
  width = std::max(1, width);
  height = std::max(1, height);
  // A dialog keeps the size it is given: its fixed size follows the move (the file dialog
  // folds and unfolds this way), and so does its client area and picture.
  QWidget* w = rec->widget;
  // A dialog with equal minimum and maximum size counts as fixed. It gets the new fixed size and a
  // picture of that size before it is moved.
  if (rec->kind == WindowKind::Dialog && w->minimumSize() == w->maximumSize()) {
    w->setFixedSize(width, height);
    ResizePicture(rec, width, height);
  }
  w->setGeometry(x, y, width, height);
  // Layout may send MSG_SIZE.
  if (rec->kind == WindowKind::Window) LayoutWindowFrame(rec);
  rec = FindRecord(window);  // window rule 1, here and after KeepOnWorkArea
  // Only top-level windows are checked against the work area, not dialogs or child windows. 40
  // waits of 50 ms give the window manager about two seconds to add its frame.
  if (rec && rec->kind == WindowKind::Window && w->isWindow()) {
    rec->keepOnWorkArea = true;
    rec->frameWaits = 40;
    KeepOnWorkArea(rec);
  }
  rec = FindRecord(window);
  // The result is true even when the window was destroyed during the move.
  if (rec && repaint) InvalidateWindowRect(window, nullptr, true);
  return true;
}

Point ClientToScreen(WindowHandle window, Point p) {
  WindowRecord* rec = FindRecord(window);
  // Without a client widget, the point comes back unchanged.
  if (!rec || !rec->client) return p;
  QPoint q = rec->client->mapToGlobal(QPoint(p.x, p.y));
  return Point{q.x(), q.y()};
}

Point ScreenToClient(WindowHandle window, Point p) {
  WindowRecord* rec = FindRecord(window);
  if (!rec || !rec->client) return p;
  QPoint q = rec->client->mapFromGlobal(QPoint(p.x, p.y));
  return Point{q.x(), q.y()};
}

void KeepOnWorkArea(WindowRecord* rec) {
  QWidget* w = rec ? rec->widget.data() : nullptr;
  // Runs only once MoveAppWindow has flagged the window, and only while it is visible.
  if (!w || !rec->keepOnWorkArea || !w->isVisible()) return;
  QRect frame = w->frameGeometry(), inner = w->geometry();
  // Equal geometries mean the window manager has not framed the window yet.
  if (frame == inner) {
    // The window manager frames a new window a moment after it is shown, and tells us no
    // event: look again shortly, for a while (a window without any frame stops there).
    if (rec->frameWaits-- > 0) {
      WindowHandle handle = rec->handle;
      QTimer::singleShot(50, w, [handle]() { KeepOnWorkArea(FindRecord(handle)); });
    }
    return;
  }
  // Cleared before placing, so each MoveAppWindow leads to one correction at most.
  rec->keepOnWorkArea = false;
  QScreen* screen = w->screen() ? w->screen() : QApplication::primaryScreen();
  if (!screen) return;
  QRect area = screen->availableGeometry();
  Rect now{frame.left(), frame.top(), frame.right() + 1, frame.bottom() + 1};
  Rect placed = PlaceOnWorkArea(now, Rect{area.left(), area.top(), area.right() + 1, area.bottom() + 1});
  if (placed.left == now.left && placed.top == now.top && placed.width() == now.width() &&
      placed.height() == now.height())
    return;
  // resize() takes the inner size, so the frame's extra width and height are taken off. Example:
  // frame 820x630, inner 800x600, placed 820x600 gives resize(800, 570).
  w->resize(placed.width() - (frame.width() - inner.width()), placed.height() - (frame.height() - inner.height()));
  w->move(placed.left, placed.top);  // a top-level's move() places its frame
}

Rect ScreenRect() {
  QScreen* s = QApplication::primaryScreen();
  // Same fallback as CreateAppWindow, with exclusive right and bottom edges.
  QRect r = s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
  return Rect{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

bool ShowAppWindow(WindowHandle window, int showCommand) {
  WindowRecord* rec = FindRecord(window);
  if (!rec || !rec->widget) return false;
  QWidget* w = rec->widget;
  // The return value is the visibility before the call.
  bool was = !w->isHidden();
  bool topLevel = w->isWindow();
  switch (showCommand) {
    case SHOW_HIDE: w->hide(); break;
    case SHOW_NORMAL:
      // Only top-level widgets can be normalized, minimized or maximized; a child is just shown.
      if (topLevel) w->showNormal(); else w->show();
      break;
    case SHOW_MINIMIZED:
      if (topLevel) w->showMinimized(); else w->show();
      break;
    case SHOW_MAXIMIZED:
      if (topLevel) w->showMaximized(); else w->show();
      break;
    default: w->show(); break;
  }
  // An owned top-level window is kept above its owner.
  if (showCommand != SHOW_HIDE && topLevel && rec->kind == WindowKind::Window && rec->parent)
    ShowOwned(w, rec->parent);
  rec = FindRecord(window);
  // Showing may change the size, so the frame is laid out again.
  if (rec && rec->kind == WindowKind::Window) LayoutWindowFrame(rec);
  return was;
}

void ShowOwned(QWidget* w, WindowHandle owner) {
  // Shown first: a widget's windowHandle() is null until its native window exists.
  w->show();
  // The owner is resolved to its top-level window or dialog.
  WindowRecord* ownerRec = FindRecord(TopLevelOf(owner));
  QWidget* ow = ownerRec && ownerRec->widget ? ownerRec->widget->window() : nullptr;
  if (ow && ow->windowHandle() && w->windowHandle())
    w->windowHandle()->setTransientParent(ow->windowHandle());
}

bool IsWindowShown(WindowHandle window) {
  WindowRecord* rec = FindRecord(window);
  return rec && rec->widget && !rec->widget->isHidden();
}

bool SetWindowFullScreen(WindowHandle window, bool on) {
  WindowRecord* rec = FindRecord(window);
  // Only top-level widgets can go full screen.
  if (!rec || !rec->widget || !rec->widget->isWindow()) return false;
  if (on) rec->widget->showFullScreen();
  else rec->widget->showNormal();
  return true;
}

bool IsWindowFullScreen(WindowHandle window) {
  WindowRecord* rec = FindRecord(window);
  return rec && rec->widget && rec->widget->isWindow() && rec->widget->isFullScreen();
}

bool IsWindowMaximized(WindowHandle window) {
  WindowRecord* rec = FindRecord(window);
  return rec && rec->widget && rec->widget->isWindow() && rec->widget->isMaximized();
}

bool IsWindowMinimized(WindowHandle window) {
  WindowRecord* rec = FindRecord(window);
  return rec && rec->widget && rec->widget->isWindow() && rec->widget->isMinimized();
}

bool EnableAppWindow(WindowHandle window, bool enable) {
  WindowRecord* rec = FindRecord(window);
  if (!rec || !rec->widget) return false;
  bool wasDisabled = !rec->widget->isEnabled();
  rec->widget->setEnabled(enable);
  // Returns whether the window was disabled before.
  return wasDisabled;
}

bool IsWindowEnabledNow(WindowHandle window) {
  WindowRecord* rec = FindRecord(window);
  return rec && rec->widget && rec->widget->isEnabled();
}

WindowHandle SetFocusWindow(WindowHandle window) {
  WindowHandle old = GetFocusWindow();
  WindowRecord* rec = FindRecord(window);
  if (!rec) return old;
  // A window's focus goes to its client widget; dialogs and controls focus their own widget.
  QWidget* target = rec->kind == WindowKind::Window ? rec->client.data() : rec->widget.data();
  if (target) {
    // A control that takes no focus is left alone. The previous focus window is returned in every
    // case.
    if (target->focusPolicy() == Qt::NoFocus && rec->kind == WindowKind::Control) return old;
    target->setFocus(Qt::OtherFocusReason);
  }
  return old;
}

WindowHandle GetFocusWindow() {
  QWidget* f = QApplication::focusWidget();
  // The focused widget maps to the nearest tagged ancestor with a record.
  return f ? HandleOfWidget(f) : 0;
}

WindowHandle GetActiveAppWindow() {
  QWidget* a = QApplication::activeWindow();
  return a ? HandleOfWidget(a) : 0;
}

void SetActiveAppWindow(WindowHandle window) {
  // Resolves a child or control to its top-level first.
  WindowRecord* rec = FindRecord(TopLevelOf(window));
  if (rec && rec->widget) {
    // The offscreen platform (tests) has no stacking to change.
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) rec->widget->raise();
    rec->widget->activateWindow();
  }
}
