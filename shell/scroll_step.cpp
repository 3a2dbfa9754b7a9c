#include "shell/scroll_step.h"

#include <algorithm>

int ScrollStep(int code, int extent, int thumbPosition, int currentPosition) {
  switch (code) {
    // The "+ 1" keeps the downward steps at least one pixel; on an area smaller than 32
    // (lines) or 4 (pages) pixels it would make the upward step zero or downward, so an
    // upward step is always at least one pixel up.
    case ScrollLineUp: return std::min(-extent / 16 + 1, -1);
    case ScrollLineDown: return extent / 16 + 1;
    case ScrollPageUp: return std::min(-extent / 2 + 1, -1);
    case ScrollPageDown: return extent / 2 + 1;
    case ScrollThumbPosition:
    case ScrollThumbTrack: return thumbPosition - currentPosition;
    default: return 0;
  }
}

int ScrolledPosition(int code, int extent, int thumbPosition, int currentPosition,
                     int minimum, int maximum) {
  long long pos = static_cast<long long>(currentPosition) +
                  ScrollStep(code, extent, thumbPosition, currentPosition);
  if (maximum < minimum) maximum = minimum;
  return static_cast<int>(std::clamp<long long>(pos, minimum, maximum));
}
