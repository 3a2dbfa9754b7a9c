// The BMP reader on small files made for each case.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <limits>

#include "formats/bmp/bmp_format.h"
#include "imaging/packed_dib.h"
#include "platform/core/memory.h"
#include "shell/image_state.h"
#include "tests/formats/bmp/bmp_fixtures.h"
#include "tests/support/reference_tools.h"

namespace {

class BmpReader : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = MakeTempDir("bmpread"); }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Write(const std::vector<std::uint8_t>& bytes, const std::string& name = "t.bmp") {
    std::string path = dir_ + "/" + name;
    EXPECT_TRUE(WriteFixture(path, bytes));
    return path;
  }
  std::string dir_;
};

struct Loaded {
  BitmapInfoHeader h;
  std::vector<std::uint8_t> table;
  std::vector<std::uint8_t> bits;
};

// Reads a file with the pixel pass and splits the block into header, table and pixel part.
bool Load(const std::string& path, Loaded& out) {
  ScopedMem dib(BmpReadDib(path));
  if (!dib.get()) return false;
  EXPECT_TRUE(DibInfo(dib.get(), &out.h));
  auto block = MemLock(dib.get());
  std::uint32_t off = DibBitsOffset(block);
  EXPECT_EQ(off, 40 + DibNumColors(out.h) * 4u);
  EXPECT_EQ(block.size(), std::size_t(off) + out.h.biSizeImage);
  out.table.assign(block.begin() + 40, block.begin() + off);
  out.bits.assign(block.begin() + off, block.end());
  return true;
}

std::vector<std::uint8_t> Iota(std::size_t n, std::uint8_t first = 1) {
  std::vector<std::uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = std::uint8_t(first + i);
  return v;
}

TEST_F(BmpReader, CoreHeaderBecomesInfoHeaderWithWidenedTable) {
  BmpFixture f;
  f.core = true;
  f.bits = 8;
  f.palette = TestPalette(256);
  f.pixels = Iota(8);  // 4 x 2 at 8 bits: stride 4
  Loaded l;
  ASSERT_TRUE(Load(Write(BuildBmp(f)), l));
  EXPECT_EQ(l.h.biSize, 40u);
  EXPECT_EQ(l.h.biWidth, 4);
  EXPECT_EQ(l.h.biHeight, 2);
  EXPECT_EQ(l.h.biBitCount, 8);
  EXPECT_EQ(l.h.biCompression, 0u);
  EXPECT_EQ(l.h.biClrUsed, 256u);
  EXPECT_EQ(l.h.biClrImportant, 256u);
  EXPECT_EQ(l.table, TestPalette(256));  // blue, green, red order kept, reserved 0
  EXPECT_EQ(l.bits, f.pixels);
  EXPECT_STREQ(FormatName, " BMP");
}

