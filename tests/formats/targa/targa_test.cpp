// Targa reader and writer: hand-made files for packets, depths, origins and faults; real
// files compared with Pillow; files we write read back by Pillow and netpbm.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "formats/format_contract.h"
#include "formats/partial_picture.h"
#include "formats/targa/targa_format.h"
#include "platform/core/byte_order.h"
#include "tests/formats/format_fixtures.h"
#include "tests/support/temp_dir.h"

using namespace fixtures;

namespace {

struct TgaFields {
  int type = 2;
  int depth = 24;
  int width = 1;
  int height = 1;
  int descriptor = 0;
  std::string id;
  int mapType = 0;
  int mapFirst = 0;
  int mapLength = 0;
  int mapEntrySize = 24;
  std::vector<std::uint8_t> map;  // raw colour-map bytes
};

std::vector<std::uint8_t> TgaFile(const TgaFields& s, const std::vector<std::uint8_t>& pixels) {
  std::vector<std::uint8_t> f(18, 0);
  f[0] = std::uint8_t(s.id.size());
  f[1] = std::uint8_t(s.mapType);
  f[2] = std::uint8_t(s.type);
  PutU16LE(&f[3], std::uint16_t(s.mapFirst));
  PutU16LE(&f[5], std::uint16_t(s.mapLength));
  f[7] = std::uint8_t(s.mapEntrySize);
  PutU16LE(&f[8], 12);
  PutU16LE(&f[10], 34);
  PutU16LE(&f[12], std::uint16_t(s.width));
  PutU16LE(&f[14], std::uint16_t(s.height));
  f[16] = std::uint8_t(s.depth);
  f[17] = std::uint8_t(s.descriptor);
  f.insert(f.end(), s.id.begin(), s.id.end());
  f.insert(f.end(), s.map.begin(), s.map.end());
  f.insert(f.end(), pixels.begin(), pixels.end());
  return f;
}

// A colour map of n 24-bit entries: entry i is (red i, green 2i, blue 255 - i), stored blue first.
TgaFields Mapped(int type, int n, int width, int height) {
  TgaFields s;
  s.type = type;
  s.depth = 8;
  s.width = width;
  s.height = height;
  s.mapType = 1;
  s.mapLength = n;
  for (int i = 0; i < n; ++i) {
    s.map.push_back(std::uint8_t(255 - i));
    s.map.push_back(std::uint8_t(2 * i));
    s.map.push_back(std::uint8_t(i));
  }
  return s;
}

class TgaTest : public ::testing::Test {
 protected:
  void SetUp() override { TechInfoClear(); }
  void TearDown() override {
    SetCurrentPalette({});
    MemFree(ImageDescriptionText);
    ImageDescriptionText = 0;
    TechInfoClear();
  }
};

std::string Row(MemHandle dib, int y) {
  std::string s;
  for (int x = 0; x < Info(dib).biWidth; ++x) s += std::to_string(DibPixel(dib, x, y)) + " ";
  return s;
}

// Packets of a type 9 file: a run 0x83 of index 5 gives four pixels, a raw packet 0x02 three
// indices; the raw packet starts in the first row (stored at the bottom) and ends in the
// second, and the last run is cut short by the end of the image.
TEST_F(TgaTest, ColourMappedPacketsCarryAcrossRows) {
  TgaFields s = Mapped(9, 16, 5, 3);
  ScopedMem dib(TgaDibFromBytes(TgaFile(s, {0x83, 5, 0x02, 7, 8, 9, 0x81, 3, 0x80, 1, 0x85, 2})));
  ASSERT_NE(dib.get(), 0u);
  BitmapInfoHeader bi = Info(dib.get());
  EXPECT_EQ(bi.biBitCount, 8);
  EXPECT_EQ(bi.biClrUsed, 16u);
  EXPECT_EQ(bi.biClrImportant, 16u);
  EXPECT_EQ(TableColour(dib.get(), 3), 0x0306FCu);
  EXPECT_EQ(Row(dib.get(), 2), "5 5 5 5 7 ");
  EXPECT_EQ(Row(dib.get(), 1), "8 9 3 3 1 ");
  EXPECT_EQ(Row(dib.get(), 0), "2 2 2 2 2 ");
  EXPECT_STREQ(FormatName, "TGA-9");
}

TEST_F(TgaTest, TrueColourConversions) {
  struct Case {
    const char* what;
    int depth;
    std::vector<std::uint8_t> value;
    std::uint32_t rgb;
  };
  const Case cases[] = {
      {"16-bit 0x7FFF", 16, {0xFF, 0x7F}, 0xF8F8F8},
      {"16-bit red only", 16, {0x00, 0x7C}, 0xF80000},
      {"15-bit green and blue", 15, {0xE3, 0x03}, 0x00F818},
      {"24-bit low bits cleared", 24, {0x13, 0x57, 0xFF}, 0xFC5410},
      {"32-bit alpha dropped", 32, {0x01, 0x02, 0x07, 0x80}, 0x040000},
  };
  for (const Case& c : cases) {
    for (int type : {2, 10}) {
      TgaFields s;
      s.type = type;
      s.depth = c.depth;
      std::vector<std::uint8_t> data = c.value;
      if (type == 10) data.insert(data.begin(), 0x80);
      ScopedMem dib(TgaDibFromBytes(TgaFile(s, data)));
      ASSERT_NE(dib.get(), 0u) << c.what;
      EXPECT_EQ(Info(dib.get()).biBitCount, 24);
      EXPECT_EQ(Info(dib.get()).biClrUsed, 0u);
      EXPECT_EQ(DibPixel(dib.get(), 0, 0), c.rgb) << c.what << " type " << type;
    }
  }
}

// The descriptor's origin bits are honoured: bit 5 puts the first file row at the top, bit 4
// makes the first pixel of a row the rightmost.
TEST_F(TgaTest, OriginBits) {
  struct Case {
    int descriptor;
    const char* top;
    const char* bottom;
  };
  const Case cases[] = {
      {0x00, "4 5 6 ", "1 2 3 "},
      {0x20, "1 2 3 ", "4 5 6 "},
      {0x10, "6 5 4 ", "3 2 1 "},
      {0x30, "3 2 1 ", "6 5 4 "},
  };
  for (const Case& c : cases) {
    TgaFields s = Mapped(1, 16, 3, 2);
    s.descriptor = c.descriptor;
    ScopedMem dib(TgaDibFromBytes(TgaFile(s, {1, 2, 3, 4, 5, 6})));
    ASSERT_NE(dib.get(), 0u);
    EXPECT_EQ(Row(dib.get(), 0), c.top) << c.descriptor;
    EXPECT_EQ(Row(dib.get(), 1), c.bottom) << c.descriptor;
  }
  // 4-bit and 24-bit rows mirror too.
  TgaFields s4 = Mapped(1, 16, 3, 1);
  s4.depth = 4;
  s4.descriptor = 0x10;
  ScopedMem dib4(TgaDibFromBytes(TgaFile(s4, {0x12, 0x30})));
  ASSERT_NE(dib4.get(), 0u);
  EXPECT_EQ(Info(dib4.get()).biBitCount, 4);
  EXPECT_EQ(Row(dib4.get(), 0), "3 2 1 ");
  TgaFields s24;
  s24.width = 2;
  s24.descriptor = 0x10;
  ScopedMem dib24(TgaDibFromBytes(TgaFile(s24, {4, 8, 12, 16, 20, 24})));
  ASSERT_NE(dib24.get(), 0u);
  EXPECT_EQ(DibPixel(dib24.get(), 0, 0), 0x181410u);
  EXPECT_EQ(DibPixel(dib24.get(), 1, 0), 0x0C0804u);
}

TEST_F(TgaTest, ColourMapEntrySizesAndLengths) {
  // 16-bit entries (5-5-5)
  TgaFields s = Mapped(1, 0, 2, 1);
  s.mapLength = 2 + 1;
  s.mapEntrySize = 16;
  s.map = {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00};
  ScopedMem a(TgaDibFromBytes(TgaFile(s, {0, 1})));
  ASSERT_NE(a.get(), 0u);
  EXPECT_EQ(Info(a.get()).biClrUsed, 3u);
  EXPECT_EQ(TableColour(a.get(), 0), 0xF80000u);
  EXPECT_EQ(TableColour(a.get(), 1), 0x00F800u);
  EXPECT_EQ(TableColour(a.get(), 2), 0x0000F8u);
  EXPECT_EQ(DibPixel(a.get(), 1, 0), 1u);

  // 32-bit entries: alpha dropped; the pixels start after 4 bytes per entry.
  s.mapEntrySize = 32;
  s.map = {1, 2, 3, 0xFF, 4, 5, 6, 0x00, 7, 8, 9, 0x10};
  ScopedMem b(TgaDibFromBytes(TgaFile(s, {2, 1})));
  ASSERT_NE(b.get(), 0u);
  EXPECT_EQ(TableColour(b.get(), 1), 0x060504u);
  EXPECT_EQ(TableColour(b.get(), 2), 0x090807u);
  EXPECT_EQ(DibPixel(b.get(), 0, 0), 2u);
  EXPECT_EQ(DibPixel(b.get(), 1, 0), 1u);

  // More entries than an 8-bit picture can use: the table keeps 256; the pixels still start
  // after the whole map.
  TgaFields big = Mapped(1, 300, 1, 1);
  ScopedMem c(TgaDibFromBytes(TgaFile(big, {200})));
  ASSERT_NE(c.get(), 0u);
  EXPECT_EQ(Info(c.get()).biClrUsed, 256u);
  EXPECT_EQ(DibPixel(c.get(), 0, 0), 200u);
  EXPECT_EQ(TableColour(c.get(), 255), 0xFFFE00u);

  // Two entries: always black and white.
  TgaFields two = Mapped(1, 2, 1, 1);
  ScopedMem d(TgaDibFromBytes(TgaFile(two, {1})));
  ASSERT_NE(d.get(), 0u);
  EXPECT_EQ(TableColour(d.get(), 0), 0x000000u);
  EXPECT_EQ(TableColour(d.get(), 1), 0xFFFFFFu);
}

// A colour map whose first entry has index f: pixel value v is map entry v - f.
TEST_F(TgaTest, ColourMapFirstIndexShiftsTheEntries) {
  for (int type : {1, 9}) {
    TgaFields s = Mapped(type, 3, 3, 1);
    s.mapFirst = 10;
    std::vector<std::uint8_t> pixels = type == 1 ? std::vector<std::uint8_t>{12, 10, 11}
                                                 : std::vector<std::uint8_t>{0x02, 12, 10, 11};
    ScopedMem d(TgaDibFromBytes(TgaFile(s, pixels)));
    ASSERT_NE(d.get(), 0u) << type;
    RgbImage rgb;
    ASSERT_TRUE(DibToRgb(d.get(), rgb));
    // Map entry i is (red i, green 2i, blue 255 - i).
    EXPECT_EQ(rgb.rgb, (std::vector<std::uint8_t>{2, 4, 253, 0, 0, 255, 1, 2, 254})) << type;
    EXPECT_EQ(Info(d.get()).biClrUsed, 13u);
    EXPECT_EQ(TableColour(d.get(), 0), 0u);
  }
  // A first index past what the depth can address leaves the table black, never out of bounds.
  TgaFields far = Mapped(1, 3, 1, 1);
  far.mapFirst = 300;
  ScopedMem e(TgaDibFromBytes(TgaFile(far, {5})));
  ASSERT_NE(e.get(), 0u);
  EXPECT_EQ(Info(e.get()).biClrUsed, 256u);
  EXPECT_EQ(TableColour(e.get(), 5), 0u);
}

// Grey pictures (types 3 and 11) of 8 bits, and of 16 bits with an alpha byte after each grey.
TEST_F(TgaTest, GreyPicturesBecomeEightBitImagesWithAGreyTable) {
  struct Case {
    const char* what;
    int type, depth;
    std::vector<std::uint8_t> pixels;
  };
  const Case cases[] = {
      {"raw", 3, 8, {0, 128, 255, 1, 2, 3}},
      {"run-length", 11, 8, {0x02, 0, 128, 255, 0x82, 7}},
      {"grey and alpha", 3, 16, {0, 9, 128, 9, 255, 9, 7, 0, 7, 1, 7, 2}},
  };
  for (const Case& c : cases) {
    TgaFields s;
    s.type = c.type;
    s.depth = c.depth;
    s.width = 3;
    s.height = 2;
    ScopedMem d(TgaDibFromBytes(TgaFile(s, c.pixels)));
    ASSERT_NE(d.get(), 0u) << c.what;
    EXPECT_EQ(Info(d.get()).biBitCount, 8) << c.what;
    EXPECT_EQ(TableColour(d.get(), 128), 0x808080u) << c.what;
    EXPECT_EQ(TableColour(d.get(), 255), 0xFFFFFFu) << c.what;
    // The first file row is the bottom row.
    EXPECT_EQ(Row(d.get(), 1), "0 128 255 ") << c.what;
    if (c.type != 3 || c.depth != 8) {
      EXPECT_EQ(Row(d.get(), 0), "7 7 7 ") << c.what;
    }
  }
  EXPECT_NE(TechInfoText().find("TARGA type 11 - RLE encoded, grey\r\n"), std::string::npos);
}

TEST_F(TgaTest, ImageIdAndLogLines) {
  TgaFields s = Mapped(9, 4, 1, 1);
  s.id = "Hello";
  ScopedMem dib(TgaDibFromBytes(TgaFile(s, {0x80, 3})));
  ASSERT_NE(dib.get(), 0u);
  ASSERT_NE(ImageDescriptionText, 0u);
  EXPECT_STREQ(reinterpret_cast<const char*>(MemLock(ImageDescriptionText).data()), "Hello");
  EXPECT_EQ(TechInfoText(),
            "TARGA type 9 - RLE encoded,color-mapped\r\n"
            "Color map present\r\n"
            "Color map contains 4 colors\r\n"
            "Color map entry size = 24\r\n"
            "Bits per pixel = 8\r\n"
            "Image origin: 12, 34\r\n"
            "Image ID: Hello\r\n");
  EXPECT_EQ(DibPixel(dib.get(), 0, 0), 3u);

  TechInfoClear();
  MemFree(ImageDescriptionText);  // as clearing the image before the next load does
  ImageDescriptionText = 0;
  TgaFields t;
  t.width = 2;
  ScopedMem one(TgaDibFromBytes(TgaFile(t, {8, 8, 8, 8, 8, 8})));
  ASSERT_NE(one.get(), 0u);
  EXPECT_EQ(TechInfoText(),
            "TARGA type 2 - Uncompressed RGB\r\n"
            "Color map not present\r\n"
            "Color map entry size = 24\r\n"
            "Bits per pixel = 24\r\n"
            "Image origin: 12, 34\r\n"
            "Important colors = 1\r\n");
}

// True-colour pictures replace CurrentPalette with their sampled colours, the most used first.
TEST_F(TgaTest, SampledPalette) {
  SetCurrentPalette({{1, 2, 3}});
  const int w = 200, h = 60;
  TgaFields s;
  s.type = 10;
  s.width = w;
  s.height = h;
  std::vector<std::uint8_t> data;
  // Ten colours: colour 0 fills most of the picture, colours 1-9 a stripe on the right.
  std::set<std::uint32_t> used;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int c = x < 150 ? 0 : 1 + (x + y) % 9;
      std::uint8_t r = std::uint8_t(c * 20), g = std::uint8_t(252 - c * 8), b = std::uint8_t(c * 4);
      data.insert(data.end(), {0x80, b, g, r});
      used.insert((std::uint32_t(r) << 16) | (g << 8) | b);
    }
  }
  ScopedMem dib(TgaDibFromBytes(TgaFile(s, data)));
  ASSERT_NE(dib.get(), 0u);
  auto entries = CurrentPaletteEntries();
  ASSERT_GE(entries.size(), 2u);
  ASSERT_LE(entries.size(), 10u);
  EXPECT_EQ(entries[0].red, 0);
  EXPECT_EQ(entries[0].green, 252);
  for (const PaletteEntry& e : entries)
    EXPECT_TRUE(used.count((std::uint32_t(e.red) << 16) | (e.green << 8) | e.blue)) << int(e.red) << "," << int(e.green) << "," << int(e.blue);
  EXPECT_NE(TechInfoText().find("Important colors = " + std::to_string(entries.size()) + "\r\n"), std::string::npos);

  // A colour-mapped picture leaves CurrentPalette alone.
  PaletteHandle before = CurrentPalette;
  ScopedMem mapped(TgaDibFromBytes(TgaFile(Mapped(1, 4, 1, 1), {1})));
  ASSERT_NE(mapped.get(), 0u);
  EXPECT_EQ(CurrentPalette, before);
}

