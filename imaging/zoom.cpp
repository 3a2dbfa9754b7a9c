/*
 * Implements the zoom arithmetic with ratios cross-multiplied and divided in 64-bit integers, with
 * no floating point. ImageFromView and ViewFromImage are the two directions of one floor rule, and
 * ScaleNearest and FrameRectInView build on them.
 */
#include "imaging/zoom.h"

#include <numeric>
#include <vector>

namespace {
// The zoom steps, smallest first.
constexpr Zoom kSteps[] = {{1, 10}, {1, 8}, {1, 6}, {1, 4}, {1, 3}, {1, 2}, {2, 3}, {1, 1},
                           {3, 2},  {2, 1}, {3, 1}, {4, 1}, {6, 1}, {8, 1}, {12, 1}, {16, 1}};

// a < b for two ratios.
bool Less(Zoom a, Zoom b) { return std::int64_t(a.num) * b.den < std::int64_t(b.num) * a.den; }

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  // Division truncates toward zero, so an inexact quotient of opposite signs is one too high:
  // FloorDiv(-3, 2) gets q = -1 and corrects it to -2.
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}
std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return -FloorDiv(-a, b); }

Zoom Reduced(std::int64_t num, std::int64_t den) {
  std::int64_t g = std::gcd(num, den);
  return Zoom{int(num / g), int(den / g)};
}
}  // namespace

bool IsActualSize(Zoom z) { return z.num == z.den; }
bool SameZoom(Zoom a, Zoom b) { return !Less(a, b) && !Less(b, a); }

int ImageFromView(Zoom z, int view) {
  // This is (view + 0.5) * den / num kept in integers. At 2/1, view 3 gives floor(7 / 4) = picture
  // pixel 1.
  return int(FloorDiv((2 * std::int64_t(view) + 1) * z.den, 2 * std::int64_t(z.num)));
}

int ViewFromImage(Zoom z, int image) {
  // This is the smallest view v whose centre reaches image, i.e. ceil(image * num / den - 0.5). At
  // 1/2, picture pixel 3 starts at view ceil(4 / 4) = 1.
  return int(CeilDiv(2 * std::int64_t(image) * z.num - z.den, 2 * std::int64_t(z.den)));
}

Zoom ZoomedIn(Zoom z) {
  for (Zoom s : kSteps)
    if (Less(z, s)) return s;
  return z;
}

Zoom ZoomedOut(Zoom z) {
  // The steps ascend, so the last one below z wins. For example, 5/7 steps out to 2/3 and in to
  // 1/1.
  Zoom out = z;
  for (Zoom s : kSteps)
    if (Less(s, z)) out = s;
  return out;
}

Zoom FitZoom(int imageWidth, int imageHeight, int clientWidth, int clientHeight) {
  if (imageWidth <= 0 || imageHeight <= 0 || clientWidth <= 0 || clientHeight <= 0) return Zoom{};
  if (imageWidth <= clientWidth && imageHeight <= clientHeight) return Zoom{};
  // The side that fills its room first sets the ratio; it is drawn exactly that long.
  if (std::int64_t(clientWidth) * imageHeight <= std::int64_t(clientHeight) * imageWidth)
    return Reduced(clientWidth, imageWidth);
  // A 2000 x 1000 picture in an 800 x 600 client area binds on width instead (800000 <= 1200000),
  // so it gets 2/5 and is drawn 800 wide.
  return Reduced(clientHeight, imageHeight);
}

int ZoomPercent(Zoom z) {
  // Rounds half up: 2/3 gives (400 + 3) / 6 = 67.
  int percent = int((std::int64_t(z.num) * 200 + z.den) / (2 * std::int64_t(z.den)));
  // A zoom near 1/1 never reads as 100 %: the title would claim the picture's own size.
  if (percent == 100 && !IsActualSize(z)) percent = Less(z, Zoom{}) ? 99 : 101;
  return percent;
}

std::string ZoomedTitle(const std::string& title, Zoom z) {
  if (IsActualSize(z)) return title;
  return title + " " + std::to_string(ZoomPercent(z)) + "%";
}

Rect FrameRectInView(Zoom z, const Rect& s) {
  if (IsActualSize(z)) return s;
  return Rect{ViewFromImage(z, s.left), ViewFromImage(z, s.top), ViewFromImage(z, s.right + 1),
              ViewFromImage(z, s.bottom + 1)};
}

void ScaleNearest(Zoom z, std::span<const std::uint32_t> src, int srcWidth, int srcHeight,
                  Point srcOrigin, const Rect& view, std::span<std::uint32_t> dst) {
  if (srcWidth <= 0 || srcHeight <= 0 || view.empty()) return;
  const std::size_t w = std::size_t(view.width()), h = std::size_t(view.height());
  // The sizes are checked by division so that no product can overflow; too few rows in either
  // block ends the call.
  if (src.size() / std::size_t(srcWidth) < std::size_t(srcHeight) || dst.size() / w < h) return;
  // Source column of each view column, -1 outside the source block.
  std::vector<int> columns(w);
  for (std::size_t i = 0; i < w; ++i) {
    int x = ImageFromView(z, view.left + int(i)) - srcOrigin.x;
    columns[i] = x >= 0 && x < srcWidth ? x : -1;
  }
  for (std::size_t j = 0; j < h; ++j) {
    int y = ImageFromView(z, view.top + int(j)) - srcOrigin.y;
    if (y < 0 || y >= srcHeight) continue;
    const std::uint32_t* row = src.data() + std::size_t(y) * std::size_t(srcWidth);
    std::uint32_t* out = dst.data() + j * w;
    for (std::size_t i = 0; i < w; ++i)
      if (columns[i] >= 0) out[i] = row[columns[i]];
  }
}
