// Where a picture goes on the printed page, and how its rows are cut into bands.
//
// Printer numbers are device pixels of the printable area (its top-left is (0, 0)) and the
// device's pixels per inch. The picture is put half an inch from the left, one inch from
// the top, across the printable width less one inch, with its aspect ratio kept.
#pragma once
#include <cstdint>

#include "platform/core/geometry.h"

// What the printer reports about its printable area.
struct PrinterMetrics {
  int horzRes = 0;     // printable width, device pixels
  int vertRes = 0;     // printable height, device pixels
  int logPixelsX = 0;  // pixels per inch across
  int logPixelsY = 0;  // pixels per inch down
};

// The part of the picture that is printed: the whole picture, or the selection.
// x and topRow count from the picture's top-left; dibY is the same rectangle's bottom row
// counted from the bottom, as DIB rows are stored.
struct PrintSource {
  int x = 0;
  int topRow = 0;
  int dibY = 0;
  int width = 0;
  int height = 0;
};

// The rectangle of the page the picture is drawn into, device pixels.
struct PrintArea {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// The whole picture, or the selection (inclusive corners, as the selection frame's label
// counts them) clipped to the picture. An empty selection means the whole picture. A
// selection wholly outside the picture gives an empty source.
PrintSource PrintSourceRect(int imageWidth, int imageHeight, const Rect& selection);

// left = half an inch, top = one inch, width = printable width less one inch, height =
// width x source height / source width. A picture taller than the page below the top
// margin (leaving half an inch at the bottom) is shrunk, aspect kept, so that all of it is
// printed. Empty (width 0) for an empty source or a page too small for the margins.
PrintArea PrintRectangle(const PrinterMetrics& printer, int sourceWidth, int sourceHeight);

// The device rows a band of source rows covers: rows firstRow .. firstRow + rows - 1
// counted from the top of the source, of sourceHeight rows printed into area. Neighbouring
// bands share their edge, so the printed picture has no gaps and no overlaps.
struct BandTarget {
  int top = 0;
  int bottom = 0;  // exclusive
};
BandTarget PrintBandTarget(const PrintArea& area, int sourceHeight, int firstRow, int rows);

// Rows per band for pictures whose rows take `rowBytes` bytes each (the larger of the file
// row and the drawn row): as many as fit in maxBandBytes, at least 1.
int PrintBandRows(std::uint64_t rowBytes, std::uint64_t maxBandBytes);