TEST_F(BmpReader, PixelsStartWhereTheFileSays) {
  // Headerless DIB: right after the table. "BM" file with bfOffBits past a gap: at bfOffBits.
  // A core header with a 1-bit table is shorter than a 40-byte header: it must still load.
  struct Case { const char* name; bool fileHeader; bool core; std::uint32_t gap; int bits; };
  const Case cases[] = {
      {"headerless 40", false, false, 0, 8},
      {"headerless core", false, true, 0, 1},
      {"BM with gap", true, false, 37, 8},
      {"core with gap", true, true, 5, 1},
      {"BM no gap", true, false, 0, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BmpFixture f;
    f.fileHeader = c.fileHeader;
    f.core = c.core;
    f.gap = c.gap;
    f.zeroOffBits = c.gap == 0;
    f.bits = c.bits;
    f.width = c.bits == 1 ? 3 : 4;
    f.height = c.core && c.bits == 1 ? 1 : 2;
    f.palette = TestPalette(1 << c.bits);
    f.pixels = Iota(std::size_t(f.height) * 4, 0x40);
    Loaded l;
    ASSERT_TRUE(Load(Write(BuildBmp(f)), l));
    EXPECT_EQ(l.bits, f.pixels);
    EXPECT_EQ(l.table, TestPalette(1 << c.bits));

    // The header pass leaves the file at the first pixel byte.
    ScopedFile file(FileOpenRead(dir_ + "/t.bmp"));
    ScopedMem header(BmpReadInfo(file.get()));
    ASSERT_TRUE(header.get());
    std::size_t tableBytes = f.palette.size() / 4 * (c.core ? 3 : 4);
    EXPECT_EQ(FileTell(file.get()),
              (c.fileHeader ? 14 : 0) + (c.core ? 12 : 40) + static_cast<long long>(tableBytes + c.gap));
  }
}

TEST_F(BmpReader, EveryTruncationIsRefusedOrPaddedWithZeros) {
  BmpFixture f;
  f.bits = 8;
  f.width = 5;  // stride 8
  f.height = 3;
  f.clrUsed = 4;
  f.palette = TestPalette(4);
  f.pixels = Iota(24, 0x80);
  std::vector<std::uint8_t> whole = BuildBmp(f);
  const std::size_t pixelStart = 14 + 40 + 16;
  ASSERT_EQ(whole.size(), pixelStart + 24);
  for (std::size_t len = 0; len <= whole.size(); ++len) {
    SCOPED_TRACE(len);
    std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + long(len));
    Loaded l;
    bool ok = Load(Write(cut), l);
    if (len < pixelStart) {
      EXPECT_FALSE(ok);  // header or colour table missing
      continue;
    }
    ASSERT_TRUE(ok);
    std::vector<std::uint8_t> expect(24, 0);
    std::copy(f.pixels.begin(), f.pixels.begin() + long(len - pixelStart), expect.begin());
    EXPECT_EQ(l.bits, expect);
  }
}

