// The GIF87a writer: exact stream layout on tiny images, and round trips through our reader,
// giflib's gif2rgb and ImageMagick at 1, 4 and 8 bits.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/format_contract.h"
#include "formats/format_dispatch.h"
#include "formats/gif/gif_reader.h"
#include "formats/gif/gif_writer.h"
#include "imaging/packed_dib.h"
#include "platform/core/file_io.h"
#include "platform/core/memory.h"
#include "shell/image_state.h"
#include "shell/messages.h"
#include "tests/support/reference_tools.h"

namespace {

// A PackedDib whose pixel (x, y from the top) is pixel(x, y); colour i is (i*3, 255-i, i*7).
template <typename F>
MemHandle MakeDib(int width, int height, int bits, int colors, F pixel) {
  // Rows are stored bottom-up, so y counted from the top goes to row height-1-y.
  std::uint64_t stride = DibRowStride(width, bits);
  MemHandle dib = MemAlloc(40 + std::size_t(colors) * 4 + std::size_t(stride * std::uint64_t(height)));
  auto b = MemLock(dib);
  BitmapInfoHeader h;
  h.biWidth = width;
  h.biHeight = height;
  h.biBitCount = std::uint16_t(bits);
  h.biClrUsed = std::uint32_t(colors);
  WriteInfoHeader(b, h);
  for (int i = 0; i < colors; ++i) {
    // Bytes are stored blue, green, red, so colour i is red i*3, green 255-i and blue i*7; entry 2
    // is (6, 253, 14).
    b[40 + i * 4 + 0] = std::uint8_t(i * 7);
    b[40 + i * 4 + 1] = std::uint8_t(255 - i);
    b[40 + i * 4 + 2] = std::uint8_t(i * 3);
  }
  std::uint8_t* px = b.data() + 40 + colors * 4;
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = px + stride * std::uint64_t(height - 1 - y);
    for (int x = 0; x < width; ++x) {
      int v = pixel(x, y);
      if (bits == 8) row[x] = std::uint8_t(v);
      else if (bits == 4) row[x / 2] |= std::uint8_t(v << (x % 2 ? 0 : 4));
      else row[x / 8] |= std::uint8_t((v & 1) << (7 - x % 8));
    }
  }
  return dib;
}

// The data sub-blocks after the LZW code size byte: their lengths and joined bytes.
struct Stream {
  int minCodeSize = 0;
  std::vector<int> lengths;
  std::vector<std::uint8_t> data;
  // The two bytes after the last data sub-block: the block terminator and the trailer.
  std::uint8_t after[2] = {};
};

Stream ReadStream(const std::vector<std::uint8_t>& f, int bits) {
  Stream s;
  // Skips the 13-byte header, a global table of 2^bits entries at 3 bytes each and the 10-byte
  // image descriptor. This assumes no extension comes before the image.
  std::size_t p = 13 + std::size_t(3) * (1u << bits) + 10;
  s.minCodeSize = f[p++];
  // Stops at the zero-length sub-block or at the end of the data.
  while (p < f.size() && f[p]) {
    int n = f[p++];
    s.lengths.push_back(n);
    s.data.insert(s.data.end(), f.begin() + long(p), f.begin() + long(p + std::size_t(n)));
    p += std::size_t(n);
  }
  // Filled only when two bytes remain, so a short file leaves them zero.
  if (p + 1 < f.size()) {
    s.after[0] = f[p];
    s.after[1] = f[p + 1];
  }
  return s;
}

class GifWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempDir("gifwrite");
    StatusContinue = 1;
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    ClearImage();
  }
  std::string dir_;
};

