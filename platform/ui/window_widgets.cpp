// The frame and client widgets of windows: layout of menu bar, scroll bars and client area,
// and translation of Qt input into window messages.
#include "platform/ui/window_widgets.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include "platform/ui/app.h"
#include "platform/ui/key_codes.h"
#include "platform/ui/window.h"
#include "platform/ui/window_records.h"

namespace {
// Only the left and right buttons plus Shift and Control are reported; the middle button and Alt
// are not.
WParam MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
  WParam k = 0;
  if (buttons & Qt::LeftButton) k |= MOUSEKEY_LBUTTON;
  if (buttons & Qt::RightButton) k |= MOUSEKEY_RBUTTON;
  if (mods & Qt::ShiftModifier) k |= MOUSEKEY_SHIFT;
  if (mods & Qt::ControlModifier) k |= MOUSEKEY_CONTROL;
  return k;
}

// Turns a Qt scroll bar action into MSG_HSCROLL or MSG_VSCROLL. Actions without a code are
// ignored. While dragging, only SliderMove arrives, carrying the live thumb position.
void ScrollAction(WindowHandle handle, int which, int action) {
  WindowRecord* rec = FindRecord(handle);
  if (!rec || !rec->bars[which].bar) return;
  QScrollBar* bar = rec->bars[which].bar;
  WParam code;
  LParam pos = 0;
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: code = SCROLL_LINEDOWN; break;
    case QAbstractSlider::SliderSingleStepSub: code = SCROLL_LINEUP; break;
    case QAbstractSlider::SliderPageStepAdd: code = SCROLL_PAGEDOWN; break;
    case QAbstractSlider::SliderPageStepSub: code = SCROLL_PAGEUP; break;
    case QAbstractSlider::SliderToMinimum: code = SCROLL_TOP; break;
    case QAbstractSlider::SliderToMaximum: code = SCROLL_BOTTOM; break;
    case QAbstractSlider::SliderMove:
      code = SCROLL_THUMBTRACK;
      pos = bar->sliderPosition();
      break;
    default: return;
  }
  std::uint32_t msg = which == BAR_HORZ ? MSG_HSCROLL : MSG_VSCROLL;
  SendWindowMessage(handle, msg, code, pos);
  rec = FindRecord(handle);  // window rule 1
  if (!rec || !rec->bars[which].bar) return;
  // The program decides where the thumb goes (SetScrollPos); undo Qt's own move.
  if (code != SCROLL_THUMBTRACK) {
    // The thumb goes back to ScrollState::pos, the position the program has set. Tracking is not
    // reset, so the thumb follows a drag until ThumbReleased.
    rec->bars[which].bar->setSliderPosition(rec->bars[which].pos);
    SendWindowMessage(handle, msg, SCROLL_ENDSCROLL, 0);
  }
}

void ThumbReleased(WindowHandle handle, int which) {
  WindowRecord* rec = FindRecord(handle);
  if (!rec || !rec->bars[which].bar) return;
  std::uint32_t msg = which == BAR_HORZ ? MSG_HSCROLL : MSG_VSCROLL;
  // Sends the final position of the drag, then ENDSCROLL.
  SendWindowMessage(handle, msg, SCROLL_THUMBPOSITION, rec->bars[which].bar->sliderPosition());
  SendWindowMessage(handle, msg, SCROLL_ENDSCROLL, 0);
  rec = FindRecord(handle);  // window rule 1
  if (rec && rec->bars[which].bar) {
    // The blocker keeps the reset from emitting slider signals, so it starts no new scroll
    // messages.
    QSignalBlocker block(rec->bars[which].bar);
    rec->bars[which].bar->setValue(rec->bars[which].pos);
  }
}

int MenuBarHeight(const WindowRecord* rec) {
  // Zero when there is no menu bar, when it is hidden, or when it has no actions. A new frame's
  // menu bar starts hidden.
  if (!rec->menuBar || rec->menuBar->isHidden() || rec->menuBar->actions().isEmpty()) return 0;
  int w = rec->widget ? rec->widget->width() : 0;
  // heightForWidth at the frame width counts wrapped rows. When it reports -1, the size hint is
  // used.
  int h = rec->menuBar->heightForWidth(w);
  return h > 0 ? h : rec->menuBar->sizeHint().height();
}

