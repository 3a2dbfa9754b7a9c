// List boxes and combo boxes: the LIST_ messages on both, sorted insertion, item data.
#include <QLineEdit>

#include "platform/ui/app.h"
#include "platform/ui/control_widgets.h"
#include "platform/ui/controls.h"

namespace {
// The operations both widgets offer, so one procedure serves them.
struct ListAccess {
  // ListProc sets exactly one of these two pointers, and each method below acts on whichever
  // widget is present.
  ListControl* list = nullptr;
  ComboControl* combo = nullptr;
  bool sorted() const { return list ? list->sorted : combo->sorted; }
  int count() const { return list ? list->count() : combo->count(); }
  QString text(int i) const { return list ? list->item(i)->text() : combo->itemText(i); }
  void insert(int i, const QString& s) {
    if (list) list->insertItem(i, s);
    else combo->insertItem(i, s);
  }
  void remove(int i) {
    // takeItem only detaches the item and hands it to the caller, so it is deleted here.
    if (list) delete list->takeItem(i);
    else combo->removeItem(i);
  }
  void clear() {
    if (list) list->clear();
    else combo->clear();
  }
  // In multi-selection lists the focused row is reported whether or not it is selected; in other
  // lists the current row counts only while it is selected, so a cleared selection reads -1.
  int current() const {
    if (list && list->selectionMode() == QAbstractItemView::MultiSelection) return list->currentRow();
    if (list) {
      QListWidgetItem* it = list->currentItem();
      return it && it->isSelected() ? list->row(it) : -1;
    }
    return combo->currentIndex();
  }
  void setCurrent(int i) {
    if (list) {
      // The quiet flag brackets only this change and is reset on every path, as both branches
      // below do.
      list->quiet = true;
      if (i < 0) {
        list->clearSelection();
        // A -1 clears the current row as well as the selection, because current() in
        // multi-selection lists reports the current row even when nothing is selected.
        list->setCurrentRow(-1);
      } else {
        list->setCurrentRow(i);
        list->scrollToItem(list->item(i));
      }
      list->quiet = false;
    } else {
      combo->quiet = true;
      combo->setCurrentIndex(i);
      combo->quiet = false;
    }
  }
  void setData(int i, std::uint32_t v) {
    if (list) list->item(i)->setData(Qt::UserRole, v);
    else combo->setItemData(i, v);
  }
  std::uint32_t data(int i) const {
    return list ? list->item(i)->data(Qt::UserRole).toUInt() : combo->itemData(i).toUInt();
  }
};

// Case-insensitive prefix search that begins after `start` and wraps around once: with 5 items and
// start 3 it tries 4, 0, 1, 2, 3. A start outside 0..n-1, such as -1, searches from 0. A null
// prefix counts as empty and matches the first item tried.
int FindPrefix(const ListAccess& a, int start, const char* prefix) {
  QString p = QString::fromLatin1(prefix ? prefix : "");
  int n = a.count();
  if (n == 0) return -1;
  int first = (start < 0 || start >= n) ? 0 : start + 1;
  for (int k = 0; k < n; ++k) {
    int i = (first + k) % n;
    if (a.text(i).startsWith(p, Qt::CaseInsensitive)) return i;
  }
  return -1;
}

// Where a string goes in a sorted list: after every item that compares not greater
// (case ignored), so equal strings keep their order of insertion. The items are in that
// order already, so a binary search finds the place (lists of thousands fill quickly).
int SortedPosition(const ListAccess& a, const QString& s) {
  int lo = 0, hi = a.count();  // the place lies in lo..hi
  while (lo < hi) {
    int mid = lo + (hi - lo) / 2;
    // Example: for items "apple", "Bear", "bear", "cat" and s "BEAR", both equal items compare 0,
    // so lo moves past them and the new item goes to position 3, before "cat".
    if (QString::compare(a.text(mid), s, Qt::CaseInsensitive) > 0) hi = mid;
    else lo = mid + 1;
  }
  return lo;
}
}  // namespace

