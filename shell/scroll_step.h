// Scrolling the image window: how far each scroll-bar code moves.
#pragma once

// Scroll-bar codes as the bars report them.
enum ScrollCode {
  ScrollLineUp = 0,
  ScrollLineDown = 1,
  ScrollPageUp = 2,
  ScrollPageDown = 3,
  ScrollThumbPosition = 4,
  ScrollThumbTrack = 5,
  ScrollTop = 6,
  ScrollBottom = 7,
  ScrollEnd = 8,
};

// The step for a code on a bar whose client extent (width for the horizontal bar, height
// for the vertical one) is extent: a line is a sixteenth and a page a half of it, plus one,
// with division truncating toward zero (an upward step is at least one pixel); the thumb codes move to thumbPosition; any other
// code does not move.
int ScrollStep(int code, int extent, int thumbPosition, int currentPosition);

// The new position after the step, clamped to [minimum, maximum].
int ScrolledPosition(int code, int extent, int thumbPosition, int currentPosition,
                     int minimum, int maximum);
