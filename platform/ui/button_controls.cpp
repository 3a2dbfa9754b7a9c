// Buttons: check states, automatic radio groups, and owner-drawn buttons that the dialog
// procedure draws through MSG_DRAWITEM.
#include <QImage>
#include <QPainter>

#include "platform/ui/app.h"
#include "platform/ui/control_widgets.h"
#include "platform/ui/controls.h"

void RadioControl::nextCheckState() {
  // Non-automatic radio buttons leave their state to the dialog procedure.
  if (!auto_) return;
  // Check this one and clear the other automatic radio buttons of its group.
  WindowRecord* me = FindRecord(handle_);
  WindowRecord* dlg = me ? FindRecord(me->dialog) : nullptr;
  if (dlg) {
    // A group is the controls sharing groupStart; only CTL_AUTORADIO peers are cleared, plain
    // radio buttons keep their state.
    for (WindowHandle c : dlg->controls) {
      WindowRecord* other = FindRecord(c);
      if (other && c != handle_ && other->groupStart == me->groupStart &&
          other->controlKind == CTL_AUTORADIO)
        if (auto* r = dynamic_cast<QRadioButton*>(other->widget.data())) r->setChecked(false);
    }
  }
  setChecked(true);
}

MsgResult ButtonProc(WindowHandle window, std::uint32_t message, WParam wparam, LParam lparam) {
  WindowRecord* rec = FindRecord(window);
  if (!rec || !rec->widget) return 0;
  auto* button = dynamic_cast<QAbstractButton*>(rec->widget.data());
  switch (message) {
    case BTN_GETCHECK:
      // 1 checked, 2 partially checked, 0 otherwise.
      if (auto* c = dynamic_cast<QCheckBox*>(button))
        return c->checkState() == Qt::Checked ? 1 : c->checkState() == Qt::PartiallyChecked ? 2 : 0;
      if (auto* r = dynamic_cast<QRadioButton*>(button)) return r->isChecked() ? 1 : 0;
      return 0;
    case BTN_SETCHECK:
      if (auto* c = dynamic_cast<QCheckBox*>(button)) {
        Qt::CheckState s = wparam == 1 ? Qt::Checked : Qt::Unchecked;
        // wparam 2 gives the partial state only on a tristate check box; any other value but 1
        // unchecks.
        if (wparam == 2 && c->isTristate()) s = Qt::PartiallyChecked;
        c->setCheckState(s);
      } else if (auto* r = dynamic_cast<QRadioButton*>(button)) {
        r->setChecked(wparam != 0);
      }
      return 0;
    case BTN_CLICK:
      // A disabled button ignores the message; click() emits the signals as a user's click would.
      if (button && button->isEnabled()) button->click();
      return 0;
    default:
      return DefaultWindowProc(window, message, wparam, lparam);
  }
}

OwnerDrawButton::~OwnerDrawButton() {
  if (bitmap_) DeleteDeviceBitmap(bitmap_);
}

void OwnerDrawButton::paintEvent(QPaintEvent*) {
  WindowRecord* ctl = FindRecord(handle_);
  int w = std::max(1, width());
  int h = std::max(1, height());
  // The bitmap is kept between paints and resized to the widget; at least 1×1 so a zero-sized
  // widget still gets one.
  if (!bitmap_) bitmap_ = CreateDeviceBitmap(w, h);
  else ResizeDeviceBitmap(bitmap_, w, h);
  if (!bitmap_ || !ctl) return;
  DcHandle dc = CreateBitmapDc(bitmap_);
  QColor face = palette().color(QPalette::Button);
  BrushHandle brush = CreateSolidBrush(RgbColor(std::uint8_t(face.red()), std::uint8_t(face.green()),
                                                std::uint8_t(face.blue())));
  // Filled with the button face first, so a dialog procedure that draws nothing leaves a plain
  // button.
  FillRectDc(dc, Rect{0, 0, w, h}, brush);
  DeleteBrush(brush);
  DrawItemInfo info;
  info.controlId = ctl->controlId;
  info.control = handle_;
  info.action = DRAWACTION_ENTIRE;
  info.state = (isDown() ? DRAWSTATE_SELECTED : 0) | (hasFocus() ? DRAWSTATE_FOCUS : 0) |
               (isEnabled() ? 0 : DRAWSTATE_DISABLED);
  info.dc = dc;
  info.rect = Rect{0, 0, w, h};
  // The procedure draws into dc through the DrawItemInfo passed as lparam, which lives only for
  // this call.
  SendWindowMessage(ctl->dialog, MSG_DRAWITEM, WParam(ctl->controlId), LParam(&info));
  DeleteDc(dc);
  std::span<std::uint32_t> px = DeviceBitmapPixels(bitmap_);
  // A bitmap smaller than w×h pixels is not drawn.
  if (px.size() < std::size_t(w) * std::size_t(h)) return;
  QImage img(reinterpret_cast<const uchar*>(px.data()), w, h, w * 4, QImage::Format_RGB32);
  QPainter p(this);
  p.drawImage(0, 0, img);
}
