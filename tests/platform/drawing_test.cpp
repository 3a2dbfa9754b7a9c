/*
 * Tests the drawing layer: device bitmaps of 32-bit pixels with an opaque top byte, memory
 * contexts that draw into them, raster operations, blits with window origins, clipping, stretching
 * and mirroring, brushes, palettes, saved context state, text through a pluggable renderer, and
 * conversion between packed DIBs (plain and RLE) and device bitmaps in both directions. Most tests
 * build Canvas objects, fill them with Mark so each pixel holds its own grey, draw, and compare
 * Canvas::at readings with the value expected from the source position. Untouched pixels are
 * expected to stay white, which Mark never produces at the sizes used here.
 */
#include "platform/core/drawing.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <random>
#include <string>

#include "platform/core/byte_order.h"
#include "platform/core/drawing_dib.h"
#include "platform/core/drawing_hooks.h"
#include "platform/core/rle.h"
#include "tests/imaging/dib_test_support.h"

namespace {

// A bitmap selected into its own memory context; both deleted at the end of the scope.
struct Canvas {
  // The Canvas owns both handles: the destructor deletes the context first, then the bitmap it had
  // selected.
  BitmapHandle bm = 0;
  DcHandle dc = 0;
  Canvas(int w, int h) : bm(CreateDeviceBitmap(w, h)), dc(CreateMemoryDc()) { SelectBitmap(dc, bm); }
  ~Canvas() {
    DeleteDc(dc);
    DeleteDeviceBitmap(bm);
  }
  // Reads the raw device pixel at row-major index y * width + x, ignoring window origin and clip,
  // and drops the top byte so tests compare 0xRRGGBB values; in a 4-wide bitmap, (1, 2) is index
  // 9.
  std::uint32_t at(int x, int y) const {
    BitmapInfo i;
    GetDeviceBitmapInfo(bm, &i);
    return DeviceBitmapPixels(bm)[std::size_t(y * i.width + x)] & 0xFFFFFFu;
  }
  // Writes f(x, y) into every pixel with the top byte forced to 0xFF, the same opaque form that
  // PixelFromRgb gives (0xFF010203 below).
  void fill(const std::function<std::uint32_t(int, int)>& f) {
    BitmapInfo i;
    GetDeviceBitmapInfo(bm, &i);
    auto px = DeviceBitmapPixels(bm);
    for (int y = 0; y < i.height; ++y)
      for (int x = 0; x < i.width; ++x) px[std::size_t(y * i.width + x)] = 0xFF000000u | f(x, y);
  }
};

// A grey that differs for every pixel with y below 16, with the same byte in red, green and blue:
// Mark(1, 2) = 19 * 0x010101 = 0x131313. The + 1 keeps Mark(0, 0) from being black.
std::uint32_t Mark(int x, int y) { return std::uint32_t(x * 16 + y + 1) * 0x010101u & 0xFFFFFFu; }

// New bitmaps are white and report 24 bits per pixel; resizing keeps the top-left corner; each
// bitmap adds one to the drawing-object count; bad sizes give handle 0.
TEST(DeviceBitmap, IsWhiteTrueColourAndWrapsItsPixels) {
  std::size_t before = DrawingObjectCount();
  BitmapHandle bm = CreateDeviceBitmap(3, 2);
  ASSERT_NE(bm, 0u);
  BitmapInfo info;
  ASSERT_EQ(GetDeviceBitmapInfo(bm, &info), 1);
  EXPECT_EQ(info.width, 3);
  EXPECT_EQ(info.height, 2);
  EXPECT_EQ(info.planes * info.bitsPixel, 24);
  auto px = DeviceBitmapPixels(bm);
  ASSERT_EQ(px.size(), 6u);
  for (std::uint32_t p : px) EXPECT_EQ(p, 0xFFFFFFFFu);
  px[0] = PixelFromRgb(1, 2, 3);
  // Going from 3 x 2 to 4 x 1 keeps pixel (0, 0) at index 0, while index 3 lies outside the old
  // width of 3, so it must be newly added white.
  ASSERT_EQ(ResizeDeviceBitmap(bm, 4, 1), 1);
  // Read again because the pixel count changed from 6 to 4, so the earlier span no longer has the
  // bitmap's size.
  px = DeviceBitmapPixels(bm);
  EXPECT_EQ(px[0], 0xFF010203u) << "kept at the top-left";
  EXPECT_EQ(px[3], 0xFFFFFFFFu) << "new area white";
  EXPECT_EQ(DrawingObjectCount(), before + 1);
  EXPECT_EQ(DeleteDeviceBitmap(bm), 1);
  // A second delete of the same handle finds nothing and returns 0, and the object count is back
  // where it started.
  EXPECT_EQ(DeleteDeviceBitmap(bm), 0);
  EXPECT_EQ(DrawingObjectCount(), before);
  // Zero width, negative height and a 2^20 x 2^20 request (2^40 pixels) are all refused with
  // handle 0.
  for (auto [w, h] : {std::pair{0, 5}, {5, -1}, {1 << 20, 1 << 20}}) EXPECT_EQ(CreateDeviceBitmap(w, h), 0u);
}

TEST(RasterOps, CombinePatternSourceAndDestination) {
  // Three different colours, so each operation's expected result can be written as a bit
  // expression over pattern, source and destination.
  const std::uint32_t P = 0x3C5AF0, S = 0x0FF00F, D = 0x6699CC;
  struct Case {
    const char* name;
    std::uint32_t rop;
    std::uint32_t want;
  };
  const Case cases[] = {
      {"SRCCOPY", SRCCOPY, S},           {"PATCOPY", PATCOPY, P},
      {"DSTINVERT", DSTINVERT, ~D},      {"SRCINVERT", SRCINVERT, S ^ D},
      {"WHITENESS", WHITENESS, 0xFFFFFF}, {"BLACKNESS", BLACKNESS, 0},
      {"SRCAND", SRCAND, S & D},         {"SRCPAINT", SRCPAINT, S | D},
      {"NOTSRCCOPY", NOTSRCCOPY, ~S},    {"PATINVERT", PATINVERT, P ^ D},
      {"merge (P & S)", 0x00C000CA, P & S},
  };
  Canvas src(1, 1), dst(1, 1);
  BrushHandle brush = CreateSolidBrush(P);
  SelectBrush(dst.dc, brush);
  for (const Case& c : cases) {
    // Both bitmaps are refilled before every case because each blit overwrites the destination
    // pixel.
    src.fill([&](int, int) { return S; });
    dst.fill([&](int, int) { return D; });
    ASSERT_EQ(BitBltDc(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, c.rop), 1) << c.name;
    // The expected value is masked to 24 bits because ~D and ~S also set the top byte.
    EXPECT_EQ(dst.at(0, 0), c.want & 0xFFFFFF) << c.name;
    EXPECT_EQ(DeviceBitmapPixels(dst.bm)[0] >> 24, 0xFFu) << c.name << " keeps the top byte";
  }
  // The white stock brush goes back into the context before the solid brush is deleted, so the
  // context never holds a deleted brush.
  SelectBrush(dst.dc, GetStockBrush(StockBrush::White));
  DeleteBrush(brush);
  // Operations that need a source fail without one; the others need none.
  DcHandle empty = CreateMemoryDc();
  // A memory context with no bitmap selected cannot act as a source, so SRCCOPY fails; WHITENESS
  // needs no source and succeeds with source handle 0.
  EXPECT_EQ(BitBltDc(dst.dc, 0, 0, 1, 1, empty, 0, 0, SRCCOPY), 0);
  EXPECT_EQ(BitBltDc(dst.dc, 0, 0, 1, 1, 0, 0, 0, WHITENESS), 1);
  // PatBlt refuses an operation that reads a source.
  EXPECT_EQ(PatBltDc(dst.dc, 0, 0, 1, 1, SRCCOPY), 0);
  EXPECT_EQ(PatBltDc(empty, 0, 0, 1, 1, PATCOPY), 0) << "no bitmap selected";
  DeleteDc(empty);
}

TEST(BitBlt, HonoursOriginsClippingAndOverlap) {
  Canvas src(4, 4), dst(6, 6);
  src.fill(Mark);
  // Source origin (1, 1): logical (1, 1) is source pixel (0, 0). Destination origin (-2, 0):
  // logical x 0 lands on device x 2. The block reaches past both bitmaps' edges.
  SetWindowOrigin(src.dc, 1, 1);
  // Destination logical x maps to device x + 2. Logical (0, 1) lands on device (2, 1) and takes
  // source logical (2, 1), which is source pixel (1, 0) after the source origin (1, 1).
  SetWindowOrigin(dst.dc, -2, 0);
  ASSERT_EQ(BitBltDc(dst.dc, 0, 1, 6, 6, src.dc, 2, 1, SRCCOPY), 1);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) {
      int sx = x - 2 + 1, sy = y - 1;  // source pixel that lands at device (x, y)
      // Only device pixels whose source lies within the 4 x 4 source change. Device (2, 1) gets
      // source (1, 0); device (5, 4) would need source (4, 3), which is outside, so it stays
      // white.
      bool inside = x >= 2 && y >= 1 && sx >= 0 && sx < 4 && sy >= 0 && sy < 4;
      EXPECT_EQ(dst.at(x, y), inside ? Mark(sx, sy) : 0xFFFFFFu) << x << "," << y;
    }
  // The clip rectangle limits drawing; RectVisible agrees.
  SetWindowOrigin(dst.dc, 0, 0);
  // The clip's right and bottom edges are exclusive, so {1, 1, 3, 3} covers the 2 x 2 pixels
  // (1..2, 1..2). That is why exactly 4 pixels turn black and why {3, 3, 6, 6} is not visible
  // while {2, 2, 6, 6} is.
  SetDcClipRect(dst.dc, Rect{1, 1, 3, 3});
  EXPECT_EQ(RectVisibleDc(dst.dc, Rect{3, 3, 6, 6}), 0);
  EXPECT_EQ(RectVisibleDc(dst.dc, Rect{2, 2, 6, 6}), 1);
  PatBltDc(dst.dc, 0, 0, 6, 6, BLACKNESS);
  int black = 0;
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) black += dst.at(x, y) == 0;
  EXPECT_EQ(black, 4);
  // Overlapping copy within one bitmap moves the picture as a block.
  Canvas one(5, 1);
  // Pixels hold 1 to 5. Copying columns 0..3 onto 1..4 of the same bitmap must give 1, 1, 2, 3, 4;
  // a left-to-right copy without regard to overlap would spread the 1 across the row.
  one.fill([](int x, int) { return std::uint32_t(x + 1); });
  ASSERT_EQ(BitBltDc(one.dc, 1, 0, 4, 1, one.dc, 0, 0, SRCCOPY), 1);
  for (int x = 0; x < 5; ++x) EXPECT_EQ(one.at(x, 0), std::uint32_t(x == 0 ? 1 : x)) << x;
}

