// Thumbnail frames and sizes.
#include "catalog/thumbnail_size.h"

#include <gtest/gtest.h>

namespace {

TEST(ThumbnailSize, FrameIsRoundedDownToSixteens) {
  EXPECT_EQ(ThumbnailFrame(127, 96).x, 112);
  EXPECT_EQ(ThumbnailFrame(127, 96).y, 96);
  EXPECT_EQ(ThumbnailFrame(15, 111).x, 0);
  EXPECT_EQ(ThumbnailFrame(15, 111).y, 96);
}

TEST(ThumbnailSize, ShrinksLargeAndEnlargesNarrowImages) {
  struct Case {
    int w, h, tw, th;
  };
  const Case cases[] = {
      {640, 480, 112, 84},   // wider than the frame: fills its width
      {100, 400, 24, 96},    // tall: fills its height
      {110, 100, 105, 96},   // smaller than the frame: enlarged
      {60, 40, 144, 96},     // enlarged past the frame's width (drawn centred, sides cut)
      {112, 96, 112, 96},    // exactly the frame
      {4000, 3000, 112, 84},
      {5000, 1, 112, 1},     // a sliver keeps its own height instead of 0
  };
  for (const Case& c : cases) {
    Point s = ThumbnailSize(c.w, c.h, 112, 96);
    EXPECT_EQ(s.x, c.tw) << c.w << "x" << c.h;
    EXPECT_EQ(s.y, c.th) << c.w << "x" << c.h;
  }
}

TEST(ThumbnailSize, StoredThumbnailsFitTheRecordsLengthField) {
  // 60 x 40 in 112 x 96 gives 144 x 96: 41,512 bytes at 24 bits, stored as it is.
  EXPECT_EQ(StoredThumbnailSize(60, 40, 112, 96).x, 144);
  // A 100 x 1 strip would be enlarged to 9,600 x 96 (2.7 MB): shrunk until it fits.
  Point s = StoredThumbnailSize(100, 1, 112, 96);
  const long bytes = 40 + static_cast<long>((s.x * 24 + 31) / 32 * 4) * s.y;
  EXPECT_LE(bytes, 65535);
  EXPECT_GT(s.x, 0);
  EXPECT_GT(s.y, 0);
  EXPECT_GT(s.x, 50 * s.y);  // still a strip
}

}  // namespace
