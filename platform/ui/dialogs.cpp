// Running dialogs: modal and modeless dialogs made from templates, their window and its
// key handling (Enter, Escape, close box), and the notice the test driver gets when one opens.
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QAbstractButton>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPointer>
#include <QScreen>

#include <cctype>
#include <map>

#include "platform/ui/app.h"
#include "platform/ui/control_widgets.h"
#include "platform/ui/window_records.h"

QFont DialogFont(const DialogTemplate* dialog);  // dialog_templates.cpp
void NotifyDialogOpened(WindowHandle dialog);      // test_driver.cpp

namespace {
// Maps each running modal dialog to its nested loop, so that EndDialog can make RunDialogBox
// return.
std::map<WindowHandle, QEventLoop*> gModalLoops;
// Modal dialogs in the order they opened. A dialog opened from inside another's loop comes later.
std::vector<WindowHandle> gModalStack;

// The handle of the push button that has focus inside this dialog, or 0. Enter uses it so that the
// focused button wins over the default one.
WindowHandle PushButtonFocus(DialogWidget* d) {
  QWidget* f = QApplication::focusWidget();
  if (!f || !d->isAncestorOf(f)) return 0;
  WindowRecord* rec = FindRecord(HandleOfWidget(f));
  if (rec && rec->kind == WindowKind::Control &&
      (rec->controlKind == CTL_PUSH || rec->controlKind == CTL_DEFPUSH))
    return rec->handle;
  return 0;
}

// A plain letter or digit pressed while the focus is not in a text field presses the visible,
// enabled button whose mnemonic it is ("N" for "&NO"), as Alt with the letter does.
bool PressMnemonicButton(DialogWidget* d, QKeyEvent* e) {
  // Only Shift and keypad may be held. Ctrl and Alt combinations are handled in keyPressEvent.
  if (e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) return false;
  const QString text = e->text();
  if (text.size() != 1 || !text[0].isLetterOrNumber()) return false;
  QWidget* f = QApplication::focusWidget();
  if (f && (f->inherits("QLineEdit") || f->inherits("QPlainTextEdit") || f->inherits("QTextEdit") ||
            f->inherits("QComboBox") || f->inherits("QAbstractItemView")))
    return false;
  for (QAbstractButton* b : d->findChildren<QAbstractButton*>()) {
    if (!b->isVisible() || !b->isEnabled()) continue;
    const QString label = b->text();
    int amp = label.indexOf(QLatin1Char('&'));
    // Skips "&&" escapes. In "Save && &Quit" the first '&' at 5 is doubled, so the search resumes
    // at 7, finds 8, and the mnemonic is 'Q'.
    while (amp >= 0 && amp + 1 < label.size() && label[amp + 1] == QLatin1Char('&'))
      amp = label.indexOf(QLatin1Char('&'), amp + 2);
    // Buttons are tried in findChildren order, and the first match is pressed.
    if (amp >= 0 && amp + 1 < label.size() && label[amp + 1].toLower() == text[0].toLower()) {
      b->setFocus(Qt::ShortcutFocusReason);
      b->click();
      return true;
    }
  }
  return false;
}

// The first CTL_DEFPUSH control in template order that is not explicitly hidden and is enabled, or
// 0.
WindowHandle DefaultButton(WindowRecord* dlg) {
  for (WindowHandle c : dlg->controls) {
    WindowRecord* rec = FindRecord(c);
    if (rec && rec->controlKind == CTL_DEFPUSH && rec->widget && !rec->widget->isHidden() &&
        rec->widget->isEnabled())
      return c;
  }
  return 0;
}

// The character a label marks with "&" (0 when none; "&&" is a plain "&").
char LabelMnemonic(const std::string& text) {
  // For "A&&B&c" the pair at 1 is stepped over and 'c' is returned. For "x&&" the result is 0.
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] != '&') return text[i + 1];
    ++i;
  }
  return 0;
}

