// The slide view's arithmetic: slide size from the base units, the grid and the capacity, the
// cell a dropped slide lands in, the table reorder, scrolling over the selection, and which
// stored thumbnails are safe to draw.
#include "catalog/slide_layout.h"

#include <gtest/gtest.h>

#include <vector>

#include "imaging/packed_dib.h"
#include "platform/core/byte_order.h"

namespace {

TEST(SlideLayout, SlideSizeAndGridFollowTheBaseUnits) {
  struct Case {
    int bx, by, clientW, clientH, thumb;
    int sw, sh, columns, rows, cell;
  };
  const Case cases[] = {
      // 8 x 16 base units: 160 x 120 slides; 3 fit across 500 pixels before the bar, then
      // sw' = 160 - (17 + 3) / 3 = 154 and (500 + 1) / 154 = 3 columns.
      {8, 16, 500, 400, 17, 160, 120, 3, 3, 154},
      // The bar's share lets one more column in: (481 + 1) / 160 = 3, sw' = 154, 482 / 154 = 3;
      // at 615 pixels (616 / 160 = 3) sw' = 154 and 616 / 154 = 4.
      {8, 16, 615, 119, 17, 160, 120, 4, 1, 154},
      // 7 x 15: 140 x 112 (60 * 15 / 8 = 112.5 truncated).
      {7, 15, 300, 300, 16, 140, 112, 2, 2, 131},
  };
  for (const Case& c : cases) {
    SlideSize s = SlideSizeFromBaseUnits(c.bx, c.by);
    EXPECT_EQ(s.width, c.sw);
    EXPECT_EQ(s.height, c.sh);
    SlideGrid g;
    ASSERT_TRUE(ComputeSlideGrid(s, c.clientW, c.clientH, c.thumb, &g)) << c.clientW;
    EXPECT_EQ(g.columns, c.columns) << c.clientW;
    EXPECT_EQ(g.rows, c.rows) << c.clientW;
    EXPECT_EQ(g.cellWidth, c.cell) << c.clientW;
    EXPECT_EQ(g.cellHeight, c.sh);
  }
  SlideGrid g;
  EXPECT_FALSE(ComputeSlideGrid(SlideSizeFromBaseUnits(8, 16), 100, 400, 17, &g));  // too narrow
  EXPECT_FALSE(ComputeSlideGrid(SlideSizeFromBaseUnits(8, 16), 500, 100, 17, &g));  // too low
  EXPECT_FALSE(ComputeSlideGrid(SlideSizeFromBaseUnits(0, 16), 500, 400, 17, &g));
  EXPECT_EQ(g.total(), 0);
}

TEST(SlideLayout, CapacityLeavesRoomForTheScrollBar) {
  SlideSize s = SlideSizeFromBaseUnits(8, 16);
  // (500 - 17 + 1) / 160 = 3 columns0; sw' = 154; (501 / 154) = 3 columns x 3 rows.
  EXPECT_EQ(SlideCapacity(s, 500, 400, 17), 9);
  EXPECT_EQ(SlideCapacity(s, 170, 400, 17), 0);  // not one column once the bar is taken
  EXPECT_EQ(SlideCapacity(s, 500, 100, 17), 0);
}

TEST(SlideLayout, DroppedSlideTakesTheCellUnderItsCorner) {
  SlideGrid g{3, 2, 154, 120};
  EXPECT_EQ(SlideCellOrigin(g, 4).x, 154);
  EXPECT_EQ(SlideCellOrigin(g, 4).y, 120);
  EXPECT_EQ(SlideDropCell(g, 0, 0), 0);
  EXPECT_EQ(SlideDropCell(g, 153, 119), 0);
  EXPECT_EQ(SlideDropCell(g, 154, 119), 1);
  EXPECT_EQ(SlideDropCell(g, 320, 130), 5);
  EXPECT_EQ(SlideDropCell(g, 5000, 5000), 5);  // kept inside the grid
  EXPECT_EQ(SlideDropCell(g, -40, -10), 0);
}

TEST(SlideLayout, MovingAnItemShiftsTheOthersByOne) {
  std::vector<int> t = {0, 1, 2, 3, 4};
  MoveTableItem(std::span<int>(t), 2, 0);
  EXPECT_EQ(t, (std::vector<int>{2, 0, 1, 3, 4}));
  MoveTableItem(std::span<int>(t), 0, 4);
  EXPECT_EQ(t, (std::vector<int>{0, 1, 3, 4, 2}));
  MoveTableItem(std::span<int>(t), 1, 9);  // out of range: nothing
  EXPECT_EQ(t, (std::vector<int>{0, 1, 3, 4, 2}));
}

bool Shown(int pos, const void* context) {
  return (*static_cast<const std::vector<bool>*>(context))[std::size_t(pos)];
}

TEST(SlideLayout, StepsCountOnlyShownEntries) {
  //                            0     1      2     3      4     5     6      7
  const std::vector<bool> shown{true, false, true, false, true, true, false, true};
  EXPECT_EQ(StepFirstSlide(0, 2, 8, Shown, &shown), 4);
  EXPECT_EQ(StepFirstSlide(4, 1, 8, Shown, &shown), 5);
  EXPECT_EQ(StepFirstSlide(5, 2, 8, Shown, &shown), 5);  // past the end: stays
  EXPECT_EQ(StepFirstSlide(5, 1, 8, Shown, &shown), 7);
  EXPECT_EQ(StepFirstSlide(7, -2, 8, Shown, &shown), 4);
  EXPECT_EQ(StepFirstSlide(4, -9, 8, Shown, &shown), 0);  // stops at entry 0
  EXPECT_EQ(StepFirstSlide(3, 0, 8, Shown, &shown), 3);
  EXPECT_EQ(StepFirstSlide(0, 1, 0, Shown, &shown), 0);   // empty index
}

std::vector<std::uint8_t> Dib(int width, int height, int bits, std::uint32_t colours = 0) {
  BitmapInfoHeader h;
  h.biWidth = width;
  h.biHeight = height;
  h.biBitCount = std::uint16_t(bits);
  h.biClrUsed = colours;
  std::uint32_t table = (bits <= 8 ? (colours ? colours : (1u << bits)) : colours) * 4;
  std::vector<std::uint8_t> bytes(kInfoHeaderSize + table + DibRowStride(width, bits) * height, 0);
  WriteInfoHeader(bytes, h);
  return bytes;
}

TEST(SlideLayout, OnlyWholeUncompressedThumbnailsAreDrawn) {
  EXPECT_TRUE(ThumbnailDrawable(Dib(48, 36, 24)));
  EXPECT_TRUE(ThumbnailDrawable(Dib(48, 36, 8)));
  EXPECT_TRUE(ThumbnailDrawable(Dib(48, 36, 4, 7)));
  EXPECT_TRUE(ThumbnailDrawable(Dib(3, 1, 1)));
  auto shortRows = Dib(48, 36, 8);
  shortRows.pop_back();
  EXPECT_FALSE(ThumbnailDrawable(shortRows));
  auto tall = Dib(48, 36, 24);
  PutU32LE(tall.data() + 8, 30000);
  EXPECT_FALSE(ThumbnailDrawable(tall));
  auto negative = Dib(48, 36, 24);
  PutU32LE(negative.data() + 4, 0xFFFFFFF0u);
  EXPECT_FALSE(ThumbnailDrawable(negative));
  auto odd = Dib(48, 36, 24);
  PutU16LE(odd.data() + 14, 7);
  EXPECT_FALSE(ThumbnailDrawable(odd));
  auto rle = Dib(48, 36, 8);
  PutU32LE(rle.data() + 16, BI_RLE8);
  EXPECT_FALSE(ThumbnailDrawable(rle));
  auto manyColours = Dib(8, 8, 4, 16);
  PutU32LE(manyColours.data() + 32, 5000);
  EXPECT_FALSE(ThumbnailDrawable(manyColours));
  EXPECT_FALSE(ThumbnailDrawable({}));
  EXPECT_FALSE(ThumbnailDrawable(std::vector<std::uint8_t>(39, 0)));
}

}  // namespace
