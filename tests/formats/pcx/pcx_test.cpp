// PCX reader and writer: hand-made files for each layout and fault, real files compared with
// netpbm's pcxtoppm (or the PNG published beside them), and files we write read back by
// pcxtoppm.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "formats/format_contract.h"
#include "formats/partial_picture.h"
#include "formats/pcx/pcx_format.h"
#include "platform/core/byte_order.h"
#include "tests/formats/format_fixtures.h"
#include "tests/support/temp_dir.h"

using namespace fixtures;

namespace {

struct PcxFields {
  int version = 5;
  int encoding = 1;
  int bpp = 8;
  int planes = 1;
  int width = 1;
  int height = 1;
  int bytesPerLine = 2;
  std::vector<std::uint8_t> palette48;
};

std::vector<std::uint8_t> PcxFile(const PcxFields& s, const std::vector<std::uint8_t>& data,
                                  const std::vector<std::uint8_t>& tail = {}) {
  std::vector<std::uint8_t> f(128, 0);
  f[0] = 10;
  f[1] = std::uint8_t(s.version);
  f[2] = std::uint8_t(s.encoding);
  f[3] = std::uint8_t(s.bpp);
  PutU16LE(&f[4], 3);  // xmin and ymin not at 0: the size is max - min + 1
  PutU16LE(&f[6], 7);
  PutU16LE(&f[8], std::uint16_t(3 + s.width - 1));
  PutU16LE(&f[10], std::uint16_t(7 + s.height - 1));
  for (std::size_t i = 0; i < s.palette48.size() && i < 48; ++i) f[16 + i] = s.palette48[i];
  f[65] = std::uint8_t(s.planes);
  PutU16LE(&f[66], std::uint16_t(s.bytesPerLine));
  f.insert(f.end(), data.begin(), data.end());
  f.insert(f.end(), tail.begin(), tail.end());
  return f;
}

std::vector<std::uint8_t> TrailingPalette(std::uint8_t mark = 12) {
  std::vector<std::uint8_t> t{mark};
  for (int i = 0; i < 256; ++i) {
    t.push_back(std::uint8_t(i));
    t.push_back(std::uint8_t(255 - i));
    t.push_back(std::uint8_t(i ^ 0x55));
  }
  return t;
}

class PcxTest : public ::testing::Test {
 protected:
  void SetUp() override { TechInfoClear(); }
  void TearDown() override {
    SetCurrentPalette({});
    TechInfoClear();
  }
};

TEST_F(PcxTest, MonochromeAlwaysGetsBlackAndWhite) {
  PcxFields s;
  s.bpp = 1;
  s.width = 10;
  s.height = 2;
  s.palette48 = {10, 20, 30, 40, 50, 60};
  // Line 0: 0xC2 0xF0 is a run of two 0xF0 bytes; line 1: 0x0F, 0x80.
  ScopedMem dib(PcxDibFromBytes(PcxFile(s, {0xC2, 0xF0, 0x0F, 0x80})));
  ASSERT_NE(dib.get(), 0u);
  BitmapInfoHeader bi = Info(dib.get());
  EXPECT_EQ(bi.biBitCount, 1);
  EXPECT_EQ(bi.biWidth, 10);
  EXPECT_EQ(bi.biHeight, 2);
  EXPECT_EQ(TableColour(dib.get(), 0), 0x000000u);
  EXPECT_EQ(TableColour(dib.get(), 1), 0xFFFFFFu);
  EXPECT_EQ(TableFlag(dib.get(), 1), 1);
  std::string top, bottom;
  for (int x = 0; x < 10; ++x) {
    top += char('0' + DibPixel(dib.get(), x, 0));
    bottom += char('0' + DibPixel(dib.get(), x, 1));
  }
  EXPECT_EQ(top, "1111000011");
  EXPECT_EQ(bottom, "0000111110");
  EXPECT_STREQ(FormatName, "PCX");
}

// Four planes of one bit: plane p gives bit p of each pixel. The file's single run of 0xFF
// bytes starts in plane 1 of line 0 and ends in plane 0 of line 1, so it must carry over from
// plane to plane and from line to line.
TEST_F(PcxTest, PlanesCombineAndRunsCarryAcrossPlanesAndLines) {
  PcxFields s;
  s.bpp = 1;
  s.planes = 4;
  s.width = 8;
  s.height = 2;
  s.bytesPerLine = 1;
  for (int i = 0; i < 16; ++i) {
    s.palette48.push_back(std::uint8_t(i * 16));
    s.palette48.push_back(std::uint8_t(i));
    s.palette48.push_back(std::uint8_t(255 - i));
  }
  // plane 0 of line 0: 0xAA; then a run of four 0xFF (planes 1-3 of line 0, plane 0 of line
  // 1); then planes 1-3 of line 1: 0x0F, 0x00, 0x01.
  ScopedMem dib(PcxDibFromBytes(PcxFile(s, {0xAA, 0xC4, 0xFF, 0x0F, 0x00, 0x01})));
  ASSERT_NE(dib.get(), 0u);
  BitmapInfoHeader bi = Info(dib.get());
  EXPECT_EQ(bi.biBitCount, 4);
  EXPECT_EQ(bi.biClrUsed, 16u);
  EXPECT_EQ(TableColour(dib.get(), 5), 0x5005FAu);
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(DibPixel(dib.get(), x, 0), (x % 2 == 0 ? 15u : 14u)) << x;
    std::uint32_t expect = 1 | (x >= 4 ? 2 : 0) | (x == 7 ? 8 : 0);
    EXPECT_EQ(DibPixel(dib.get(), x, 1), expect) << x;
  }
}

