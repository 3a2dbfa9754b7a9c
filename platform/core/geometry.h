// Points and rectangles in pixels.
#pragma once
#include <cstdint>

struct Point {
  int x = 0;
  int y = 0;
};

// Edges as the drawing model uses them: right and bottom are exclusive unless a routine
// says its rectangle is inclusive (the selection rectangles are inclusive).
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool empty() const { return right <= left || bottom <= top; }
};

// Where a top-level window goes so that all of it (frame and decorations included) lies on
// the screen's work area: `frame` is the whole window as it would be, `workArea` the screen
// less its panels. The size is cut to the work area; the position moves as little as keeps
// the window inside (the left and top edges win when it cannot fit).
inline Rect PlaceOnWorkArea(const Rect& frame, const Rect& workArea) {
  if (workArea.empty()) return frame;
  const int width = frame.width() < workArea.width() ? frame.width() : workArea.width();
  const int height = frame.height() < workArea.height() ? frame.height() : workArea.height();
  int left = frame.left < workArea.right - width ? frame.left : workArea.right - width;
  int top = frame.top < workArea.bottom - height ? frame.top : workArea.bottom - height;
  if (left < workArea.left) left = workArea.left;
  if (top < workArea.top) top = workArea.top;
  return Rect{left, top, left + width, top + height};
}