TEST_F(TgaTest, TruncatedAndDamagedFiles) {
  // The second row and the rest of the first are missing: zeros, and a partial picture.
  TgaFields s;
  s.width = 3;
  s.height = 2;
  PicturePartial = 0;
  ScopedMem a(TgaDibFromBytes(TgaFile(s, {0x10, 0x20, 0x30, 0x44})));
  ASSERT_NE(a.get(), 0u);
  EXPECT_EQ(DibPixel(a.get(), 0, 1), 0x302010u);
  EXPECT_EQ(DibPixel(a.get(), 1, 1), 0u);
  EXPECT_EQ(DibPixel(a.get(), 0, 0), 0u);
  EXPECT_EQ(PicturePartial, 1);
  EXPECT_NE(TechInfoText().find("TgaReadDib: picture ends at row 0 of 2: the file ends\r\n"), std::string::npos);
  // A whole file is not partial.
  PicturePartial = 0;
  ScopedMem whole(TgaDibFromBytes(TgaFile(s, std::vector<std::uint8_t>(18, 7))));
  ASSERT_NE(whole.get(), 0u);
  EXPECT_EQ(PicturePartial, 0);
  // A run whose value is cut off, and a raw packet longer than the data.
  s.type = 10;
  ScopedMem b(TgaDibFromBytes(TgaFile(s, {0x85, 0x10, 0x20})));
  ASSERT_NE(b.get(), 0u);
  EXPECT_EQ(DibPixel(b.get(), 0, 1), 0u);
  ScopedMem c(TgaDibFromBytes(TgaFile(s, {0x7F, 0x10, 0x20, 0x30, 0x40})));
  ASSERT_NE(c.get(), 0u);
  EXPECT_EQ(DibPixel(c.get(), 0, 1), 0x302010u);
  EXPECT_EQ(DibPixel(c.get(), 1, 1), 0u);
  // A colour map that runs past the end of the file.
  TgaFields m = Mapped(1, 200, 2, 2);
  auto file = TgaFile(m, {});
  file.resize(18 + 30);
  ScopedMem d(TgaDibFromBytes(file));
  ASSERT_NE(d.get(), 0u);
  EXPECT_EQ(TableColour(d.get(), 9), 0x0912F6u);
  EXPECT_EQ(TableColour(d.get(), 10), 0u);
}

