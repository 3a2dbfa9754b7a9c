// Controls of dialogs: creation from control templates, the control classes, and access to
// controls by id (text, numbers, check states).
#include <algorithm>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPixmap>

#include <cstdlib>
#include <strings.h>

#include "platform/ui/app.h"
#include "platform/ui/controls.h"
#include "platform/ui/control_widgets.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/resource_files.h"

namespace {
// Set only by RegisterControlClasses and read only by ControlClassRegistered. MakeWidget builds
// "meter" and "spin" controls whether or not it is set.
bool gClassesRegistered = false;

// Latin-1 maps one byte to one character, so program strings are converted one byte at a time in
// each direction.
std::string FromQt(const QString& s) { return s.toLatin1().toStdString(); }
QString ToQt(const std::string& s) { return QString::fromLatin1(s.c_str()); }

// Multi-line edits keep lines with "\n"; the program exchanges them with "\r\n".
QString ToEditLines(const std::string& s) {
  // For example, "a\r\nb" becomes "a\nb" for the widget. A lone "\r" is left as it is.
  QString q = ToQt(s);
  q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return q;
}
std::string FromEditLines(const QString& q) {
  QString out = q;
  // Turns "a\nb" back into "a\r\nb", so the text read back counts each line break as two
  // characters, as EDIT_SETSEL expects.
  out.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  return FromQt(out);
}

// Builds the widget for the template's kind and stores the matching class procedure in ctl->proc.
// It returns nullptr for a custom class other than meter or spin, and CreateControl treats that as
// failure.
QWidget* MakeWidget(WindowRecord* ctl, QWidget* parent, const ControlTemplate& t) {
  WindowHandle h = ctl->handle;
  switch (t.kind) {
    case CTL_STATIC:
    case CTL_STATIC_CENTER:
    case CTL_STATIC_RIGHT: {
      auto* w = new StaticControl(h, parent);
      w->setTextFormat(Qt::PlainText);
      Qt::Alignment a = t.kind == CTL_STATIC ? Qt::AlignLeft : t.kind == CTL_STATIC_CENTER ? Qt::AlignHCenter : Qt::AlignRight;
      w->setAlignment(a | Qt::AlignTop);
      w->setWordWrap(true);
      w->setRawText(t.text ? t.text : "", t.style & CTLS_NOPREFIX);
      if (t.style & CTLS_BORDER) w->setFrameStyle(QFrame::Box | QFrame::Plain);
      ctl->proc = StaticProc;
      return w;
    }
    case CTL_ICON: {
      auto* w = new QLabel(parent);
      // When the named icon cannot be loaded, the label stays empty.
      IconHandle icon = LoadIconResource(t.text);
      if (icon) w->setPixmap(QPixmap::fromImage(IconPicture(icon)));
      ctl->proc = StaticProc;
      return w;
    }
    case CTL_FRAME: {
      auto* w = new QFrame(parent);
      w->setFrameStyle(QFrame::Box | QFrame::Plain);
      ctl->proc = StaticProc;
      return w;
    }
    case CTL_GROUPBOX: {
      auto* w = new QGroupBox(ToQt(t.text ? t.text : ""), parent);
      ctl->proc = StaticProc;
      return w;
    }
    case CTL_EDIT: {
      ctl->proc = EditProc;
      if (t.style & CTLS_MULTILINE) {
        auto* w = new EditTextControl(h, parent);
        w->setPlainText(ToEditLines(t.text ? t.text : ""));
        w->setVerticalScrollBarPolicy((t.style & CTLS_VSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        w->setHorizontalScrollBarPolicy((t.style & CTLS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        // With CTLS_HSCROLL, lines are not wrapped, so long lines can make the horizontal scroll
        // bar appear.
        w->setLineWrapMode((t.style & CTLS_HSCROLL) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
        w->setReadOnly(t.style & CTLS_READONLY);
        // Tab moves the focus on instead of inserting a tab character.
        w->setTabChangesFocus(true);
        if (!(t.style & CTLS_BORDER)) w->setFrameStyle(QFrame::NoFrame);
        // textChanged is also emitted when the program sets the text. The template's initial text
        // still sends no notice, because NotifyDialog drops notices until the dialog is created.
        QObject::connect(w, &QPlainTextEdit::textChanged, w, [h]() { NotifyDialog(h, NOTIFY_EDIT_CHANGE); });
        return w;
      }
      auto* w = new EditLineControl(h, parent);
      w->setText(ToQt(t.text ? t.text : ""));
      w->setReadOnly(t.style & CTLS_READONLY);
      w->setFrame(t.style & CTLS_BORDER);
      // textChanged also fires on setText, so a change made by the program notifies as well, not
      // just typing.
      QObject::connect(w, &QLineEdit::textChanged, w, [h]() { NotifyDialog(h, NOTIFY_EDIT_CHANGE); });
      return w;
    }
    case CTL_LISTBOX: {
      auto* w = new ListControl(h, parent);
      w->sorted = t.style & CTLS_SORT;
      w->setSelectionMode((t.style & CTLS_MULTISEL) ? QAbstractItemView::MultiSelection
                                                    : QAbstractItemView::SingleSelection);
      w->setVerticalScrollBarPolicy((t.style & CTLS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
      // A single-selection list notifies once the new item is both current and selected. A
      // click makes the item current before it selects it, the keyboard selects before
      // making it current: either way exactly one of the two signals sees the finished
      // selection. In a multiple-selection list every change the user makes is told (a click
      // may select or deselect).
      auto selectionChanged = [w, h]() {
        // While quiet is set, selection changes made by the program send no NOTIFY_LIST_SELCHANGE.
        if (w->quiet) return;
        QListWidgetItem* it = w->currentItem();
        if (w->selectionMode() == QAbstractItemView::MultiSelection || (it && it->isSelected()))
          NotifyDialog(h, NOTIFY_LIST_SELCHANGE);
      };
      QObject::connect(w, &QListWidget::currentRowChanged, w, selectionChanged);
      QObject::connect(w, &QListWidget::itemSelectionChanged, w, selectionChanged);
      QObject::connect(w, &QListWidget::itemDoubleClicked, w, [h](QListWidgetItem*) {
        NotifyDialog(h, NOTIFY_LIST_DBLCLK);
      });
      ctl->proc = ListProc;
      return w;
    }
    case CTL_COMBO_LIST:
    case CTL_COMBO_EDIT: {
      auto* w = new ComboControl(h, parent);
      w->sorted = t.style & CTLS_SORT;
      w->setEditable(t.kind == CTL_COMBO_EDIT);
      // Text typed into an editable combo is never added to the list as an item.
      w->setInsertPolicy(QComboBox::NoInsert);
      // activated fires only for a choice the user makes, and quiet is checked as well, so changes
      // made by the program stay silent.
      QObject::connect(w, &QComboBox::activated, w, [w, h](int) {
        if (!w->quiet) NotifyDialog(h, NOTIFY_COMBO_SELCHANGE);
      });
      // Only editable combos have a line edit. textEdited reports typing only, not text set by the
      // program.
      if (w->lineEdit())
        QObject::connect(w->lineEdit(), &QLineEdit::textEdited, w, [h](const QString&) {
          NotifyDialog(h, NOTIFY_COMBO_EDITCHANGE);
        });
      ctl->proc = ListProc;
      return w;
    }
    case CTL_PUSH:
    case CTL_DEFPUSH: {
      auto* w = new QPushButton(ToQt(t.text ? t.text : ""), parent);
      // Only CTL_DEFPUSH is made the default button. With autoDefault off, a push button that gets
      // the focus does not become the default.
      w->setAutoDefault(false);
      w->setDefault(t.kind == CTL_DEFPUSH);
      QObject::connect(w, &QPushButton::clicked, w, [h]() { NotifyDialog(h, NOTIFY_CLICKED); });
      ctl->proc = ButtonProc;
      return w;
    }
    case CTL_OWNERDRAW: {
      auto* w = new OwnerDrawButton(h, parent);
      w->setAutoDefault(false);
      QObject::connect(w, &QPushButton::clicked, w, [h]() { NotifyDialog(h, NOTIFY_CLICKED); });
      ctl->proc = ButtonProc;
      return w;
    }
    case CTL_CHECK:
    case CTL_AUTOCHECK:
    case CTL_3STATE:
    case CTL_AUTO3STATE: {
      bool autoToggle = t.kind == CTL_AUTOCHECK || t.kind == CTL_AUTO3STATE;
      auto* w = new CheckControl(h, parent, autoToggle);
      w->setText(ToQt(t.text ? t.text : ""));
      w->setTristate(t.kind == CTL_3STATE || t.kind == CTL_AUTO3STATE);
      QObject::connect(w, &QCheckBox::clicked, w, [h]() { NotifyDialog(h, NOTIFY_CLICKED); });
      ctl->proc = ButtonProc;
      return w;
    }
    case CTL_RADIO:
    case CTL_AUTORADIO: {
      auto* w = new RadioControl(h, parent, t.kind == CTL_AUTORADIO);
      w->setText(ToQt(t.text ? t.text : ""));
      QObject::connect(w, &QRadioButton::clicked, w, [h]() { NotifyDialog(h, NOTIFY_CLICKED); });
      ctl->proc = ButtonProc;
      return w;
    }
    case CTL_CUSTOM: {
      if (t.className && strcasecmp(t.className, "meter") == 0) {
        auto* w = new MeterControl(h, parent);
        // A meter has a frame when bit 1 of classStyle or CTLS_BORDER is set.
        w->bordered = (t.classStyle & 0x0001) || (t.style & CTLS_BORDER);
        ctl->proc = MeterProc;
        return w;
      }
      if (t.className && strcasecmp(t.className, "spin") == 0) {
        auto* w = new SpinControl(h, parent);
        ctl->proc = SpinProc;
        return w;
      }
      return nullptr;
    }
  }
  return nullptr;
}
}  // namespace

void RegisterControlClasses() { gClassesRegistered = true; }

// True only after RegisterControlClasses has run, and only for "meter" or "spin", case ignored.
bool ControlClassRegistered(const char* name) {
  return gClassesRegistered && name &&
         (strcasecmp(name, "meter") == 0 || strcasecmp(name, "spin") == 0);
}

WindowHandle CreateControl(WindowRecord* dialog, DialogWidget* parent, const ControlTemplate& t,
                           int index) {
  WindowHandle dlgHandle = dialog->handle;
  const DialogTemplate* dt = dialog->dialogTemplate;
  // The record is made before the widget so that the widget's handlers can capture its handle.
  WindowRecord* ctl = NewRecord(WindowKind::Control);
  ctl->parent = dlgHandle;
  ctl->dialog = dlgHandle;
  ctl->controlId = t.id;
  ctl->controlKind = t.kind;
  ctl->style = t.style;
  ctl->classStyle = t.classStyle;
  ctl->className = t.className ? t.className : "";
  QWidget* w = MakeWidget(ctl, parent, t);
  // If no widget can be built, the record is dropped and 0 is returned, so the dialog's control
  // list never holds a control without a widget.
  if (!w) {
    DropRecord(ctl->handle);
    return 0;
  }
  ctl->widget = w;
  TagWidget(w, ctl->handle);
  // Position and size are converted with the dialog's font units and are relative to the dialog
  // widget.
  Point pos = DialogUnitsToPixels(dt, t.x, t.y);
  Point size = DialogUnitsToPixels(dt, t.cx, t.cy);
  if (auto* combo = dynamic_cast<ComboControl*>(w)) {
    // A combo's template height is that of its open list: the closed control is one line
    // high, and the rest of the height decides how many items the list shows.
    int line = combo->sizeHint().height();
    // For example, a height of 100 px, a closed height of 22 and a font height of 14 give rows of
    // 16. The list then shows (100-22)/16 = 4 items, and the control is made 22 px high.
    int item = std::max(1, combo->fontMetrics().height() + 2);
    combo->setMaxVisibleItems(std::max(1, (size.y - line) / item));
    size.y = line;
  }
  // Each side is at least 1 pixel, so a zero-size template still produces a widget.
  w->setGeometry(pos.x, pos.y, std::max(1, size.x), std::max(1, size.y));
  // CTLS_TABSTOP gives focus by both Tab and click. Edits, lists and combos without it still take
  // the focus on a click, and every other kind never takes the focus.
  w->setFocusPolicy((t.style & CTLS_TABSTOP) ? Qt::StrongFocus
                    : (t.kind == CTL_EDIT || t.kind == CTL_LISTBOX || t.kind == CTL_COMBO_EDIT ||
                       t.kind == CTL_COMBO_LIST)
                        ? Qt::ClickFocus
                        : Qt::NoFocus);
  if (t.style & CTLS_DISABLED) w->setEnabled(false);
  if (t.style & CTLS_HIDDEN) w->hide();
  else w->show();
  // Groups of radio buttons: from a control with CTLS_GROUP (or the first control) to the
  // next one with CTLS_GROUP. The dialog is looked up again after showing (window rule 1).
  dialog = FindRecord(dlgHandle);
  // A control with CTLS_GROUP, or the first control, starts a group at its own index. Other
  // controls take the previous control's start. For example, if indices 0 and 3 have CTLS_GROUP,
  // five controls get the starts 0, 0, 0, 3, 3.
  int groupStart = index;
  if (!(t.style & CTLS_GROUP) && !dialog->controls.empty()) {
    WindowRecord* prev = FindRecord(dialog->controls.back());
    if (prev) groupStart = prev->groupStart;
  }
  ctl->groupStart = groupStart;
  // The handle is appended only after the group is worked out, so back() above is still the
  // previous control.
  dialog->controls.push_back(ctl->handle);
  return ctl->handle;
}

void NotifyDialog(WindowHandle control, int code) {
  WindowRecord* ctl = FindRecord(control);
  if (!ctl || !ctl->dialog) return;
  WindowRecord* dlg = FindRecord(ctl->dialog);
  if (!dlg || !dlg->created) return;  // no notices while the dialog is being built
  // wparam carries the control id, and lparam packs the notice code together with the control's
  // handle.
  SendWindowMessage(ctl->dialog, MSG_COMMAND, WParam(ctl->controlId), PackCommand(code, control));
}

std::string ControlText(WindowRecord* ctl) {
  QWidget* w = ctl->widget;
  if (!w) return {};
  // Static text is returned raw, "&" included, as last set, not as the label displays it.
  if (auto* s = dynamic_cast<StaticControl*>(w)) return s->rawText();
  if (auto* e = dynamic_cast<EditLineControl*>(w)) return FromQt(e->text());
  if (auto* e = dynamic_cast<EditTextControl*>(w)) return FromEditLines(e->toPlainText());
  // For a combo this is the current text: the selected item's text, or the edit field's text in an
  // editable combo.
  if (auto* c = dynamic_cast<ComboControl*>(w)) return FromQt(c->currentText());
  if (auto* b = dynamic_cast<QAbstractButton*>(w)) return FromQt(b->text());
  if (auto* g = dynamic_cast<QGroupBox*>(w)) return FromQt(g->title());
  return {};
}

void SetControlText(WindowRecord* ctl, const std::string& text) {
  QWidget* w = ctl->widget;
  if (!w) return;
  if (auto* s = dynamic_cast<StaticControl*>(w)) s->setRawText(text, ctl->style & CTLS_NOPREFIX);
  else if (auto* e = dynamic_cast<EditLineControl*>(w)) e->setText(ToQt(text));
  else if (auto* e = dynamic_cast<EditTextControl*>(w)) e->setPlainText(ToEditLines(text));
  else if (auto* c = dynamic_cast<ComboControl*>(w)) {
    // A combo that cannot be edited ignores the text.
    if (c->isEditable()) c->setEditText(ToQt(text));
  } else if (auto* b = dynamic_cast<QAbstractButton*>(w)) b->setText(ToQt(text));
  else if (auto* g = dynamic_cast<QGroupBox*>(w)) g->setTitle(ToQt(text));
}

// Searches the controls in creation order and returns the first whose id matches. A duplicate id
// therefore reaches the earliest such control. The result is 0 when the handle is not a dialog or
// no control matches.
WindowHandle GetDialogItem(WindowHandle dialog, int id) {
  WindowRecord* dlg = FindRecord(dialog);
  if (!dlg || dlg->kind != WindowKind::Dialog) return 0;
  for (WindowHandle c : dlg->controls) {
    WindowRecord* ctl = FindRecord(c);
    if (ctl && ctl->controlId == id) return c;
  }
  return 0;
}

int GetControlId(WindowHandle control) {
  WindowRecord* ctl = FindRecord(control);
  return ctl && ctl->kind == WindowKind::Control ? ctl->controlId : 0;
}

MsgResult SendDialogItemMessage(WindowHandle dialog, int id, std::uint32_t message, WParam wparam,
                                LParam lparam) {
  WindowHandle c = GetDialogItem(dialog, id);
  // A missing control gives 0, which cannot be told apart from a message that returns 0.
  return c ? SendWindowMessage(c, message, wparam, lparam) : 0;
}

bool SetDialogItemText(WindowHandle dialog, int id, const std::string& text) {
  WindowRecord* ctl = FindRecord(GetDialogItem(dialog, id));
  if (!ctl) return false;
  SetControlText(ctl, text);
  return true;
}

std::string GetDialogItemText(WindowHandle dialog, int id) {
  WindowRecord* ctl = FindRecord(GetDialogItem(dialog, id));
  return ctl ? ControlText(ctl) : std::string();
}

bool SetDialogItemInt(WindowHandle dialog, int id, int value, bool isSigned) {
  // When unsigned, the value is written as its 32-bit unsigned form, so -1 becomes "4294967295".
  std::string text = isSigned ? std::to_string(value) : std::to_string(unsigned(value));
  return SetDialogItemText(dialog, id, text);
}

// Accepts optional spaces, a minus sign (signed only), one or more digits, then optional spaces.
// Anything else returns 0 and leaves *ok false. For example, signed " -12 " gives -12, while
// "12a", "" or unsigned "-1" give 0.
int GetDialogItemInt(WindowHandle dialog, int id, bool* ok, bool isSigned) {
  if (ok) *ok = false;
  if (!GetDialogItem(dialog, id)) return 0;
  std::string text = GetDialogItemText(dialog, id);
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && text[i] == '-' && isSigned) {
    negative = true;
    ++i;
  }
  std::size_t digitsStart = i;
  long long v = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    v = v * 10 + (text[i] - '0');
    // Stops as soon as the digits pass 32 bits, so long strings of digits cannot overflow v.
    if (v > 0xFFFFFFFFLL) return 0;  // does not fit: not a number
    ++i;
  }
  if (i == digitsStart) return 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i != text.size()) return 0;
  if (negative) v = -v;
  if (isSigned && (v < INT32_MIN || v > INT32_MAX)) return 0;
  if (ok) *ok = true;
  // Passes through uint32 so that unsigned values above INT32_MAX keep their bit pattern. For
  // example, "4294967295" returns -1.
  return int(std::uint32_t(v));
}

bool CheckDialogButton(WindowHandle dialog, int id, int state) {
  WindowHandle c = GetDialogItem(dialog, id);
  if (!c) return false;
  SendWindowMessage(c, BTN_SETCHECK, WParam(state), 0);
  return true;
}

int IsDialogButtonChecked(WindowHandle dialog, int id) {
  WindowHandle c = GetDialogItem(dialog, id);
  return c ? int(SendWindowMessage(c, BTN_GETCHECK, 0, 0)) : 0;
}

// Every control with an id from first to last gets BTN_SETCHECK, whatever its kind: 1 for the
// matching id, 0 for the rest. An id outside the range clears them all. The result is true
// whenever the dialog exists.
bool CheckRadioButtonInRange(WindowHandle dialog, int first, int last, int id) {
  WindowRecord* dlg = FindRecord(dialog);
  if (!dlg) return false;
  for (WindowHandle c : dlg->controls) {
    WindowRecord* ctl = FindRecord(c);
    if (ctl && ctl->controlId >= first && ctl->controlId <= last)
      SendWindowMessage(c, BTN_SETCHECK, ctl->controlId == id ? 1 : 0, 0);
  }
  return true;
}

// Static text, icon, frame and group box controls all share this procedure, which passes every
// message to DefaultWindowProc.
MsgResult StaticProc(WindowHandle window, std::uint32_t message, WParam wparam, LParam lparam) {
  return DefaultWindowProc(window, message, wparam, lparam);
}
