// Cursors: the class cursor of each window and the application-wide cursor set with
// SetAppCursor (shown as Qt's override cursor).
#include "platform/ui/cursors.h"

#include <QApplication>
#include <QCursor>
#include <QPixmap>
#include <QWidget>

#include <cstring>
#include <strings.h>

#include "platform/ui/resource_files.h"
#include "platform/ui/window_records.h"

namespace {
// The cursor last set with SetAppCursor, or 0 when none is set. SetAppCursor checks it to decide
// whether Qt's override cursor has to be set, changed or restored.
CursorHandle gCurrent = 0;

QCursor CursorFor(CursorHandle c) {
  switch (c) {
    case CURSOR_WAIT: return QCursor(Qt::WaitCursor);
    case CURSOR_CROSS: return QCursor(Qt::CrossCursor);
    case CURSOR_SIZENESW: return QCursor(Qt::SizeBDiagCursor);
    case CURSOR_HELP: {
      std::string path = ResourceFile("pictures/helpcursor.png");
      QPixmap pm;
      // The help cursor's picture is loaded from the resource file on each call, with the hot spot
      // at its top-left corner. When the file is absent or fails to load, Qt's built-in arrow with
      // a question mark is used instead.
      if (!path.empty() && pm.load(QString::fromStdString(path))) return QCursor(pm, 0, 0);
      return QCursor(Qt::WhatsThisCursor);  // an arrow with a question mark
    }
    default: return QCursor(Qt::ArrowCursor);
  }
}
}  // namespace

CursorHandle LoadCursorResource(const char* name) {
  if (name && strcasecmp(name, "HelpCursor") == 0) return CURSOR_HELP;
  return 0;
}

CursorHandle SetAppCursor(CursorHandle cursor) {
  CursorHandle old = gCurrent;
  // Without an application object nothing is shown, and gCurrent keeps its old value.
  if (!qApp) return old;
  // Keeps Qt's override cursor stack at most one deep. Going from 0 to a cursor pushes one entry,
  // going from a cursor to another changes it in place, and 0 pops it. For example, WAIT, then
  // CROSS, then 0 gives one set, one change and one restore.
  if (cursor == 0) {
    if (gCurrent) QApplication::restoreOverrideCursor();
  } else if (gCurrent) {
    QApplication::changeOverrideCursor(CursorFor(cursor));
  } else {
    QApplication::setOverrideCursor(CursorFor(cursor));
  }
  gCurrent = cursor;
  return old;
}

CursorHandle GetAppCursor() { return gCurrent; }

void ShowClassCursor(WindowRecord* rec, CursorHandle cursor) {
  // For WindowKind::Window records the cursor goes on the client widget. Every other kind puts it
  // on its own widget.
  QWidget* w = rec->kind == WindowKind::Window ? rec->client.data() : rec->widget.data();
  if (w) w->setCursor(CursorFor(cursor));
}