TEST_F(PcxTest, RawMultiPlaneFilesAreRead) {
  PcxFields s;
  s.encoding = 0;
  s.bpp = 1;
  s.planes = 3;
  s.width = 8;
  s.height = 1;
  s.bytesPerLine = 1;
  ScopedMem dib(PcxDibFromBytes(PcxFile(s, {0xF0, 0xCC, 0xAA})));
  ASSERT_NE(dib.get(), 0u);
  EXPECT_EQ(Info(dib.get()).biClrUsed, 8u);
  std::uint32_t expect[8] = {7, 3, 5, 1, 6, 2, 4, 0};
  for (int x = 0; x < 8; ++x) EXPECT_EQ(DibPixel(dib.get(), x, 0), expect[x]) << x;
}

struct FourColourCase {
  std::uint8_t byte16, byte19;
  std::uint32_t colours[4];
};

TEST_F(PcxTest, FourColourPaletteFromHeaderBytes16And19) {
  const FourColourCase cases[] = {
      // background bright blue; select bit 6: cyan, magenta, white at full level (bit 5)
      {0x90, 0x60, {0x0000FF, 0x00FFFF, 0xFF00FF, 0xFFFFFF}},
      // background dark red; no select bits, dim: green, red, yellow at 0x80
      {0x40, 0x00, {0x800000, 0x008000, 0x800000, 0x808000}},
      // background white (all bits), select bit 7 only, dim
      {0xF0, 0x80, {0xFFFFFF, 0x008080, 0x800080, 0x808080}},
      // background black, bright, no select
      {0x00, 0x20, {0x000000, 0x00FF00, 0xFF0000, 0xFFFF00}},
  };
  for (const FourColourCase& c : cases) {
    PcxFields s;
    s.bpp = 2;
    s.width = 6;
    s.height = 1;
    s.palette48 = {c.byte16, 0, 0, c.byte19};
    // pixels 0 1 2 3 | 3 2 (0x1B, 0xE0)
    ScopedMem dib(PcxDibFromBytes(PcxFile(s, {0x1B, 0xC1, 0xE0})));
    ASSERT_NE(dib.get(), 0u);
    EXPECT_EQ(Info(dib.get()).biBitCount, 4);
    EXPECT_EQ(Info(dib.get()).biClrUsed, 4u);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(TableColour(dib.get(), i), c.colours[i]) << int(c.byte16) << "/" << int(c.byte19) << " entry " << i;
    std::uint32_t expect[6] = {0, 1, 2, 3, 3, 2};
    for (int x = 0; x < 6; ++x) EXPECT_EQ(DibPixel(dib.get(), x, 0), expect[x]);
  }
}

