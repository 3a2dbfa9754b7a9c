// Static text controls: "&" mnemonics, and background colours asked of the dialog.
#include <QPainter>

#include "platform/ui/app.h"
#include "platform/ui/control_widgets.h"

void StaticControl::setRawText(const std::string& text, bool noPrefix) {
  raw_ = text;
  if (noPrefix) {
    setText(QString::fromLatin1(text.c_str()));
    return;
  }
  // "&x" marks a mnemonic and is shown as "x"; "&&" shows one "&".
  QString shown;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    shown += QChar(static_cast<unsigned char>(text[i]));
  }
  setText(shown);
}

void StaticControl::paintEvent(QPaintEvent* e) {
  WindowRecord* ctl = FindRecord(handle_);
  if (ctl && ctl->dialog) {
    CtlColorRequest req;
    BrushHandle brush = BrushHandle(SendWindowMessage(ctl->dialog, MSG_CTLCOLOR, WParam(&req),
                                                      PackCommand(CTLCOLOR_STATIC, handle_)));
    if (brush) {
      ColorRef c = SolidBrushColor(brush);
      QPainter p(this);
      p.fillRect(rect(), QColor(ColorRed(c), ColorGreen(c), ColorBlue(c)));
    }
  }
  QLabel::paintEvent(e);
}
