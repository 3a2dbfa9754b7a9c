// Mouse capture and the drag loop that takes mouse messages without dispatching them.
#include <QCoreApplication>
#include <QCursor>
#include <QEventLoop>
#include <QWidget>

#include <deque>

#include "platform/ui/window.h"
#include "platform/ui/window_records.h"

namespace {
WindowHandle gCapture = 0;
// Set by the first WaitMouseMessage after a capture: from then on, until the capture is
// released, mouse messages of the capture window are queued for the drag loop.
bool gWaiting = false;
std::deque<MouseMessage> gQueue;
}  // namespace

WindowHandle SetMouseCapture(WindowHandle window) {
  WindowHandle old = gCapture;
  WindowRecord* rec = FindRecord(window);
  if (!rec || !rec->client) return old;
  gCapture = window;
  gQueue.clear();
  if (rec->client->isVisible()) rec->client->grabMouse();
  return old;
}

void ReleaseMouseCapture() {
  WindowRecord* rec = FindRecord(gCapture);
  if (rec && rec->client) rec->client->releaseMouse();
  gCapture = 0;
  gWaiting = false;
  gQueue.clear();
}

WindowHandle GetMouseCapture() {
  if (gCapture && !FindRecord(gCapture)) gCapture = 0;
  return gCapture;
}

bool CaptureTakesMouse(WindowHandle window, const MouseMessage& m) {
  if (!gWaiting || window != gCapture) return false;
  gQueue.push_back(m);
  return true;
}

bool WaitMouseMessage(MouseMessage* out) {
  gWaiting = true;
  while (gQueue.empty()) {
    if (!GetMouseCapture()) {
      gWaiting = false;
      return false;
    }
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  if (out) *out = gQueue.front();
  gQueue.pop_front();
  return true;
}

Point CursorPosInWindow(WindowHandle window) {
  WindowRecord* rec = FindRecord(window);
  if (!rec || !rec->client) return Point{};
  QPoint p = rec->client->mapFromGlobal(QCursor::pos());
  return Point{p.x(), p.y()};
}