// A bar is shown only for a nonempty range. Example: 0..100 shows it and 0..0 hides it.
bool BarShown(const ScrollState& s) { return s.minPos < s.maxPos; }

// Nonzero only for child windows that have a caption bar.
int CaptionHeight(const WindowRecord* rec) { return rec->captionBar ? ChildCaptionHeight() : 0; }

// The title bar of a child window with WSTYLE_CAPTION: shows the window's title and lets the
// user drag the child inside its parent. The child moves with the mouse; MSG_MOVE is sent
// once, when the button is released.
class CaptionBar : public QWidget {
 public:
  CaptionBar(WindowHandle handle, QWidget* frame) : QWidget(frame), handle_(handle) {}

 protected:
  // Uses highlight colours and draws the frame's title, elided to fit inside 2-pixel margins.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Active, QPalette::Highlight));
    p.setPen(palette().color(QPalette::Active, QPalette::HighlightedText));
    QString title = parentWidget() ? parentWidget()->windowTitle() : QString();
    p.drawText(rect().adjusted(2, 0, -2, 0), Qt::AlignVCenter | Qt::AlignHCenter,
               fontMetrics().elidedText(title, Qt::ElideRight, width() - 4));
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return;
    WindowRecord* rec = FindRecord(handle_);
    if (!rec || !rec->widget) return;
    rec->captionDragging = true;
    // grab_ is the press point in caption coordinates. The frame is raised above its siblings.
    grab_ = e->position().toPoint();
    rec->widget->raise();
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    WindowRecord* rec = FindRecord(handle_);
    if (!rec || !rec->captionDragging || !rec->widget) return;
    QWidget* frame = rec->widget;
    // The caption sits at the frame's origin, so moving the frame origin to mapToParent(pos -
    // grab_) keeps the grabbed point under the mouse. Example: grab (10,5) with the mouse now at
    // (30,8) moves the frame by (20,3).
    frame->move(frame->mapToParent(e->position().toPoint() - grab_));
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return;
    WindowRecord* rec = FindRecord(handle_);
    if (!rec || !rec->captionDragging || !rec->widget) return;
    QWidget* frame = rec->widget;
    frame->move(frame->mapToParent(e->position().toPoint() - grab_));
    // FrameWidget::moveEvent sends nothing while captionDragging is set. Clearing it after the
    // last move leaves exactly one MSG_MOVE, in parent coordinates.
    rec->captionDragging = false;
    QPoint p = frame->pos();
    SendWindowMessage(handle_, MSG_MOVE, 0, PackPoint(p.x(), p.y()));
  }

 private:
  WindowHandle handle_;
  QPoint grab_;
};
}  // namespace

// Font height plus 4 pixels of padding.
int ChildCaptionHeight() { return QFontMetrics(QApplication::font()).height() + 4; }