TEST_F(TgaTest, RefusedFiles) {
  struct Case {
    const char* what;
    int type, depth, width, height;
  };
  const Case cases[] = {
      {"grey 32 bits", 3, 32, 4, 4},   {"grey 4 bits", 11, 4, 4, 4},  {"type 0", 0, 24, 4, 4},
      {"colour-mapped 16 bits", 1, 16, 4, 4}, {"true colour 8 bits", 2, 8, 4, 4},
      {"depth 1", 1, 1, 4, 4},           {"zero width", 2, 24, 0, 4}, {"zero height", 10, 24, 4, 0},
  };
  for (const Case& c : cases) {
    TgaFields s;
    s.type = c.type;
    s.depth = c.depth;
    s.width = c.width;
    s.height = c.height;
    auto file = TgaFile(s, std::vector<std::uint8_t>(64, 1));
    EXPECT_EQ(TgaHeaderFromBytes(file), 0u) << c.what;
    EXPECT_EQ(TgaDibFromBytes(file), 0u) << c.what;
  }
  EXPECT_EQ(TgaDibFromBytes(std::vector<std::uint8_t>(17, 2)), 0u);

  std::size_t old = MemLimit();
  MemSetLimit(64 << 20);
  TgaFields huge;
  huge.width = huge.height = 65535;
  EXPECT_EQ(TgaDibFromBytes(TgaFile(huge, {1, 2, 3})), 0u);
  huge.depth = 16;
  huge.width = 6000;
  huge.height = 4000;
  EXPECT_EQ(TgaDibFromBytes(TgaFile(huge, {1, 2, 3})), 0u);  // 72 MB: over the limit
  MemSetLimit(old);
}

