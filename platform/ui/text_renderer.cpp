// Text drawing of the drawing model with real fonts: QPainter on a QImage that wraps the
// device bitmap's pixels.
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "platform/core/drawing_hooks.h"

namespace {
QFont FontOf(const TextRequest& r) {
  // The family is Sans; a system-font request is always 13 pixels and bold.
  QFont f(QStringLiteral("Sans"));
  f.setStyleHint(QFont::SansSerif);
  if (r.systemFont) {
    f.setPixelSize(13);
    f.setBold(true);
    return f;
  }
  const LogicalFont& lf = r.font;
  if (lf.faceName[0]) f.setFamily(QString::fromLatin1(lf.faceName));
  // The font is fixed pitch when the low two bits of pitchAndFamily are 1 or its high nibble is
  // 0x30; "Monospace" is used only when no face name is given.
  if ((lf.pitchAndFamily & 0x03) == 1 || (lf.pitchAndFamily & 0xF0) == 0x30) {
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    if (!lf.faceName[0]) f.setFamily(QStringLiteral("Monospace"));
  }
  // The sign of the height is ignored, so -16 and 16 both give 16 pixels; a height of 0 gives 13.
  f.setPixelSize(lf.height != 0 ? std::abs(lf.height) : 13);
  // Weights of 600 and above are drawn bold.
  f.setBold(lf.weight >= 600);
  f.setItalic(lf.italic != 0);
  return f;
}

int Flags(const TextRequest& r) {
  int flags = Qt::AlignLeft | Qt::AlignTop;
  if (r.flags & DT_WORDBREAK) flags |= Qt::TextWordWrap;
  // Unless DT_NOPREFIX is set, '&' marks a mnemonic and is not drawn.
  if (!(r.flags & DT_NOPREFIX)) flags |= Qt::TextShowMnemonic;
  return flags;
}

TextExtent Render(const TextRequest& r, const PixelSurface* target) {
  // Missing text or a length of 0 or less draws nothing and gives an empty extent.
  if (!r.text || r.length <= 0) return TextExtent{};
  QString text = QString::fromLatin1(r.text, r.length);
  QFont font = FontOf(r);
  QFontMetrics fm(font);
  QRect box;
  if (r.useBox) {
    // Box text is measured at the box's width (at least 1) and 1 << 20 pixels high, so height
    // never limits it; the result is then moved to the box's top-left.
    QRect bound(r.box.left, r.box.top, std::max(1, r.box.width()), 1 << 20);
    box = fm.boundingRect(bound, Flags(r), text);
    box.moveTopLeft(QPoint(r.box.left, r.box.top));
  } else {
    // Text at a point is one line: its advance width by the font's height.
    box = QRect(r.x, r.y, fm.horizontalAdvance(text), fm.height());
  }
  if (target && target->pixels && target->width > 0 && target->height > 0) {
    // The QImage wraps the bitmap's pixels, so painting writes straight into the device bitmap;
    // the stride counts pixels, so it is times 4 for bytes.
    QImage img(reinterpret_cast<uchar*>(target->pixels), target->width, target->height,
               target->stride * 4, QImage::Format_RGB32);
    QPainter p(&img);
    p.setClipRect(QRect(target->clip.left, target->clip.top, target->clip.width(),
                        target->clip.height()));
    // An opaque background fills the measured box before the text is drawn over it.
    if (r.bkMode == OPAQUE_MODE) p.fillRect(box, QColor::fromRgb(r.bkPixel));
    p.setPen(QColor::fromRgb(r.textPixel));
    p.setFont(font);
    if (r.useBox)
      p.drawText(QRect(r.box.left, r.box.top, std::max(1, r.box.width()), 1 << 20), Flags(r), text);
    else
      p.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
  }
  // The extent is returned even without a target, so callers can measure text without drawing it.
  return TextExtent{box.width(), box.height()};
}
}  // namespace

// Registers Render with the drawing hooks so text drawing goes through it.
void InstallTextRenderer() { SetTextRenderer(Render); }