int ScrollBarWidth() {
  return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

// The frame is tagged here and the client in its constructor. Scroll bars stay untagged and map to
// the frame's handle. Each slot captures the handle, not the record, and uses the bar as its
// context.
QWidget* CreateFrameWidgets(WindowRecord* rec, QWidget* parentWidget, bool topLevel) {
  auto* frame = new FrameWidget(rec->handle, parentWidget, topLevel);
  auto* client = new ClientWidget(rec->handle, frame);
  rec->widget = frame;
  rec->client = client;
  TagWidget(frame, rec->handle);
  for (int which : {BAR_HORZ, BAR_VERT}) {
    auto* bar = new QScrollBar(which == BAR_HORZ ? Qt::Horizontal : Qt::Vertical, frame);
    bar->hide();
    WindowHandle h = rec->handle;
    QObject::connect(bar, &QAbstractSlider::actionTriggered, bar,
                     [h, which](int action) { ScrollAction(h, which, action); });
    QObject::connect(bar, &QAbstractSlider::sliderReleased, bar,
                     [h, which]() { ThumbReleased(h, which); });
    rec->bars[which].bar = bar;
  }
  if (topLevel) rec->menuBar = new QMenuBar(frame);
  // Only non-top-level frames whose style contains every bit of WSTYLE_CAPTION get a caption bar.
  if (!topLevel && (rec->style & WSTYLE_CAPTION) == WSTYLE_CAPTION) {
    rec->captionBar = new CaptionBar(rec->handle, frame);
    rec->captionBar->setCursor(Qt::SizeAllCursor);
  }
  // The menu bar stays hidden, and so takes no height, until a menu is attached.
  if (rec->menuBar) rec->menuBar->hide();
  return frame;
}

void LayoutWindowFrame(WindowRecord* rec) {
  if (!rec || !rec->widget || !rec->client) return;
  WindowHandle handle = rec->handle;
  int W = rec->widget->width();
  int H = rec->widget->height();
  // The top strip holds the menu bar or the caption bar. Scroll bars take the right and bottom
  // edges, and the client gets the rest. Example: 400x300 with a 20-pixel menu, both bars and sb
  // 16 gives a 384x264 client at y 20.
  int mh = MenuBarHeight(rec) + CaptionHeight(rec);
  if (rec->menuBar) rec->menuBar->setGeometry(0, 0, W, mh);
  if (rec->captionBar) rec->captionBar->setGeometry(0, 0, W, mh);
  int sb = ScrollBarWidth();
  bool v = BarShown(rec->bars[BAR_VERT]);
  bool h = BarShown(rec->bars[BAR_HORZ]);
  int cw = std::max(0, W - (v ? sb : 0));
  int ch = std::max(0, H - mh - (h ? sb : 0));
  for (int which : {BAR_HORZ, BAR_VERT}) {
    ScrollState& s = rec->bars[which];
    if (!s.bar) continue;
    bool shown = which == BAR_HORZ ? h : v;
    if (shown) {
      // Blocked so that setting the range and value sends no scroll messages.
      QSignalBlocker block(s.bar);
      s.bar->setRange(s.minPos, s.maxPos);
      int page = s.page > 0 ? s.page : std::max(1, (s.maxPos - s.minPos) / 10);
      s.bar->setPageStep(page);
      s.bar->setSingleStep(std::max(1, page / 8));
      s.bar->setValue(s.pos);
      if (which == BAR_HORZ)
        s.bar->setGeometry(0, mh + ch, cw, sb);
      else
        s.bar->setGeometry(cw, mh, sb, ch);
      s.bar->show();
    } else {
      s.bar->hide();
    }
  }
  rec->client->setGeometry(0, mh, cw, ch);
  // The picture is rebuilt when the size changes or when none exists. MSG_SIZE is sent only after
  // MSG_CREATE and is the last step, so rec is not touched after it.
  if (cw != rec->clientWidth || ch != rec->clientHeight || !rec->bitmap) {
    ResizePicture(rec, cw, ch);
    InvalidateWindowRect(handle, nullptr, true);
    if (rec->created)
      SendWindowMessage(handle, MSG_SIZE, WParam(rec->sizeType), PackPoint(cw, ch));
  }
}

Rect OuterRectForClient(WindowHandle window, int clientWidth, int clientHeight) {
  WindowRecord* rec = FindRecord(window);
  // For anything but a window, the given size comes back unchanged.
  if (!rec || rec->kind != WindowKind::Window) return Rect{0, 0, clientWidth, clientHeight};
  int sb = ScrollBarWidth();
  int w = clientWidth + (BarShown(rec->bars[BAR_VERT]) ? sb : 0);
  // The inverse of LayoutWindowFrame: 384x264 with the example's bars and menu gives 400x300. The
  // window manager's frame is not included.
  int h = clientHeight + MenuBarHeight(rec) + CaptionHeight(rec) + (BarShown(rec->bars[BAR_HORZ]) ? sb : 0);
  return Rect{0, 0, w, h};
}

// ---- FrameWidget ------------------------------------------------------------------------------
FrameWidget::FrameWidget(WindowHandle handle, QWidget* parent, bool topLevel)
    : QWidget(parent, topLevel ? Qt::Window : Qt::Widget), handle_(handle) {
  // Only top-level frames accept dropped files.
  setAcceptDrops(topLevel);
}

namespace {
// The first local file a drag carries; "" when it carries none.
std::string DroppedFile(const QMimeData* data) {
  // Non-local URLs are skipped.
  if (!data || !data->hasUrls()) return {};
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) return url.toLocalFile().toStdString();
  return {};
}
}  // namespace