TEST_F(BmpReader, RefusesLayoutsItDoesNotSupport) {
  // Neither the header pass nor the pixel pass takes any of these.
  struct Case { const char* name; std::uint32_t headerSize; int width; int height; int bits;
                std::uint32_t compression; std::uint32_t clrUsed; };
  const Case cases[] = {
      {"64-byte header", 64, 4, 2, 8, 0, 0},
      {"16-byte header", 16, 4, 2, 8, 0, 0},
      {"top-down RLE 8", 40, 4, -2, 8, 1, 0},
      {"top-down height beyond 31 bits", 40, 4, std::numeric_limits<int>::min(), 8, 0, 0},
      {"zero width", 40, 0, 2, 8, 0, 0},
      {"zero height", 40, 4, 0, 8, 0, 0},
      {"RLE 8 at 4 bits", 40, 4, 2, 4, 1, 0},
      {"RLE 4 at 8 bits", 40, 4, 2, 8, 2, 0},
      {"JPEG compression", 40, 4, 2, 24, 4, 0},
      {"bit fields at 8 bits", 40, 4, 2, 8, 3, 0},
      {"bit fields at 24 bits", 108, 4, 2, 24, 3, 0},
      {"2 bits", 40, 4, 2, 2, 0, 0},
      {"64 bits", 40, 4, 2, 64, 0, 0},
      {"colour count beyond 16 bits", 40, 4, 2, 8, 0, 0x10000},
      {"huge image", 40, 0x7FFFFFFF, 0x7FFFFFFF, 24, 0, 0},
      {"huge 32-bit image", 124, 0x3FFFFFFF, 4, 32, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BmpFixture f;
    f.headerSize = c.headerSize;
    f.width = c.width;
    f.height = c.height;
    f.bits = c.bits;
    f.compression = c.compression;
    f.clrUsed = c.clrUsed;
    f.palette = c.bits <= 8 ? TestPalette(1 << c.bits) : TestPalette(int(c.clrUsed));
    f.pixels = Iota(64);
    std::string path = Write(BuildBmp(f));
    ScopedFile file(FileOpenRead(path));
    ScopedMem header(BmpReadInfo(file.get()));
    EXPECT_EQ(header.get(), 0u);
    ScopedMem dib(BmpReadDib(path));
    EXPECT_EQ(dib.get(), 0u);
  }
}

// Top-down rows, longer headers and 16/32-bit pixels become the bottom-up 1/4/8/24-bit
// block every other part of the program takes. Each case is a 2 x 2 picture whose top row is
// given first.
TEST_F(BmpReader, ModernLayoutsBecomeBottomUpImages) {
  struct Case {
    const char* name;
    std::uint32_t headerSize;
    int bits;
    std::uint32_t compression;
    bool topDown;
    std::vector<std::uint32_t> masks;
    std::vector<std::uint32_t> values;  // file pixel values, file order, row by row
    std::vector<std::uint8_t> rgb;      // expected picture, top row first (from the table for 8 bits)
  };
  const std::uint32_t kNone = 0;
  const Case cases[] = {
      {"top-down 8 bits", 40, 8, kNone, true, {}, {1, 2, 3, 4}, {}},
      {"version 4 header, 8 bits", 108, 8, kNone, false, {}, {1, 2, 3, 4}, {}},
      {"version 5 header, top-down 24 bits", 124, 24, kNone, true, {}, {0x102030, 0x405060, 0x708090, 0xA0B0C0},
       {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0x90, 0xA0, 0xB0, 0xC0}},
      {"16 bits, 5-5-5", 40, 16, kNone, false, {}, {0x7FFF, 0x001F, 0x0010, 0x7C00},
       {0x00, 0x00, 0x84, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xFF}},
      {"16 bits, 5-6-5 bit fields", 40, 16, 3, false, {0xF800, 0x07E0, 0x001F}, {0xF800, 0x07E0, 0x0020, 0x0001},
       {0x00, 0x04, 0x00, 0x00, 0x00, 0x08, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00}},
      // Channels of other widths are scaled so that their largest value is 255.
      {"16 bits, 2-3-1 bit fields", 40, 16, 3, false, {0x30, 0x0E, 0x01}, {0x3F, 0x00, 0x12, 0x01},
       {0x55, 0x24, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00}},
      {"32 bits", 40, 32, kNone, true, {}, {0xFF102030, 0x00405060, 0x708090, 0xA0B0C0},
       {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0x90, 0xA0, 0xB0, 0xC0}},
      {"version 5 header, 32 bits with bit fields and alpha", 124, 32, 3, true, {0xFF, 0xFF00, 0xFF0000},
       {0xFF302010, 0x00605040, 0x80907080, 0x11C0B0A0},
       {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x80, 0x70, 0x90, 0xA0, 0xB0, 0xC0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BmpFixture f;
    f.width = 2;
    f.height = c.topDown ? -2 : 2;
    f.bits = c.bits;
    f.headerSize = c.headerSize;
    f.compression = c.compression;
    f.masks = c.masks;
    if (c.bits == 8) f.palette = TestPalette(256);
    // Rows in file order, each padded to 4 bytes.
    for (int r = 0; r < 2; ++r) {
      std::size_t start = f.pixels.size();
      for (int x = 0; x < 2; ++x) {
        std::uint32_t v = c.values[std::size_t(r * 2 + x)];
        for (int k = 0; k < c.bits / 8; ++k) f.pixels.push_back(std::uint8_t(v >> (8 * k)));
      }
      while ((f.pixels.size() - start) % 4) f.pixels.push_back(0);
    }
    ScopedMem dib(BmpReadDib(Write(BuildBmp(f))));
    ASSERT_NE(dib.get(), 0u);
    BitmapInfoHeader h;
    ASSERT_TRUE(DibInfo(dib.get(), &h));
    EXPECT_EQ(h.biHeight, 2);
    EXPECT_EQ(h.biBitCount, c.bits == 8 ? 8 : 24);
    EXPECT_EQ(h.biCompression, 0u);
    EXPECT_EQ(h.biSize, 40u);
    RgbImage img;
    ASSERT_TRUE(DibToRgb(dib.get(), img));
    std::vector<std::uint8_t> expected = c.rgb;
    if (c.bits == 8) {
      // Palette entry i is red 255 - i, green 2i + 1, blue i; the top row is the file's first
      // row only when the rows are top-down.
      std::vector<std::uint32_t> order = c.topDown ? c.values
                                                   : std::vector<std::uint32_t>{c.values[2], c.values[3], c.values[0], c.values[1]};
      for (std::uint32_t i : order) expected.insert(expected.end(), {std::uint8_t(255 - i), std::uint8_t(2 * i + 1), std::uint8_t(i)});
    }
    EXPECT_EQ(img.rgb, expected);
  }
}

TEST_F(BmpReader, RleStreamStaysCompressed) {
  // 4 x 2 at 8 bits: a run of 4, end of line, an absolute run of 4, end of bitmap.
  const std::vector<std::uint8_t> rle8 = {4, 7, 0, 0, 0, 4, 1, 2, 3, 1, 0, 1};
  // 4 x 2 at 4 bits: the same shape in nibbles.
  const std::vector<std::uint8_t> rle4 = {4, 0x12, 0, 0, 0, 4, 0x34, 0x56, 0, 1};
  struct Case { int bits; std::uint32_t compression; std::vector<std::uint8_t> stream;
                std::uint32_t sizeImage; const char* name; };
  const Case cases[] = {
      {8, 1, rle8, std::uint32_t(rle8.size()), " RLE8"},
      {4, 2, rle4, std::uint32_t(rle4.size()), " RLE4"},
      {8, 1, rle8, 0, " RLE8"},        // size missing: the rest of the file
      {8, 1, rle8, 100000, " RLE8"},   // size beyond the file: what the file holds
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sizeImage);
    BmpFixture f;
    f.bits = c.bits;
    f.compression = c.compression;
    f.sizeImage = c.sizeImage;
    f.palette = TestPalette(1 << c.bits);
    f.pixels = c.stream;
    Loaded l;
    ASSERT_TRUE(Load(Write(BuildBmp(f)), l));
    EXPECT_EQ(l.h.biCompression, c.compression);
    EXPECT_EQ(l.h.biSizeImage, c.stream.size());
    EXPECT_EQ(l.bits, c.stream);
    EXPECT_STREQ(FormatName, c.name);
  }
  // No stream left at all: a zero stream the block's own size describes, never a size of 0
  // (which would read as "stride x height").
  BmpFixture f;
  f.compression = 1;
  f.sizeImage = 40;
  f.palette = TestPalette(256);
  Loaded l;
  ASSERT_TRUE(Load(Write(BuildBmp(f)), l));
  EXPECT_EQ(l.bits, std::vector<std::uint8_t>(2, 0));
}

TEST_F(BmpReader, UncompressedSizeComesFromTheDimensions) {
  // A header that understates (or omits) the pixel size still gives a block holding every
  // row, so nothing that draws the picture reads past the block.
  for (std::uint32_t claimed : {0u, 3u, 1000u}) {
    SCOPED_TRACE(claimed);
    BmpFixture f;
    f.bits = 24;
    f.width = 3;  // stride 12
    f.height = 2;
    f.sizeImage = claimed;
    f.pixels = Iota(24);
    Loaded l;
    ASSERT_TRUE(Load(Write(BuildBmp(f)), l));
    EXPECT_EQ(l.h.biSizeImage, 24u);
    EXPECT_EQ(l.bits, f.pixels);
    EXPECT_EQ(l.h.biClrUsed, 0u);
  }
}

TEST_F(BmpReader, NoBlocksLeakOnAnyPath) {
  std::size_t before = MemBlockCount();
  BmpFixture f;
  f.palette = TestPalette(256);
  f.pixels = Iota(8);
  std::vector<std::uint8_t> good = BuildBmp(f);
  std::vector<std::uint8_t> badTable(good.begin(), good.begin() + 100);
  f.headerSize = 64;
  std::vector<std::uint8_t> badHeader = BuildBmp(f);
  for (const auto& bytes : {good, badTable, badHeader}) MemFree(BmpReadDib(Write(bytes)));
  EXPECT_EQ(BmpReadDib(dir_ + "/missing.bmp"), 0u);
  EXPECT_EQ(MemBlockCount(), before);
}

}  // namespace