TEST_F(TgaTest, RowEncoder) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> row;
    std::size_t pixelBytes;
    std::vector<std::uint8_t> expect;
  };
  std::vector<std::uint8_t> equal300(300, 9);
  std::vector<std::uint8_t> alternating(300);
  for (std::size_t i = 0; i < alternating.size(); ++i) alternating[i] = std::uint8_t(i & 1);
  std::vector<std::uint8_t> alternatingPackets;
  for (std::size_t start : {0, 128, 256}) {
    std::size_t n = std::min<std::size_t>(128, 300 - start);
    alternatingPackets.push_back(std::uint8_t(n - 1));
    for (std::size_t i = 0; i < n; ++i) alternatingPackets.push_back(std::uint8_t((start + i) & 1));
  }
  const Case cases[] = {
      {"300 equal", equal300, 1, {0xFF, 9, 0xFF, 9, 0xAB, 9}},
      {"300 alternating", alternating, 1, alternatingPackets},
      {"raw then run", {1, 2, 3, 3, 3, 4}, 1, {0x01, 1, 2, 0x82, 3, 0x00, 4}},
      {"single", {7}, 1, {0x00, 7}},
      {"24-bit pixels", {1, 2, 3, 1, 2, 3, 1, 2, 4}, 3, {0x81, 1, 2, 3, 0x00, 1, 2, 4}},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> out;
    TgaEncodeRow(c.row.data(), c.row.size() / c.pixelBytes, c.pixelBytes, out);
    EXPECT_EQ(out, c.expect) << c.what;
  }
}