void FrameWidget::dragEnterEvent(QDragEnterEvent* e) {
  // A drag without a local file is not accepted, so it never reaches dropEvent.
  if (!DroppedFile(e->mimeData()).empty()) e->acceptProposedAction();
}

void FrameWidget::dropEvent(QDropEvent* e) {
  std::string path = DroppedFile(e->mimeData());
  if (path.empty() || !FindRecord(handle_)) return;
  e->acceptProposedAction();
  // lparam points at a local std::string that is valid only during this call.
  SendWindowMessage(handle_, MSG_DROPFILES, 0, reinterpret_cast<LParam>(&path));
}

void FrameWidget::closeEvent(QCloseEvent* e) {
  // The procedure decides (MSG_SYSCOMMAND SC_CLOSE -> MSG_CLOSE -> destroy).
  e->ignore();
  if (FindRecord(handle_)) SendWindowMessage(handle_, MSG_SYSCOMMAND, SC_CLOSE, 0);
}

void FrameWidget::resizeEvent(QResizeEvent*) {
  LayoutWindowFrame(FindRecord(handle_));
  // Layout may send MSG_SIZE, so the record is looked up again.
  KeepOnWorkArea(FindRecord(handle_));  // window rule 1
}

void FrameWidget::moveEvent(QMoveEvent*) {
  KeepOnWorkArea(FindRecord(handle_));
  WindowRecord* rec = FindRecord(handle_);
  if (!rec || !rec->created || !rec->client || rec->captionDragging) return;
  // A top-level reports the global position of its client origin. A child reports the frame's
  // position in its parent.
  QPoint p = isWindow() ? rec->client->mapToGlobal(QPoint(0, 0)) : rec->widget->pos();
  SendWindowMessage(handle_, MSG_MOVE, 0, PackPoint(p.x(), p.y()));
}

void FrameWidget::showEvent(QShowEvent*) { KeepOnWorkArea(FindRecord(handle_)); }

void FrameWidget::changeEvent(QEvent* e) {
  WindowRecord* rec = FindRecord(handle_);
  if (!rec || !rec->created) return;
  if (e->type() == QEvent::WindowStateChange) {
    // MSG_SIZE is sent only when the state kind changes, with the current client size.
    int type = isMinimized() ? SIZE_MINIMIZED : isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED;
    if (type != rec->sizeType) {
      rec->sizeType = type;
      SendWindowMessage(handle_, MSG_SIZE, WParam(type), PackPoint(rec->clientWidth, rec->clientHeight));
    }
  } else if (e->type() == QEvent::ActivationChange) {
    bool active = isActiveWindow();
    SendWindowMessage(handle_, MSG_ACTIVATE, active ? 1 : 0, 0);
    // Window rule 1: MSG_ACTIVATE may end the window.
    if (active && FindRecord(handle_)) SendWindowMessage(handle_, MSG_QUERYNEWPALETTE, 0, 0);
  }
}

// ---- ClientWidget ----------------------------------------------------------------------------
ClientWidget::ClientWidget(WindowHandle handle, QWidget* parent) : QWidget(parent), handle_(handle) {
  // Qt does not fill the background first; the picture covers the whole area.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Tracking lets moves without a pressed button become MSG_MOUSEMOVE; strong focus lets the
  // client get keys.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  TagWidget(this, handle);
}

void ClientWidget::paintEvent(QPaintEvent* e) {
  WindowRecord* rec = FindRecord(handle_);
  if (!rec) return;
  // May send MSG_PAINT before the picture is copied.
  EnsurePainted(rec);
  rec = FindRecord(handle_);  // window rule 1
  if (rec) PaintPictureTo(rec, this, e->rect());
}

