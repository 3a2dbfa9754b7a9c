// Scroll bars of windows: range, position and page, shown while the range is not empty.
#include <QScrollBar>

#include <algorithm>

#include "platform/ui/window.h"
#include "platform/ui/window_records.h"

namespace {
// Returns the scroll state of one bar, or null when the handle is unknown, is not a plain window,
// or `bar` is neither BAR_HORZ nor BAR_VERT; the bar value itself is the index into rec->bars.
ScrollState* Bar(WindowHandle window, int bar) {
  WindowRecord* rec = FindRecord(window);
  if (!rec || rec->kind != WindowKind::Window || (bar != BAR_HORZ && bar != BAR_VERT)) return nullptr;
  return &rec->bars[bar];
}
}  // namespace

void SetScrollRange(WindowHandle window, int bar, int minPos, int maxPos, bool) {
  ScrollState* s = Bar(window, bar);
  if (!s) return;
  // A reversed range is swapped, so (10, 0) is stored as 0..10.
  if (maxPos < minPos) std::swap(minPos, maxPos);
  s->minPos = minPos;
  s->maxPos = maxPos;
  // The old position is pulled into the new range: a position of 15 becomes 10 when the range is
  // 0..10.
  s->pos = std::clamp(s->pos, minPos, maxPos);
  // The frame is laid out again because whether the bar is shown depends on the range.
  LayoutWindowFrame(FindRecord(window));
}

void GetScrollRange(WindowHandle window, int bar, int* minPos, int* maxPos) {
  ScrollState* s = Bar(window, bar);
  if (minPos) *minPos = s ? s->minPos : 0;
  if (maxPos) *maxPos = s ? s->maxPos : 0;
}

int SetScrollPos(WindowHandle window, int bar, int pos, bool) {
  ScrollState* s = Bar(window, bar);
  if (!s) return 0;
  int old = s->pos;
  // The widget's value is set with its signals blocked, so this change is not reported back as a
  // user scroll; the previous position is returned.
  s->pos = std::clamp(pos, s->minPos, s->maxPos);
  if (s->bar) {
    QSignalBlocker block(s->bar);
    s->bar->setValue(s->pos);
  }
  return old;
}

int GetScrollPos(WindowHandle window, int bar) {
  ScrollState* s = Bar(window, bar);
  return s ? s->pos : 0;
}

void SetScrollPage(WindowHandle window, int bar, int page) {
  ScrollState* s = Bar(window, bar);
  if (!s) return;
  s->page = std::max(0, page);
  LayoutWindowFrame(FindRecord(window));
}

bool HasScrollBar(WindowHandle window, int bar) {
  ScrollState* s = Bar(window, bar);
  // A bar exists only while its range is not empty, so a range of 0..0 has no bar.
  return s && s->minPos < s->maxPos;
}
