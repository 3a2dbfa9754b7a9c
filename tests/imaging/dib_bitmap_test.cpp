/*
 * Checks the conversions between device bitmaps and packed DIBs. CopyBitmap and CropBitmap make
 * new 24-bit device bitmaps, and cropping turns the parts outside the source white. BitmapFromDib
 * draws a DIB into a bitmap between the wait-cursor show and restore hooks, and the cursor is
 * restored even when it fails. DibFromBitmap makes DIB blocks at the bitmap's own depth or at
 * reduced depths, RLE included, and leaves no block behind when it refuses a combination. Every
 * handle a test makes is deleted or freed at its end.
 */
#include "imaging/dib_bitmap.h"

#include <gtest/gtest.h>

#include "imaging/packed_dib.h"
#include "platform/core/drawing.h"
#include "platform/core/drawing_hooks.h"
#include "platform/core/memory.h"
#include "tests/imaging/dib_test_support.h"

namespace {

// A 24-bit colour that differs between neighbouring pixels, so any shift or swap of rows or
// columns shows.
std::uint32_t Pattern(int x, int y) { return std::uint32_t((x * 7 + y * 131) & 0xFFFFFF); }

BitmapHandle PatternBitmap(int w, int h) {
  BitmapHandle bm = CreateDeviceBitmap(w, h);
  auto px = DeviceBitmapPixels(bm);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[std::size_t(y * w + x)] = 0xFF000000u | Pattern(x, y);
  return bm;
}

std::uint32_t PixelAt(BitmapHandle bm, int x, int y) {
  BitmapInfo i;
  GetDeviceBitmapInfo(bm, &i);
  // Pixels are row-major, top-down, with the row length taken from the bitmap's own width.
  return DeviceBitmapPixels(bm)[std::size_t(y * i.width + x)] & 0xFFFFFF;
}

TEST(CopyAndCropBitmap, SizesPixelsAndWhiteOutside) {
  BitmapHandle src = PatternBitmap(640, 480);
  BitmapHandle copy = CopyBitmap(src);
  BitmapInfo i;
  ASSERT_EQ(GetDeviceBitmapInfo(copy, &i), 1);
  EXPECT_EQ(i.width, 640);
  EXPECT_EQ(i.height, 480);
  EXPECT_EQ(i.planes * i.bitsPixel, 24);
  auto a = DeviceBitmapPixels(src), b = DeviceBitmapPixels(copy);
  EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end()));

  // Right and bottom are inclusive here: columns 10..19 give width 10 and rows 10..29 give height
  // 20.
  BitmapHandle crop = CropBitmap(src, Rect{10, 10, 19, 29});
  ASSERT_EQ(GetDeviceBitmapInfo(crop, &i), 1);
  EXPECT_EQ(i.width, 10);
  EXPECT_EQ(i.height, 20);
  EXPECT_EQ(PixelAt(crop, 0, 0), Pattern(10, 10));
  EXPECT_EQ(PixelAt(crop, 9, 19), Pattern(19, 29));

  // A rectangle reaching past the right and bottom edges: the outside part is white.
  BitmapHandle edge = CropBitmap(src, Rect{635, 470, 644, 489});
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 10; ++x) {
      bool inside = 635 + x < 640 && 470 + y < 480;
      ASSERT_EQ(PixelAt(edge, x, y), inside ? Pattern(635 + x, 470 + y) : 0xFFFFFFu) << x << "," << y;
    }
  // And past the left and top edges.
  BitmapHandle corner = CropBitmap(src, Rect{-3, -2, 2, 2});
  EXPECT_EQ(PixelAt(corner, 0, 0), 0xFFFFFFu);
  EXPECT_EQ(PixelAt(corner, 3, 2), Pattern(0, 0));

  // Right is less than left, so the crop is 0 and no bitmap is made.
  EXPECT_EQ(CropBitmap(src, Rect{5, 5, 4, 9}), 0u) << "empty rectangle";
  EXPECT_EQ(CopyBitmap(0), 0u);
  for (BitmapHandle h : {src, copy, crop, edge, corner}) DeleteDeviceBitmap(h);
}

// The hooks are captureless lambdas, so their counts and the restored cursor live in globals.
int g_waitShown = 0, g_restored = 0;
CursorHandle g_restoredTo = 0;

