/*
 * Tests the packed DIB helpers: reading an info header and deriving its sizes, counting colours
 * and colour-table bytes, copying a header with its table, building new headers with size checks,
 * writing colour entries, and reading or writing packed pixel indices. Most tests build a header
 * block with MakeHeader and read it back through the same functions the program uses. Blocks are
 * held in ScopedMem so each test frees what it allocates.
 */
#include "imaging/packed_dib.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "platform/core/memory.h"

namespace {
// The block is 40 bytes plus PaletteSize(h), so the colour table the header implies fits behind
// it. biSizeImage defaults to 0 so DibInfo has to derive it.
MemHandle MakeHeader(int width, int height, int bits, std::uint32_t clrUsed = 0, std::uint32_t sizeImage = 0) {
  BitmapInfoHeader h;
  h.biWidth = width;
  h.biHeight = height;
  h.biBitCount = static_cast<std::uint16_t>(bits);
  h.biClrUsed = clrUsed;
  h.biSizeImage = sizeImage;
  MemHandle m = MemAlloc(40 + PaletteSize(h));
  WriteInfoHeader(MemLock(m), h);
  return m;
}
}  // namespace

// Rows are padded to 4 bytes. For example, 100 pixels at 1 bit need 13 bytes, padded to 16, and 10
// rows give 160. Three pixels at 24 bits need 9 bytes, padded to 12. Five pixels at 4 bits need 3
// bytes, padded to 4. Five pixels at 8 bits need 5 bytes, padded to 8, and 2 rows give 16.
TEST(DibInfo, DerivesImageSizeFromStride) {
  struct Case { int w, h, bits; std::uint32_t size; };
  for (Case c : {Case{100, 10, 1, 160}, Case{3, 1, 24, 12}, Case{3, 2, 24, 24}, Case{5, 1, 4, 4}, Case{5, 2, 8, 16}}) {
    ScopedMem m(MakeHeader(c.w, c.h, c.bits));
    BitmapInfoHeader info;
    ASSERT_EQ(DibInfo(m.get(), &info), 1);
    EXPECT_EQ(info.biSizeImage, c.size) << c.w << "x" << c.h << "x" << c.bits;
    // The block itself keeps its zero size field.
    EXPECT_EQ(ReadInfoHeader(MemLock(m.get())).biSizeImage, 0u);
  }
}

TEST(DibInfo, ZeroHandleGivesZero) {
  BitmapInfoHeader info;
  EXPECT_EQ(DibInfo(0, &info), 0);
}

// A nonzero biClrUsed gives the count directly: 20 colours of 4 bytes make 80 table bytes.
// Otherwise 1, 4 and 8 bits give 2, 16 and 256 colours, and 16, 24 and 32 bits give no table at
// all.
TEST(DibNumColors, FollowsClrUsedThenBitCount) {
  struct Case { int bits; std::uint32_t clrUsed; int colors; std::uint32_t tableBytes; };
  for (Case c : {Case{8, 20, 20, 80}, Case{8, 0, 256, 1024}, Case{4, 0, 16, 64}, Case{1, 0, 2, 8},
                 Case{24, 0, 0, 0}, Case{16, 0, 0, 0}, Case{32, 0, 0, 0}}) {
    ScopedMem m(MakeHeader(4, 4, c.bits, c.clrUsed));
    auto span = MemLock(m.get());
    EXPECT_EQ(DibNumColors(span), c.colors) << c.bits << "/" << c.clrUsed;
    EXPECT_EQ(PaletteSize(span), c.tableBytes) << c.bits << "/" << c.clrUsed;
  }
}

TEST(DibNumColors, CoreHeaderUsesThreeByteEntries) {
  // A 12-byte core header holds a size of 12, a 2-byte width and height of 4, 1 plane and 4 bits.
  // Its 16 colours take 3 bytes each, 48 in all.
  std::uint8_t core[12] = {12, 0, 0, 0, 4, 0, 4, 0, 1, 0, 4, 0};
  EXPECT_EQ(DibNumColors(core), 16);
  EXPECT_EQ(PaletteSize(core), 48u);
}

// The 2 x 2 1-bit DIB has a 40-byte header, an 8-byte table of two entries and 16 pixel bytes. The
// copy keeps the first 48 bytes. Byte 44 is the first byte, blue, of the second entry.
TEST(CopyDibHeader, KeepsHeaderAndColourTableOnly) {
  BitmapInfoHeader h;
  h.biWidth = 2;
  h.biHeight = 2;
  h.biBitCount = 1;
  ScopedMem dib(MemAlloc(40 + 8 + 16));
  auto bytes = MemLock(dib.get());
  WriteInfoHeader(bytes, h);
  bytes[40 + 4] = 0xFF;  // second colour, blue
  ScopedMem copy(CopyDibHeader(dib.get()));
  ASSERT_NE(copy.get(), 0u);
  EXPECT_EQ(MemSize(copy.get()), 48u);
  EXPECT_EQ(MemLock(copy.get())[44], 0xFF);
  EXPECT_EQ(CopyDibHeader(0), 0u);
}

