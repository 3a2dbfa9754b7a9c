/*
 * Turns the printed part of a picture and the printer's metrics into device rectangles.
 * PrintSourceRect picks the source rows and columns, PrintRectangle places them on the page,
 * PrintBandTarget maps each band of source rows onto device rows, and PrintBandRows sizes the
 * bands.
 */
#include "imaging/print_layout.h"

#include <algorithm>

PrintSource PrintSourceRect(int imageWidth, int imageHeight, const Rect& selection) {
  PrintSource s;
  if (imageWidth <= 0 || imageHeight <= 0) return s;
  if (selection.empty()) {
    s.width = imageWidth;
    s.height = imageHeight;
    return s;
  }
  int left = std::max(selection.left, 0);
  int top = std::max(selection.top, 0);
  int right = std::min(selection.right, imageWidth - 1);
  int bottom = std::min(selection.bottom, imageHeight - 1);
  if (right < left || bottom < top) return s;
  s.x = left;
  s.topRow = top;
  s.width = right - left + 1;
  s.height = bottom - top + 1;
  // Example: in a 100-row picture, a selection whose bottom is row 59 from the top has dibY = 100
  // - 59 - 1 = 40.
  s.dibY = imageHeight - bottom - 1;
  return s;
}

PrintArea PrintRectangle(const PrinterMetrics& printer, int sourceWidth, int sourceHeight) {
  PrintArea a;
  if (sourceWidth <= 0 || sourceHeight <= 0) return a;
  a.left = printer.logPixelsX / 2;
  a.top = printer.logPixelsY;
  std::int64_t width = std::int64_t(printer.horzRes) - printer.logPixelsX;
  if (width <= 0) return PrintArea{};
  // Example at 300 dpi with a 2400 x 3000 printable area and an 800 x 600 source: left 150, top
  // 300, width 2100, height 2100 * 600 / 800 = 1575, which fits in the 3000 - 300 - 150 = 2550
  // rows of room.
  std::int64_t height = width * sourceHeight / sourceWidth;
  std::int64_t room = std::int64_t(printer.vertRes) - printer.logPixelsY - printer.logPixelsY / 2;
  if (room > 0 && height > room) {
    height = room;
    width = std::max<std::int64_t>(1, room * sourceWidth / sourceHeight);
  }
  a.width = static_cast<int>(width);
  a.height = static_cast<int>(std::max<std::int64_t>(height, 1));
  return a;
}

BandTarget PrintBandTarget(const PrintArea& area, int sourceHeight, int firstRow, int rows) {
  if (sourceHeight <= 0) return BandTarget{area.top, area.top};
  auto edge = [&](int row) {
    // Each edge is computed from its own row with a 64-bit product, so one band's bottom equals
    // the next band's top. With top 300, height 1575 and 600 source rows, row 100 lands at 300 +
    // 157500 / 600 = 562.
    return area.top + static_cast<int>(std::int64_t(row) * area.height / sourceHeight);
  };
  return BandTarget{edge(firstRow), edge(firstRow + rows)};
}

int PrintBandRows(std::uint64_t rowBytes, std::uint64_t maxBandBytes) {
  if (rowBytes == 0) return 1;
  std::uint64_t rows = maxBandBytes / rowBytes;
  return static_cast<int>(std::clamp<std::uint64_t>(rows, 1, 1u << 20));
}
