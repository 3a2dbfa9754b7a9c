// The "spin" control: up and down arrows over a signed 16-bit position within a range. Every
// change of the position notifies the dialog (MSG_COMMAND, NOTIFY_SPIN_CHANGED).
#include <QResizeEvent>

#include "platform/ui/app.h"
#include "platform/ui/control_widgets.h"
#include "platform/ui/controls.h"

// Both arrows auto-repeat while held, and each click moves the position by one through SpinMoveTo,
// so the range clamp and the dialog notice apply to every step.
SpinControl::SpinControl(WindowHandle handle, QWidget* parent) : QWidget(parent), handle_(handle) {
  up = new QToolButton(this);
  down = new QToolButton(this);
  up->setArrowType(Qt::UpArrow);
  down->setArrowType(Qt::DownArrow);
  for (QToolButton* b : {up, down}) {
    b->setAutoRepeat(true);
    // NoFocus leaves the keyboard focus on whatever control had it when an arrow is clicked.
    b->setFocusPolicy(Qt::NoFocus);
  }
  QObject::connect(up, &QToolButton::clicked, this, [this]() { SpinMoveTo(handle_, position + 1); });
  QObject::connect(down, &QToolButton::clicked, this, [this]() { SpinMoveTo(handle_, position - 1); });
}

void SpinControl::resizeEvent(QResizeEvent*) {
  // The up arrow gets the upper half and the down arrow the rest, so a height of 21 gives 10 and
  // 11.
  int h = height() / 2;
  up->setGeometry(0, 0, width(), h);
  down->setGeometry(0, h, width(), height() - h);
}

void SpinMoveTo(WindowHandle handle, int position) {
  WindowRecord* rec = FindRecord(handle);
  auto* s = rec ? dynamic_cast<SpinControl*>(rec->widget.data()) : nullptr;
  if (!s) return;
  // The notice is sent even when clamping leaves the position unchanged, as when up is pressed at
  // the maximum.
  s->position = std::clamp(position, s->minimum, s->maximum);
  NotifyDialog(handle, NOTIFY_SPIN_CHANGED);
}

MsgResult SpinProc(WindowHandle window, std::uint32_t message, WParam wparam, LParam lparam) {
  WindowRecord* rec = FindRecord(window);
  auto* s = rec ? dynamic_cast<SpinControl*>(rec->widget.data()) : nullptr;
  if (!s) return 0;
  switch (message) {
    case SPIN_SETRANGE: {
      // The range comes from the low and high halves of lparam, and a reversed pair is swapped;
      // the position is clamped into it without a dialog notice, unlike SPIN_SETPOS.
      int lo = LowPart(lparam);
      int hi = HighPart(lparam);
      if (hi < lo) std::swap(lo, hi);
      s->minimum = lo;
      s->maximum = hi;
      s->position = std::clamp(s->position, lo, hi);
      return 0;
    }
    case SPIN_SETPOS:
      // The low 16 bits of wparam are read as signed, so 0xFFFF sets -1.
      SpinMoveTo(window, std::int16_t(std::uint16_t(wparam)));
      return 0;
    case SPIN_GETPOS:
      return s->position;
    case SPIN_GETRANGE:
      // Minimum and maximum go back as two words of one result, in the same order SPIN_SETRANGE
      // reads them.
      return PackWords(s->minimum, s->maximum);
    default:
      return DefaultWindowProc(window, message, wparam, lparam);
  }
}