TEST(StretchBlt, NearestPixelAndMirroring) {
  Canvas src(4, 3), dst(8, 6);
  src.fill(Mark);
  struct Case {
    const char* name;
    int x, y, w, h, sx, sy, sw, sh;
    std::function<std::pair<int, int>(int, int)> from;  // destination pixel -> source pixel
    // The top-left dw x dh area is expected to be written; everything outside it must stay white.
    int dw, dh;
  };
  // A negative source width starting at column 3 reads columns 3 down to 0, and likewise for rows,
  // mirroring the copy. A negative destination width starting at x 3 mirrors the target instead.
  const Case cases[] = {
      {"same size", 0, 0, 4, 3, 0, 0, 4, 3, [](int x, int y) { return std::pair{x, y}; }, 4, 3},
      {"mirror x", 0, 0, 4, 3, 3, 0, -4, 3, [](int x, int y) { return std::pair{3 - x, y}; }, 4, 3},
      {"mirror y", 0, 0, 4, 3, 0, 2, 4, -3, [](int x, int y) { return std::pair{x, 2 - y}; }, 4, 3},
      {"mirror both", 0, 0, 4, 3, 3, 2, -4, -3, [](int x, int y) { return std::pair{3 - x, 2 - y}; }, 4, 3},
      {"double", 0, 0, 8, 6, 0, 0, 4, 3, [](int x, int y) { return std::pair{x / 2, y / 2}; }, 8, 6},
      {"halve", 0, 0, 2, 1, 0, 0, 4, 3, [](int x, int) { return std::pair{2 * x + 1, 1}; }, 2, 1},
      {"negative target", 3, 0, -4, 3, 0, 0, 4, 3, [](int x, int y) { return std::pair{3 - x, y}; }, 4, 3},
  };
  for (const Case& c : cases) {
    // Reset to white so pixels left from the previous case cannot pass the white check.
    dst.fill([](int, int) { return 0xFFFFFFu; });
    ASSERT_EQ(StretchBltDc(dst.dc, c.x, c.y, c.w, c.h, src.dc, c.sx, c.sy, c.sw, c.sh, SRCCOPY), 1);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) {
        std::uint32_t want = 0xFFFFFF;
        if (x < c.dw && y < c.dh) {
          auto [sx, sy] = c.from(x, y);
          want = Mark(sx, sy);
        }
        ASSERT_EQ(dst.at(x, y), want) << c.name << " at " << x << "," << y;
      }
  }
}

