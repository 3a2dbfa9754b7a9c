#include "imaging/packed_dib.h"

#include <gtest/gtest.h>

#include "platform/core/memory.h"

namespace {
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
  std::uint8_t core[12] = {12, 0, 0, 0, 4, 0, 4, 0, 1, 0, 4, 0};
  EXPECT_EQ(DibNumColors(core), 16);
  EXPECT_EQ(PaletteSize(core), 48u);
}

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
