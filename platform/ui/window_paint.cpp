// The window's picture: invalid areas, MSG_PAINT, paint contexts and showing the device
// bitmap's pixels on the widget.
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cstring>

#include "platform/ui/app.h"
#include "platform/ui/window.h"
#include "platform/ui/window_records.h"

namespace {
// An empty operand yields the other one; otherwise the bounding box, so disjoint rectangles also
// cover the gap between them: (0,0,10,10) and (20,20,30,30) give (0,0,30,30).
Rect Union(const Rect& a, const Rect& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

// A non-overlapping result is turned into Rect{}, so callers can test it with empty() and compare
// it field by field.
Rect Intersect(const Rect& a, const Rect& b) {
  Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  return r.empty() ? Rect{} : r;
}

// Records of kind Window show their picture on their client widget; every other kind shows it on
// the record's own widget.
QWidget* PictureWidget(WindowRecord* rec) {
  return rec->kind == WindowKind::Window ? rec->client.data() : rec->widget.data();
}

// Only schedules a Qt repaint of the area from the bitmap; no MSG_PAINT is sent here.
void ShowPicture(WindowRecord* rec, const Rect* area) {
  QWidget* w = PictureWidget(rec);
  if (!w) return;
  if (area)
    w->update(area->left, area->top, area->width(), area->height());
  else
    w->update();
}
}  // namespace

// The client size keeps 0, but the bitmap is never smaller than 1x1: a 0x50 client area gets a
// 1x50 bitmap.
void ResizePicture(WindowRecord* rec, int width, int height) {
  rec->clientWidth = width;
  rec->clientHeight = height;
  int bw = std::max(1, width);
  int bh = std::max(1, height);
  if (!rec->bitmap)
    rec->bitmap = CreateDeviceBitmap(bw, bh);
  else
    ResizeDeviceBitmap(rec->bitmap, bw, bh);
}

// Records of kind Window use the class background cut to 24 bits and report false with
// noBackground; other kinds take the widget palette's window colour, or gray 240 without a widget.
bool EraseColor(const WindowRecord* rec, ColorRef* color) {
  if (rec->kind == WindowKind::Window) {
    if (rec->cls.noBackground) return false;
    *color = rec->cls.background & 0x00FFFFFFu;
    return true;
  }
  QColor c = rec->widget ? rec->widget->palette().color(QPalette::Window) : QColor(240, 240, 240);
  *color = RgbColor(std::uint8_t(c.red()), std::uint8_t(c.green()), std::uint8_t(c.blue()));
  return true;
}

// The QImage wraps the bitmap's pixels with a stride of width * 4 bytes; source and target share
// coordinates because the bitmap is the client size.
void PaintPictureTo(WindowRecord* rec, QWidget* target, const QRect& area) {
  std::span<std::uint32_t> px = DeviceBitmapPixels(rec->bitmap);
  BitmapInfo bi;
  if (px.empty() || !GetDeviceBitmapInfo(rec->bitmap, &bi)) return;
  QImage img(reinterpret_cast<const uchar*>(px.data()), bi.width, bi.height, bi.width * 4,
             QImage::Format_RGB32);
  QPainter p(target);
  p.drawImage(area, img, area);
}

// The painting flag stops MSG_PAINT from being sent again while the procedure is still handling
// one.
void EnsurePainted(WindowRecord* rec) {
  if (!rec || rec->painting || rec->invalid.empty()) return;
  WindowHandle h = rec->handle;
  rec->painting = true;
  SendWindowMessage(h, MSG_PAINT, 0, 0);
  // The procedure may have destroyed the window, so the record is looked up again before it is
  // touched.
  rec = FindRecord(h);  // window rule 1
  if (!rec) return;
  rec->painting = false;
  // A procedure that did not paint must not be asked again and again.
  rec->invalid = Rect{};
  rec->erase = false;
}

// Controls only get a Qt repaint and keep no invalid area.
void InvalidateWindowRect(WindowHandle window, const Rect* rect, bool erase) {
  WindowRecord* rec = FindRecord(window);
  if (!rec || rec->kind == WindowKind::Control) {
    if (rec && rec->widget) rec->widget->update();
    return;
  }
  Rect all{0, 0, rec->clientWidth, rec->clientHeight};
  Rect r = rect ? Intersect(*rect, all) : all;
  if (r.empty()) return;
  // One bounding rectangle is kept, and erase stays set until BeginPaint or validation clears it.
  rec->invalid = Union(rec->invalid, r);
  rec->erase = rec->erase || erase;
  ShowPicture(rec, &r);
}

void ValidateWindowRect(WindowHandle window, const Rect* rect) {
  WindowRecord* rec = FindRecord(window);
  if (!rec) return;
  if (!rect) {
    rec->invalid = Rect{};
    rec->erase = false;
    return;
  }
  // Only a rectangle covering the whole invalid area validates it (one rectangle is kept).
  Rect i = Intersect(rec->invalid, *rect);
  // A rectangle covering only part of the invalid area leaves it unchanged.
  if (i.left == rec->invalid.left && i.top == rec->invalid.top && i.right == rec->invalid.right &&
      i.bottom == rec->invalid.bottom) {
    rec->invalid = Rect{};
    rec->erase = false;
  }
}

bool HasPendingPaint(WindowHandle window) {
  WindowRecord* rec = FindRecord(window);
  return rec && !rec->invalid.empty();
}

void UpdateWindow(WindowHandle window) {
  WindowRecord* rec = FindRecord(window);
  if (!rec) return;
  EnsurePainted(rec);
  rec = FindRecord(window);  // window rule 1
  if (!rec) return;
  QWidget* w = PictureWidget(rec);
  // repaint() draws at once, unlike the update() that ShowPicture schedules.
  if (w && w->isVisible()) w->repaint();
}

DcHandle BeginPaint(WindowHandle window, PaintInfo* info) {
  WindowRecord* rec = FindRecord(window);
  PaintInfo local;
  if (!info) info = &local;
  *info = PaintInfo{};
  // Without a bitmap, info is left zeroed and no context is made.
  if (!rec || !rec->bitmap) return 0;
  DcHandle dc = CreateBitmapDc(rec->bitmap);
  // When nothing is invalid, as with a MSG_PAINT from Qt's own repaint, the whole client area is
  // painted.
  Rect area = rec->invalid.empty() ? Rect{0, 0, rec->clientWidth, rec->clientHeight} : rec->invalid;
  ColorRef color;
  if (rec->erase && EraseColor(rec, &color)) {
    BrushHandle brush = CreateSolidBrush(color);
    FillRectDc(dc, area, brush);
    DeleteBrush(brush);
    info->erased = true;
  }
  // The clip is set after erasing, so the procedure's drawing stays inside the painted area.
  SetDcClipRect(dc, area);
  info->dc = dc;
  info->paintRect = area;
  rec->invalid = Rect{};
  rec->erase = false;
  return dc;
}

void EndPaint(WindowHandle window, PaintInfo* info) {
  if (!info) return;
  if (info->dc) DeleteDc(info->dc);
  info->dc = 0;
  WindowRecord* rec = FindRecord(window);
  // Only the painted rectangle is shown again.
  if (rec) ShowPicture(rec, &info->paintRect);
}

DcHandle GetWindowDc(WindowHandle window) {
  WindowRecord* rec = FindRecord(window);
  if (!rec || !rec->bitmap) return 0;
  return CreateBitmapDc(rec->bitmap);
}

void ReleaseWindowDc(WindowHandle window, DcHandle dc) {
  if (dc) DeleteDc(dc);
  WindowRecord* rec = FindRecord(window);
  if (rec) ShowPicture(rec, nullptr);
}

BitmapHandle WindowBitmap(WindowHandle window) {
  WindowRecord* rec = FindRecord(window);
  return rec ? rec->bitmap : 0;
}

void ScrollWindowContents(WindowHandle window, int dx, int dy) {
  WindowRecord* rec = FindRecord(window);
  if (!rec || !rec->bitmap || (dx == 0 && dy == 0)) return;
  int w = rec->clientWidth;
  int h = rec->clientHeight;
  std::span<std::uint32_t> px = DeviceBitmapPixels(rec->bitmap);
  BitmapInfo bi;
  if (px.empty() || !GetDeviceBitmapInfo(rec->bitmap, &bi)) return;
  w = std::min(w, bi.width);
  h = std::min(h, bi.height);
  // A shift as large as the client area leaves nothing to keep, so everything is invalidated.
  if (std::abs(dx) >= w || std::abs(dy) >= h) {
    InvalidateWindowRect(window, nullptr, true);
    return;
  }
  // Move the rows that stay visible; the copy order keeps overlapping rows intact.
  int rows = h - std::abs(dy);
  int cols = w - std::abs(dx);
  int srcX = dx < 0 ? -dx : 0, dstX = dx > 0 ? dx : 0;
  int srcY = dy < 0 ? -dy : 0, dstY = dy > 0 ? dy : 0;
  auto moveRow = [&](int i) {
    std::memmove(&px[std::size_t(dstY + i) * std::size_t(bi.width) + std::size_t(dstX)],
                 &px[std::size_t(srcY + i) * std::size_t(bi.width) + std::size_t(srcX)],
                 std::size_t(cols) * sizeof(std::uint32_t));
  };
  // Downward shifts copy from the last row up: with h = 100 and dy = 10, row 89 goes to 99 before
  // row 79 overwrites row 89.
  if (dy > 0)
    for (int i = rows - 1; i >= 0; --i) moveRow(i);
  else
    for (int i = 0; i < rows; ++i) moveRow(i);
  // A pending invalid area moves with the picture.
  if (!rec->invalid.empty()) {
    rec->invalid.left += dx;
    rec->invalid.right += dx;
    rec->invalid.top += dy;
    rec->invalid.bottom += dy;
    rec->invalid = Intersect(rec->invalid, Rect{0, 0, w, h});
  }
  // Each uncovered strip is invalidated with erase: dx = 5 marks (0, 0, 5, h).
  if (dx > 0) { Rect r{0, 0, dx, h}; InvalidateWindowRect(window, &r, true); }
  if (dx < 0) { Rect r{w + dx, 0, w, h}; InvalidateWindowRect(window, &r, true); }
  if (dy > 0) { Rect r{0, 0, w, dy}; InvalidateWindowRect(window, &r, true); }
  if (dy < 0) { Rect r{0, h + dy, w, h}; InvalidateWindowRect(window, &r, true); }
  ShowPicture(rec, nullptr);
}
