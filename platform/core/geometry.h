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