void ClientWidget::mouse(QMouseEvent* e, std::uint32_t message) {
  WindowRecord* rec = FindRecord(handle_);
  if (!rec) return;
  MouseMessage m;
  m.message = message;
  m.keys = MouseKeys(e->buttons(), e->modifiers());
  QPoint p = e->position().toPoint();
  m.pos = Point{p.x(), p.y()};
  // A WaitMouseMessage loop takes the message first.
  if (CaptureTakesMouse(handle_, m)) return;
  // Window rule 1: each message may end the window.
  if (message == MSG_MOUSEMOVE && GetMouseCapture() != handle_) {
    // MSG_SETCURSOR goes only with moves made while this window has no capture. A procedure
    // returning 0 falls back to the default cursor.
    if (!SendWindowMessage(handle_, MSG_SETCURSOR, handle_, HIT_CLIENT) && FindRecord(handle_))
      DefaultWindowProc(handle_, MSG_SETCURSOR, handle_, HIT_CLIENT);
  }
  if (FindRecord(handle_)) SendWindowMessage(handle_, message, m.keys, PackPoint(m.pos.x, m.pos.y));
}

void ClientWidget::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) mouse(e, MSG_LBUTTONDOWN);
  else if (e->button() == Qt::RightButton) mouse(e, MSG_RBUTTONDOWN);
}

void ClientWidget::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) mouse(e, MSG_LBUTTONUP);
  else if (e->button() == Qt::RightButton) mouse(e, MSG_RBUTTONUP);
}

void ClientWidget::mouseDoubleClickEvent(QMouseEvent* e) {
  WindowRecord* rec = FindRecord(handle_);
  if (!rec) return;
  // Without CLASS_DBLCLKS, the second click of a pair arrives as a plain button-down.
  bool dbl = (rec->cls.style & CLASS_DBLCLKS) != 0;
  if (e->button() == Qt::LeftButton) mouse(e, dbl ? MSG_LBUTTONDBLCLK : MSG_LBUTTONDOWN);
  else if (e->button() == Qt::RightButton) mouse(e, dbl ? MSG_RBUTTONDBLCLK : MSG_RBUTTONDOWN);
}

void ClientWidget::mouseMoveEvent(QMouseEvent* e) { mouse(e, MSG_MOUSEMOVE); }

void ClientWidget::wheelEvent(QWheelEvent* e) {
  // angleDelta is in eighths of a degree, so one notch of 120 gives 3 line steps. Deltas under 40
  // are dropped. Example: -80 gives two LINEDOWN, then ENDSCROLL.
  int steps = e->angleDelta().y() / 40;
  if (steps == 0) return;
  WParam code = steps > 0 ? SCROLL_LINEUP : SCROLL_LINEDOWN;
  for (int i = 0; i < std::abs(steps) && FindRecord(handle_); ++i)  // window rule 1
    SendWindowMessage(handle_, MSG_VSCROLL, code, 0);
  if (FindRecord(handle_)) SendWindowMessage(handle_, MSG_VSCROLL, SCROLL_ENDSCROLL, 0);
}

void ClientWidget::keyPressEvent(QKeyEvent* e) {
  int code = KeyCodeFromQt(e->key());
  int ch = CharOfKeyEvent(e);
  // A key without a code can still produce MSG_CHAR, and a code without a character gives only
  // MSG_KEYDOWN.
  if (code) SendWindowMessage(handle_, MSG_KEYDOWN, WParam(code), 1);
  if (ch >= 0 && FindRecord(handle_)) SendWindowMessage(handle_, MSG_CHAR, WParam(ch), 1);  // window rule 1
}

void ClientWidget::keyReleaseEvent(QKeyEvent* e) {
  int code = KeyCodeFromQt(e->key());
  // Only keys with a code send MSG_KEYUP.
  if (code) SendWindowMessage(handle_, MSG_KEYUP, WParam(code), 1);
}
