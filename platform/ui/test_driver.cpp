// The test driver: handlers run when dialogs open, and input given to controls and windows
// as the user would give it.
#include "platform/ui/test_driver.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QMimeData>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include <deque>

#include "platform/ui/app.h"
#include "platform/ui/control_widgets.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/key_codes.h"
#include "platform/ui/window_records.h"
#include "resources/menu_data.h"

void SetLoopAccelerators(WindowHandle window, AccelHandle accelerators);  // app.cpp

namespace {
// Handlers queued by OnNextDialog; NotifyDialogOpened takes them from the front, one for each
// dialog that opens.
std::deque<std::function<void(WindowHandle)>> gHandlers;
// Item ids queued by ChooseInNextPopup, each used by one popup menu in the order queued.
std::deque<int> gPopupChoices;
// Modal dialogs ended with -1 by EndIfStillOpen; read by DialogsEndedByDriver and cleared by
// TakeDialogsEndedByDriver.
int gEndedByDriver = 0;
// Set only by StartTestDriver; it turns on the ending of leftover dialogs and the dismissal of
// popups that have no queued choice.
bool gUnattended = false;

void EndIfStillOpen(WindowHandle dialog) {
  WindowRecord* rec = FindRecord(dialog);
  // Only a modal dialog that is still recorded and not yet ended is closed, and only while no
  // handler is queued, so a dialog stays open as long as any handler still waits.
  if (!rec || rec->ended || !rec->modal || !gHandlers.empty()) return;
  ++gEndedByDriver;
  EndDialog(dialog, -1);
}

QWidget* ControlWidget(WindowHandle dialog, int id) {
  // Finds the control through the dialog's item of that id; null when there is no such control or
  // it has no widget.
  WindowRecord* rec = FindRecord(GetDialogItem(dialog, id));
  return rec ? rec->widget.data() : nullptr;
}

Qt::KeyboardModifiers QtModifiers(std::uint8_t m) {
  // Each ACCEL_ bit maps to the matching Qt modifier, and any other bits are ignored.
  Qt::KeyboardModifiers q;
  if (m & ACCEL_SHIFT) q |= Qt::ShiftModifier;
  if (m & ACCEL_CONTROL) q |= Qt::ControlModifier;
  if (m & ACCEL_ALT) q |= Qt::AltModifier;
  return q;
}

void SendKey(QWidget* w, int qtKey, Qt::KeyboardModifiers mods, const QString& text) {
  // Press and release are sent synchronously, so the widget has handled both before this returns.
  QKeyEvent press(QEvent::KeyPress, qtKey, mods, text);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, qtKey, mods, text);
  QApplication::sendEvent(w, &release);
}
}  // namespace

void StartTestDriver() { gUnattended = true; }

// Called by TrackPopupMenuAt: true when the driver decides instead of a user.
bool TakePopupChoice(int* id) {
  // A queued choice is used first; without one the id is 0, and the result is true only under the
  // test driver, which then dismisses the menu.
  if (!gPopupChoices.empty()) {
    *id = gPopupChoices.front();
    gPopupChoices.pop_front();
    return true;
  }
  *id = 0;
  return gUnattended;
}

void ChooseInNextPopup(int id) { gPopupChoices.push_back(id); }

