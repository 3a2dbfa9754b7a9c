// Edits through the device bitmap: fill, paste, stretch, resize and mirror pixel by pixel,
// and the one-level undo they share.
#include "imaging/image_edits.h"

#include <gtest/gtest.h>

#include <vector>

#include "imaging/dib_bitmap.h"
#include "imaging/dib_palette.h"
#include "imaging/packed_dib.h"
#include "platform/core/drawing.h"
#include "platform/core/memory.h"
#include "shell/image_state.h"
#include "tests/imaging/dib_test_support.h"

namespace {
// Every pixel of the fixture is different: 0xRRGGBB = (x, y, 7).
std::uint32_t Distinct(int x, int y) { return std::uint32_t(x) << 16 | std::uint32_t(y) << 8 | 7; }

// Indexes the device bitmap row by row from the top, using the width reported for this bitmap. It
// masks to 0xRRGGBB so any byte above the colour never affects a comparison.
std::uint32_t Pixel(BitmapHandle bm, int x, int y) {
  BitmapInfo info;
  GetDeviceBitmapInfo(bm, &info);
  return DeviceBitmapPixels(bm)[std::size_t(y) * std::size_t(info.width) + std::size_t(x)] & 0xFFFFFF;
}

// Copies the block's bytes into a vector, so the comparison still holds after later edits replace
// or free the block.
std::vector<std::uint8_t> Bytes(MemHandle block) {
  auto s = MemLock(block);
  return std::vector<std::uint8_t>(s.begin(), s.end());
}

// Drawing-object and memory-block counts are taken when the fixture is built. TearDown clears the
// image and checks both counts are back, so any leaked bitmap, brush or block fails the test.
struct ImageEditsTest : ::testing::Test {
  std::size_t objects = DrawingObjectCount();
  std::size_t blocks = MemBlockCount();
  // ClearImage runs first so the objects of any earlier image are released. The state is then
  // rebuilt in dependency order: the DIB, a copy of its header, a palette made from the DIB, and a
  // device bitmap made from the DIB and palette.
  void Load(int w, int h) {
    ClearImage();
    CurrentDib = ToBlock(MakeDibBytes(w, h, 24, {}, Distinct));
    CurrentHeader = CopyDibHeader(CurrentDib);
    CurrentPalette = CreateDibPalette(CurrentDib);
    DeviceBitmap = BitmapFromDib(CurrentDib, CurrentPalette);
    ImageLoaded = 1;
  }
  void TearDown() override {
    ClearImage();
    EXPECT_EQ(DrawingObjectCount(), objects);
    EXPECT_EQ(MemBlockCount(), blocks);
  }
};

// The results match truncation of length x percent / 100. For example, 640 at 78% is 499.2, giving
// 499, and 100 at 33% gives 33. PercentForLength(500, 640) is 78.125, giving 78, and a zero length
// gives 0 rather than a division by zero.
TEST(ResizeArithmetic, PercentagesAndPixelsTruncate) {
  struct Case {
    std::uint32_t length, percent, pixels;
  };
  for (Case c : {Case{640, 50, 320}, Case{480, 50, 240}, Case{100, 33, 33}, Case{150, 1, 1},
                 Case{640, 78, 499}, Case{20000, 1000, 200000}})
    EXPECT_EQ(ResizedLength(c.length, c.percent), c.pixels) << c.length << " at " << c.percent;
  EXPECT_EQ(PercentForLength(320, 640), 50u);
  EXPECT_EQ(PercentForLength(500, 640), 78u);
  EXPECT_EQ(PercentForLength(5, 0), 0u);
  EXPECT_EQ(ResizedLength(0xFFFFFFFFu, 0xFFFF), 0xFFFFFFFFu) << "saturates instead of wrapping";
}

// expected maps each destination pixel to the fixture pixel it should copy. Halving 6 x 4 to 3 x 2
// takes source pixel 2x + 1, so destination x = 2 reads column 5. Doubling takes x / 2.
TEST_F(ImageEditsTest, ResizeAndMirrorPixelByPixel) {
  Load(6, 4);
  struct Case {
    int w, h;
    bool mx, my;
    std::uint32_t (*expected)(int x, int y);
  };
  const Case cases[] = {
      {6, 4, true, false, [](int x, int y) { return Distinct(5 - x, y); }},
      {6, 4, false, true, [](int x, int y) { return Distinct(x, 3 - y); }},
      {6, 4, true, true, [](int x, int y) { return Distinct(5 - x, 3 - y); }},
      {3, 2, false, false, [](int x, int y) { return Distinct(2 * x + 1, 2 * y + 1); }},
      {12, 8, false, false, [](int x, int y) { return Distinct(x / 2, y / 2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " mirror " << c.mx << c.my);
    BitmapHandle bm = ResizeBitmap(DeviceBitmap, c.w, c.h, c.mx, c.my, 0);
    ASSERT_NE(bm, 0u);
    BitmapInfo info;
    GetDeviceBitmapInfo(bm, &info);
    EXPECT_EQ(info.width, c.w);
    EXPECT_EQ(info.height, c.h);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) EXPECT_EQ(Pixel(bm, x, y), c.expected(x, y)) << x << "," << y;
    // Each case's bitmap is deleted here, or the object count would fail TearDown.
    DeleteDeviceBitmap(bm);
  }
}

TEST_F(ImageEditsTest, ResizeThatCannotBeMadeGivesNoBitmap) {
  Load(20, 20);
  // A 200000 x 200000 bitmap cannot fit under a 1 MiB limit, so ResizeBitmap must return 0. The
  // limit is raised again afterwards for the rest of the run.
  MemSetLimit(std::size_t(1) << 20);
  EXPECT_EQ(ResizeBitmap(DeviceBitmap, 200000, 200000, false, false, 0), 0u);
  MemSetLimit(std::size_t(1) << 30);
}

TEST_F(ImageEditsTest, FillCoversBothCornersOfTheSelection) {
  Load(10, 8);
  BitmapHandle bm = EditableImageBitmap();
  BrushHandle brush = CreateSolidBrush(RgbColor(0, 255, 0));
  // The fill includes both corners: columns 2 through 5 and rows 3 through 6, 16 pixels.
  ASSERT_TRUE(FillRectInBitmap(bm, Rect{2, 3, 5, 6}, brush));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 10; ++x) {
      bool inside = x >= 2 && x <= 5 && y >= 3 && y <= 6;
      EXPECT_EQ(Pixel(bm, x, y), inside ? 0x00FF00u : Distinct(x, y)) << x << "," << y;
    }
  DeleteBrush(brush);
  DeleteDeviceBitmap(bm);
}

TEST_F(ImageEditsTest, PasteDrawsTheDibUnscaledAtItsTopLeft) {
  Load(10, 8);
  // Each clip pixel is unique: 0xA00000 + x * 16 + y. Pasted at (8, 1), only clip columns 0 and 1
  // land inside the 10-wide image.
  ScopedMem clip(ToBlock(MakeDibBytes(3, 2, 24, {}, [](int x, int y) {
    return 0xA00000u + std::uint32_t(x * 16 + y);
  })));
  BitmapHandle bm = EditableImageBitmap();
  ASSERT_TRUE(PasteDibIntoBitmap(bm, clip.get(), Point{8, 1}));  // sticks out on the right
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 10; ++x) {
      bool inside = x >= 8 && y >= 1 && y <= 2;
      std::uint32_t want = inside ? 0xA00000u + std::uint32_t((x - 8) * 16 + (y - 1)) : Distinct(x, y);
      EXPECT_EQ(Pixel(bm, x, y), want) << x << "," << y;
    }
  DeleteDeviceBitmap(bm);
}