TEST(PatBlt, NegativeExtentsAndInvertingTwiceRestores) {
  Canvas c(10, 10);
  c.fill(Mark);
  // The four edges of a frame the way the selection frame draws them, twice.
  const Rect r{2, 3, 7, 8};
  for (int pass = 0; pass < 2; ++pass) {
    PatBltDc(c.dc, r.left, r.top, r.right - r.left, 1, DSTINVERT);
    // Starting at the bottom edge (y 8) with height -5 covers rows 3..7; row 8 itself is left
    // alone, as the below-the-frame check shows.
    PatBltDc(c.dc, r.left, r.bottom, 1, r.top - r.bottom, DSTINVERT);
    PatBltDc(c.dc, r.right - 1, r.top, 1, r.bottom - r.top, DSTINVERT);
    PatBltDc(c.dc, r.right, r.bottom - 1, r.left - r.right, 1, DSTINVERT);
    if (pass == 0) {
      EXPECT_EQ(c.at(4, 3), ~Mark(4, 3) & 0xFFFFFF) << "top edge";
      EXPECT_EQ(c.at(2, 5), ~Mark(2, 5) & 0xFFFFFF) << "left edge, negative height";
      EXPECT_EQ(c.at(4, 7), ~Mark(4, 7) & 0xFFFFFF) << "bottom edge, negative width";
      EXPECT_EQ(c.at(2, 8), Mark(2, 8)) << "below the frame";
      EXPECT_EQ(c.at(4, 5), Mark(4, 5)) << "inside the frame";
    }
  }
  // DSTINVERT applied twice restores every pixel, corners included, so after both passes the whole
  // bitmap equals its original marks.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_EQ(c.at(x, y), Mark(x, y)) << x << "," << y;
}

TEST(Brushes, SolidPaletteIndexAndPattern) {
  Canvas c(10, 10);
  std::vector<PaletteEntry> entries = {{1, 2, 3, 0}, {40, 50, 60, 0}};
  PaletteHandle pal = CreatePaletteFromEntries(entries);
  SelectPaletteDc(c.dc, pal, false);
  // A palette-index colour resolves through the selected palette: entry 1 is (40, 50, 60), which
  // is 0x28323C.
  BrushHandle byIndex = CreateSolidBrush(PaletteIndex(1));
  BrushHandle byRgb = CreateSolidBrush(PaletteRgb(7, 8, 9));
  FillRectDc(c.dc, Rect{0, 0, 5, 1}, byIndex);
  FillRectDc(c.dc, Rect{5, 0, 10, 1}, byRgb);
  EXPECT_EQ(c.at(0, 0), 0x28323Cu);
  EXPECT_EQ(c.at(9, 0), 0x070809u);
  // The brush reports its colour as it was given, in palette-relative form, not as the pixel it
  // produced.
  EXPECT_EQ(SolidBrushColor(byRgb), PaletteRgb(7, 8, 9));
  // A 2 x 2 checker pattern tiles from device pixel (0, 0) whatever the origin.
  Canvas tile(2, 2);
  tile.fill([](int x, int y) { return (x + y) % 2 ? 0x000000u : 0xFF0000u; });
  BrushHandle pattern = CreatePatternBrush(tile.bm);
  // With origin (1, 0), the logical rectangle {1, 2, 11, 4} is device {0, 2, 10, 4}. The tile is
  // still chosen by device position, so red falls on even device x in row 2.
  SetWindowOrigin(c.dc, 1, 0);
  FillRectDc(c.dc, Rect{1, 2, 11, 4}, pattern);
  for (int x = 0; x < 10; ++x) EXPECT_EQ(c.at(x, 2), (x + 2) % 2 ? 0u : 0xFF0000u) << x;
  // Logical (1, 3) is device (0, 3), tile cell (0, 1). That cell is odd in the checker, so it is
  // black.
  EXPECT_EQ(GetPixelDc(c.dc, 1, 3), 0u) << "device (0, 3)";
  DeleteBrush(byIndex);
  DeleteBrush(byRgb);
  DeleteBrush(pattern);
  // The palette is deselected before it is deleted.
  SelectPaletteDc(c.dc, 0, false);
  DeleteLogPalette(pal);
}