bool DragChildByCaption(WindowHandle child, int x, int y) {
  WindowRecord* rec = FindRecord(child);
  if (!rec || !rec->captionBar || !rec->widget) return false;
  QWidget* bar = rec->captionBar;
  // The press lands 4 pixels inside the bar's left edge at half its height.
  QPointF grab(4, bar->height() / 2);
  QPoint start = rec->widget->pos();
  auto send = [&](QEvent::Type type, QPointF local, Qt::MouseButton b, Qt::MouseButtons held) {
    QMouseEvent e(type, local, bar->mapToGlobal(local.toPoint()), b, held, Qt::NoModifier);
    QApplication::sendEvent(bar, &e);
  };
  send(QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
  // Half way, then to the target; the bar moves with the window, so positions are relative
  // to where the window is at each step.
  QPoint mid((start.x() + x) / 2, (start.y() + y) / 2);
  // Positions are bar-local and the bar has not moved yet, so the offset is mid minus start: with
  // start (0,0) and target (100,40), mid is (50,20) and the move goes to grab + (50,20).
  send(QEvent::MouseMove, grab + QPointF(mid - start), Qt::NoButton, Qt::LeftButton);
  // The move can destroy the child, and then `rec` must not be read again.
  if (!FindRecord(child)) return false;
  QPoint now = rec->widget->pos();
  // The release is offset from where the window stands now: after moving to (50,20), a release at
  // grab + (50,20) carries it on to (100,40).
  send(QEvent::MouseButtonRelease, grab + QPointF(QPoint(x, y) - now), Qt::LeftButton, Qt::NoButton);
  return true;
}

// Called by the dialog code once a dialog is initialised and shown.
void NotifyDialogOpened(WindowHandle dialog) {
  // With no handler queued, only a dialog under the test driver is acted on, and it is scheduled
  // to be ended once the event loop runs again.
  if (gHandlers.empty()) {
    if (gUnattended && IsDialogWindow(dialog))
      QTimer::singleShot(0, [dialog]() { EndIfStillOpen(dialog); });
    return;
  }
  // The handler is taken off the queue before it runs, so a dialog it opens gets the next handler.
  auto handler = std::move(gHandlers.front());
  gHandlers.pop_front();
  // A zero timer runs the handler after the dialog's own loop has started; a dialog that closed
  // before the timer fired is skipped.
  QTimer::singleShot(0, [dialog, handler]() {
    if (!FindRecord(dialog)) return;
    handler(dialog);
    // The check waits one more turn of the loop so that a button the handler pressed can end the
    // dialog first; EndIfStillOpen then finds it ended and leaves it.
    if (gUnattended) QTimer::singleShot(0, [dialog]() { EndIfStillOpen(dialog); });
  });
}

void OnNextDialog(std::function<void(WindowHandle dialog)> handler) {
  gHandlers.push_back(std::move(handler));
}

int ClearDialogHandlers() {
  // The result counts the handlers that were never used.
  int n = int(gHandlers.size());
  gHandlers.clear();
  return n;
}

int DialogsEndedByDriver() { return gEndedByDriver; }

int TakeDialogsEndedByDriver() {
  int n = gEndedByDriver;
  gEndedByDriver = 0;
  return n;
}

bool PressButton(WindowHandle dialog, int id) {
  auto* b = dynamic_cast<QAbstractButton*>(ControlWidget(dialog, id));
  // A missing, non-button or disabled control is not clicked; click() emits the same signals as a
  // user's click.
  if (!b || !b->isEnabled()) return false;
  b->click();
  return true;
}

bool IsControlVisible(WindowHandle dialog, int id) {
  QWidget* w = ControlWidget(dialog, id);
  // isHidden rather than isVisible, so a control counts as visible before its dialog is shown, as
  // long as it is not hidden itself.
  return w && !w->isHidden();
}

bool IsControlEnabled(WindowHandle dialog, int id) {
  QWidget* w = ControlWidget(dialog, id);
  return w && w->isEnabled();
}

bool TypeText(WindowHandle dialog, int id, const std::string& text) {
  QWidget* w = ControlWidget(dialog, id);
  if (!w || !w->isEnabled()) return false;
  // Focus is set first so the key events reach the control the way typing would.
  w->setFocus(Qt::OtherFocusReason);
  for (char c : text) {
    QString s(QChar(char16_t(static_cast<unsigned char>(c))));
    // '\n' is sent as Return and '\b' as Backspace with character 8; any other character uses its
    // upper-case code as the key and itself as the text, so 'a' gives key 'A' with text "a".
    int key = c == '\n' ? Qt::Key_Return : c == '\b' ? Qt::Key_Backspace : int(QChar(s[0]).toUpper().unicode());
    SendKey(w, key, Qt::NoModifier, c == '\b' ? QString(QChar(8)) : s);
  }
  return true;
}

bool PressKey(WindowHandle dialog, int id, int key, std::uint8_t modifiers) {
  // With id 0, keys go to the focused widget when it lies inside the dialog, and otherwise to the
  // dialog's own widget.
  QWidget* w = id ? ControlWidget(dialog, id) : nullptr;
  if (!w) {
    WindowRecord* rec = FindRecord(dialog);
    if (!rec) return false;
    w = QApplication::focusWidget();
    if (!w || !rec->widget || !rec->widget->isAncestorOf(w)) w = rec->widget;
  }
  if (!w) return false;
  int qtKey = QtKeyFromCode(key);
  // A key with no Qt equivalent is refused.
  if (!qtKey) return false;
  QString text;
  // Escape and Return carry their characters, plain letters are lower case unless Shift is held
  // ('S' alone gives "s"), Ctrl plus a letter gives its control character (Ctrl+C gives 3), and
  // any other key carries no text.
  if (key == KEY_ESCAPE) text = QString(QChar(27));
  else if (key == KEY_RETURN) text = QString(QChar(13));
  else if (key >= 'A' && key <= 'Z' && !(modifiers & (ACCEL_CONTROL | ACCEL_ALT)))
    text = QString(QChar(char16_t((modifiers & ACCEL_SHIFT) ? key : key + 32)));
  else if (key >= 'A' && key <= 'Z' && (modifiers & ACCEL_CONTROL))
    text = QString(QChar(char16_t(key - 'A' + 1)));
  SendKey(w, qtKey, QtModifiers(modifiers), text);
  return true;
}

namespace {
// A left-button press and release (and, for a double click, the second press) on a list item,
// as the mouse gives them.
void ClickListRow(ListControl* l, int index, bool twice) {
  // Scrolling first puts the item's rectangle inside the viewport, so the click lands on the item.
  l->scrollToItem(l->item(index));
  QPoint at = l->visualItemRect(l->item(index)).center();
  QWidget* port = l->viewport();
  QPointF local(at), global(port->mapToGlobal(at));
  auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
    QMouseEvent e(type, local, global, Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(port, &e);
  };
  // Mouse events go to the viewport, where item views take their mouse input.
  send(QEvent::MouseButtonPress, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, Qt::NoButton);
  if (twice) {
    // A double click repeats the sequence with a double-click event in place of the second press.
    send(QEvent::MouseButtonDblClick, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
  }
}
}  // namespace

bool SelectListItem(WindowHandle dialog, int id, int index) {
  QWidget* w = ControlWidget(dialog, id);
  if (auto* l = dynamic_cast<ListControl*>(w)) {
    if (index < 0 || index >= l->count() || !l->isEnabled()) return false;
    // A multiple-selection list is changed directly: the item is toggled and made current while
    // `quiet` is set, then one currentRowChanged is emitted as the notice.
    if (l->selectionMode() == QAbstractItemView::MultiSelection) {
      // A click on a multiple-selection list toggles the item and makes it current.
      l->quiet = true;
      l->item(index)->setSelected(!l->item(index)->isSelected());
      l->setCurrentRow(index, QItemSelectionModel::NoUpdate);
      l->quiet = false;
      emit l->currentRowChanged(index);
      return true;
    }
    // Other lists get a real mouse click, so selection and notices come from the list's own
    // handling.
    ClickListRow(l, index, false);  // as the user clicks it
    return true;
  }
  if (auto* c = dynamic_cast<ComboControl*>(w)) {
    if (index < 0 || index >= c->count()) return false;
    // activated is emitted by hand because a programmatic index change does not emit it.
    c->setCurrentIndex(index);
    emit c->activated(index);
    return true;
  }
  return false;
}

bool DoubleClickListItem(WindowHandle dialog, int id, int index) {
  auto* l = dynamic_cast<ListControl*>(ControlWidget(dialog, id));
  // The same checks as SelectListItem: a list control, an index in range, and the list enabled.
  if (!l || index < 0 || index >= l->count() || !l->isEnabled()) return false;
  ClickListRow(l, index, true);
  return true;
}

std::string SelectedText(WindowHandle dialog, int id) {
  QWidget* w = ControlWidget(dialog, id);
  if (auto* l = dynamic_cast<EditLineControl*>(w)) return l->selectedText().toLatin1().toStdString();
  if (auto* t = dynamic_cast<EditTextControl*>(w)) {
    QString s = t->textCursor().selectedText();
    // The text cursor gives paragraph breaks as U+2029; they are turned into CR LF.
    s.replace(QChar(0x2029), QStringLiteral("\r\n"));
    return s.toLatin1().toStdString();
  }
  return {};
}

void SetTestAccelerators(WindowHandle window, std::uint32_t accelerators) {
  SetLoopAccelerators(window, accelerators);
}

bool SendKeyToWindow(WindowHandle window, int key, std::uint8_t modifiers) {
  WindowRecord* rec = FindRecord(window);
  if (!rec) return false;
  // A plain window takes keys in its client area; other windows take them in their widget.
  QWidget* w = rec->kind == WindowKind::Window ? rec->client.data() : rec->widget.data();
  int qtKey = QtKeyFromCode(key);
  if (!w || !qtKey) return false;
  QString text;
  // The same text rules as PressKey, with Backspace and plain digits added; Ctrl plus a letter
  // carries no text here.
  if (key == KEY_ESCAPE) text = QString(QChar(27));
  else if (key == KEY_RETURN) text = QString(QChar(13));
  else if (key == KEY_BACK) text = QString(QChar(8));
  else if (key >= 'A' && key <= 'Z' && !(modifiers & (ACCEL_CONTROL | ACCEL_ALT)))
    text = QString(QChar(char16_t((modifiers & ACCEL_SHIFT) ? key : key + 32)));
  else if (key >= '0' && key <= '9' && !(modifiers & (ACCEL_CONTROL | ACCEL_ALT)))
    text = QString(QChar(char16_t(key)));
  SendKey(w, qtKey, QtModifiers(modifiers), text);
  return true;
}

bool ClickWindow(WindowHandle window, int x, int y, bool right, bool dbl) {
  WindowRecord* rec = FindRecord(window);
  QWidget* w = rec ? rec->client.data() : nullptr;
  if (!w) return false;
  Qt::MouseButton b = right ? Qt::RightButton : Qt::LeftButton;
  QPointF local(x, y);
  QPointF global = w->mapToGlobal(local.toPoint());
  QMouseEvent press(QEvent::MouseButtonPress, local, global, b, b, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, local, global, b, Qt::NoButton, Qt::NoModifier);
  // Each event may destroy the window, so the record is checked again before each later event is
  // sent.
  if (FindRecord(window)) QApplication::sendEvent(w, &release);
  if (dbl && FindRecord(window)) {
    // A double click adds a double-click event and a second release after the first click.
    QMouseEvent d(QEvent::MouseButtonDblClick, local, global, b, b, Qt::NoModifier);
    QApplication::sendEvent(w, &d);
    QMouseEvent r2(QEvent::MouseButtonRelease, local, global, b, Qt::NoButton, Qt::NoModifier);
    if (FindRecord(window)) QApplication::sendEvent(w, &r2);
  }
  return true;
}

std::uint32_t WindowPixel(WindowHandle window, int x, int y) {
  WindowRecord* rec = FindRecord(window);
  // A point outside the client area gives 0xFFFFFFFF, as does a missing record.
  if (!rec || x < 0 || y < 0 || x >= rec->clientWidth || y >= rec->clientHeight) return 0xFFFFFFFFu;
  BitmapInfo bi;
  std::span<std::uint32_t> px = DeviceBitmapPixels(rec->bitmap);
  // An empty bitmap, or a point outside the bitmap even when it lies inside the client area, also
  // gives 0xFFFFFFFF.
  if (px.empty() || !GetDeviceBitmapInfo(rec->bitmap, &bi) || x >= bi.width || y >= bi.height)
    return 0xFFFFFFFFu;
  // Rows are bi.width pixels apart, so (2, 1) in a bitmap 100 wide reads index 102; the mask drops
  // the top byte.
  return px[std::size_t(y) * std::size_t(bi.width) + std::size_t(x)] & 0x00FFFFFFu;
}

std::uint32_t ControlPixel(WindowHandle dialog, int id, int x, int y) {
  QWidget* w = ControlWidget(dialog, id);
  if (!w) return 0xFFFFFFFFu;
  // grab() renders the control as it draws itself, owner-drawn content included.
  QImage img = w->grab().toImage();
  if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) return 0xFFFFFFFFu;
  return img.pixel(x, y) & 0x00FFFFFFu;
}

std::string ClipboardText() {
  return QApplication::clipboard()->text().toLatin1().toStdString();
}

void SetClipboardTextForTest(const std::string& text) {
  QApplication::clipboard()->setText(QString::fromLatin1(text.c_str()));
}

std::vector<std::string> DialogLayoutFaults(WindowHandle dialog) {
  std::vector<std::string> faults;
  WindowRecord* dlg = FindRecord(dialog);
  // An unknown dialog is reported as a single fault.
  if (!dlg) return {"no such dialog"};
  std::vector<QWidget*> shown;
  for (WindowHandle c : dlg->controls) {
    WindowRecord* rec = FindRecord(c);
    QWidget* w = rec ? rec->widget.data() : nullptr;
    // Hidden controls are skipped entirely, both for the fit checks and for the overlap check.
    if (!w || w->isHidden()) continue;
    QFontMetrics fm(w->font());
    QString label;
    if (auto* b = dynamic_cast<QAbstractButton*>(w)) label = b->text();
    if (auto* l = dynamic_cast<QLabel*>(w)) label = l->text();
    // Every '&' is removed before measuring, so "&&" also disappears from the label.
    label.remove(QLatin1Char('&'));
    const std::string name = "control " + std::to_string(rec->controlId) + " \"" + label.toStdString() + "\"";
    if (dynamic_cast<QLabel*>(w) && !label.isEmpty()) {
      // The label is wrapped at the control's width inside a box 10000 pixels high; it is a fault
      // when the wrapped text is wider or taller than the control.
      QRect need = fm.boundingRect(QRect(0, 0, w->width(), 10000), Qt::TextWordWrap, label);
      if (need.width() > w->width() || need.height() > w->height())
        faults.push_back(name + ": text needs " + std::to_string(need.width()) + "x" +
                         std::to_string(need.height()) + ", has " + std::to_string(w->width()) + "x" +
                         std::to_string(w->height()));
    } else if (dynamic_cast<QPushButton*>(w) && !label.isEmpty()) {
      // A push button needs the text's width plus 6 pixels.
      if (fm.horizontalAdvance(label) + 6 > w->width())
        faults.push_back(name + ": button text is wider than the button");
    } else if (dynamic_cast<QAbstractButton*>(w) && !label.isEmpty()) {
      // Other buttons, such as check boxes and radio buttons, are measured by their size hint,
      // which includes the indicator.
      if (w->sizeHint().width() > w->width())
        faults.push_back(name + ": needs " + std::to_string(w->sizeHint().width()) + " pixels, has " +
                         std::to_string(w->width()));
    } else if (auto* combo = dynamic_cast<QComboBox*>(w)) {
      // A closed combo box is a fault only when it is taller than its one-line size hint.
      if (combo->height() > combo->sizeHint().height())
        faults.push_back(name + ": closed combo box is " + std::to_string(combo->height()) +
                         " pixels high, one line is " + std::to_string(combo->sizeHint().height()));
    }
    // Group boxes and controls one pixel or less across are left out; every other control is
    // tested against each earlier one, so each overlapping pair is reported once, under the later
    // control.
    if (!dynamic_cast<QGroupBox*>(w) && w->width() > 1 && w->height() > 1) {
      for (QWidget* other : shown)
        if (other->geometry().intersects(w->geometry()))
          faults.push_back(name + " overlaps control " + std::to_string(GetControlId(HandleOfWidget(other))));
      shown.push_back(w);
    }
  }
  return faults;
}

bool DropFileOnWindow(WindowHandle window, const std::string& path) {
  WindowRecord* rec = FindRecord(window);
  // Only a top-level window takes a drop.
  if (!rec || !rec->widget || !rec->widget->isWindow()) return false;
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
  QPointF at(rec->widget->width() / 2.0, rec->widget->height() / 2.0);
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(rec->widget, &enter);
  // The drop is sent only after the enter event is accepted, as a real drag would be refused
  // otherwise.
  if (!enter.isAccepted()) return false;
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(rec->widget, &drop);
  return drop.isAccepted();
}

void SetClipboardDataForTest(const std::string& mimeType, const std::vector<std::uint8_t>& bytes) {
  // The clipboard takes ownership of the heap QMimeData passed to setMimeData.
  auto* data = new QMimeData;
  data->setData(QString::fromLatin1(mimeType.c_str()),
                QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
  QApplication::clipboard()->setMimeData(data);
}

std::vector<std::uint8_t> ClipboardDataForTest(const std::string& mimeType) {
  const QMimeData* data = QApplication::clipboard()->mimeData();
  if (!data) return {};
  // A type that is absent gives an empty array, and so an empty vector.
  QByteArray b = data->data(QString::fromLatin1(mimeType.c_str()));
  return std::vector<std::uint8_t>(b.begin(), b.end());
}