TEST_F(ImageEditsTest, StretchTakesExactlyTheSelectedRows) {
  Load(10, 8);
  BitmapHandle bm = EditableImageBitmap();
  // Rows 2..4, columns 1..3 copied unscaled to (6, 5)..(8, 7), then doubled to a 6 x 6 area.
  ASSERT_TRUE(StretchDibIntoBitmap(bm, CurrentDib, Rect{1, 2, 3, 4}, Rect{6, 5, 8, 7}));
  // The destination (6,5)-(8,7) is 3 x 3 like the source, so (6, 5) takes source (1, 2), which is
  // Distinct(6 - 5, 5 - 3).
  for (int y = 5; y <= 7; ++y)
    for (int x = 6; x <= 8; ++x)
      EXPECT_EQ(Pixel(bm, x, y), Distinct(x - 5, y - 3)) << x << "," << y;
  // Column 5, just left of the destination, stays untouched.
  EXPECT_EQ(Pixel(bm, 5, 5), Distinct(5, 5));
  DeleteDeviceBitmap(bm);

  bm = EditableImageBitmap();
  // A destination of 6 x 6 doubles each of the 3 x 3 source pixels. (5, 5) reads source (3, 4),
  // the last selected column and row.
  ASSERT_TRUE(StretchDibIntoBitmap(bm, CurrentDib, Rect{1, 2, 3, 4}, Rect{0, 0, 5, 5}));
  for (int y = 0; y <= 5; ++y)
    for (int x = 0; x <= 5; ++x)
      EXPECT_EQ(Pixel(bm, x, y), Distinct(1 + x / 2, 2 + y / 2)) << x << "," << y;
  DeleteDeviceBitmap(bm);
}