// Alt with a label's mnemonic moves the focus to the first control after the label that can
// take it (the box the label names). False when no visible, enabled label has it.
bool FocusByLabelMnemonic(WindowRecord* dlg, int key) {
  // Keys above 0xFF cannot equal a one-byte mnemonic. Both sides are upper-cased, so the match
  // ignores case.
  if (key > 0xFF) return false;
  const char wanted = static_cast<char>(std::toupper(key));
  for (std::size_t i = 0; i < dlg->controls.size(); ++i) {
    WindowRecord* label = FindRecord(dlg->controls[i]);
    // Control kinds up to CTL_STATIC_RIGHT are treated as labels. CTLS_NOPREFIX labels have no
    // mnemonic.
    if (!label || !label->widget || label->controlKind > CTL_STATIC_RIGHT || (label->style & CTLS_NOPREFIX)) continue;
    auto* s = dynamic_cast<StaticControl*>(label->widget.data());
    if (!s || !s->isVisible() || !s->isEnabled()) continue;
    if (std::toupper(static_cast<unsigned char>(LabelMnemonic(s->rawText()))) != wanted) continue;
    // Looks at the controls after the label in template order and skips other labels and controls
    // that cannot take focus. If none qualifies, the next label with the same mnemonic is tried.
    for (std::size_t j = i + 1; j < dlg->controls.size(); ++j) {
      WindowRecord* next = FindRecord(dlg->controls[j]);
      if (!next || !next->widget || next->controlKind <= CTL_STATIC_RIGHT) continue;
      if (!next->widget->isVisible() || !next->widget->isEnabled() || next->widget->focusPolicy() == Qt::NoFocus)
        continue;
      next->widget->setFocus(Qt::ShortcutFocusReason);
      return true;
    }
  }
  return false;
}

void SendCommandFrom(WindowHandle dialog, int id, WindowHandle control) {
  // The control may be 0, for example when the dialog has no ID_CANCEL button.
  SendWindowMessage(dialog, MSG_COMMAND, WParam(id), PackCommand(NOTIFY_CLICKED, control));
}

// Builds the dialog window and its controls, sends MSG_INITDIALOG. nullptr on failure.
WindowRecord* BuildDialog(const DialogTemplate* t, WindowHandle owner, WindowProc procedure,
                          LParam initParam) {
  // Checks run before any record exists, so a failure leaves nothing to destroy.
  if (!t || !AppInitialized()) return nullptr;
  for (const ControlTemplate& c : t->controls)
    if (c.kind == CTL_CUSTOM && !ControlClassRegistered(c.className)) return nullptr;
  WindowRecord* ownerRec = FindRecord(owner);
  WindowRecord* rec = NewRecord(WindowKind::Dialog);
  rec->className = "dialog";
  rec->proc = procedure;
  rec->parent = ownerRec ? owner : 0;
  rec->dialogTemplate = t;
  // No Qt parent: disabling the owner must not disable its dialogs (see ShowOwned).
  auto* d = new DialogWidget(rec->handle, nullptr);
  rec->widget = d;
  rec->client = d;
  TagWidget(d, rec->handle);
  d->setFont(DialogFont(t));
  d->setWindowTitle(QString::fromLatin1(t->caption ? t->caption : ""));
  // The template's cx and cy are in dialog units of the template's own font. The size is held at
  // no less than 1x1.
  Point size = DialogUnitsToPixels(t, t->cx, t->cy);
  d->setFixedSize(std::max(1, size.x), std::max(1, size.y));
  // Position: relative to the owner's client area, or centred.
  Point pos = DialogUnitsToPixels(t, t->x, t->y);
  QPoint at;
  // Centres the dialog when DLGS_CENTER is set or there is no owner. It centres on the owner's
  // frame, else the primary screen, else a 1024x768 area. The template's x and y are then unused.
  if ((t->style & DLGS_CENTER) || !ownerRec) {
    QRect area = ownerRec && ownerRec->widget ? ownerRec->widget->window()->frameGeometry()
                 : QApplication::primaryScreen() ? QApplication::primaryScreen()->availableGeometry()
                                                 : QRect(0, 0, 1024, 768);
    at = area.center() - QPoint(size.x / 2, size.y / 2);
  } else {
    // Otherwise x and y are offsets from the owner's client area, or from the owner's widget when
    // it has no client.
    QWidget* base = ownerRec->client ? ownerRec->client.data() : ownerRec->widget.data();
    at = base->mapToGlobal(QPoint(pos.x, pos.y));
  }
  d->move(at);
  // Gives the dialog a picture of its own size and marks all of it invalid, to be erased, so the
  // first paint covers it whole.
  ResizePicture(rec, size.x, size.y);
  rec->invalid = Rect{0, 0, size.x, size.y};
  rec->erase = true;
  WindowHandle handle = rec->handle;
  int index = 0;
  // Each control adds a record and shows a widget (window rule 1).
  for (const ControlTemplate& c : t->controls) CreateControl(FindRecord(handle), d, c, index++);
  // Looked up again, because creating control records can make earlier record pointers stale.
  rec = FindRecord(handle);
  rec->created = true;
  // With no procedure the dialog behaves as if MSG_INITDIALOG returned 1, so the first tab stop
  // gets focus.
  MsgResult focusDefault = procedure ? procedure(handle, MSG_INITDIALOG, 0, initParam) : 1;
  rec = FindRecord(handle);  // window rule 1
  // The procedure may have destroyed the dialog during MSG_INITDIALOG.
  if (!rec) return nullptr;
  if (focusDefault) {
    // A return of 0 means the procedure set focus itself. Otherwise focus goes to the first shown,
    // enabled CTLS_TABSTOP control.
    for (WindowHandle c : rec->controls) {
      WindowRecord* crec = FindRecord(c);
      if (crec && crec->widget && !crec->widget->isHidden() && crec->widget->isEnabled() &&
          (crec->style & CTLS_TABSTOP)) {
        crec->widget->setFocus(Qt::TabFocusReason);
        break;
      }
    }
  }
  return rec;
}
}  // namespace