TEST_F(PcxTest, TrailingPaletteOnlyForVersion5WithMarker) {
  PcxFields s;
  s.width = 2;
  s.height = 1;
  s.palette48 = {1, 2, 3, 4, 5, 6};
  std::vector<std::uint8_t> pixels = {0x05, 0xC1, 0xF0};  // 5, 0xF0 (0xF0 needs a count)
  struct Case {
    int version;
    std::uint8_t mark;
    std::uint32_t entry1, entry5, entry200;
  };
  const Case cases[] = {
      {5, 12, 0x01FE54, 0x05FA50, 0xC8379D},  // colours from the end of the file
      {3, 12, 0x040506, 0x000000, 0xC8C8C8},  // header's 16, grey beyond
      {5, 11, 0x040506, 0x000000, 0xC8C8C8},  // no marker byte: same as above
  };
  for (const Case& c : cases) {
    s.version = c.version;
    ScopedMem dib(PcxDibFromBytes(PcxFile(s, pixels, TrailingPalette(c.mark))));
    ASSERT_NE(dib.get(), 0u);
    EXPECT_EQ(TableColour(dib.get(), 1), c.entry1) << c.version;
    EXPECT_EQ(TableColour(dib.get(), 5), c.entry5) << c.version;
    EXPECT_EQ(TableColour(dib.get(), 200), c.entry200) << c.version;
    EXPECT_EQ(DibPixel(dib.get(), 0, 0), 5u);
    EXPECT_EQ(DibPixel(dib.get(), 1, 0), 0xF0u);
  }
}

// A 16-colour file never takes its colours from the last 769 bytes, even when the byte there
// happens to be 12: only 256-colour files carry that palette.
TEST_F(PcxTest, PlanarFileIgnoresAccidentalMarker) {
  PcxFields s;
  s.bpp = 1;
  s.planes = 4;
  s.width = 8;
  s.height = 1;
  s.bytesPerLine = 1;
  s.palette48 = {9, 8, 7};
  ScopedMem dib(PcxDibFromBytes(PcxFile(s, {0, 0, 0, 0}, TrailingPalette(12))));
  ASSERT_NE(dib.get(), 0u);
  EXPECT_EQ(TableColour(dib.get(), 0), 0x090807u);
}

TEST_F(PcxTest, ShortDataAndOverlongLines) {
  // 24-bit single plane: bytes are copied as they are (blue, green, red); the line holds 8
  // bytes for a 2-pixel image, so the last two are dropped; the second line is missing.
  PcxFields s;
  s.bpp = 24;
  s.width = 2;
  s.height = 2;
  s.bytesPerLine = 8;
  PicturePartial = 0;
  ScopedMem dib(PcxDibFromBytes(PcxFile(s, {1, 2, 3, 4, 5, 6, 0xC5, 0x77, 9})));
  ASSERT_NE(dib.get(), 0u);
  EXPECT_EQ(PicturePartial, 1);
  EXPECT_NE(TechInfoText().find("PcxReadDib: picture ends at row 1 of 2: the file ends\r\n"), std::string::npos);
  PicturePartial = 0;
  EXPECT_EQ(Info(dib.get()).biBitCount, 24);
  EXPECT_EQ(Info(dib.get()).biClrUsed, 0u);
  EXPECT_EQ(DibPixel(dib.get(), 0, 0), 0x030201u);
  EXPECT_EQ(DibPixel(dib.get(), 1, 0), 0x060504u);
  // The run of five 0x77 starts in line 0's dropped bytes and carries into line 1.
  EXPECT_EQ(DibPixel(dib.get(), 0, 1), 0x777777u);
  EXPECT_EQ(DibPixel(dib.get(), 1, 1), 0x000009u);
}