TEST_F(ImageEditsTest, UndoRestoresAnExactCopyOfTheImageBeforeTheLastEdit) {
  Load(9, 5);
  const auto original = Bytes(CurrentDib);
  BitmapHandle bm = EditableImageBitmap();
  // Brush 0 is what later reads back as white at (0, 0).
  FillRectInBitmap(bm, Rect{0, 0, 2, 2}, 0);
  // The commit adopts bm as DeviceBitmap, marks the image modified and stores the window rectangle
  // for undo.
  ASSERT_TRUE(CommitBitmapEdit(bm, Rect{0, 0, 100, 80}));
  EXPECT_EQ(ImageModified, 1);
  EXPECT_EQ(UndoWindowRect.right, 100);
  EXPECT_EQ(DeviceBitmap, bm);
  const auto afterFirst = Bytes(CurrentDib);
  EXPECT_NE(afterFirst, original);

  bm = EditableImageBitmap();
  FillRectInBitmap(bm, Rect{5, 2, 8, 4}, 0);
  ASSERT_TRUE(CommitBitmapEdit(bm, Rect{}));

  // Undo brings back the DIB saved by the second commit, so the first edit survives.
  ASSERT_TRUE(UndoLastEdit());
  EXPECT_EQ(Bytes(CurrentDib), afterFirst) << "only the state before the second edit";
  // A second undo fails because only one earlier state is kept.
  EXPECT_EQ(UndoLastEdit(), 0) << "one level";
  EXPECT_EQ(Pixel(DeviceBitmap, 0, 0), 0xFFFFFFu) << "the device bitmap shows the restored image";
  EXPECT_EQ(Pixel(DeviceBitmap, 6, 3), Distinct(6, 3));
}

TEST_F(ImageEditsTest, CropStyleEditRemakesHeaderAndUndoBringsTheSizeBack) {
  Load(9, 5);
  const auto original = Bytes(CurrentDib);
  ScopedMem small(ToBlock(MakeDibBytes(3, 2, 24, {}, Distinct)));
  // release() hands the block to CommitDibEdit, so ScopedMem does not free it a second time. The
  // true argument rebuilds the device bitmap, so the header and bitmap both report the new width
  // of 3.
  ASSERT_EQ(CommitDibEdit(small.release(), Rect{0, 0, 9, 5}, true), 1);
  BitmapInfoHeader h;
  ASSERT_TRUE(DibInfo(CurrentHeader, &h));
  EXPECT_EQ(h.biWidth, 3);
  BitmapInfo info;
  ASSERT_TRUE(GetDeviceBitmapInfo(DeviceBitmap, &info));
  EXPECT_EQ(info.width, 3);

  // Undo restores the bytes, header and device bitmap to the original width of 9.
  ASSERT_TRUE(UndoLastEdit());
  EXPECT_EQ(Bytes(CurrentDib), original);
  ASSERT_TRUE(DibInfo(CurrentHeader, &h));
  EXPECT_EQ(h.biWidth, 9);
  ASSERT_TRUE(GetDeviceBitmapInfo(DeviceBitmap, &info));
  EXPECT_EQ(info.width, 9);
}

TEST_F(ImageEditsTest, EditWithoutDeviceBitmapOptionDropsTheStaleOne) {
  Load(9, 5);
  ScopedMem small(ToBlock(MakeDibBytes(3, 2, 24, {}, Distinct)));
  // With false, no device bitmap is made and the old one is dropped rather than left showing the 9
  // x 5 picture.
  ASSERT_EQ(CommitDibEdit(small.release(), Rect{}, false), 1);
  EXPECT_EQ(DeviceBitmap, 0u) << "a bitmap of the old picture would be cropped from later";
}

TEST_F(ImageEditsTest, FailedCommitLeavesTheImageAsItWas) {
  Load(9, 5);
  const auto original = Bytes(CurrentDib);
  BitmapHandle old = DeviceBitmap;
  BitmapHandle bm = EditableImageBitmap();
  // A 16-byte limit makes the allocation inside the commit fail.
  MemSetLimit(16);  // no room for the new PackedDib
  EXPECT_EQ(CommitBitmapEdit(bm, Rect{0, 0, 5, 5}), 0);
  MemSetLimit(std::size_t(1) << 30);
  // After the failure nothing has moved: same bytes, same device bitmap, no undo copy, not
  // modified.
  EXPECT_EQ(Bytes(CurrentDib), original);
  EXPECT_EQ(DeviceBitmap, old);
  EXPECT_EQ(UndoDib, 0u);
  EXPECT_EQ(ImageModified, 0);
}
}  // namespace