DialogWidget::DialogWidget(WindowHandle handle, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), handle_(handle) {
  // Dialogs start modeless. RunDialogBox sets application modality itself.
  setModal(false);
}

// Qt's reject path does not close the dialog. It becomes an ID_CANCEL command, and the procedure
// decides what happens.
void DialogWidget::reject() {
  WindowRecord* dlg = FindRecord(handle_);
  if (!dlg) return;
  SendCommandFrom(handle_, ID_CANCEL, GetDialogItem(handle_, ID_CANCEL));
}

void DialogWidget::keyPressEvent(QKeyEvent* e) {
  WindowRecord* dlg = FindRecord(handle_);
  if (!dlg) return;
  // Alt without Ctrl first tries the labels' mnemonics. Other Ctrl or Alt combinations go to
  // QDialog.
  if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
    if (!(e->modifiers() & Qt::ControlModifier) && FocusByLabelMnemonic(dlg, e->key())) return;
    QDialog::keyPressEvent(e);
    return;
  }
  switch (e->key()) {
    case Qt::Key_Escape:
      SendCommandFrom(handle_, ID_CANCEL, GetDialogItem(handle_, ID_CANCEL));
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      // Enter picks the focused push button, then the default button, then ID_OK with control 0.
      WindowHandle b = PushButtonFocus(this);
      if (!b) b = DefaultButton(dlg);
      int id = b ? GetControlId(b) : ID_OK;
      SendCommandFrom(handle_, id, b);
      return;
    }
    default:
      if (PressMnemonicButton(this, e)) return;
      QDialog::keyPressEvent(e);
  }
}

void DialogWidget::closeEvent(QCloseEvent* e) {
  // The procedure decides: MSG_SYSCOMMAND SC_CLOSE, then MSG_CLOSE, then Cancel.
  e->ignore();
  if (FindRecord(handle_)) SendWindowMessage(handle_, MSG_SYSCOMMAND, SC_CLOSE, 0);
}

void DialogWidget::paintEvent(QPaintEvent* e) {
  WindowRecord* rec = FindRecord(handle_);
  if (!rec) return;
  // Painting can run the procedure (MSG_PAINT), which may destroy the dialog, so the record is
  // looked up again.
  EnsurePainted(rec);
  if ((rec = FindRecord(handle_))) PaintPictureTo(rec, this, e->rect());  // window rule 1
}

