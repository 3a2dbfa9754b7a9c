// Edit controls. Every key that would change the text reaches the control's procedure as
// MSG_CHAR and every other key as MSG_KEYDOWN before the edit acts on it, so a subclass
// procedure can refuse typing (read-only-by-subclass) while selection and copy still work.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QTextCursor>

#include "platform/ui/app.h"
#include "platform/ui/control_widgets.h"
#include "platform/ui/controls.h"
#include "platform/ui/key_codes.h"

namespace {
// The key event being routed, so EditProc can let the Qt edit act on the real event.
QKeyEvent* gCurrentKey = nullptr;
// Paired with gCurrentKey, so that only the control receiving the key uses the real event. A
// procedure sending MSG_CHAR to another edit gets the emulated action.
WindowHandle gCurrentKeyControl = 0;

// MSG_CHAR codes given to editing commands that type no character. ActOnChar maps each back to its
// action.
constexpr int kCharDelete = 127;
constexpr int kCharPaste = 22;
constexpr int kCharCut = 24;
constexpr int kCharUndo = 26;
constexpr int kCharRedo = 25;

// The MSG_CHAR code of a key that changes text; -1 for keys that do not.
int EditingChar(QKeyEvent* e, bool multiLine) {
  // Shortcuts are tested first, so a paste combination yields kCharPaste and not the letter it
  // contains.
  if (e->matches(QKeySequence::Paste)) return kCharPaste;
  if (e->matches(QKeySequence::Cut)) return kCharCut;
  if (e->matches(QKeySequence::Undo)) return kCharUndo;
  if (e->matches(QKeySequence::Redo)) return kCharRedo;
  if (e->matches(QKeySequence::Delete) || e->key() == Qt::Key_Delete) return kCharDelete;
  if (e->matches(QKeySequence::DeleteEndOfWord) || e->matches(QKeySequence::DeleteStartOfWord) ||
      e->matches(QKeySequence::DeleteEndOfLine) || e->matches(QKeySequence::DeleteCompleteLine))
    return kCharDelete;
  if (e->key() == Qt::Key_Backspace) return 8;
  // Enter types a line break only in a multi-line edit. In a one-line edit it is left to the
  // dialog.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return multiLine ? 13 : -1;
  if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Tab) return -1;
  return CharOfKeyEvent(e);
}

// Keys with no MSG_CHAR, which the widget may always act on.
bool IsOwnKey(QKeyEvent* e) {
  // Keys the edit handles without changing text: movement, selection, copy.
  if (e->matches(QKeySequence::Copy) || e->matches(QKeySequence::SelectAll)) return true;
  switch (e->key()) {
    case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down:
    case Qt::Key_Home: case Qt::Key_End: case Qt::Key_PageUp: case Qt::Key_PageDown:
      return true;
    default:
      return false;
  }
}

// Positions in a multi-line edit as the program counts them: each line break is the two
// characters "\r\n" (the widget keeps one "\n").
int InnerPosition(const QString& text, int outer) {
  // For "ab\ncd" and outer 4, a counts 1, b counts 2 and the break counts 4, so inner is 3, just
  // before 'c'. Outer 3, inside "\r\n", also lands at 3. The result never passes the text's end.
  int inner = 0;
  for (int seen = 0; inner < text.size() && seen < outer; ++inner) seen += text[inner] == '\n' ? 2 : 1;
  return inner;
}
int OuterPosition(const QString& text, int inner) {
  // OuterPosition("ab\ncd", 3) gives 1+1+2 = 4, the inverse of the example above.
  int outer = 0;
  for (int i = 0; i < inner && i < text.size(); ++i) outer += text[i] == '\n' ? 2 : 1;
  return outer;
}

QWidget* EditWidget(WindowHandle h) {
  WindowRecord* rec = FindRecord(h);
  return rec ? rec->widget.data() : nullptr;
}

// Calls the base key handler, so Qt acts on the real event without entering RouteEditKey again.
void ActOnEvent(QWidget* w, QKeyEvent* e) {
  if (auto* l = dynamic_cast<EditLineControl*>(w)) l->baseKeyPress(e);
  else if (auto* t = dynamic_cast<EditTextControl*>(w)) t->baseKeyPress(e);
}

