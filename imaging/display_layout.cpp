/*
 * Computes the display's window title, normalised selection rectangle, its size label and
 * scroll-bar maxima from the values passed in.
 */
#include "imaging/display_layout.h"

#include <algorithm>
#include <cstdio>

#include "shell/path_names.h"

std::string ImageWindowTitle(const std::string& path, const BitmapInfoHeader& header,
                             const char* formatName, bool coverShown) {
  if (coverShown) return "Kavelund";
  std::string name = FileNamePart(path);
  char size[64];
  std::snprintf(size, sizeof size, "%dx%dx%s", header.biWidth, header.biHeight,
                ColorCountText(header.biBitCount));
  // Format names may carry blanks of their own (" BMP"): one space separates the parts.
  std::string format = formatName ? formatName : "";
  // Leading and then trailing blanks are cut, so " BMP" becomes "BMP". A null or all-blank name
  // becomes empty because the first erase gets npos and clears the string.
  format.erase(0, format.find_first_not_of(' '));
  format.erase(format.find_last_not_of(' ') + 1);
  return "Kavelund (" + name + " " + size + " " + format + ")";
}

Rect SpanRect(Point anchor, Point other) {
  return Rect{std::min(anchor.x, other.x), std::min(anchor.y, other.y),
              std::max(anchor.x, other.x), std::max(anchor.y, other.y)};
}

std::string SelectionLabel(const Rect& r) {
  // The width and height are widened to long long so that right - left + 1 cannot overflow int;
  // left 10 and right 49 give 40.
  return std::to_string(static_cast<long long>(r.right) - r.left + 1) + "x" +
         std::to_string(static_cast<long long>(r.bottom) - r.top + 1);
}

ScrollMaxima ScrollRangeMaxima(int extentWidth, int extentHeight, int clientWidth, int clientHeight) {
  // An extent of 800 in a 600-wide client gives 200. A client larger than the image gives 0.
  return ScrollMaxima{std::max(0, extentWidth - clientWidth), std::max(0, extentHeight - clientHeight)};
}
