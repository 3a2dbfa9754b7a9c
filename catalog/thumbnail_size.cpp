/*
 * Sizes catalog thumbnails. The frame is the button's size rounded down to multiples of 16, and
 * ThumbnailSize scales the image to it by an integer height ratio. StoredThumbnailSize then
 * shrinks the result by quarters until a 24-bit DIB of that size fits in 65535 bytes.
 */
#include "catalog/thumbnail_size.h"

#include <algorithm>
#include <cstdint>

namespace {
constexpr int kFrameStep = 16;
constexpr std::uint64_t kMaxThumbnailBytes = 0xFFFF;  // the record's thumbnail length field
constexpr std::uint64_t kDibHeaderBytes = 40;          // a 24-bit DIB has no colour table

std::uint64_t DibBytes24(int w, int h) {
  // Rows are padded to whole 32-bit words. Example: w 100 gives (2400 + 31) / 32 = 75 words, which
  // is 300 bytes.
  std::uint64_t stride = ((static_cast<std::uint64_t>(w) * 24 + 31) / 32) * 4;
  return kDibHeaderBytes + stride * static_cast<std::uint64_t>(h);
}
}  // namespace

Point ThumbnailFrame(int width, int height) {
  return Point{std::max(0, width) / kFrameStep * kFrameStep, std::max(0, height) / kFrameStep * kFrameStep};
}

Point ThumbnailSize(int w, int h, int frameW, int frameH) {
  if (w <= 0 || h <= 0) return Point{1, 1};
  if (frameW <= 0 || frameH <= 0) return Point{1, 1};
  const std::uint32_t uw = static_cast<std::uint32_t>(w), uh = static_cast<std::uint32_t>(h);
  const std::uint32_t fw = static_cast<std::uint32_t>(frameW), fh = static_cast<std::uint32_t>(frameH);
  // ry is the whole number of frame heights in the image, at least 1. Example: 800 x 600 in 112 x
  // 96 gives ry 6, and 800 / 6 = 133 is not below 112, so the result is 112 x 84.
  std::uint32_t ry = std::max<std::uint32_t>(1, uh / fh);
  std::uint64_t tw, th;
  if (uw / ry < fw) {
    th = fh;
    tw = static_cast<std::uint64_t>(fh) * uw / uh;
  } else {
    tw = fw;
    th = static_cast<std::uint64_t>(fw) * uh / uw;
  }
  // A side that comes out 0 (a sliver of an image) keeps the image's own size.
  if (tw == 0) tw = uw;
  if (th == 0) th = uh;
  return Point{static_cast<int>(std::min<std::uint64_t>(tw, 0x7FFFFFFF)),
               static_cast<int>(std::min<std::uint64_t>(th, 0x7FFFFFFF))};
}

Point StoredThumbnailSize(int w, int h, int frameW, int frameH) {
  Point s = ThumbnailSize(w, h, frameW, frameH);
  // Each pass takes 3/4 of each side, and the loop ends at 1 x 1 at the latest. Example: 150 x 150
  // needs 452 * 150 + 40 bytes, which is too many; 112 x 112 needs 336 * 112 + 40 = 37672, which
  // fits.
  while (DibBytes24(s.x, s.y) > kMaxThumbnailBytes && (s.x > 1 || s.y > 1)) {
    s.x = std::max(1, s.x * 3 / 4);
    s.y = std::max(1, s.y * 3 / 4);
  }
  return s;
}
