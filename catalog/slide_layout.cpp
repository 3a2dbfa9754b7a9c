/*
 * Works out the geometry of the slide view and checks stored thumbnails, with no windows or shared
 * state involved. A slide's pixel size comes from the dialog base units, and the grid is fitted to
 * the client area with room for a scroll bar. SlideCellOrigin and SlideDropCell map between slide
 * numbers and pixel positions in that grid. StepFirstSlide moves the first shown position over
 * only the entries the callback reports as shown. ThumbnailDrawable checks a stored DIB's header
 * and that its pixel rows fit in the bytes given.
 */
#include "catalog/slide_layout.h"

#include <algorithm>

#include "imaging/packed_dib.h"

SlideSize SlideSizeFromBaseUnits(int bx, int by) {
  if (bx <= 0 || by <= 0) return {};
  // Example: bx 8, by 16 gives a width of 640 / 4 = 160 and a height of 960 / 8 = 120. The
  // products are taken unsigned.
  return SlideSize{int((80u * unsigned(bx)) / 4u), int((60u * unsigned(by)) / 8u)};
}

bool ComputeSlideGrid(SlideSize size, int clientWidth, int clientHeight, int thumbThickness,
                      SlideGrid* grid) {
  *grid = SlideGrid{};
  if (size.width <= 0 || size.height <= 0) return false;
  int rows = (clientHeight + 1) / size.height;
  int columns = (clientWidth + 1) / size.width;
  if (rows <= 0 || columns <= 0) return false;
  // The scroll bar's width is spread over the columns, plus one pixel. Example: a 160 x 120 slide
  // in a 500-pixel-wide area with a 16-pixel bar gives 501 / 160 = 3 columns, so cell = 160 - 19 /
  // 3 = 154.
  int cell = size.width - (thumbThickness + columns) / columns;
  if (cell <= 0) return false;
  // Columns are counted again with the narrower cell, so there may be more than the first count.
  // In the example, 501 / 154 = 3.
  columns = (clientWidth + 1) / cell;
  if (columns <= 0) return false;
  *grid = SlideGrid{columns, rows, cell, size.height};
  return true;
}

int SlideCapacity(SlideSize size, int clientWidth, int clientHeight, int thumbThickness) {
  if (size.width <= 0 || size.height <= 0) return 0;
  // Unlike ComputeSlideGrid, the first column count here takes the scroll bar out of the width
  // first. Example: (500 - 16 + 1) / 160 = 3.
  int columns0 = (clientWidth - thumbThickness + 1) / size.width;
  int rows = (clientHeight + 1) / size.height;
  if (columns0 <= 0 || rows <= 0) return 0;
  int cell = size.width - (thumbThickness + columns0) / columns0;
  if (cell <= 0) return 0;
  return ((clientWidth + 1) / cell) * rows;
}

Point SlideCellOrigin(const SlideGrid& grid, int k) {
  if (grid.columns <= 0) return {};
  return Point{(k % grid.columns) * grid.cellWidth, (k / grid.columns) * grid.cellHeight};
}

int SlideDropCell(const SlideGrid& grid, int x, int y) {
  if (grid.columns <= 0 || grid.rows <= 0 || grid.cellWidth <= 0 || grid.cellHeight <= 0) return 0;
  // A negative coordinate counts as 0, and a point past the grid lands in the last column or row.
  int column = std::clamp(std::max(0, x) / grid.cellWidth, 0, grid.columns - 1);
  int row = std::clamp(std::max(0, y) / grid.cellHeight, 0, grid.rows - 1);
  return row * grid.columns + column;
}

int StepFirstSlide(int first, int step, int entryCount, SlideEntryShown shown, const void* context) {
  // The start is clamped into range. With no entries it becomes 0.
  int p = std::clamp(first, 0, std::max(0, entryCount - 1));
  if (step < 0) {
    // Backwards, each shown entry passed uses up one step. The loop stops at position 0 even if
    // steps remain.
    while (step < 0 && p > 0) {
      --p;
      if (shown(p, context)) ++step;
    }
    return p;
  }
  while (step > 0) {
    ++p;
    // Running off the end returns the caller's first unchanged, not the clamped value.
    if (p >= entryCount) return first;
    if (shown(p, context)) --step;
  }
  return p;
}

bool ThumbnailDrawable(std::span<const std::uint8_t> dib) {
  if (dib.size() < kInfoHeaderSize) return false;
  BitmapInfoHeader h = ReadInfoHeader(dib);
  if (h.biSize != kInfoHeaderSize || h.biCompression != BI_RGB) return false;
  if (h.biBitCount != 1 && h.biBitCount != 4 && h.biBitCount != 8 && h.biBitCount != 24) return false;
  if (h.biWidth < 1 || h.biWidth > kMaxThumbnailSide || h.biHeight < 1 || h.biHeight > kMaxThumbnailSide)
    return false;
  std::uint32_t colours = DibNumColors(h);
  // A palette may not list more colours than the bit depth can address.
  if (h.biBitCount <= 8 && colours > (1u << h.biBitCount)) return false;
  std::uint64_t bitsOffset = std::uint64_t(kInfoHeaderSize) + PaletteSize(h);
  // Computed in 64 bits so that a large stride times height cannot wrap before it is compared with
  // the size.
  std::uint64_t needed = bitsOffset + DibRowStride(h.biWidth, h.biBitCount) * std::uint64_t(h.biHeight);
  return needed <= dib.size();
}
