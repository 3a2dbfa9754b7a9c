// The TIFF writer's file layout and its round trip through the reader.
#include <gtest/gtest.h>

#include <cstring>

#include "imaging/packed_dib.h"
#include "platform/core/memory.h"
#include "tests/formats/tiff/tiff_test_util.h"
#include "tests/support/reference_tools.h"

namespace {

// A PackedDib of the given depth; pixel bytes filled by the caller.
MemHandle MakeDib(int width, int height, int bits, int colours = 0, std::uint32_t compression = BI_RGB) {
  const std::uint64_t stride = DibRowStride(width, bits);
  MemHandle h = MemAlloc(40 + 4 * colours + stride * height);
  BitmapInfoHeader bi;
  bi.biWidth = width;
  bi.biHeight = height;
  bi.biBitCount = std::uint16_t(bits);
  bi.biClrUsed = std::uint32_t(colours);
  bi.biCompression = compression;
  // Only the info header is written; the colour table and pixel bytes are left for the caller to
  // fill.
  WriteInfoHeader(MemLock(h), bi);
  return h;
}

std::uint8_t* BitsOf(MemHandle dib) { return MemLock(dib).data() + DibBitsOffset(MemLock(dib)); }

class TiffWriter : public ::testing::Test {
 protected:
  // Clears the image state after each test, because the read-back test leaves CurrentHeader,
  // CurrentImag and CurrentDib set.
  void TearDown() override { ClearImage(); }
};

// Head size 8 + 2 + 10 × 12 + 4 = 134, plus 6 bytes for BitsPerSample and 6 pixel bytes, gives
// 146.
TEST_F(TiffWriter, TwoPixelLayout) {
  ScopedMem dib(MakeDib(2, 1, 24));
  const std::uint8_t px[6] = {1, 2, 3, 4, 5, 6};  // blue, green, red per pixel
  std::memcpy(BitsOf(dib.get()), px, 6);
  const std::string path = TiffTempPath("two.tif");
  ASSERT_EQ(TiffWrite(path, dib.get()), 1);
  EXPECT_STREQ(FormatName, "TIFF");
  std::vector<std::uint8_t> f;
  ASSERT_TRUE(ReadWholeFile(path, f));
  ASSERT_EQ(f.size(), 146u);
  // The file stores red, green, blue, so each pixel's BGR bytes from the DIB appear reversed.
  EXPECT_EQ(std::vector<std::uint8_t>(f.end() - 6, f.end()), (std::vector<std::uint8_t>{3, 2, 1, 6, 5, 4}));
  const std::uint8_t head[] = {'I', 'I', 42, 0, 8, 0, 0, 0, 10, 0};
  EXPECT_EQ(std::vector<std::uint8_t>(f.begin(), f.begin() + 10), std::vector<std::uint8_t>(head, head + 10));
  struct Entry { std::uint16_t tag, type; std::uint32_t count, value; };
  // BitsPerSample has three shorts (6 bytes), so its value is the offset 134. The pixels follow at
  // 140, one row per strip, with 6 bytes.
  const Entry want[] = {{254, 4, 1, 0}, {256, 3, 1, 2}, {257, 3, 1, 1}, {258, 3, 3, 134}, {259, 3, 1, 1},
                        {262, 3, 1, 2}, {273, 4, 1, 140}, {277, 3, 1, 3}, {278, 4, 1, 1}, {279, 4, 1, 6}};
  for (int i = 0; i < 10; ++i) {
    const std::uint8_t* e = f.data() + 10 + 12 * i;
    EXPECT_EQ(GetU16LE(e), want[i].tag);
    EXPECT_EQ(GetU16LE(e + 2), want[i].type) << want[i].tag;
    EXPECT_EQ(GetU32LE(e + 4), want[i].count) << want[i].tag;
    EXPECT_EQ(GetU32LE(e + 8), want[i].value) << want[i].tag;
  }
  // The next-directory offset, at 10 + 120 = 130, is zero, so the file has one directory.
  EXPECT_EQ(GetU32LE(f.data() + 130), 0u);
  EXPECT_EQ(std::vector<std::uint8_t>(f.begin() + 134, f.begin() + 140),
            (std::vector<std::uint8_t>{8, 0, 8, 0, 8, 0}));
}

// Each case is 3 pixels of 3 bytes after the same 140-byte head, giving 149. The 4-bit row 0x50
// 0x50 reads as 5, 0, 5, and the 1-bit byte 0xA0 reads as 1, 0, 1.
TEST_F(TiffWriter, IndexedImagesTakeTheirTableColours) {
  struct Case { int bits; std::vector<std::uint8_t> row; };
  // Pixels index entry 5 (or 1 for one bit) = red 10, green 20, blue 30; entry 0 is white.
  const Case cases[] = {{8, {5, 0, 5}}, {4, {0x50, 0x50}}, {1, {0xA0}}};
  for (const Case& c : cases) {
    const int colours = 1 << c.bits;
    ScopedMem dib(MakeDib(3, 1, c.bits, colours));
    auto block = MemLock(dib.get());
    // Table entries are stored blue, green, red. Entry 0 becomes white, and entry idx becomes red
    // 10, green 20, blue 30.
    block[40] = block[41] = block[42] = 255;
    const int idx = c.bits == 1 ? 1 : 5;
    block[40 + 4 * idx] = 30;
    block[40 + 4 * idx + 1] = 20;
    block[40 + 4 * idx + 2] = 10;
    std::memcpy(BitsOf(dib.get()), c.row.data(), c.row.size());
    const std::string path = TiffTempPath("idx.tif");
    ASSERT_EQ(TiffWrite(path, dib.get()), 1);
    std::vector<std::uint8_t> f;
    ASSERT_TRUE(ReadWholeFile(path, f));
    ASSERT_EQ(f.size(), 149u);
    EXPECT_EQ(std::vector<std::uint8_t>(f.begin() + 140, f.end()),
              (std::vector<std::uint8_t>{10, 20, 30, 255, 255, 255, 10, 20, 30}))
        << c.bits << " bits";
  }
}

TEST_F(TiffWriter, ReadBackAndStripWarnings) {
  struct Case { int width, height; bool warn22; std::uint32_t strips; };
  // 640 x 480 x 3 is re-cut into strips; 80 x 60 x 3 (14400 bytes) stays one large strip.
  for (Case c : {Case{640, 480, false, 80}, Case{80, 60, true, 1}, Case{10, 10, false, 1}}) {
    ScopedMem dib(MakeDib(c.width, c.height, 24));
    std::uint8_t* bits = BitsOf(dib.get());
    const std::uint64_t stride = DibRowStride(c.width, 24);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width * 3; ++x) bits[y * stride + x] = std::uint8_t(x * 7 + y * 3);
    RgbImage source;
    ASSERT_TRUE(DibToRgb(dib.get(), source));
    const std::string path = TiffTempPath("back.tif");
    ASSERT_EQ(TiffWrite(path, dib.get()), 1);
    std::vector<std::uint8_t> f;
    ASSERT_TRUE(ReadWholeFile(path, f));
    // The head stays 140 bytes for every size, with all pixel bytes following it.
    EXPECT_EQ(f.size(), 140u + std::size_t(c.width) * 3 * c.height);
    ASSERT_NE(LoadTiffFile(path), 0u) << TechInfoText();
    RgbImage back;
    ASSERT_TRUE(DibToRgb(CurrentDib, back));
    EXPECT_EQ(FirstDifference(back, source), "");
    EXPECT_TRUE(LogHasLine("warning #30: no compression: file is unnecessarily large"));
    EXPECT_EQ(LogHasLine("warning #22: strip size is larger than the recomm. max strip size of 10K bytes b4 compression"),
              c.warn22);
    // The 480 rows of the 640 × 480 case read back as 80 strips. The 80 × 60 case (14400 bytes)
    // stays one strip and warns; the 300-byte case stays one strip without a warning.
    EXPECT_EQ(LockImag(CurrentImag)->stripCount, c.strips);
  }
}

TEST_F(TiffWriter, RefusesWhatItCannotStore) {
  ScopedMem rle(MakeDib(4, 4, 8, 256, BI_RLE8));
  EXPECT_EQ(TiffWrite(TiffTempPath("rle.tif"), rle.get()), 0);
  EXPECT_EQ(TiffWrite(TiffTempPath("none.tif"), 0), 0);
  ScopedMem ok(MakeDib(2, 2, 24));
  EXPECT_EQ(TiffWrite(TiffTempPath("missing-dir/x.tif"), ok.get()), 0);
  // The refused RLE8 write must not leave a file behind.
  EXPECT_FALSE(FileExists(TiffTempPath("rle.tif")));
}

}  // namespace
