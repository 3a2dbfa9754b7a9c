#include "imaging/convert_dib.h"

#include <gtest/gtest.h>

#include "imaging/dib_bitmap.h"
#include "imaging/dib_palette.h"
#include "imaging/packed_dib.h"
#include "platform/core/drawing.h"
#include "platform/core/drawing_dib.h"
#include "platform/core/memory.h"
#include "shell/image_state.h"
#include "tests/imaging/dib_test_support.h"

namespace {

std::uint32_t Index16(int x, int y) { return std::uint32_t((x / 2 + y * 3) % 16); }

// Loads a 16-colour picture as the load pipeline leaves it: header, DIB, palette and,
// when asked, the device bitmap.
void LoadSixteenColours(bool withDeviceBitmap) {
  ClearImage();
  auto bytes = MakeDibBytes(21, 9, 4, SixteenOddColors(), Index16);
  CurrentDib = ToBlock(bytes);
  CurrentHeader = CopyDibHeader(CurrentDib);
  CurrentPalette = CreateDibPalette(CurrentDib);
  if (withDeviceBitmap) DeviceBitmap = BitmapFromDib(CurrentDib, CurrentPalette);
  ImageLoaded = 1;
}

// The picture of a PackedDib (any depth or compression) as device pixels.
std::vector<std::uint32_t> Picture(MemHandle dib) {
  BitmapHandle bm = BitmapFromDib(dib, 0);
  auto px = DeviceBitmapPixels(bm);
  std::vector<std::uint32_t> out(px.begin(), px.end());
  DeleteDeviceBitmap(bm);
  return out;
}

struct ImageStateTest : ::testing::Test {
  std::size_t objects = DrawingObjectCount();
  void TearDown() override {
    ClearImage();
    EXPECT_EQ(DrawingObjectCount(), objects) << "ClearImage deletes the bitmap and palettes";
  }
};

TEST_F(ImageStateTest, SavingAtEveryDepthAndCompression) {
  LoadSixteenColours(true);
  const auto original = Picture(CurrentDib);
  struct Case {
    std::uint32_t compression;
    int bits;
    bool exact;  // every colour of the picture survives
  };
  for (Case c : {Case{BI_RGB, 24, true}, Case{BI_RGB, 8, true}, Case{BI_RLE8, 8, true},
                 Case{BI_RLE4, 4, true}, Case{BI_RGB, 1, false}}) {
    SCOPED_TRACE(::testing::Message() << c.compression << "/" << c.bits);
    MemHandle dib = ConvertCurrentDib(c.compression, 0, c.bits);
    ASSERT_NE(dib, 0u);
    EXPECT_EQ(dib, CurrentDib);
    BitmapInfoHeader h;
    DibInfo(dib, &h);
    EXPECT_EQ(h.biBitCount, c.bits);
    EXPECT_EQ(h.biCompression, c.compression);
    if (c.exact) EXPECT_EQ(Picture(dib), original);
  }
  // Back at the header's own format with a DIB present: returned unchanged.
  MemHandle at4 = ConvertCurrentDib(BI_RGB, 0, 4);
  ASSERT_NE(at4, 0u);
  MemHandle again = ConvertCurrentDib(BI_RGB, 0, 4);
  EXPECT_EQ(again, at4);
  // A 16-colour picture saved at 4 bits keeps its own colours and indices.
  auto bytes = MemLock(at4);
  auto odd = SixteenOddColors();
  for (int i = 0; i < 16; ++i) EXPECT_EQ(bytes[40 + 4 * std::size_t(i) + 2], odd[std::size_t(i)].red) << i;
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 21; ++x) ASSERT_EQ(DibPixel(bytes, x, y), Index16(x, y));
}

TEST_F(ImageStateTest, WithoutADeviceBitmapConvertsFromTheDib) {
  LoadSixteenColours(false);
  const auto original = Picture(CurrentDib);
  Selection = Rect{2, 2, 5, 5};  // a selection must not crop what is saved
  MemHandle dib = ConvertCurrentDib(BI_RGB, 0, 24);
  ASSERT_NE(dib, 0u);
  BitmapInfoHeader h;
  DibInfo(dib, &h);
  EXPECT_EQ(h.biBitCount, 24);
  EXPECT_EQ(h.biWidth, 21);
  EXPECT_EQ(Picture(dib), original);
  EXPECT_EQ(DeviceBitmap, 0u) << "the conversion's bitmap is its own";
}

TEST_F(ImageStateTest, SameFormatWithoutPixelsRendersThemAndFailuresKeepTheImage) {
  LoadSixteenColours(true);
  const auto original = Picture(CurrentDib);
  MemFree(CurrentDib);
  CurrentDib = 0;
  MemHandle dib = ConvertCurrentDib(BI_RGB, 0, 4);
  ASSERT_NE(dib, 0u);
  BitmapInfoHeader h;
  DibInfo(dib, &h);
  EXPECT_EQ(h.biBitCount, 4) << "rendered at the format asked for";
  EXPECT_EQ(Picture(dib), original);
  // RLE 8 at 4 bits cannot be made: 0, and CurrentDib stays.
  EXPECT_EQ(ConvertCurrentDib(BI_RLE8, 0, 4), 0u);
  EXPECT_EQ(CurrentDib, dib);
  // A high word makes the compression differ from any header.
  EXPECT_EQ(ConvertCurrentDib(BI_RGB, 1, 4), 0u);
  EXPECT_EQ(CurrentDib, dib);
  ImageLoaded = 0;
  EXPECT_EQ(ConvertCurrentDib(BI_RGB, 0, 24), 0u);
}

TEST_F(ImageStateTest, RenderingTheSelectionOrTheWholeImage) {
  LoadSixteenColours(true);
  const auto original = Picture(CurrentDib);
  MemHandle whole = RenderImageDib();
  ASSERT_NE(whole, 0u);
  EXPECT_NE(whole, CurrentDib);
  EXPECT_EQ(MemSize(whole), MemSize(CurrentDib));
  Selection = Rect{10, 2, 19, 8};  // reaches one pixel past the right edge
  MemHandle part = RenderImageDib();
  ASSERT_NE(part, 0u);
  BitmapInfoHeader h;
  DibInfo(part, &h);
  EXPECT_EQ(h.biWidth, 10);
  EXPECT_EQ(h.biHeight, 7);
  EXPECT_EQ(h.biBitCount, 24);
  auto px = Picture(part);
  EXPECT_EQ(px[0], original[std::size_t(2 * 21 + 10)]);
  BitmapHandle bm = RenderImageBitmap();
  BitmapInfo bi;
  ASSERT_EQ(GetDeviceBitmapInfo(bm, &bi), 1);
  EXPECT_EQ(bi.width, 10);
  // Without a device bitmap the crop comes from the DIB.
  DeleteDeviceBitmap(DeviceBitmap);
  DeviceBitmap = 0;
  BitmapHandle fromDib = RenderImageBitmap();
  auto a = DeviceBitmapPixels(bm), b = DeviceBitmapPixels(fromDib);
  EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end()));
  for (BitmapHandle x : {bm, fromDib}) DeleteDeviceBitmap(x);
  MemFree(whole);
  MemFree(part);
}

}  // namespace