TEST_F(TgaTest, WriterRoundTrip) {
  const TempDir temp("tgaw");
  const std::string& dir = temp.path();
  struct Case {
    int bits;
    bool compress;
    int fileType, fileDepth;
  };
  const Case cases[] = {{1, false, 1, 8}, {1, true, 9, 8},   {4, false, 1, 4},  {4, true, 9, 4},
                        {8, false, 1, 8}, {8, true, 9, 8},   {24, false, 2, 24}, {24, true, 10, 24}};
  for (const Case& c : cases) {
    const int w = 41, h = 7;
    int n = c.bits == 24 ? 0 : 1 << c.bits;
    auto colours = c.bits == 1 ? std::vector<Rgb>{{0, 0, 0}, {255, 255, 255}} : GreyRamp(n);
    ScopedMem src(MakeDib(w, h, c.bits, colours, [&](int x, int y) -> std::uint32_t {
      if (c.bits == 24) return (std::uint32_t(x * 4) << 16) | (std::uint32_t(y * 8) << 8) | (x < 20 ? 0x40 : 0x80);
      return std::uint32_t((x / 4 + y) % n);
    }));
    SetCurrentPalette(c.bits == 24 ? GreyRamp(5) : colours);
    std::string path = dir + "/w.tga";
    ASSERT_EQ(TgaWrite(path, src.get(), SF_TARGA | (c.compress ? SF_COMPRESS : 0)), 1);
    EXPECT_EQ(std::string(FormatName), "TGA-" + std::to_string(c.fileType));
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes));
    ASSERT_GT(bytes.size(), 27u);
    EXPECT_EQ(bytes[0], 9);
    // A true-colour file carries no colour map (CurrentPalette is not written for it).
    std::size_t mapLength = c.bits == 24 ? 0 : colours.size();
    EXPECT_EQ(bytes[1], c.bits == 24 ? 0 : 1);
    EXPECT_EQ(bytes[2], c.fileType);
    EXPECT_EQ(GetU16LE(&bytes[5]), mapLength);
    EXPECT_EQ(bytes[7], c.bits == 24 ? 0 : 24);
    EXPECT_EQ(bytes[16], c.fileDepth);
    EXPECT_EQ(bytes[17], 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[18]), 9), std::string("Kavelund\0", 9));
    if (!c.compress)
      EXPECT_EQ(bytes.size(), 27 + 3 * mapLength + std::size_t(h) * ((w * c.fileDepth + 7) / 8));

    ScopedMem back(TgaReadDib(path));
    ASSERT_NE(back.get(), 0u) << c.bits;
    EXPECT_EQ(Info(back.get()).biBitCount, c.bits == 1 ? 8 : c.bits);
    ASSERT_NE(ImageDescriptionText, 0u);
    EXPECT_STREQ(reinterpret_cast<const char*>(MemLock(ImageDescriptionText).data()), "Kavelund");
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        ASSERT_EQ(DibPixel(back.get(), x, y), DibPixel(src.get(), x, y)) << c.bits << " " << x << "," << y;
    for (int i = 0; i < n; ++i) ASSERT_EQ(TableColour(back.get(), i), TableColour(src.get(), i)) << c.bits;
  }
}