TEST_F(PcxTest, EightBitPlanesBecomeRgb) {
  PcxFields s;
  s.planes = 4;
  s.width = 2;
  s.height = 1;
  s.bytesPerLine = 2;
  ScopedMem dib(PcxDibFromBytes(PcxFile(s, {0x10, 0x11, 0x20, 0x21, 0x30, 0x31, 0xFF, 0xFF})));
  ASSERT_NE(dib.get(), 0u);
  EXPECT_EQ(Info(dib.get()).biBitCount, 24);
  EXPECT_EQ(DibPixel(dib.get(), 0, 0), 0x102030u);
  EXPECT_EQ(DibPixel(dib.get(), 1, 0), 0x112131u);
}

TEST_F(PcxTest, RefusedHeaders) {
  struct Case {
    const char* what;
    PcxFields fields;
  };
  auto make = [](int bpp, int planes, int w, int h) {
    PcxFields s;
    s.bpp = bpp;
    s.planes = planes;
    s.width = w;
    s.height = h;
    return s;
  };
  const Case cases[] = {
      {"8 bits in 2 planes", make(8, 2, 4, 4)},
      {"1 bit in 5 planes", make(1, 5, 4, 4)},
      {"2 bits in 2 planes", make(2, 2, 4, 4)},
      {"bits 0", make(0, 1, 4, 4)},
      {"xmax before xmin", make(8, 1, -2, 4)},
      {"ymax before ymin", make(8, 1, 4, -2)},
  };
  for (const Case& c : cases) {
    auto file = PcxFile(c.fields, {1, 2, 3, 4});
    EXPECT_EQ(PcxHeaderFromBytes(file), 0u) << c.what;
    EXPECT_EQ(PcxDibFromBytes(file), 0u) << c.what;
  }
  std::vector<std::uint8_t> shortFile(127, 0);
  shortFile[3] = 8;
  shortFile[65] = 1;
  EXPECT_EQ(PcxDibFromBytes(shortFile), 0u);
}

TEST_F(PcxTest, AbsurdSizeFailsCleanly) {
  std::size_t old = MemLimit();
  MemSetLimit(64 << 20);
  PcxFields s;
  s.bpp = 8;
  s.width = 65533;
  s.height = 65533;
  s.bytesPerLine = 65535;
  EXPECT_EQ(PcxDibFromBytes(PcxFile(s, {0xFF, 0xFF})), 0u);
  // Within the limit but with almost no data: the image is made, mostly zero, quickly.
  s.bpp = 1;
  s.width = 4000;
  s.height = 4000;
  s.bytesPerLine = 500;
  ScopedMem dib(PcxDibFromBytes(PcxFile(s, {0xFF, 0xFF})));
  ASSERT_NE(dib.get(), 0u);
  EXPECT_EQ(DibPixel(dib.get(), 0, 0), 1u);
  EXPECT_EQ(DibPixel(dib.get(), 3999, 3999), 0u);
  MemSetLimit(old);
}

TEST_F(PcxTest, LogLines) {
  struct Case {
    int version, encoding;
    const char* text;
  };
  const Case cases[] = {
      {0, 1, "Version 2.5 of PC Paintbrush\r\nEncoded\r\n"},
      {2, 0, "Version 2.8 w/palette info\r\nUnencoded\r\n"},
      {3, 1, "Version 2.8 w/o palette info\r\nEncoded\r\n"},
      {4, 1, "PC Paintbrush for Windows\r\nEncoded\r\n"},
      {5, 1, "Version 3.0 and > of PC Paintbrush\r\nEncoded\r\n"},
      {7, 1, "Unrecognized version\r\nEncoded\r\n"},
  };
  for (const Case& c : cases) {
    TechInfoClear();
    PcxFields s;
    s.version = c.version;
    s.encoding = c.encoding;
    s.bpp = 1;
    s.planes = 2;
    ScopedMem dib(PcxDibFromBytes(PcxFile(s, {0, 0, 0, 0})));
    ASSERT_NE(dib.get(), 0u);
    EXPECT_EQ(TechInfoText(), std::string(c.text) + "Bits per pixel:1\r\nNumber of planes:2\r\n");
  }
}

