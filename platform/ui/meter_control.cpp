// The "meter" control: a progress bar of parts complete out of parts in the job. It asks its
// dialog for colours (MSG_CTLCOLOR, CTLCOLOR_METER) each time it paints: the returned brush
// fills the completed part and the request's background colour the rest.
#include <QPainter>

#include "platform/ui/app.h"
#include "platform/ui/control_widgets.h"
#include "platform/ui/controls.h"

void MeterControl::paintEvent(QPaintEvent*) {
  QColor done(0, 0, 128);
  QColor rest(255, 255, 255);
  QColor text(0, 0, 0);
  WindowRecord* ctl = FindRecord(handle_);
  if (ctl && ctl->dialog) {
    CtlColorRequest req;
    req.textColor = 0x000000;
    req.backColor = 0xFFFFFF;
    BrushHandle brush = BrushHandle(SendWindowMessage(ctl->dialog, MSG_CTLCOLOR, WParam(&req),
                                                      PackCommand(CTLCOLOR_METER, handle_)));
    if (brush) {
      ColorRef c = SolidBrushColor(brush);
      done = QColor(ColorRed(c), ColorGreen(c), ColorBlue(c));
    }
    rest = QColor(ColorRed(req.backColor), ColorGreen(req.backColor), ColorBlue(req.backColor));
  }
  QPainter p(this);
  QRect r = rect();
  if (bordered) {
    p.setPen(QColor(0, 0, 0));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    r = r.adjusted(1, 1, -1, -1);
  }
  int filled = parts ? int(std::int64_t(r.width()) * std::min(complete, parts) / parts) : 0;
  p.fillRect(QRect(r.left(), r.top(), filled, r.height()), done);
  p.fillRect(QRect(r.left() + filled, r.top(), r.width() - filled, r.height()), rest);
  int percent = parts ? int(100 * std::min<int>(complete, parts) / parts) : 0;
  p.setPen(text);
  p.drawText(r, Qt::AlignCenter, QString::number(percent) + QLatin1Char('%'));
}

MsgResult MeterProc(WindowHandle window, std::uint32_t message, WParam wparam, LParam lparam) {
  WindowRecord* rec = FindRecord(window);
  auto* m = rec ? dynamic_cast<MeterControl*>(rec->widget.data()) : nullptr;
  if (!m) return 0;
  switch (message) {
    case METER_SETPARTS:
      m->parts = std::uint16_t(wparam);
      m->update();
      return 0;
    case METER_SETCOMPLETE:
      m->complete = std::uint16_t(wparam);
      m->update();
      return 0;
    case METER_GETPARTS:
      return m->parts;
    case METER_GETCOMPLETE:
      return m->complete;
    default:
      return DefaultWindowProc(window, message, wparam, lparam);
  }
}
