/*
 * Checks drawing primitives on memory device contexts. InvertSelectionFrame toggles a one-pixel
 * outline, so a second call restores the picture. DrawBitmap copies a whole bitmap to the origin.
 * DibBlt and StretchDibBlt draw a packed DIB stored bottom-up so that it appears top-down, and
 * DibBlt fills with its raster operation when given no DIB. InterlacedBlt copies each row of a
 * rectangle exactly once. Canvas pairs a device bitmap with a memory DC selected into it and
 * deletes both when it goes out of scope.
 */
#include "imaging/draw_primitives.h"

#include <gtest/gtest.h>

#include <vector>

#include "imaging/packed_dib.h"
#include "platform/core/memory.h"

namespace {
// A bitmap with a context drawing into it; every pixel set from f(x, y).
struct Canvas {
  // The bitmap member is declared before dc, so it exists before the context that selects it.
  Canvas(int w, int h) : bitmap(CreateDeviceBitmap(w, h)), dc(CreateMemoryDc()) {
    SelectBitmap(dc, bitmap);
  }
  // The context is deleted before the bitmap it holds selected.
  ~Canvas() {
    DeleteDc(dc);
    DeleteDeviceBitmap(bitmap);
  }
  template <typename F>
  void Fill(F f) {
    BitmapInfo info;
    GetDeviceBitmapInfo(bitmap, &info);
    auto px = DeviceBitmapPixels(bitmap);
    // Index y * width + x: top-down rows, row-major.
    for (int y = 0; y < info.height; ++y)
      for (int x = 0; x < info.width; ++x) px[y * info.width + x] = 0xFF000000u | f(x, y);
  }
  std::uint32_t At(int x, int y) { return DeviceBitmapPixels(bitmap)[y * Width() + x] & 0xFFFFFF; }
  int Width() {
    BitmapInfo info;
    GetDeviceBitmapInfo(bitmap, &info);
    return info.width;
  }
  std::vector<std::uint32_t> Snapshot() {
    auto px = DeviceBitmapPixels(bitmap);
    return {px.begin(), px.end()};
  }
  BitmapHandle bitmap;
  DcHandle dc;
};

// Rows are 1000 apart, more than a whole 40-pixel row of x steps (280), so vertical shifts show.
std::uint32_t Pattern(int x, int y) { return std::uint32_t(x * 7 + y * 1000) & 0xFFFFFF; }

// A 4 x 3 8-bit PackedDib whose pixel (x, y) (top-down) has colour index y * 4 + x and whose
// colour table maps index i to red = i * 10.
MemHandle SmallDib() {
  BitmapInfoHeader h;
  h.biWidth = 4;
  h.biHeight = 3;
  h.biBitCount = 8;
  // 12 colours make a 48-byte table, so pixels start at 40 + 48 = 88. Rows of 4 bytes need no
  // padding, for 12 pixel bytes in all.
  h.biClrUsed = 12;
  MemHandle dib = MemAlloc(40 + 12 * 4 + 4 * 3);
  auto b = MemLock(dib);
  WriteInfoHeader(b, h);
  for (int i = 0; i < 12; ++i) b[40 + i * 4 + 2] = std::uint8_t(i * 10);
  for (int row = 0; row < 3; ++row)  // stored bottom-up
    for (int x = 0; x < 4; ++x) b[88 + row * 4 + x] = std::uint8_t((2 - row) * 4 + x);
  return dib;
}
}  // namespace

TEST(InvertSelectionFrame, TogglesOutlineOnlyAndTwiceRestores) {
  Canvas c(40, 30);
  c.Fill(Pattern);
  auto before = c.Snapshot();
  // Here right and bottom are exclusive: the outline lies on rows 4 and 14 and columns 5 and 19.
  Rect r{5, 4, 20, 15};
  InvertSelectionFrame(c.dc, 0, r);
  // Outline rows top and bottom - 1, columns left and right - 1, corners included.
  for (auto [x, y] : {std::pair{5, 4}, {19, 4}, {5, 14}, {19, 14}, {12, 4}, {12, 14}, {5, 9}, {19, 9}})
    EXPECT_EQ(c.At(x, y), ~Pattern(x, y) & 0xFFFFFF) << x << "," << y;
  // Inside and outside stay (no text renderer in the core tests, so no label).
  for (auto [x, y] : {std::pair{6, 5}, {12, 9}, {18, 13}, {4, 4}, {20, 9}, {12, 15}})
    EXPECT_EQ(c.At(x, y), Pattern(x, y)) << x << "," << y;
  // XOR inversion is its own inverse, so the second call restores every pixel.
  InvertSelectionFrame(c.dc, 0, r);
  EXPECT_EQ(c.Snapshot(), before);
}

TEST(InvertSelectionFrame, EmptyRectangleDrawsNothing) {
  Canvas c(20, 20);
  c.Fill(Pattern);
  auto before = c.Snapshot();
  // Zero width, zero height, a zero-sized point and a reversed rectangle all leave the picture
  // untouched.
  for (Rect r : {Rect{5, 5, 5, 5}, Rect{5, 5, 5, 12}, Rect{5, 5, 12, 5}, Rect{9, 9, 3, 3}})
    InvertSelectionFrame(c.dc, 0, r);
  EXPECT_EQ(c.Snapshot(), before);
}