TEST_F(PcxTest, LineEncoder) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> line, expect;
  };
  std::vector<std::uint8_t> hundred(100, 7), sixtyFour(64, 0xC5);
  const Case cases[] = {
      {"100 equal bytes", hundred, {0xFF, 7, 0xE5, 7}},
      {"64 bytes of 0xC5", sixtyFour, {0xFF, 0xC5, 0xC1, 0xC5}},
      {"single 0xC5", {0xC5}, {0xC1, 0xC5}},
      {"mixed", {1, 2, 2, 0xBF, 0xC0}, {1, 0xC2, 2, 0xBF, 0xC1, 0xC0}},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> out;
    PcxEncodeLine(c.line.data(), c.line.size(), out);
    EXPECT_EQ(out, c.expect) << c.what;
  }
}

// Writes each depth with and without compression, reads it back with our reader and checks
// the pixels, the colours and the file's layout.
TEST_F(PcxTest, WriterRoundTrip) {
  const TempDir temp("pcxw");
  const std::string& dir = temp.path();
  struct Case {
    int bits;
    int colours;
    bool compress;
  };
  const Case cases[] = {{1, 2, false}, {1, 2, true}, {4, 16, true}, {4, 16, false},
                        {8, 256, true}, {8, 256, false}, {8, 200, true}};
  for (const Case& c : cases) {
    const int w = 37, h = 5;
    auto colours = GreyRamp(c.colours);
    ScopedMem src(MakeDib(w, h, c.bits, colours, [&](int x, int y) {
      return std::uint32_t((x / 3 + y * 7 + (x > 20 ? 0xC5 : 0)) % c.colours);
    }));
    SetCurrentPalette(colours);
    std::string path = dir + "/w.pcx";
    ASSERT_EQ(PcxWrite(path, src.get(), c.compress ? SF_COMPRESS | SF_PCX : SF_PCX), 1) << c.bits;
    EXPECT_STREQ(FormatName, "PCX");
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes));
    ASSERT_GE(bytes.size(), 128u);
    EXPECT_EQ(bytes[1], 5);
    EXPECT_EQ(bytes[2], c.compress ? 1 : 0);
    EXPECT_EQ(bytes[3], c.bits);
    EXPECT_EQ(bytes[65], 1);
    std::size_t bpl = ((std::size_t(w) * c.bits + 15) / 16) * 2;
    EXPECT_EQ(GetU16LE(&bytes[66]), bpl);
    if (!c.compress) {
      std::size_t expectSize = 128 + bpl * h + (c.colours == 256 ? 769 : 0);
      EXPECT_EQ(bytes.size(), expectSize) << c.bits;
    }
    if (c.colours == 200) {
      // Neither in the header nor at the end: the reader finds no colours.
      for (int i = 16; i < 64; ++i) EXPECT_EQ(bytes[i], 0) << i;
    }
    ScopedMem back(PcxReadDib(path));
    ASSERT_NE(back.get(), 0u);
    BitmapInfoHeader bi = Info(back.get());
    EXPECT_EQ(bi.biBitCount, c.bits);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        ASSERT_EQ(DibPixel(back.get(), x, y), DibPixel(src.get(), x, y)) << c.bits << " " << x << "," << y;
    if (c.colours == 200) {
      EXPECT_EQ(TableColour(back.get(), 1), 0u);
      EXPECT_EQ(TableColour(back.get(), 100), 0x646464u);
    }
    if (c.colours == 16 || c.colours == 256) {
      for (int i = 0; i < c.colours; ++i)
        ASSERT_EQ(TableColour(back.get(), i), TableColour(src.get(), i)) << c.bits << " entry " << i;
    }
  }
}