// A character sent without a key event (by the program or a test): do what typing it does.
void ActOnChar(WindowRecord* rec, QWidget* w, int ch) {
  // CTLS_UPPERCASE is applied here because emulated characters bypass the widget's own handling.
  bool upper = rec->style & CTLS_UPPERCASE;
  QString text = QString(QChar(char16_t(ch)));
  if (upper) text = text.toUpper();
  if (auto* l = dynamic_cast<EditLineControl*>(w)) {
    if (l->isReadOnly()) return;
    switch (ch) {
      case 8: l->backspace(); return;
      case kCharDelete: l->del(); return;
      case kCharPaste: l->paste(); return;
      case kCharCut: l->cut(); return;
      case kCharUndo: l->undo(); return;
      case kCharRedo: l->redo(); return;
      // Enter does nothing in a one-line edit.
      case 13: return;
      default:
        if (ch >= 32) l->insert(text);
    }
  } else if (auto* t = dynamic_cast<EditTextControl*>(w)) {
    if (t->isReadOnly()) return;
    QTextCursor c = t->textCursor();
    switch (ch) {
      case 8: c.deletePreviousChar(); break;
      case kCharDelete: c.deleteChar(); break;
      case kCharPaste: t->paste(); return;
      case kCharCut: t->cut(); return;
      case kCharUndo: t->undo(); return;
      case kCharRedo: t->redo(); return;
      case 13: c.insertText(QStringLiteral("\n")); break;
      default:
        if (ch < 32) return;
        // The limit counts the widget's plain text. Typing over a selection replaces it, so it is
        // allowed even at the limit.
        if (t->limit > 0 && t->toPlainText().size() >= t->limit && !c.hasSelection()) {
          Beep();
          return;
        }
        c.insertText(text);
    }
    // Puts the edited cursor back so the caret follows the edit.
    t->setTextCursor(c);
  }
}
}  // namespace

void RouteEditKey(WindowHandle handle, QKeyEvent* e, bool multiLine) {
  // Saves the outer routing state, because a procedure may route another key while this one is
  // being handled.
  QKeyEvent* outerKey = gCurrentKey;
  WindowHandle outerControl = gCurrentKeyControl;
  gCurrentKey = e;
  gCurrentKeyControl = handle;
  // Keys are accepted by default. Only the dialog's keys are ignored below, so that they reach
  // DialogWidget::keyPressEvent.
  e->accept();
  int ch = EditingChar(e, multiLine);
  if (IsOwnKey(e)) {
    SendWindowMessage(handle, MSG_KEYDOWN, WParam(KeyCodeFromQt(e->key())), 1);
  } else if (ch >= 0) {
    // Backspace, Delete and Enter also get MSG_KEYDOWN before MSG_CHAR. The procedure handling it
    // may destroy the control, hence the check before MSG_CHAR.
    if (int code = KeyCodeFromQt(e->key()); code && (ch == 8 || ch == kCharDelete || ch == 13))
      SendWindowMessage(handle, MSG_KEYDOWN, WParam(code), 1);
    if (FindRecord(handle)) SendWindowMessage(handle, MSG_CHAR, WParam(ch), 1);  // window rule 1
  } else {
    e->ignore();  // Escape, Tab, Enter in a one-line edit: the dialog's keys
  }
  gCurrentKey = outerKey;
  gCurrentKeyControl = outerControl;
}

void EditLineControl::keyPressEvent(QKeyEvent* e) { RouteEditKey(handle_, e, false); }
void EditLineControl::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  // Notifies the dialog after Qt's own focus handling.
  NotifyDialog(handle_, NOTIFY_EDIT_SETFOCUS);
}
void EditLineControl::focusOutEvent(QFocusEvent* e) {
  QLineEdit::focusOutEvent(e);
  NotifyDialog(handle_, NOTIFY_EDIT_KILLFOCUS);
}
void EditTextControl::keyPressEvent(QKeyEvent* e) { RouteEditKey(handle_, e, true); }
void EditTextControl::focusInEvent(QFocusEvent* e) {
  QPlainTextEdit::focusInEvent(e);
  NotifyDialog(handle_, NOTIFY_EDIT_SETFOCUS);
}
void EditTextControl::focusOutEvent(QFocusEvent* e) {
  QPlainTextEdit::focusOutEvent(e);
  NotifyDialog(handle_, NOTIFY_EDIT_KILLFOCUS);
}