int RunDialogBox(const DialogTemplate* dialog, WindowHandle owner, WindowProc procedure,
                 LParam initParam) {
  // Read before building, so that an owner that was already disabled is not enabled afterwards.
  bool ownerWasEnabled = IsWindowEnabledNow(owner);
  WindowRecord* rec = BuildDialog(dialog, owner, procedure, initParam);
  if (!rec) return -1;
  WindowHandle handle = rec->handle;
  rec->modal = true;
  // The dialog is never shown and the owner is never disabled. The result set by EndDialog is
  // returned at once.
  if (rec->ended) {  // EndDialog during MSG_INITDIALOG
    int result = rec->result;
    DestroyAppWindow(handle);
    return result;
  }
  if (owner && ownerWasEnabled) EnableAppWindow(owner, false);
  auto* d = static_cast<DialogWidget*>(rec->widget.data());
  // Blocks input to the other windows while the nested loop runs.
  d->setWindowModality(Qt::ApplicationModal);
  ShowOwned(d, owner);
  QEventLoop loop;
  // The loop is registered before the notice, so an EndDialog called from the notice finds it. The
  // ended check below covers an EndDialog made before exec starts.
  gModalLoops[handle] = &loop;
  gModalStack.push_back(handle);
  NotifyDialogOpened(handle);
  rec = FindRecord(handle);  // window rule 1
  if (rec && !rec->ended) loop.exec(QEventLoop::DialogExec);
  gModalLoops.erase(handle);
  // Removed by value, since dialogs opened and closed inside this loop may have changed the stack.
  gModalStack.erase(std::remove(gModalStack.begin(), gModalStack.end(), handle), gModalStack.end());
  rec = FindRecord(handle);  // window rule 1: the loop ran every procedure
  // -1 when the dialog was destroyed inside the loop without the loop reading its result.
  int result = rec ? rec->result : -1;
  if (rec) DestroyAppWindow(handle);
  // The owner is enabled and activated only if it was enabled before, which also keeps nested
  // modal owners disabled.
  if (owner && ownerWasEnabled) {
    EnableAppWindow(owner, true);
    SetActiveAppWindow(owner);
  }
  return result;
}

int RunDialogByName(const char* name, WindowHandle owner, WindowProc procedure, LParam initParam) {
  return RunDialogBox(FindDialogTemplate(name), owner, procedure, initParam);
}

int RunDialogByNumber(int number, WindowHandle owner, WindowProc procedure, LParam initParam) {
  return RunDialogBox(FindDialogTemplateByNumber(number), owner, procedure, initParam);
}

bool EndDialog(WindowHandle dialog, int result) {
  WindowRecord* rec = FindRecord(dialog);
  // Fails for a missing record, for a window that is not a dialog, and for a second call. For a
  // modeless dialog it only records the result and hides it, since no loop is registered.
  if (!rec || rec->kind != WindowKind::Dialog || rec->ended) return false;
  rec->ended = true;
  rec->result = result;
  if (rec->widget) rec->widget->hide();
  auto it = gModalLoops.find(dialog);
  // Makes loop.exec in RunDialogBox return. RunDialogBox then reads rec->result and destroys the
  // dialog.
  if (it != gModalLoops.end()) it->second->exit(0);
  return true;
}

WindowHandle CreateDialogBox(const DialogTemplate* dialog, WindowHandle owner,
                             WindowProc procedure, LParam initParam) {
  WindowRecord* rec = BuildDialog(dialog, owner, procedure, initParam);
  if (!rec) return 0;
  WindowHandle handle = rec->handle;
  // No loop is run and the owner stays enabled. The caller destroys the dialog with
  // DestroyAppWindow.
  ShowOwned(rec->widget, owner);
  NotifyDialogOpened(handle);
  return handle;
}

WindowHandle CreateDialogByName(const char* name, WindowHandle owner, WindowProc procedure,
                                LParam initParam) {
  return CreateDialogBox(FindDialogTemplate(name), owner, procedure, initParam);
}

bool IsDialogWindow(WindowHandle window) {
  WindowRecord* rec = FindRecord(window);
  return rec && rec->kind == WindowKind::Dialog;
}

WindowHandle CurrentModalDialog() {
  // The innermost modal dialog whose record still exists, skipping handles already destroyed.
  for (auto it = gModalStack.rbegin(); it != gModalStack.rend(); ++it)
    if (FindRecord(*it)) return *it;
  return 0;
}