TEST_F(PcxTest, WriterUsesDibTableWithoutPalette) {
  const TempDir dir("pcxw2");
  auto colours = GreyRamp(16);
  ScopedMem src(MakeDib(9, 3, 4, colours, [](int x, int) { return std::uint32_t(x); }));
  SetCurrentPalette({});
  ASSERT_EQ(PcxWrite(dir / "t.pcx", src.get(), SF_PCX | SF_COMPRESS), 1);
  ScopedMem back(PcxReadDib(dir / "t.pcx"));
  ASSERT_NE(back.get(), 0u);
  EXPECT_EQ(TableColour(back.get(), 9), TableColour(src.get(), 9));
}

// The header pass on an open file agrees with the one on bytes.
TEST_F(PcxTest, FileHeaderPassAgreesWithTheOneOnBytes) {
  const TempDir dir("pcxc");
  PcxFields s;
  s.width = 3;
  s.height = 2;
  auto bytes = PcxFile(s, {1, 2, 3, 4, 5, 6}, TrailingPalette());
  const std::string path = dir / "c.pcx";
  ASSERT_TRUE(WriteBytes(path, bytes));
  ScopedFile file(FileOpenRead(path));
  ScopedMem fromFile(PcxReadInfo(file.get()));
  ScopedMem fromBytes(PcxHeaderFromBytes(bytes));
  ASSERT_NE(fromFile.get(), 0u);
  ASSERT_EQ(MemSize(fromFile.get()), MemSize(fromBytes.get()));
  EXPECT_TRUE(std::equal(MemLock(fromFile.get()).begin(), MemLock(fromFile.get()).end(), MemLock(fromBytes.get()).begin()));
  EXPECT_EQ(TableColour(fromFile.get(), 2), 0x02FD57u);
}

// Real files: pcxtoppm agrees with these exactly. Where pcxtoppm cannot read a file the PNG
// published beside it is the reference.
TEST_F(PcxTest, CorpusMatchesReferenceDecoders) {
  if (!ToolAvailable("pcxtoppm")) GTEST_SKIP() << "pcxtoppm missing";
  struct Case {
    const char* file;
    const char* png;  // nullptr: pcxtoppm is the reference
  };
  const Case cases[] = {
      {"kimageformats/read/pcx/16color.pcx", nullptr},
      {"kimageformats/read/pcx/ICONDOC.pcx", nullptr},
      {"kimageformats/read/pcx/bw.pcx", nullptr},
      {"kimageformats/read/pcx/indexed4.pcx", nullptr},
      {"kimageformats/read/pcx/indexed8.pcx", nullptr},
      {"kimageformats/read/pcx/mono.pcx", nullptr},
      {"kimageformats/read/pcx/rgb-gimp-2.8.10.pcx", nullptr},
      {"kimageformats/read/pcx/rgb.pcx", nullptr},
      {"pillow/odd_stride.pcx", nullptr},
      {"pillow/p_4_planes.pcx", nullptr},
      {"pillow/pil184.pcx", nullptr},
      // pcxtoppm looks for the 256-colour palette right after the pixel data, which here is
      // followed by padding; the palette is at the end of the file, where we read it.
      {"kimageformats/read/pcx/ccbug_463951.pcx", "kimageformats/read/pcx/ccbug_463951.png"},
      // Red, green, blue and alpha planes: the alpha plane is dropped; pcxtoppm blackens
      // transparent pixels, the published PNG keeps their colour as we do.
      {"kimageformats/read/pcx/dice_rgba.pcx", "kimageformats/read/pcx/dice_rgba.png"},
      {"kimageformats/write/basic/rgba.pcx", "kimageformats/write/basic/rgba.png"},
  };
  for (const Case& c : cases) {
    std::string path = Corpus(c.file);
    RgbImage ref;
    if (c.png) ASSERT_TRUE(DecodeWithPillow(Corpus(c.png), ref)) << c.png;
    else ASSERT_TRUE(DecodeWithNetpbm("pcxtoppm", path, ref)) << c.file;
    ScopedMem dib(PcxReadDib(path));
    ASSERT_NE(dib.get(), 0u) << c.file;
    RgbImage ours;
    ASSERT_TRUE(DibToRgb(dib.get(), ours)) << c.file;
    EXPECT_EQ(FirstDifference(ours, ref), "") << c.file;
  }
}

