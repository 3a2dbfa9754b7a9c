// The application object, message posting and sending, the message loop with its key
// routing (loop dialog, accelerators, focus window) and the progress pump.
#include "platform/ui/app.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>

#include <deque>

#include "platform/core/drawing_hooks.h"
#include "platform/ui/cursors.h"
#include "platform/ui/key_codes.h"
#include "platform/ui/menus.h"
#include "platform/ui/window.h"
#include "platform/ui/window_records.h"

void InstallTextRenderer();    // text_renderer.cpp
bool MenuHelpKey(QMenu* menu);  // menus.cpp
void RegisterControlClasses();  // dialog_controls.cpp

namespace {
const QEvent::Type kPostedType = QEvent::Type(QEvent::registerEventType());
const QEvent::Type kQuitType = QEvent::Type(QEvent::registerEventType());

struct PostedMessage {
  WindowHandle window;
  std::uint32_t message;
  WParam wparam;
  LParam lparam;
};

class PostedEvent : public QEvent {
 public:
  explicit PostedEvent(const PostedMessage& m) : QEvent(kPostedType), msg(m) {}
  PostedMessage msg;
};

class QuitEvent : public QEvent {
 public:
  explicit QuitEvent(int c) : QEvent(kQuitType), code(c) {}
  int code;
};

WindowHandle gPumping = 0;
std::deque<PostedMessage> gDeferred;  // posted to other windows while a pump ran
WindowHandle gLoopDialog = 0;
WindowHandle gAccelWindow = 0;
AccelHandle gAccelerators = 0;
int gBeeps = 0;

// Receives posted messages in the order they were posted.
class PostBox : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() == kPostedType) {
      const PostedMessage& m = static_cast<PostedEvent*>(e)->msg;
      if (!DeliveryAllowed(m.window)) {
        gDeferred.push_back(m);
        return true;
      }
      if (FindRecord(m.window)) SendWindowMessage(m.window, m.message, m.wparam, m.lparam);
      return true;
    }
    if (e->type() == kQuitType) {
      QCoreApplication::exit(static_cast<QuitEvent*>(e)->code);
      return true;
    }
    return QObject::event(e);
  }
};
PostBox* gPostBox = nullptr;

bool IsInputEvent(QEvent::Type t) {
  switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::Close:
      return true;
    default:
      return false;
  }
}

// Routes input: drops what a progress pump does not allow, and gives keys to the
// accelerator table before the focus window sees them.
class InputRouter : public QObject {
 public:
  bool eventFilter(QObject* obj, QEvent* e) override {
    if (gPumping && IsInputEvent(e->type()) && obj->isWidgetType()) {
      WindowHandle target = HandleOfWidget(obj);
      if (!IsWindowOrDescendant(gPumping, target)) return true;
    }
    if (e->type() != QEvent::KeyPress || !obj->isWidgetType()) return false;
    // A key no accelerator took propagates to parent widgets and is looked up again there,
    // with the same (negative) result.
    if (auto* menu = qobject_cast<QMenu*>(obj))
      return static_cast<QKeyEvent*>(e)->key() == Qt::Key_F1 && MenuHelpKey(menu);
    if (!gAccelWindow || !gAccelerators) return false;
    if (QApplication::activeModalWidget()) return false;
    WindowHandle target = HandleOfWidget(obj);
    if (gLoopDialog && IsWindowOrDescendant(gLoopDialog, target)) return false;
    if (!IsWindowOrDescendant(gAccelWindow, target)) return false;
    auto* ke = static_cast<QKeyEvent*>(e);
    int code = KeyCodeFromQt(ke->key());
    if (!code) return false;
    return TranslateAcceleratorKey(gAccelWindow, gAccelerators, code, ModifierBits(ke));
  }
};

CursorHandle ShowWaitHook() { return SetAppCursor(CURSOR_WAIT); }
void RestoreCursorHook(CursorHandle previous) { SetAppCursor(previous); }
}  // namespace

WindowHandle PumpingWindow() { return gPumping; }

bool DeliveryAllowed(WindowHandle target) {
  return !gPumping || IsWindowOrDescendant(gPumping, target);
}

void CountBeep() { ++gBeeps; }
int BeepCount() { return gBeeps; }

bool AppInitialized() { return gPostBox != nullptr; }

bool AppInit(int& argc, char** argv) {
  if (gPostBox) return true;
  if (!QApplication::instance()) new QApplication(argc, argv);  // lives as long as the program
  gPostBox = new PostBox();
  qApp->installEventFilter(new InputRouter());
  InstallTextRenderer();
  SetWaitCursorHooks(ShowWaitHook, RestoreCursorHook);
  RegisterControlClasses();
  return true;
}

int RunMessageLoop(WindowHandle accelWindow, AccelHandle accelerators) {
  if (!gPostBox) return 0;
  gAccelWindow = accelWindow;
  gAccelerators = accelerators;
  int code = QApplication::exec();
  gAccelWindow = 0;
  gAccelerators = 0;
  return code;
}

// Used by the test driver to route keys as the loop would.
void SetLoopAccelerators(WindowHandle window, AccelHandle accelerators) {
  gAccelWindow = window;
  gAccelerators = accelerators;
}

void QuitMessageLoop(int code) {
  if (gPostBox) QCoreApplication::postEvent(gPostBox, new QuitEvent(code));
}

void SetLoopDialog(WindowHandle dialog) { gLoopDialog = dialog; }

MsgResult SendWindowMessage(WindowHandle window, std::uint32_t message, WParam wparam,
                            LParam lparam) {
  WindowRecord* rec = FindRecord(window);
  if (!rec) return 0;
  WindowProc proc = rec->proc;
  if (!proc) return DefaultWindowProc(window, message, wparam, lparam);
  bool dialog = rec->kind == WindowKind::Dialog;
  MsgResult r = proc(window, message, wparam, lparam);
  // A dialog procedure returns 0 for what it leaves to the dialog: closing and painting
  // then get their default handling, if the dialog is still there (window rule 1).
  if (dialog && r == 0 &&
      (message == MSG_SYSCOMMAND || message == MSG_CLOSE || message == MSG_PAINT ||
       message == MSG_SETCURSOR) &&
      FindRecord(window))
    return DefaultWindowProc(window, message, wparam, lparam);
  return r;
}

bool PostWindowMessage(WindowHandle window, std::uint32_t message, WParam wparam,
                       LParam lparam) {
  if (!gPostBox || !FindRecord(window)) return false;
  QCoreApplication::postEvent(gPostBox, new PostedEvent(PostedMessage{window, message, wparam, lparam}));
  return true;
}

void PumpWindowMessages(WindowHandle window) {
  if (!gPostBox || !FindRecord(window) || gPumping) return;
  gPumping = window;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  gPumping = 0;
  // Messages for other windows go back into the queue, in their order.
  std::deque<PostedMessage> later;
  later.swap(gDeferred);
  for (const PostedMessage& m : later)
    QCoreApplication::postEvent(gPostBox, new PostedEvent(m));
}

void ProcessPendingMessages() {
  if (!gPostBox) return;
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  // Widgets of destroyed windows are deleted here too (outside an event loop they would wait).
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void Beep() {
  CountBeep();
  QApplication::beep();
}