// The header pass on an open file leaves it at the first row.
TEST_F(TgaTest, FileHeaderPassStopsAtTheFirstRow) {
  const TempDir dir("tgac");
  TgaFields s = Mapped(1, 5, 2, 2);
  s.id = "abc";
  auto bytes = TgaFile(s, {1, 2, 3, 4});
  const std::string path = dir / "c.tga";
  ASSERT_TRUE(WriteBytes(path, bytes));
  ScopedFile file(FileOpenRead(path));
  ScopedMem header(TgaReadInfo(file.get()));
  ASSERT_NE(header.get(), 0u);
  EXPECT_EQ(FileTell(file.get()), 18 + 3 + 15);
  EXPECT_EQ(TableColour(header.get(), 4), 0x0408FBu);
}

// Every colour-mapped and true-colour file of the corpus, compared with Pillow. Our reader
// clears the two low bits of 8-bit channels and keeps 5-bit channels shifted up by 3, so
// true-colour references are compared under that mask; colour maps of 24 or 32 bits are
// exact, and so are grey files (types 3 and 11).
TEST_F(TgaTest, CorpusMatchesPillow) {
  const char* folders[] = {"kimageformats/read/tga", "kimageformats/write/basic", "pillow/tga/common",
                           "gdk-pixbuf/reftests/tga"};
  std::vector<std::string> files;
  for (const char* folder : folders)
    for (const auto& entry : std::filesystem::directory_iterator(Corpus(folder)))
      if (entry.path().extension() == ".tga") files.push_back(entry.path().string());
  std::vector<RgbImage> refs;
  DecodeManyWithPillow(files, refs);
  int compared = 0, grey = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string& path = files[i];
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes));
    int type = bytes[2], depth = bytes[16], mapBits = bytes[7];
    ScopedMem dib(TgaReadDib(path));
    ASSERT_NE(dib.get(), 0u) << path;
    if (type == 3 || type == 11) ++grey;
    RgbImage ref = refs[i], ours;
    // Pillow cannot take a colour map of 32-bit entries; netpbm reads those.
    if (ref.width == 0) ASSERT_TRUE(DecodeWithNetpbm("tgatoppm", path, ref)) << path;
    ASSERT_TRUE(DibToRgb(dib.get(), ours)) << path;
    const bool greyType = type == 3 || type == 11, colourMapped = type == 1 || type == 9;
    std::uint8_t mask = greyType       ? 0xFF
                        : colourMapped ? (mapBits <= 16 ? 0xF8 : 0xFF)
                                       : (depth <= 16 ? 0xF8 : 0xFC);
    for (auto& v : ref.rgb) v &= mask;
    EXPECT_EQ(FirstDifference(ours, ref), "") << path;
    ++compared;
  }
  EXPECT_GT(compared, 50);
  EXPECT_GT(grey, 10);
}

