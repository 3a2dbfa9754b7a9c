// The arithmetic of the slide view: the size of a slide, the grid the main window's client
// area holds, where a dragged slide lands, and how the first shown entry moves when the view
// scrolls. No windows here: the slide view (catalog/ui/slide_view.h) applies the results.
#pragma once
#include <cstdint>
#include <span>

#include "platform/core/geometry.h"

// The size of one slide from the dialog base units (bx horizontal, by vertical, pixels):
// 80 x 60 dialog units, the size of the thumbnail button of the Catalog Image dialog.
struct SlideSize {
  int width = 0;   // (80 * bx) / 4
  int height = 0;  // (60 * by) / 8
};
SlideSize SlideSizeFromBaseUnits(int bx, int by);

// The grid of slides in a client area.
struct SlideGrid {
  int columns = 0;
  int rows = 0;
  int cellWidth = 0;   // the slide width less its share of the vertical scroll bar
  int cellHeight = 0;
  int total() const { return columns * rows; }
};

// The grid for a client area of clientWidth x clientHeight, leaving room for a vertical
// scroll bar of thumbThickness pixels: rows = (height + 1) / sh, columns = (width + 1) / sw;
// then sw' = sw - (thumb + columns) / columns and columns = (width + 1) / sw'. False (grid
// left empty) when the slide size is 0 or not one slide fits.
bool ComputeSlideGrid(SlideSize size, int clientWidth, int clientHeight, int thumbThickness,
                      SlideGrid* grid);

// The number of slides the client area holds now (0 when not one fits), as the main window's
// resizing compares it with the slides that exist.
int SlideCapacity(SlideSize size, int clientWidth, int clientHeight, int thumbThickness);

// The cell of slide k: top-left of column k mod columns, row k div columns.
Point SlideCellOrigin(const SlideGrid& grid, int k);
// The cell a slide dropped with its top-left at (x, y) lands in: column x / sw' and row
// y / sh, each kept inside the grid.
int SlideDropCell(const SlideGrid& grid, int x, int y);

// Moves item `from` of a table to position `to`, shifting the items between by one place.
template <typename T>
void MoveTableItem(std::span<T> table, int from, int to) {
  if (from < 0 || to < 0 || from >= int(table.size()) || to >= int(table.size()) || from == to) return;
  T moving = table[std::size_t(from)];
  if (from < to)
    for (int i = from; i < to; ++i) table[std::size_t(i)] = table[std::size_t(i + 1)];
  else
    for (int i = from; i > to; --i) table[std::size_t(i)] = table[std::size_t(i - 1)];
  table[std::size_t(to)] = moving;
}

// Whether the entry at a position is shown in the slide view (a record not excluded by the
// last search). The slide view passes the loaded index; tests pass a table.
using SlideEntryShown = bool (*)(int pos, const void* context);

// The first shown position after scrolling by `step` shown entries from `first` (negative:
// backwards) over entryCount entries. Backwards stops at position 0; forwards gives up (keeps
// `first`) when the end is reached before `step` shown entries were passed.
int StepFirstSlide(int first, int step, int entryCount, SlideEntryShown shown, const void* context);

// Whether a stored thumbnail can be drawn: an uncompressed PackedDib with a 40-byte header,
// 1, 4, 8 or 24 bits per pixel, a size of 1 to kMaxThumbnailSide pixels on each side, and
// every pixel row present. A thumbnail that fails is shown as an empty frame.
constexpr int kMaxThumbnailSide = 1024;
bool ThumbnailDrawable(std::span<const std::uint8_t> dib);