TEST(NewDibHeader, WritesSizesAndAZeroTable) {
  // The arguments are width, height and bits, then the colour count and important count, as the
  // checks below show. Five pixels at 4 bits fill 3 bytes, padded to 4, so 3 rows give the 12
  // image bytes. The 16 colours make a 64-byte zeroed table.
  NewDibHeaderResult made = NewDibHeader(5, 3, 4, 16, 7);
  ASSERT_NE(made.header, 0u);
  ScopedMem owner(made.header);
  EXPECT_EQ(made.fault, DibHeaderFault::kNone);
  EXPECT_EQ(MemSize(made.header), 40u + 16 * 4);
  BitmapInfoHeader h = ReadInfoHeader(MemLock(made.header));
  EXPECT_EQ(h.biSize, 40u);
  EXPECT_EQ(h.biWidth, 5);
  EXPECT_EQ(h.biHeight, 3);
  EXPECT_EQ(h.biPlanes, 1);
  EXPECT_EQ(h.biBitCount, 4);
  EXPECT_EQ(h.biCompression, BI_RGB);
  EXPECT_EQ(h.biSizeImage, 12u);  // 4-byte rows
  EXPECT_EQ(h.biClrUsed, 16u);
  EXPECT_EQ(h.biClrImportant, 7u);
  auto table = DibColourTable(MemLock(made.header));
  ASSERT_EQ(table.size(), 64u);
  for (std::uint8_t b : table) EXPECT_EQ(b, 0);
}

TEST(NewDibHeader, RefusesSizesTheHeaderCannotHold) {
  struct Case { std::uint32_t width, height; int bits; std::uint32_t colours; };
  // Pixel bytes one row past 32 bits; a side beyond the signed 32-bit field; a table of 257.
  for (Case c : {Case{65536, 65537, 8, 0}, Case{0x80000000u, 1, 1, 2}, Case{1, 0x80000000u, 1, 2},
                 Case{1, 1, 8, 257}}) {
    NewDibHeaderResult made = NewDibHeader(c.width, c.height, c.bits, c.colours, 0);
    EXPECT_EQ(made.header, 0u) << c.width << "x" << c.height;
    EXPECT_EQ(made.fault, DibHeaderFault::kTooLarge) << c.width << "x" << c.height;
  }
  // The largest picture that still fits: 65536 x 65535 bytes.
  NewDibHeaderResult largest = NewDibHeader(65536, 65535, 8, 0, 0);
  ScopedMem owner(largest.header);
  EXPECT_NE(largest.header, 0u);
  EXPECT_EQ(ReadInfoHeader(MemLock(largest.header)).biSizeImage, 65536u * 65535u);
}

// Entries are 4 bytes each, so the 8-byte table holds two. Red 10, green 20 and blue 30 are stored
// as blue, green, red and then the reserved byte. Index 2 would start at byte 8 and is dropped.
// The black-and-white pair stores 1 in both reserved bytes.
TEST(SetColourEntry, WritesBlueGreenRedReservedAndStaysInsideTheTable) {
  std::uint8_t table[8] = {};
  SetColourEntry(table, 1, 10, 20, 30);
  SetColourEntry(table, 2, 1, 2, 3);  // beyond a two-entry table: ignored
  const std::uint8_t expected[8] = {0, 0, 0, 0, 30, 20, 10, kReaderEntryReserved};
  EXPECT_TRUE(std::equal(table, table + 8, expected));
  SetBlackAndWhiteEntries(table);
  const std::uint8_t bw[8] = {0, 0, 0, 1, 255, 255, 255, 1};
  EXPECT_TRUE(std::equal(table, table + 8, bw));
}

// Each index is written into a 32-bit row of all zeros, and again into a row of all ones. On the
// all-ones row the complement of the value is written, so the changed bits differ from their
// neighbours. For example, 0xA at 4 bits becomes 0x5 there. Every other pixel of the row must
// still read as the fill. The case x = 9 at 1 bit checks that the write reaches the second byte.
TEST(PackedIndex, SetThenReadEachDepthLeavesNeighboursAlone) {
  struct Case { int bits; std::size_t x; unsigned value; };
  for (Case c : {Case{1, 0, 1}, Case{1, 7, 1}, Case{1, 9, 1}, Case{4, 0, 0xA}, Case{4, 3, 0x5},
                 Case{8, 2, 0xC3}}) {
    for (std::uint8_t fill : {std::uint8_t(0x00), std::uint8_t(0xFF)}) {
      std::uint8_t row[4];
      std::fill(row, row + 4, fill);
      const unsigned v = fill ? (~c.value & ((1u << c.bits) - 1)) : c.value;
      SetPackedIndex(row, c.bits, c.x, v);
      EXPECT_EQ(PackedIndex(row, c.bits, c.x), v) << c.bits << "@" << c.x;
      const std::size_t pixels = 32 / std::size_t(c.bits);
      for (std::size_t other = 0; other < pixels; ++other) {
        if (other == c.x) continue;
        EXPECT_EQ(PackedIndex(row, c.bits, other), fill ? (1u << c.bits) - 1 : 0u) << c.bits << "@" << other;
      }
    }
  }
  // The leftmost pixel sits in the most significant bits.
  const std::uint8_t row[1] = {0x80};
  // 0x80 sets only the top bit. Pixel 0 at 1 bit therefore reads 1, the high nibble at 4 bits
  // reads 8, and the low nibble, pixel 1, reads 0.
  EXPECT_EQ(PackedIndex(row, 1, 0), 1u);
  EXPECT_EQ(PackedIndex(row, 4, 0), 8u);
  EXPECT_EQ(PackedIndex(row, 4, 1), 0u);
}