// Files we write, read by Pillow and by netpbm's tgatoppm (4-bit pictures are our own layout
// that neither reads).
TEST_F(TgaTest, WrittenFilesReadByReferenceDecoders) {
  if (!ToolAvailable("tgatoppm")) GTEST_SKIP() << "tgatoppm missing";
  const TempDir temp("tgaref");
  const std::string& dir = temp.path();
  for (int bits : {1, 8, 24}) {
    int n = bits == 24 ? 0 : 1 << bits;
    auto colours = bits == 1 ? std::vector<Rgb>{{0, 0, 0}, {255, 255, 255}} : GreyRamp(n);
    ScopedMem src(MakeDib(300, 9, bits, colours, [&](int x, int y) -> std::uint32_t {
      if (bits == 24) return x < 150 ? 0x204080u : (std::uint32_t(x % 64 * 4) << 8) | std::uint32_t(y * 4);
      return std::uint32_t(x < 150 ? 1 : (x + y) % n);
    }));
    SetCurrentPalette(bits == 24 ? GreyRamp(7) : colours);
    for (bool compress : {false, true}) {
      std::string path = dir + "/r.tga";
      ASSERT_EQ(TgaWrite(path, src.get(), compress ? SF_COMPRESS : 0), 1);
      RgbImage ours, pillow, netpbm;
      ASSERT_TRUE(DibToRgb(src.get(), ours));
      ASSERT_TRUE(DecodeWithPillow(path, pillow)) << bits;
      ASSERT_TRUE(DecodeWithNetpbm("tgatoppm", path, netpbm)) << bits;
      EXPECT_EQ(FirstDifference(ours, pillow), "") << bits << " bits, compress " << compress;
      EXPECT_EQ(FirstDifference(ours, netpbm), "") << bits << " bits, compress " << compress;
    }
  }
}

}  // namespace