MsgResult ListProc(WindowHandle window, std::uint32_t message, WParam wparam, LParam lparam) {
  WindowRecord* rec = FindRecord(window);
  if (!rec || !rec->widget) return 0;
  ListAccess a;
  a.list = dynamic_cast<ListControl*>(rec->widget.data());
  a.combo = dynamic_cast<ComboControl*>(rec->widget.data());
  if (!a.list && !a.combo) return 0;
  // wparam carries an item index that may be -1, so it is cast through a signed type.
  int index = int(static_cast<std::intptr_t>(wparam));
  // validIndex is computed against the count before any change made by the message.
  bool validIndex = index >= 0 && index < a.count();
  switch (message) {
    case LIST_ADDSTRING: {
      // lparam points to a NUL-terminated string, which is read as Latin-1.
      QString s = QString::fromLatin1(reinterpret_cast<const char*>(lparam));
      int at = a.sorted() ? SortedPosition(a, s) : a.count();
      a.insert(at, s);
      return at;
    }
    case LIST_INSERTSTRING: {
      QString s = QString::fromLatin1(reinterpret_cast<const char*>(lparam));
      // An index outside 0..count, such as -1, appends; unlike ADDSTRING, this ignores the sorted
      // flag.
      int at = (index < 0 || index > a.count()) ? a.count() : index;
      a.insert(at, s);
      return at;
    }
    case LIST_DELETESTRING:
      if (!validIndex) return -1;
      a.remove(index);
      // Returns the number of items left, or -1 for a bad index.
      return a.count();
    case LIST_RESETCONTENT:
      a.clear();
      return 0;
    case LIST_GETCOUNT:
      return a.count();
    case LIST_SETCURSEL:
      // An index past the end fails without touching the selection; any negative index clears the
      // selection and returns -1.
      if (index >= a.count()) return -1;
      a.setCurrent(index < 0 ? -1 : index);
      return index < 0 ? -1 : index;
    case LIST_GETCURSEL:
      return a.current();
    case LIST_GETTEXT: {
      // lparam is a std::string* out parameter and may be null; the result is the text's length in
      // Latin-1 bytes.
      auto* out = reinterpret_cast<std::string*>(lparam);
      if (!validIndex) return -1;
      std::string s = a.text(index).toLatin1().toStdString();
      if (out) *out = s;
      return MsgResult(s.size());
    }
    case LIST_FINDSTRING:
      return FindPrefix(a, index, reinterpret_cast<const char*>(lparam));
    case LIST_SELECTSTRING: {
      // Uses the same wrapping search as FINDSTRING; the match becomes current, and nothing
      // changes when no item matches.
      int found = FindPrefix(a, index, reinterpret_cast<const char*>(lparam));
      if (found >= 0) a.setCurrent(found);
      return found;
    }
    case LIST_SETITEMDATA:
      if (!validIndex) return -1;
      a.setData(index, std::uint32_t(lparam));
      return 1;
    case LIST_GETITEMDATA:
      return validIndex ? MsgResult(a.data(index)) : -1;
    case LIST_SETSEL: {
      if (!a.list) return -1;
      // For SETSEL, wparam is the new state and lparam the item. A negative item applies to every
      // item, so (0, -1) deselects all. Only list boxes support it.
      int item = int(lparam);
      if (item >= a.count()) return -1;
      a.list->quiet = true;
      for (int i = item < 0 ? 0 : item; i < (item < 0 ? a.count() : item + 1); ++i)
        a.list->item(i)->setSelected(wparam != 0);
      a.list->quiet = false;
      return 1;
    }
    case LIST_GETSEL:
      if (!a.list || !validIndex) return -1;
      return a.list->item(index)->isSelected() ? 1 : 0;
    case LIST_SETTOPINDEX:
      if (!a.list || !validIndex) return -1;
      a.list->scrollToItem(a.list->item(index), QAbstractItemView::PositionAtTop);
      return 1;
    case LIST_GETCARETINDEX:
      // Returns the focused row whether or not it is selected; combo boxes have no caret and give
      // -1.
      return a.list ? a.list->currentRow() : -1;
    default:
      // Any other message goes to the default procedure.
      return DefaultWindowProc(window, message, wparam, lparam);
  }
}

int ListAddString(WindowHandle control, const std::string& text) {
  return int(SendWindowMessage(control, LIST_ADDSTRING, 0, LParam(text.c_str())));
}

std::string ListGetText(WindowHandle control, int index) {
  std::string s;
  // For an index out of range, LIST_GETTEXT leaves s untouched, so "" is returned.
  SendWindowMessage(control, LIST_GETTEXT, WParam(index), LParam(&s));
  return s;
}

int ListGetCount(WindowHandle control) {
  return int(SendWindowMessage(control, LIST_GETCOUNT, 0, 0));
}

int ListGetCurSel(WindowHandle control) {
  return int(SendWindowMessage(control, LIST_GETCURSEL, 0, 0));
}

void ListSetCurSel(WindowHandle control, int index) {
  SendWindowMessage(control, LIST_SETCURSEL, WParam(index), 0);
}