TEST_F(GifWriterTest, OnePixelStreamIsClearPixelEnd) {
  ScopedMem dib(MakeDib(1, 1, 8, 256, [](int, int) { return 0x5A; }));
  std::string path = dir_ + "/one.gif";
  ASSERT_EQ(GifWrite(path, dib.get()), 1);
  EXPECT_STREQ(FormatName, "GIF87a");
  std::vector<std::uint8_t> f;
  ASSERT_TRUE(ReadWholeFile(path, f));
  ASSERT_GE(f.size(), 13u + 768u);
  EXPECT_EQ(std::memcmp(f.data(), "GIF87a", 6), 0);
  // 0xF7 is the global table flag 0x80, resolution bits 0x70 and size 7, which means 2^(7+1) = 256
  // entries.
  EXPECT_EQ(f[10], 0xF7);  // global table of 256, colour resolution 8
  EXPECT_EQ(f[13 + 3 * 2], 2 * 3);  // entry 2 red
  EXPECT_EQ(f[13 + 3 * 2 + 1], 253);
  EXPECT_EQ(f[13 + 3 * 2 + 2], 14);
  Stream s = ReadStream(f, 8);
  EXPECT_EQ(s.minCodeSize, 8);
  // Clear 256, pixel 0x5A and end 257, each 9 bits wide, are packed from the low bit up: 27 bits
  // in 4 bytes, one sub-block.
  std::uint32_t codes = 256u | (0x5Au << 9) | (257u << 18);
  std::vector<std::uint8_t> expect = {std::uint8_t(codes), std::uint8_t(codes >> 8), std::uint8_t(codes >> 16),
                                      std::uint8_t(codes >> 24)};
  EXPECT_EQ(s.lengths, std::vector<int>{4});
  EXPECT_EQ(s.data, expect);
  EXPECT_EQ(s.after[0], 0);
  EXPECT_EQ(s.after[1], ';');
  // 13 header bytes, 768 table bytes, a 10-byte descriptor, the code size byte, a length byte plus
  // 4 data bytes, then the terminator and the trailer.
  EXPECT_EQ(f.size(), 13u + 768u + 10u + 1u + 5u + 2u);
}

TEST_F(GifWriterTest, OneBitImageUsesCodeSizeTwo) {
  ScopedMem dib(MakeDib(2, 1, 1, 2, [](int x, int) { return x; }));
  std::string path = dir_ + "/bw.gif";
  ASSERT_EQ(GifWrite(path, dib.get()), 1);
  std::vector<std::uint8_t> f;
  ReadWholeFile(path, f);
  // 0x80 is the table flag with resolution and size 0, giving 2 entries.
  EXPECT_EQ(f[10], 0x80);
  Stream s = ReadStream(f, 1);
  // A 1-bit image is written with minimum code size 2, so clear is 4 and end is 5.
  EXPECT_EQ(s.minCodeSize, 2);
  // clear 4, pixel 0, pixel 1, end 5, each 3 bits wide.
  std::uint32_t codes = 4u | (0u << 3) | (1u << 6) | (5u << 9);
  // Four 3-bit codes fill 12 bits, which take 2 bytes.
  EXPECT_EQ(s.data, (std::vector<std::uint8_t>{std::uint8_t(codes), std::uint8_t(codes >> 8)}));
}