TEST(InvertSelectionFrame, ThinRectanglesStillToggleBack) {
  Canvas c(20, 20);
  c.Fill(Pattern);
  auto before = c.Snapshot();
  // Rectangles one pixel wide, one pixel high and 2 x 2 still change the picture, and a second
  // call restores it.
  for (Rect r : {Rect{2, 2, 3, 10}, Rect{2, 2, 10, 3}, Rect{2, 2, 4, 4}}) {
    InvertSelectionFrame(c.dc, 0, r);
    EXPECT_NE(c.Snapshot(), before);
    InvertSelectionFrame(c.dc, 0, r);
    EXPECT_EQ(c.Snapshot(), before);
  }
}

TEST(DrawBitmap, CopiesWholeBitmapToOriginIgnoringXY) {
  Canvas src(3, 2), dst(6, 5);
  src.Fill(Pattern);
  dst.Fill([](int, int) { return 0x123456u; });
  // The 4, 4 is ignored and the 3 x 2 source lands at 0, 0, so column 3 keeps its fill. A null
  // bitmap or context gives 0.
  EXPECT_EQ(DrawBitmap(dst.dc, 4, 4, src.bitmap, SRCCOPY), 1);
  EXPECT_EQ(dst.At(0, 0), Pattern(0, 0));
  EXPECT_EQ(dst.At(2, 1), Pattern(2, 1));
  EXPECT_EQ(dst.At(3, 0), 0x123456u);
  EXPECT_EQ(DrawBitmap(dst.dc, 0, 0, 0, SRCCOPY), 0);
  EXPECT_EQ(DrawBitmap(0, 0, 0, src.bitmap, SRCCOPY), 0);
}

TEST(DibBlt, DrawsDibRowsTopDownAndSubRectangles) {
  ScopedMem dib(SmallDib());
  Canvas c(8, 8);
  c.Fill([](int, int) { return 0u; });
  // Draws the 4 x 3 DIB at (1, 2). Pixel (x, y) shows index y * 4 + x as red, e.g. (3, 2) is 11 x
  // 10 = 110.
  EXPECT_EQ(DibBlt(c.dc, 1, 2, 4, 3, dib.get(), 0, 0, SRCCOPY), 1);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(c.At(1 + x, 2 + y), std::uint32_t((y * 4 + x) * 10) << 16) << x << "," << y;
  EXPECT_EQ(c.At(0, 2), 0u);

  // Source (2, 1) counted from the bottom: the 2 x 2 block whose bottom-left is the
  // picture's pixel (2, 1) from the bottom, i.e. top-down rows 0 and 1, columns 2 and 3.
  Canvas d(4, 4);
  d.Fill([](int, int) { return 0u; });
  DibBlt(d.dc, 0, 0, 2, 2, dib.get(), 2, 1, SRCCOPY);
  // Top-left is top-down (2, 0), index 2. (1, 1) is top-down (3, 1), index 7.
  EXPECT_EQ(d.At(0, 0), std::uint32_t(2 * 10) << 16);
  EXPECT_EQ(d.At(1, 1), std::uint32_t(7 * 10) << 16);
}

TEST(DibBlt, NoDibFillsWithRasterOperation) {
  Canvas c(6, 6);
  c.Fill([](int, int) { return 0u; });
  // With DIB 0, the 2 x 2 rectangle at (1, 1) is filled by WHITENESS, and (3, 3) outside it stays
  // black.
  EXPECT_EQ(DibBlt(c.dc, 1, 1, 2, 2, 0, 0, 0, WHITENESS), 1);
  EXPECT_EQ(c.At(1, 1), 0xFFFFFFu);
  EXPECT_EQ(c.At(2, 2), 0xFFFFFFu);
  EXPECT_EQ(c.At(3, 3), 0u);
}

TEST(StretchDibBlt, DoublesAndMirrors) {
  ScopedMem dib(SmallDib());
  Canvas c(8, 6);
  // 4 x 3 stretched to 8 x 6 doubles each pixel: (7, 5) is source (3, 2), index 11, and (2, 2) is
  // source (1, 1), index 5.
  EXPECT_NE(StretchDibBlt(c.dc, 0, 0, 8, 6, dib.get(), 0, 0, 4, 3, SRCCOPY), 0);
  EXPECT_EQ(c.At(0, 0), 0u);
  EXPECT_EQ(c.At(7, 5), std::uint32_t(11 * 10) << 16);
  EXPECT_EQ(c.At(2, 2), std::uint32_t(5 * 10) << 16);
  Canvas m(4, 3);
  // A negative source width starting at column 3 mirrors the picture: (0, 0) shows index 3 and (3,
  // 0) shows index 0.
  StretchDibBlt(m.dc, 0, 0, 4, 3, dib.get(), 3, 0, -4, 3, SRCCOPY);
  EXPECT_EQ(m.At(0, 0), std::uint32_t(3 * 10) << 16);
  EXPECT_EQ(m.At(3, 0), 0u);
}

TEST(InterlacedBlt, CopiesEveryRowOnce) {
  for (int height : {1, 3, 9, 17}) {
    Canvas src(5, 20), dst(5, 20);
    src.Fill(Pattern);
    dst.Fill([](int, int) { return 0u; });
    // SRCINVERT onto black gives the source colour once but cancels if a row were copied twice.
    // Each row comes from the same y in the source, and the 99 passed as source y does not change
    // that.
    EXPECT_EQ(InterlacedBlt(dst.dc, 0, 2, 5, height, src.dc, 0, 99, SRCINVERT), 1);
    for (int y = 0; y < 20; ++y) {
      bool inside = y >= 2 && y < 2 + height;
      EXPECT_EQ(dst.At(3, y), inside ? Pattern(3, y) : 0u) << "height " << height << " row " << y;
    }
  }
}