MsgResult EditProc(WindowHandle window, std::uint32_t message, WParam wparam, LParam lparam) {
  WindowRecord* rec = FindRecord(window);
  QWidget* w = EditWidget(window);
  if (!rec || !w) return 0;
  auto* line = dynamic_cast<EditLineControl*>(w);
  auto* text = dynamic_cast<EditTextControl*>(w);
  // True only while RouteEditKey is routing a key for this same control.
  bool ownEvent = gCurrentKey && gCurrentKeyControl == window;
  switch (message) {
    case MSG_KEYDOWN:
      // Own keys act through the real event. For editing keys MSG_KEYDOWN does nothing here, and
      // their MSG_CHAR acts.
      if (ownEvent && (IsOwnKey(gCurrentKey))) ActOnEvent(w, gCurrentKey);
      return 0;
    case MSG_CHAR:
      // The real event is used only if the code still equals what the key types, since a subclass
      // may have changed wparam. Uppercase edits and printable characters in a limited multi-line
      // edit are emulated instead, so that the style and the limit apply.
      if (ownEvent && EditingChar(gCurrentKey, text != nullptr) == int(wparam) &&
          !(rec->style & CTLS_UPPERCASE) && !(text && text->limit > 0 && int(wparam) >= 32))
        ActOnEvent(w, gCurrentKey);
      else
        ActOnChar(rec, w, int(wparam));
      return 0;
    case EDIT_SETSEL: {
      // The start travels through intptr_t, so a negative start survives. A negative start clears
      // the selection.
      int start = int(static_cast<std::intptr_t>(wparam));
      int end = int(lparam);
      if (line) {
        int len = int(line->text().size());
        if (start < 0) { line->deselect(); return 1; }
        // An end below 0 or past the text selects to the end. With "hello", (1, -1) selects
        // "ello".
        if (end < 0 || end > len) end = len;
        start = std::min(start, len);
        line->setSelection(start, end - start);
      } else if (text) {
        QTextCursor c = text->textCursor();
        QString all = text->toPlainText();
        int len = int(all.size());
        if (start < 0) { c.clearSelection(); text->setTextCursor(c); return 1; }
        // Multi-line positions use the "\r\n" counting and are converted to widget positions.
        int innerEnd = end < 0 ? len : InnerPosition(all, end);
        c.setPosition(InnerPosition(all, start));
        c.setPosition(innerEnd, QTextCursor::KeepAnchor);
        text->setTextCursor(c);
      }
      return 1;
    }
    case EDIT_GETSEL:
      if (line) {
        int s = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
        int e = line->hasSelectedText() ? line->selectionEnd() : s;
        // The end goes in the high 32 bits and the start in the low 32 bits. With no selection
        // both are the cursor. EditGetSel unpacks them.
        return MsgResult((std::uint64_t(std::uint32_t(e)) << 32) | std::uint32_t(s));
      }
      if (text) {
        QTextCursor c = text->textCursor();
        QString all = text->toPlainText();
        std::uint32_t s = std::uint32_t(OuterPosition(all, c.selectionStart()));
        std::uint32_t e = std::uint32_t(OuterPosition(all, c.selectionEnd()));
        return MsgResult((std::uint64_t(e) << 32) | s);
      }
      return 0;
    case EDIT_LIMITTEXT:
      // A one-line edit treats 0 as 32767. A multi-line edit treats 0 as no limit, since ActOnChar
      // checks limit > 0.
      if (line) line->setMaxLength(wparam ? int(wparam) : 32767);
      if (text) text->limit = int(wparam);
      return 1;
    case EDIT_REPLACESEL: {
      // lparam carries a pointer to a NUL-terminated Latin-1 string.
      QString s = QString::fromLatin1(reinterpret_cast<const char*>(lparam));
      if (line) line->insert(s);
      if (text) text->insertPlainText(s);
      return 1;
    }
    case EDIT_SETREADONLY:
      if (line) line->setReadOnly(wparam != 0);
      if (text) text->setReadOnly(wparam != 0);
      return 1;
    case EDIT_COPY:
      if (line) line->copy();
      if (text) text->copy();
      return 1;
    default:
      return DefaultWindowProc(window, message, wparam, lparam);
  }
}

void EditSetSel(WindowHandle control, int start, int end) {
  // Cast through intptr_t so that a negative start reaches EditProc as negative.
  SendWindowMessage(control, EDIT_SETSEL, WParam(std::intptr_t(start)), LParam(end));
}

void EditGetSel(WindowHandle control, int* start, int* end) {
  auto r = std::uint64_t(SendWindowMessage(control, EDIT_GETSEL, 0, 0));
  if (start) *start = int(std::uint32_t(r));
  if (end) *end = int(std::uint32_t(r >> 32));
}
