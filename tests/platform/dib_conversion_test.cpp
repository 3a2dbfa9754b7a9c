// The direct DIB-to-DIB conversion gives byte for byte what the way through a device bitmap
// gives, for every source depth (RLE included) and every target depth and compression.
#include <gtest/gtest.h>

#include <vector>

#include "imaging/dib_bitmap.h"
#include "imaging/dib_palette.h"
#include "platform/core/drawing.h"
#include "platform/core/drawing_dib.h"
#include "platform/core/memory.h"
#include "tests/imaging/dib_test_support.h"

namespace {
std::vector<std::uint8_t> Bytes(MemHandle block) {
  auto s = MemLock(block);
  return std::vector<std::uint8_t>(s.begin(), s.end());
}

// Sources: a photo-like 24-bit picture, 8 / 4 / 1-bit pictures with their own tables, and
// the 8- and 4-bit ones stored as RLE (made through the bitmap path's encoder).
std::vector<MemHandle> Sources() {
  const int w = 37, h = 11;
  std::vector<PaletteEntry> table;
  for (int i = 0; i < 256; ++i)
    table.push_back(PaletteEntry{std::uint8_t(i * 7), std::uint8_t(255 - i), std::uint8_t(i * 3 + 5), 0});
  auto index = [](int x, int y) { return std::uint32_t((x * 3 + y * 5 + (x * y) % 7) & 255); };
  std::vector<MemHandle> out = {
      ToBlock(MakeDibBytes(w, h, 24, {}, [](int x, int y) {
        return std::uint32_t(x * 6) << 16 | std::uint32_t((y * 23) & 255) << 8 | std::uint32_t((x * y) & 255);
      })),
      ToBlock(MakeDibBytes(w, h, 8, table, index)),
      ToBlock(MakeDibBytes(w, h, 4, SixteenOddColors(), [&](int x, int y) { return index(x, y) & 15; })),
      ToBlock(MakeDibBytes(w, h, 1, {{10, 20, 30, 0}, {200, 100, 50, 0}}, [&](int x, int y) { return index(x, y) & 1; })),
  };
  for (int i : {1, 2}) {  // RLE 8 and RLE 4 copies of the 8- and 4-bit pictures
    PaletteHandle pal = CreateDibPalette(out[std::size_t(i)]);
    BitmapHandle bm = BitmapFromDib(out[std::size_t(i)], pal);
    out.push_back(DibFromBitmap(bm, i == 1 ? BI_RLE8 : BI_RLE4, i == 1 ? 8 : 4, pal));
    DeleteDeviceBitmap(bm);
    DeleteLogPalette(pal);
  }
  return out;
}

TEST(DibConversion, DirectConversionEqualsTheWayThroughABitmap) {
  const std::size_t objects = DrawingObjectCount();
  std::vector<MemHandle> sources = Sources();
  struct Target {
    std::uint32_t compression;
    int bits;
  };
  const Target targets[] = {{BI_RGB, 24}, {BI_RGB, 8}, {BI_RLE8, 8}, {BI_RGB, 4},
                            {BI_RLE4, 4}, {BI_RGB, 1}};
  for (std::size_t s = 0; s < sources.size(); ++s) {
    ASSERT_NE(sources[s], 0u) << s;
    PaletteHandle pal = CreateDibPalette(sources[s]);
    for (const Target& t : targets) {
      SCOPED_TRACE(::testing::Message() << "source " << s << " to " << t.compression << "/" << t.bits);
      BitmapHandle bm = BitmapFromDib(sources[s], pal);
      ScopedMem viaBitmap(DibFromBitmap(bm, t.compression, t.bits, pal));
      DeleteDeviceBitmap(bm);
      DibView view;
      ASSERT_TRUE(SplitPackedDib(MemLock(sources[s]), &view));
      ScopedMem direct(ConvertDib(view.info, view.bits, pal, t.compression, t.bits));
      ASSERT_NE(viaBitmap.get(), 0u);
      ASSERT_NE(direct.get(), 0u);
      EXPECT_EQ(Bytes(direct.get()), Bytes(viaBitmap.get()));
    }
    DeleteLogPalette(pal);
    MemFree(sources[s]);
  }
  EXPECT_EQ(DrawingObjectCount(), objects);
}

TEST(DibConversion, RefusedRequestsAndDamagedSources) {
  ScopedMem dib(ToBlock(MakeDibBytes(5, 3, 8, {{1, 2, 3, 0}}, [](int, int) { return 0u; })));
  DibView view;
  ASSERT_TRUE(SplitPackedDib(MemLock(dib.get()), &view));
  EXPECT_EQ(ConvertDib(view.info, view.bits, 0, BI_RLE8, 4), 0u);
  EXPECT_EQ(ConvertDib(view.info, view.bits, 0, BI_RGB, 16), 0u);
  EXPECT_EQ(ConvertDib(view.info.first(20), view.bits, 0, BI_RGB, 24), 0u);
  // Rows missing from a short source come out white, as in a bitmap made from it.
  ScopedMem converted(ConvertDib(view.info, view.bits.first(8), 0, BI_RGB, 24));
  ASSERT_NE(converted.get(), 0u);
  auto out = MemLock(converted.get());
  EXPECT_EQ(DibPixel(out, 0, 2), 0x010203u) << "the bottom row was given";
  EXPECT_EQ(DibPixel(out, 0, 0), 0xFFFFFFu) << "the top row was not";
  MemSetLimit(40);
  EXPECT_EQ(ConvertDib(view.info, view.bits, 0, BI_RGB, 24), 0u);
  MemSetLimit(std::size_t(1) << 30);
}
}  // namespace