TEST(Palettes, BlocksEntriesAndTheDefault) {
  // The first two bytes are the version (changing the second to 0x02 is refused below), the next
  // two the count 3, then three 4-byte entries of red, green, blue and flags. Only the middle
  // entry is flagged PC_RESERVED.
  std::vector<std::uint8_t> block = {0x00, 0x03, 3, 0, 10, 20, 30, 0, 40, 50, 60, PC_RESERVED, 70, 80, 90, 0};
  PaletteHandle p = CreateLogPalette(block);
  ASSERT_NE(p, 0u);
  EXPECT_EQ(PaletteEntryCount(p), 3);
  PaletteEntry e[3];
  // Reading from index 1 into 3 slots gives 2: only entries 1 and 2 exist.
  EXPECT_EQ(GetPaletteEntries(p, 1, e), 2);
  EXPECT_EQ(e[0].red, 40);
  EXPECT_EQ(e[1].blue, 90);
  const PaletteEntry grey[3] = {{5, 5, 5, 0}, {6, 6, 6, 0}, {7, 7, 7, 0}};
  // Only the PC_RESERVED entry takes the new colour: entry 0 keeps red 10 and entry 1 becomes
  // grey[1], red 6.
  EXPECT_EQ(AnimatePalette(p, 0, grey), 1) << "only the reserved entry changes";
  GetPaletteEntries(p, 0, e);
  EXPECT_EQ(e[0].red, 10);
  EXPECT_EQ(e[1].red, 6);
  // Writing 3 entries from index 2 stores only grey[0] into entry 2 and returns the count written,
  // 1.
  EXPECT_EQ(SetPaletteEntries(p, 2, grey), 1) << "clipped to the palette";
  GetPaletteEntries(p, 2, std::span(e, 1));
  EXPECT_EQ(e[0].red, 5);
  // Squared distance from (6, 6, 7) is 1 to entry 1 (6, 6, 6) and 6 to entry 2 (5, 5, 5), so entry
  // 1 is nearest.
  EXPECT_EQ(NearestPaletteIndex(p, 6, 6, 7), 1);
  DeleteLogPalette(p);
  // Refused blocks.
  EXPECT_EQ(CreateLogPalette(std::span(block).first(15)), 0u) << "short";
  block[1] = 0x02;
  EXPECT_EQ(CreateLogPalette(block), 0u) << "version";
  // The default palette: 20 static colours, black first and white last, never deleted.
  PaletteHandle def = DefaultPalette();
  ASSERT_EQ(PaletteEntryCount(def), 20);
  PaletteEntry all[20];
  GetPaletteEntries(def, 0, all);
  const std::uint8_t staticColours[20][3] = {
      {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
      {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
      {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
      {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(all[i].red, staticColours[i][0]) << "entry " << i;
    EXPECT_EQ(all[i].green, staticColours[i][1]) << "entry " << i;
    EXPECT_EQ(all[i].blue, staticColours[i][2]) << "entry " << i;
  }
  // Deleting the default palette reports success, yet the palette survives: it refuses changes and
  // still has 20 entries.
  EXPECT_EQ(DeleteLogPalette(def), 1);
  EXPECT_EQ(SetPaletteEntries(def, 0, grey), 0);
  EXPECT_EQ(PaletteEntryCount(DefaultPalette()), 20);
  DcHandle dc = CreateMemoryDc();
  // A new memory context starts with the default palette, and realizing it maps no entries.
  EXPECT_EQ(DcPalette(dc), def);
  EXPECT_EQ(RealizePaletteDc(dc), 0);
  DeleteDc(dc);
}

TEST(DrawingContext, SaveAndRestoreSelectionsAndState) {
  Canvas c(2, 2);
  BrushHandle b = CreateSolidBrush(RgbColor(1, 1, 1));
  // Restoring to the first save id must undo everything set after it, including state saved later:
  // white stock brush, origin 0, black text, opaque mode and white background.
  int id = SaveDcState(c.dc);
  ASSERT_GE(id, 1);
  SelectBrush(c.dc, b);
  SetWindowOrigin(c.dc, 5, 6);
  SetTextColor(c.dc, RgbColor(9, 9, 9));
  SetBkMode(c.dc, TRANSPARENT_MODE);
  SaveDcState(c.dc);
  SetBkColor(c.dc, RgbColor(3, 3, 3));
  ASSERT_EQ(RestoreDcState(c.dc, id), 1);
  EXPECT_EQ(DcBrush(c.dc), GetStockBrush(StockBrush::White));
  EXPECT_EQ(GetWindowOrigin(c.dc).x, 0);
  EXPECT_EQ(GetTextColor(c.dc), RgbColor(0, 0, 0));
  EXPECT_EQ(GetBkMode(c.dc), OPAQUE_MODE);
  EXPECT_EQ(GetBkColor(c.dc), RgbColor(255, 255, 255));
  // Relative restore -1 finds no saved state left once the second save has been discarded.
  EXPECT_EQ(RestoreDcState(c.dc, -1), 0) << "later saves were dropped";
  DeleteBrush(b);
  // A bitmap context cannot change its target; a deleted bitmap makes it draw nothing.
  BitmapHandle win = CreateDeviceBitmap(3, 3);
  // A context bound to a bitmap at creation refuses SelectBitmap (returns 0) and keeps drawing
  // into its own bitmap; index 4 is the centre of the 3 x 3 bitmap.
  DcHandle wdc = CreateBitmapDc(win);
  EXPECT_EQ(SelectBitmap(wdc, c.bm), 0u);
  EXPECT_EQ(PatBltDc(wdc, 0, 0, 3, 3, BLACKNESS), 1);
  EXPECT_EQ(DeviceBitmapPixels(win)[4], 0xFF000000u);
  DeleteDeviceBitmap(win);
  // Once its bitmap is deleted, the context draws nothing and PatBlt returns 0.
  EXPECT_EQ(PatBltDc(wdc, 0, 0, 3, 3, BLACKNESS), 0);
  DeleteDc(wdc);
}

// A renderer that records its request and paints the text's box in the text colour.
TextRequest g_lastText;
// Measures 2 pixels per character by 3 pixels high. Given a target, it fills that box from the
// box's top-left when useBox is set, otherwise from (x, y), skipping pixels outside the target's
// clip. With a null target it only measures.
TextExtent FakeRenderer(const TextRequest& r, const PixelSurface* target) {
  g_lastText = r;
  TextExtent e{r.length * 2, 3};
  if (target) {
    int x0 = r.useBox ? r.box.left : r.x, y0 = r.useBox ? r.box.top : r.y;
    for (int y = y0; y < y0 + e.cy; ++y)
      for (int x = x0; x < x0 + e.cx; ++x)
        if (x >= target->clip.left && x < target->clip.right && y >= target->clip.top &&
            y < target->clip.bottom)
          target->pixels[y * target->stride + x] = r.textPixel;
  }
  return e;
}

TEST(Text, GoesThroughTheRendererOrDrawsNothing) {
  Canvas c(10, 6);
  // With no renderer installed, text output fails, measuring returns 0 and nothing is drawn.
  SetTextRenderer(nullptr);
  EXPECT_EQ(TextOutDc(c.dc, 0, 0, "ab", 2), 0);
  EXPECT_EQ(GetTextExtentDc(c.dc, "ab", 2).cx, 0);
  EXPECT_EQ(c.at(0, 0), 0xFFFFFFu);

  SetTextRenderer(FakeRenderer);
  std::vector<PaletteEntry> entries = {{0, 0, 0, 0}, {0, 0, 0, 0}, {200, 100, 50, 0}};
  PaletteHandle pal = CreatePaletteFromEntries(entries);
  SelectPaletteDc(c.dc, pal, false);
  // Palette index 2 resolves to (200, 100, 50), so the renderer receives text pixel 0xFFC86432.
  SetTextColor(c.dc, PaletteIndex(2));
  SetBkMode(c.dc, TRANSPARENT_MODE);
  LogicalFont lf;
  lf.height = 12;
  lf.charSet = 0xFF;
  FontHandle f = CreateFontObject(lf);
  SelectFont(c.dc, f);
  // The renderer gets device coordinates: with origin (1, 1), logical (2, 2) arrives as (1, 1).
  SetWindowOrigin(c.dc, 1, 1);
  // Length -1 means the string is measured up to its terminating NUL, giving length 3.
  EXPECT_EQ(TextOutDc(c.dc, 2, 2, "abc", -1), 1);
  EXPECT_EQ(g_lastText.x, 1) << "device coordinates";
  EXPECT_EQ(g_lastText.length, 3);
  EXPECT_EQ(g_lastText.textPixel, 0xFFC86432u);
  EXPECT_EQ(g_lastText.bkMode, TRANSPARENT_MODE);
  EXPECT_FALSE(g_lastText.systemFont);
  EXPECT_EQ(g_lastText.font.height, 12);
  // The painted box is 3 characters x 2 = 6 pixels wide from x 1, covering x 1..6, so x 7 stays
  // white.
  EXPECT_EQ(c.at(1, 1), 0xC86432u);
  EXPECT_EQ(c.at(7, 1), 0xFFFFFFu);
  Rect box{0, 0, 100, 0};
  // DT_CALCRECT only measures: it returns the height 3 and sets the box to 4 * 2 = 8 wide and 3
  // high.
  EXPECT_EQ(DrawTextDc(c.dc, "abcd", 4, &box, DT_CALCRECT | DT_WORDBREAK), 3);
  EXPECT_EQ(box.right, 8);
  EXPECT_EQ(box.bottom, 3);
  // The renderer is set with no context argument, so it is cleared before the test ends to keep it
  // out of later tests.
  SetTextRenderer(nullptr);
  SelectFont(c.dc, 0);
  DeleteFontObject(f);
  SelectPaletteDc(c.dc, 0, false);
  DeleteLogPalette(pal);
}

// ---- DIBs into contexts and bitmaps --------------------------------------------------------

const std::vector<PaletteEntry> kFour = {{0, 0, 0, 0}, {255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}};
// Packs kFour entry i as 0xRRGGBB; FourRgb(1) is 0xFF0000.
std::uint32_t FourRgb(std::uint32_t i) {
  return std::uint32_t(kFour[i].red) << 16 | std::uint32_t(kFour[i].green) << 8 | kFour[i].blue;
}

// DIB rows are stored bottom-up, yet value(x, y) is given in top-down picture coordinates, so each
// depth must draw picture row 0 at device row 0.
TEST(DibToDevice, EveryDepthDrawsTopRowFirst) {
  const int w = 11, h = 5;
  // Width 11 fills no byte or 4-byte row evenly at 1, 4 or 8 bits, so partial bytes and row
  // padding are exercised.
  auto index = [](int x, int y) { return std::uint32_t((x + 2 * y) % 4); };
  for (int bits : {1, 4, 8, 24}) {
    SCOPED_TRACE(bits);
    auto value = [&](int x, int y) {
      // At 1 bit only entries 0 and 1 exist, so indices are reduced to their low bit; at 24 bits
      // the pixel holds the RGB value itself.
      std::uint32_t i = bits == 1 ? index(x, y) & 1 : index(x, y);
      return bits == 24 ? FourRgb(i) : i;
    };
    auto dib = MakeDibBytes(w, h, bits, kFour, value);
    DibView v;
    ASSERT_TRUE(SplitPackedDib(dib, &v));
    Canvas c(w, h);
    // The return value is the number of scan lines drawn, all 5.
    ASSERT_EQ(SetDibBitsToDevice(c.dc, 0, 0, w, h, 0, 0, 0, h, v.info, v.bits), h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        std::uint32_t want = bits == 24 ? value(x, y) : FourRgb(value(x, y));
        ASSERT_EQ(c.at(x, y), want) << x << "," << y;
      }
    BitmapHandle bm = CreateBitmapFromDib(v.info, v.bits);
    ASSERT_NE(bm, 0u);
    auto px = DeviceBitmapPixels(bm);
    // The bitmap made from the same DIB holds the same colour at (3, 2), index 2 * 11 + 3 = 25.
    EXPECT_EQ(px[std::size_t(2 * w + 3)] & 0xFFFFFF, c.at(3, 2));
    DeleteDeviceBitmap(bm);
  }
}

TEST(DibToDevice, BandsOfScanLinesAndSourceRectangles) {
  const int w = 4, h = 6;
  auto dib = MakeDibBytes(w, h, 24, {}, Mark);
  DibView v;
  ASSERT_TRUE(SplitPackedDib(dib, &v));
  // 4 pixels x 3 bytes = 12 bytes, already a multiple of 4, so rows carry no padding.
  const std::size_t stride = 12;
  // A band holding DIB rows 2..3 (picture rows 2..3 from the bottom: top-down rows 3 and 2).
  Canvas c(w, h);
  auto band = v.bits.subspan(2 * stride, 2 * stride);
  // Start scan 2 with 2 lines says the band holds stored rows 2 and 3, which in a 6-row picture
  // are top-down rows 6 - 1 - 2 = 3 and 6 - 1 - 3 = 2.
  ASSERT_EQ(SetDibBitsToDevice(c.dc, 0, 0, w, h, 0, 0, 2, 2, v.info, band), 2);
  for (int y = 0; y < h; ++y)
    EXPECT_EQ(c.at(1, y), (y == 2 || y == 3) ? Mark(1, y) : 0xFFFFFFu) << y;
  // A source rectangle counted from the bottom: (1, 1) 2 x 3 covers top-down rows 2..4.
  Canvas d(w, h);
  // The source rectangle's y counts from the bottom: rows 1..3 from the bottom are top-down rows
  // 4..2, so destination row 0 shows top-down row 2 and column 0 shows column 1.
  ASSERT_EQ(SetDibBitsToDevice(d.dc, 0, 0, 2, 3, 1, 1, 0, h, v.info, v.bits), h);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(d.at(x, y), Mark(x + 1, y + 2)) << x << "," << y;
  EXPECT_EQ(d.at(2, 0), 0xFFFFFFu);
  // StretchDibBits of the same rectangle doubled, and mirrored.
  Canvas s(8, 6);
  // The return is 3 for this 2 x 3 source and 6 for the full mirrored one below, the number of
  // source rows used. Doubling maps destination (x, y) to source (x / 2 + 1, y / 2 + 2).
  ASSERT_EQ(StretchDibBits(s.dc, 0, 0, 4, 6, 1, 1, 2, 3, v.info, v.bits, SRCCOPY), 3);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(s.at(x, y), Mark(x / 2 + 1, y / 2 + 2)) << x << "," << y;
  // Origin (3, 5) with extents -4 and -6 reads the whole picture backwards on both axes, so
  // destination (x, y) shows source (3 - x, 5 - y).
  ASSERT_EQ(StretchDibBits(s.dc, 0, 0, 4, 6, 3, 5, -4, -6, v.info, v.bits, SRCCOPY), 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(s.at(x, y), Mark(3 - x, 5 - y)) << x << "," << y;
  // Refused headers draw nothing.
  auto bad = dib;
  // Offset 14 of the 40-byte info header is biBitCount; 16 bits per pixel is refused.
  PutU16LE(bad.data() + 14, 16);
  DibView bv;
  // The split's result is ignored; both calls must still draw or create nothing.
  SplitPackedDib(bad, &bv);
  EXPECT_EQ(SetDibBitsToDevice(c.dc, 0, 0, w, h, 0, 0, 0, h, bv.info, bv.bits), 0);
  EXPECT_EQ(CreateBitmapFromDib(bv.info, bv.bits), 0u);
}

TEST(DibToDevice, RleDataIsDecodedOnTheWay) {
  const int w = 9, h = 4;
  // Each index repeats for three columns, so every row has runs for the encoder to compress.
  auto plain = MakeDibBytes(w, h, 8, kFour, [](int x, int y) { return std::uint32_t((x / 3 + y) % 4); });
  DibView v;
  ASSERT_TRUE(SplitPackedDib(plain, &v));
  std::vector<std::uint8_t> stream;
  ASSERT_TRUE(EncodeRle8(v.bits, w, h, stream));
  std::vector<std::uint8_t> rle(v.info.begin(), v.info.end());
  // Offset 16 is biCompression and offset 20 biSizeImage, set to the stream's length.
  PutU32LE(rle.data() + 16, BI_RLE8);
  PutU32LE(rle.data() + 20, std::uint32_t(stream.size()));
  // A copy of header and colour table is taken before the stream is appended, so it can be passed
  // separately from the pixel bytes.
  std::vector<std::uint8_t> info = rle;
  rle.insert(rle.end(), stream.begin(), stream.end());
  BitmapHandle a = CreateBitmapFromDib(v.info, v.bits);
  BitmapHandle b = CreateBitmapFromDib(info, stream);
  ASSERT_NE(b, 0u);
  auto pa = DeviceBitmapPixels(a), pb = DeviceBitmapPixels(b);
  EXPECT_TRUE(std::equal(pa.begin(), pa.end(), pb.begin(), pb.end()));
  // A truncated stream still gives a bitmap: decoded rows, then colour 0.
  BitmapHandle c = CreateBitmapFromDib(info, std::span(stream).first(stream.size() / 2));
  ASSERT_NE(c, 0u);
  EXPECT_EQ(DeviceBitmapPixels(c)[std::size_t((h - 1) * w)], pa[std::size_t((h - 1) * w)]);
  EXPECT_EQ(DeviceBitmapPixels(c)[0], 0xFF000000u) << "top row never decoded: entry 0";
  // RLE 8 with the wrong depth is refused.
  PutU16LE(info.data() + 14, 4);
  EXPECT_EQ(CreateBitmapFromDib(info, stream), 0u);
  DeleteDeviceBitmap(a);
  DeleteDeviceBitmap(b);
  DeleteDeviceBitmap(c);
}

// ---- Bitmaps read back as DIBs ---------------------------------------------------------

// GetDibBits into a fresh header of the given depth and compression, all rows.
std::vector<std::uint8_t> ReadBack(BitmapHandle bm, PaletteHandle pal, int bits, std::uint32_t comp) {
  BitmapInfoHeader h;
  h.biBitCount = std::uint16_t(bits);
  h.biCompression = comp;
  // 40 header bytes plus a colour table sized from the requested depth.
  std::vector<std::uint8_t> info(40 + PaletteSize(h));
  WriteInfoHeader(info, h);
  BitmapInfo bi;
  GetDeviceBitmapInfo(bm, &bi);
  if (GetDibBits(bm, pal, 0, bi.height, info, {}) != bi.height) return {};
  BitmapInfoHeader done = ReadInfoHeader(info);
  std::vector<std::uint8_t> out = info;
  out.resize(info.size() + done.biSizeImage);
  if (GetDibBits(bm, pal, 0, bi.height, std::span(out).first(info.size()),
                 std::span(out).subspan(info.size())) != bi.height)
    return {};
  return out;
}

TEST(DibFromDevice, ColourReductionFollowsThePalette) {
  // A picture in 16 colours of its own, read back at 4 bits with its palette: same colours,
  // same indices.
  auto odd = SixteenOddColors();
  auto dib = MakeDibBytes(13, 7, 4, odd, [](int x, int y) { return std::uint32_t((x * 3 + y) % 16); });
  DibView v;
  SplitPackedDib(dib, &v);
  BitmapHandle bm = CreateBitmapFromDib(v.info, v.bits);
  PaletteHandle pal = CreatePaletteFromEntries(odd);
  auto back = ReadBack(bm, pal, 4, BI_RGB);
  ASSERT_FALSE(back.empty());
  // From byte 40 on, both colour table and pixel indices must equal the source DIB.
  EXPECT_TRUE(std::equal(dib.begin() + 40, dib.end(), back.begin() + 40, back.end()))
      << "colour table and pixels unchanged";
  // The same picture with a 256-entry palette at 4 bits: the 16 standard colours instead.
  std::vector<PaletteEntry> big(256);
  PaletteHandle bigPal = CreatePaletteFromEntries(big);
  // A palette of 256 entries has more than a 4-bit table holds, so the read-back uses the standard
  // 16 colours instead.
  auto std4 = ReadBack(bm, bigPal, 4, BI_RGB);
  ASSERT_FALSE(std4.empty());
  const std::uint8_t standard[16][3] = {
      {0, 0, 0},       {128, 0, 0}, {0, 128, 0}, {128, 128, 0}, {0, 0, 128},   {128, 0, 128},
      {0, 128, 128},   {128, 128, 128}, {192, 192, 192}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0},
      {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
  ASSERT_EQ(StandardColors16().size(), 16u);
  for (int i = 0; i < 16; ++i) {
    const PaletteEntry e = StandardColors16()[std::size_t(i)];
    EXPECT_EQ((std::array<int, 3>{e.red, e.green, e.blue}),
              (std::array<int, 3>{standard[i][0], standard[i][1], standard[i][2]})) << i;
    // The table in the bitmap: blue, green, red.
    EXPECT_EQ((std::array<int, 3>{std4[40 + 4 * i + 2], std4[40 + 4 * i + 1], std4[40 + 4 * i]}),
              (std::array<int, 3>{standard[i][0], standard[i][1], standard[i][2]})) << i;
  }
  // At 8 bits with a 16-entry palette: those entries, the rest of the table black.
  auto at8 = ReadBack(bm, pal, 8, BI_RGB);
  // 40-byte header, a 256 x 4 = 1024-byte table, and 7 rows of 13 bytes padded to 16.
  ASSERT_EQ(at8.size(), 40u + 1024 + 16 * 7);
  EXPECT_EQ(at8[40 + 4 * 5 + 1], odd[5].green);
  EXPECT_EQ(at8[40 + 4 * 200 + 2], 0);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 13; ++x) ASSERT_EQ(DibPixel(at8, x, y), DibPixel(dib, x, y));

  // 24-bit grey ramp to 1 bit: a palette of 256 entries gives black and white by nearness;
  // a 2-entry palette is used as it is.
  Canvas ramp(256, 1);
  ramp.fill([](int x, int) { return std::uint32_t(x) * 0x010101u; });
  // With a 256-entry palette at 1 bit, the table is black and white and each grey goes to the
  // nearer one. 127 is 3 * 127^2 from black and 3 * 128^2 from white, so it maps to 0; 128 maps to
  // 1.
  auto bw = ReadBack(ramp.bm, bigPal, 1, BI_RGB);
  ASSERT_FALSE(bw.empty());
  // Byte 44 is the blue byte of table entry 1.
  EXPECT_EQ(bw[40 + 4 + 0], 255) << "entry 1 white";
  for (int x = 0; x < 256; ++x) ASSERT_EQ(DibPixel(bw, x, 0), x >= 128 ? 1u : 0u) << x;
  std::vector<PaletteEntry> two = {{255, 0, 0, 0}, {0, 0, 200, 0}};
  PaletteHandle twoPal = CreatePaletteFromEntries(two);
  // A 2-entry palette becomes the table as it is: table entries store blue, green, red, so entry
  // 0's red is at byte 42 and entry 1's blue (200) at byte 44.
  auto redBlue = ReadBack(ramp.bm, twoPal, 1, BI_RGB);
  EXPECT_EQ(redBlue[40 + 2], 255);
  EXPECT_EQ(redBlue[40 + 4], 200);
  // 24 bits: exact pixels, no table.
  auto full = ReadBack(ramp.bm, 0, 24, BI_RGB);
  ASSERT_EQ(full.size(), 40u + 768);
  EXPECT_EQ(DibPixel(full, 77, 0), 77u * 0x010101u);
  DeleteDeviceBitmap(bm);
  for (PaletteHandle p : {pal, bigPal, twoPal}) DeleteLogPalette(p);
}

TEST(DibFromDevice, ReductionPicksTheExactNearestEntry) {
  // Random colours against random palettes (with repeated entries, so ties occur): each
  // pixel must get the lowest index among the entries at the smallest squared distance.
  std::mt19937 rng(11);
  Canvas c(97, 61);
  c.fill([&](int, int) { return std::uint32_t(rng()) & 0xFFFFFFu; });
  for (int size : {2, 16, 37, 256}) {
    SCOPED_TRACE(size);
    std::vector<PaletteEntry> entries(static_cast<std::size_t>(size));
    for (auto& e : entries) e = PaletteEntry{std::uint8_t(rng()), std::uint8_t(rng()), std::uint8_t(rng()), 0};
    // Every fifth entry copies the one before it, so exact ties occur and the lower index must
    // win.
    for (int i = 1; i < size; i += 5) entries[std::size_t(i)] = entries[std::size_t(i - 1)];
    PaletteHandle pal = CreatePaletteFromEntries(entries);
    auto dib = ReadBack(c.bm, pal, 8, BI_RGB);
    ASSERT_FALSE(dib.empty());
    auto px = DeviceBitmapPixels(c.bm);
    for (int y = 0; y < 61; ++y)
      for (int x = 0; x < 97; ++x) {
        std::uint32_t p = px[std::size_t(y * 97 + x)];
        int r = int(p >> 16 & 255), g = int(p >> 8 & 255), b = int(p & 255);
        // The strict < keeps the earliest index on ties. The largest distance, 3 * 255^2 = 195075,
        // fits easily in an int.
        int best = 0, bestDist = INT32_MAX;
        for (int i = 0; i < size; ++i) {
          const PaletteEntry& e = entries[std::size_t(i)];
          int d = (e.red - r) * (e.red - r) + (e.green - g) * (e.green - g) + (e.blue - b) * (e.blue - b);
          if (d < bestDist) { bestDist = d; best = i; }
        }
        ASSERT_EQ(DibPixel(dib, x, y), std::uint32_t(best)) << x << "," << y;
      }
    DeleteLogPalette(pal);
  }
}

TEST(DibFromDevice, RleOnRequestWithItsRealSize) {
  // Indices change only every 20 columns, plus one on row 4, so rows are long runs that compress
  // well.
  auto dib = MakeDibBytes(70, 9, 8, kFour, [](int x, int y) { return std::uint32_t(x / 20 + (y == 4)); });
  DibView v;
  SplitPackedDib(dib, &v);
  BitmapHandle bm = CreateBitmapFromDib(v.info, v.bits);
  PaletteHandle pal = CreatePaletteFromEntries(kFour);
  // kFour has only 4 entries, so the indices fit both 8-bit and 4-bit RLE.
  for (auto [bits, comp] : {std::pair{8, BI_RLE8}, std::pair{4, BI_RLE4}}) {
    SCOPED_TRACE(bits);
    auto rle = ReadBack(bm, pal, bits, comp);
    ASSERT_FALSE(rle.empty());
    BitmapInfoHeader h = ReadInfoHeader(rle);
    EXPECT_EQ(h.biCompression, comp);
    const std::size_t infoSize = 40 + PaletteSize(h);
    // biSizeImage holds the real compressed length, which is exactly the bytes after header and
    // table.
    EXPECT_EQ(h.biSizeImage, rle.size() - infoSize);
    // A quarter of the 630 uncompressed pixels: 9 * 70 / 4 = 157 bytes.
    EXPECT_LT(h.biSizeImage, 9u * 70u / 4u) << "long runs compress";
    // Decoding the compressed read-back must reproduce the original pixels.
    BitmapHandle again = CreateBitmapFromDib(std::span(rle).first(infoSize), std::span(rle).subspan(infoSize));
    auto a = DeviceBitmapPixels(bm), b = DeviceBitmapPixels(again);
    EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end()));
    DeleteDeviceBitmap(again);
  }
  // RLE 8 cannot hold 24-bit pixels; a short buffer is refused.
  EXPECT_TRUE(ReadBack(bm, pal, 24, BI_RLE8).empty());
  BitmapInfoHeader h;
  h.biBitCount = 8;
  h.biCompression = BI_RLE8;
  std::vector<std::uint8_t> info(40 + 1024), tiny(4);
  WriteInfoHeader(info, h);
  // A 4-byte pixel buffer cannot hold the compressed rows, so GetDibBits returns 0.
  EXPECT_EQ(GetDibBits(bm, pal, 0, 9, info, tiny), 0);
  DeleteDeviceBitmap(bm);
  DeleteLogPalette(pal);
}

}  // namespace