// Round trips: our reader, giflib's gif2rgb and ImageMagick all see the pixels we wrote.
TEST_F(GifWriterTest, RoundTripsThroughReferenceDecoders) {
  struct Case {
    const char* name;
    int width, height, bits, colors;
    int (*pixel)(int, int);
  } cases[] = {
      {"checker1", 13, 5, 1, 2, [](int x, int y) { return (x + y) & 1; }},
      {"odd4", 7, 3, 4, 16, [](int x, int y) { return (x * 5 + y * 3) % 16; }},
      {"few4", 9, 9, 4, 5, [](int x, int y) { return (x / 2 + y) % 5; }},
      {"noise8", 517, 301, 8, 256, [](int x, int y) { return int((std::uint32_t(x) * 2654435761u ^ std::uint32_t(y) * 40503u) >> 11) & 255; }},
      {"flat8", 4000, 2000, 8, 256, [](int, int) { return 77; }},
  };
  // A decoder that is not installed is skipped; the comparison with our own reader always runs.
  bool haveGiflib = ToolAvailable("gif2rgb");
  bool haveMagick = ToolAvailable(ImageMagickConvert());
  for (const auto& c : cases) {
    ScopedMem dib(MakeDib(c.width, c.height, c.bits, c.colors, c.pixel));
    std::string path = dir_ + "/" + c.name + ".gif";
    ASSERT_EQ(GifWrite(path, dib.get()), 1) << c.name;
    RgbImage want;
    ASSERT_TRUE(DibToRgb(dib.get(), want));

    std::vector<std::uint8_t> f;
    ReadWholeFile(path, f);
    Stream s = ReadStream(f, c.bits);
    // Every sub-block but the last holds 254 bytes, and the last holds 1 to 254.
    for (std::size_t i = 0; i + 1 < s.lengths.size(); ++i) ASSERT_EQ(s.lengths[i], 254) << c.name;
    ASSERT_FALSE(s.lengths.empty());
    EXPECT_GE(s.lengths.back(), 1);
    EXPECT_LE(s.lengths.back(), 254);

    ClearImage();
    ScopedMem back(GifReadDibBytes(0, f, c.name));
    RgbImage ours;
    ASSERT_TRUE(DibToRgb(back.get(), ours)) << c.name;
    EXPECT_EQ(FirstDifference(ours, want), "") << c.name << " (our reader)";
    // A stream that decodes but ends short would still log Premature EOF, so this is checked apart
    // from the pixels.
    EXPECT_EQ(TechInfoText().find("Premature EOF"), std::string::npos) << c.name;

    if (haveGiflib) {
      std::string rgb = dir_ + "/" + c.name + ".rgb";
      // -1 makes gif2rgb write one file of RGB triples, which is read straight into the image.
      ASSERT_TRUE(RunCommand("gif2rgb -1 -o " + ShellQuote(rgb) + " " + ShellQuote(path))) << c.name;
      RgbImage g{c.width, c.height, {}};
      ASSERT_TRUE(ReadWholeFile(rgb, g.rgb));
      EXPECT_EQ(FirstDifference(g, want), "") << c.name << " (gif2rgb)";
    }
    if (haveMagick) {
      RgbImage im;
      ASSERT_TRUE(DecodeWithImageMagick(path, im)) << c.name;
      EXPECT_EQ(FirstDifference(im, want), "") << c.name << " (ImageMagick)";
    }
  }
}

// The writer the Save command picks for the GIF format bit.
TEST_F(GifWriterTest, SaveDispatchWritesGif) {
  ScopedMem dib(MakeDib(3, 2, 4, 16, [](int x, int y) { return x + y; }));
  std::string path = dir_ + "/saved.gif";
  // The row found for GIF at depth 4 must carry the GIF format bit; its write function must return
  // nonzero and produce a GIF87a file.
  const ImageWriterRow& row = FindImageWriter(SF_GIF | SF_DEPTH_4);
  ASSERT_EQ(row.formatBit, SF_GIF);
  ASSERT_NE(row.write(path, dib.get(), SF_GIF | SF_DEPTH_4), 0);
  std::vector<std::uint8_t> f;
  ReadWholeFile(path, f);
  EXPECT_EQ(std::memcmp(f.data(), "GIF87a", 6), 0);
}

TEST_F(GifWriterTest, RefusesWhatItCannotWrite) {
  // A 24-bit image has no palette to index, so the writer returns 0.
  ScopedMem deep(MakeDib(2, 2, 24, 0, [](int, int) { return 0; }));
  EXPECT_EQ(GifWrite(dir_ + "/deep.gif", deep.get()), 0);
  // Cancel in the STATUS box stops the writer.
  ScopedMem tall(MakeDib(2, 50, 8, 4, [](int, int) { return 1; }));
  // A StatusContinue of 0 acts as cancel and makes the writer return 0. It is set back to 1
  // afterwards for the other tests.
  StatusContinue = 0;
  EXPECT_EQ(GifWrite(dir_ + "/cancel.gif", tall.get()), 0);
  StatusContinue = 1;
}

}  // namespace