TEST(BitmapFromDib, MakesTheBitmapUnderTheWaitCursor) {
  g_waitShown = g_restored = 0;
  // The show hook hands out cursor 77, and the restore hook must receive that same handle.
  SetWaitCursorHooks([]() -> CursorHandle { ++g_waitShown; return 77; },
                     [](CursorHandle c) { ++g_restored; g_restoredTo = c; });
  auto bytes = MakeDibBytes(5, 3, 8, SixteenOddColors(), [](int x, int y) { return std::uint32_t(x + y); });
  MemHandle dib = ToBlock(bytes);
  BitmapHandle bm = BitmapFromDib(dib, 0);
  ASSERT_NE(bm, 0u);
  auto odd = SixteenOddColors();
  // Pixel (4, 2) holds index 4 + 2 = 6, so it shows table entry 6.
  EXPECT_EQ(PixelAt(bm, 4, 2), std::uint32_t(odd[6].red) << 16 | std::uint32_t(odd[6].green) << 8 | odd[6].blue);
  EXPECT_EQ(g_waitShown, 1);
  EXPECT_EQ(g_restored, 1);
  EXPECT_EQ(g_restoredTo, 77u);
  // A damaged block (colour table cut off) fails, and the cursor still comes back.
  MemHandle cut = MemAlloc(60);
  auto s = MemLock(cut);
  std::copy_n(bytes.begin(), 60, s.begin());
  EXPECT_EQ(BitmapFromDib(cut, 0), 0u);
  // The restore count reaches 2 although the conversion failed.
  EXPECT_EQ(g_restored, 2);
  EXPECT_EQ(BitmapFromDib(0, 0), 0u);
  // Clears the hooks so later tests do not count cursor changes.
  SetWaitCursorHooks(nullptr, nullptr);
  DeleteDeviceBitmap(bm);
  MemFree(dib);
  MemFree(cut);
}

TEST(DibFromBitmap, DepthsCompressionAndFailureCleanUp) {
  BitmapHandle bm = PatternBitmap(33, 7);
  // Own depth: 24 bits, exact pixels, compact block.
  MemHandle dib = DibFromBitmap(bm, BI_RGB, 0, 0);
  ASSERT_NE(dib, 0u);
  BitmapInfoHeader h;
  DibInfo(dib, &h);
  EXPECT_EQ(h.biBitCount, 24);
  EXPECT_EQ(h.biWidth, 33);
  EXPECT_EQ(h.biHeight, 7);
  EXPECT_EQ(h.biPlanes, 1);
  // 33 pixels x 3 = 99 bytes, padded to 100 per row. 7 rows give 40 + 700 bytes with no colour
  // table.
  EXPECT_EQ(MemSize(dib), 40u + 100u * 7u);
  auto bytes = MemLock(dib);
  EXPECT_EQ(DibPixel(bytes, 32, 6), Pattern(32, 6));
  BitmapHandle back = BitmapFromDib(dib, 0);
  auto a = DeviceBitmapPixels(bm), b = DeviceBitmapPixels(back);
  EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end()));

  // RLE 4 at 4 bits against the default palette: a valid stream, its real size recorded.
  MemHandle rle = DibFromBitmap(bm, BI_RLE4, 4, 0);
  ASSERT_NE(rle, 0u);
  DibInfo(rle, &h);
  EXPECT_EQ(h.biCompression, BI_RLE4);
  // 40 header bytes plus 16 entries x 4 = 64, plus the compressed size recorded in biSizeImage.
  // The block is exactly that big.
  EXPECT_EQ(MemSize(rle), 40u + 64u + h.biSizeImage);
  BitmapHandle fromRle = BitmapFromDib(rle, 0);
  ASSERT_NE(fromRle, 0u);
  // It decodes to the same picture as the uncompressed 4-bit reduction.
  MemHandle plain4 = DibFromBitmap(bm, BI_RGB, 4, 0);
  ASSERT_NE(plain4, 0u);
  BitmapHandle fromPlain = BitmapFromDib(plain4, 0);
  ASSERT_NE(fromPlain, 0u);
  BitmapInfo ri, pi;
  ASSERT_TRUE(GetDeviceBitmapInfo(fromRle, &ri));
  ASSERT_TRUE(GetDeviceBitmapInfo(fromPlain, &pi));
  EXPECT_EQ(ri.width, 33);
  EXPECT_EQ(ri.height, 7);
  auto rp = DeviceBitmapPixels(fromRle), pp = DeviceBitmapPixels(fromPlain);
  EXPECT_TRUE(std::equal(rp.begin(), rp.end(), pp.begin(), pp.end()));

  // Compression that cannot hold the depth: 0, and no block left behind.
  std::size_t blocks = MemBlockCount();
  EXPECT_EQ(DibFromBitmap(bm, BI_RLE8, 24, 0), 0u);
  EXPECT_EQ(DibFromBitmap(bm, BI_RGB, 16, 0), 0u);
  EXPECT_EQ(MemBlockCount(), blocks);
  EXPECT_EQ(DibFromBitmap(0, BI_RGB, 0, 0), 0u);
  for (BitmapHandle x : {bm, back, fromRle, fromPlain}) DeleteDeviceBitmap(x);
  MemFree(dib);
  MemFree(rle);
  MemFree(plain4);
}

}  // namespace