// A four-colour file: the pixel values agree with the published PNG, but the colours follow
// our four-colour rules (background from the top bits of header byte 16, the foreground set
// from byte 19), not the RGB triples this file stores in its header palette: with bytes 16
// and 19 both 0 they are black, dim green, dim red and dim yellow, where the PNG shows black,
// cyan, magenta and white.
TEST_F(PcxTest, CorpusFourColourFileKeepsItsIndices) {
  RgbImage ref;
  ASSERT_TRUE(DecodeWithPillow(Corpus("kimageformats/read/pcx/CGA_FSD.png"), ref));
  ScopedMem dib(PcxReadDib(Corpus("kimageformats/read/pcx/CGA_FSD.pcx")));
  ASSERT_NE(dib.get(), 0u);
  ASSERT_EQ(Info(dib.get()).biWidth, ref.width);
  ASSERT_EQ(Info(dib.get()).biHeight, ref.height);
  const std::uint32_t refColours[4] = {0x000000, 0x00FFFF, 0xFF00FF, 0xFFFFFF};
  const std::uint32_t ourColours[4] = {0x000000, 0x008000, 0x800000, 0x808000};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(TableColour(dib.get(), i), ourColours[i]);
  int counts[4] = {};
  for (int y = 0; y < ref.height; ++y) {
    for (int x = 0; x < ref.width; ++x) {
      const std::uint8_t* p = &ref.rgb[3 * (std::size_t(y) * ref.width + x)];
      std::uint32_t c = (std::uint32_t(p[0]) << 16) | (p[1] << 8) | p[2];
      std::uint32_t v = DibPixel(dib.get(), x, y);
      ASSERT_LT(v, 4u);
      ASSERT_EQ(refColours[v], c) << x << "," << y;
      ++counts[v];
    }
  }
  for (int c : counts) EXPECT_GT(c, 0);
}

// Files we write, read back by independent decoders: pcxtoppm for run-length encoded files;
// it does not take raw ones. ImageMagick reads raw 4- and 8-bit files; it shows 1-bit PCX
// files inverted, so Pillow reads those (Pillow run-length decodes every file, so it cannot
// read raw files whose bytes look like counts; 1-bit test rows here avoid 0xC0 and above).
TEST_F(PcxTest, WrittenFilesReadByReferenceDecoders) {
  if (!ToolAvailable("pcxtoppm")) GTEST_SKIP() << "pcxtoppm missing";
  const TempDir temp("pcxref");
  const std::string& dir = temp.path();
  for (int bits : {1, 4, 8}) {
    int n = bits == 1 ? 2 : bits == 4 ? 16 : 256;
    std::vector<Rgb> colours = bits == 1 ? std::vector<Rgb>{{0, 0, 0}, {255, 255, 255}} : GreyRamp(n);
    ScopedMem src(MakeDib(53, 11, bits, colours, [&](int x, int y) { return std::uint32_t((x * 5 + y) % n); }));
    SetCurrentPalette(colours);
    for (bool compress : {false, true}) {
      std::string path = dir + "/r.pcx";
      ASSERT_EQ(PcxWrite(path, src.get(), compress ? SF_COMPRESS : 0), 1);
      RgbImage ref, ours;
      if (compress) ASSERT_TRUE(DecodeWithNetpbm("pcxtoppm", path, ref)) << bits;
      else if (bits == 1) ASSERT_TRUE(DecodeWithPillow(path, ref)) << bits;
      else ASSERT_TRUE(DecodeWithImageMagick(path, ref)) << bits;
      ASSERT_TRUE(DibToRgb(src.get(), ours));
      EXPECT_EQ(FirstDifference(ours, ref), "") << bits << " bits, compress " << compress;
    }
  }
}

}  // namespace
