// IFF/ILBM reader and writer: hand-made files for chunks, planes, ByteRun1 and faults; real
// files compared with netpbm's ilbmtoppm; files we write read back by ilbmtoppm.
#include <gtest/gtest.h>

#include <filesystem>

#include "formats/format_contract.h"
#include "formats/iff/iff_format.h"
#include "formats/partial_picture.h"
#include "platform/core/byte_order.h"
#include "tests/formats/format_fixtures.h"
#include "tests/support/temp_dir.h"

using namespace fixtures;

namespace {

void Chunk(std::vector<std::uint8_t>& f, const char* id, const std::vector<std::uint8_t>& data) {
  f.insert(f.end(), id, id + 4);
  std::uint8_t len[4];
  PutU32BE(len, std::uint32_t(data.size()));
  f.insert(f.end(), len, len + 4);
  f.insert(f.end(), data.begin(), data.end());
  if (data.size() & 1) f.push_back(0);
}

std::vector<std::uint8_t> Bmhd(int width, int height, int planes, int compression, int masking = 0) {
  std::vector<std::uint8_t> b(20, 0);
  PutU16BE(&b[0], std::uint16_t(width));
  PutU16BE(&b[2], std::uint16_t(height));
  PutU16BE(&b[4], std::uint16_t(-3));
  PutU16BE(&b[6], 17);
  b[8] = std::uint8_t(planes);
  b[9] = std::uint8_t(masking);
  b[10] = std::uint8_t(compression);
  return b;
}

std::vector<std::uint8_t> Cmap(int entries) {
  std::vector<std::uint8_t> c;
  for (int i = 0; i < entries; ++i) {
    c.push_back(std::uint8_t(i * 7));
    c.push_back(std::uint8_t(255 - i));
    c.push_back(std::uint8_t(i ^ 0xA5));
  }
  return c;
}

// FORM <type> with the given chunks; the FORM length is the file size - 8.
std::vector<std::uint8_t> Form(const std::vector<std::pair<const char*, std::vector<std::uint8_t>>>& chunks,
                               const char* type = "ILBM") {
  std::vector<std::uint8_t> f = {'F', 'O', 'R', 'M', 0, 0, 0, 0};
  f.insert(f.end(), type, type + 4);
  for (const auto& [id, data] : chunks) Chunk(f, id, data);
  PutU32BE(&f[4], std::uint32_t(f.size() - 8));
  return f;
}

class IffTest : public ::testing::Test {
 protected:
  void SetUp() override { TechInfoClear(); }
  void TearDown() override {
    SetCurrentPalette({});
    TechInfoClear();
  }
};

// Five planes, a 40-entry CMAP after an odd-length annotation chunk, raw BODY rows of 2 bytes
// (width 9): pixel x of row y has value (x + 3y) % 32.
TEST_F(IffTest, PlanesCmapAndPaddedChunks) {
  const int w = 9, h = 3, planes = 5;
  std::vector<std::uint8_t> body;
  for (int y = 0; y < h; ++y) {
    for (int p = 0; p < planes; ++p) {
      std::uint8_t row[2] = {0, 0};
      for (int x = 0; x < w; ++x)
        if (((x + 3 * y) % 32) & (1 << p)) row[x / 8] |= std::uint8_t(0x80 >> (x % 8));
      body.insert(body.end(), row, row + 2);
    }
  }
  auto file = Form({{"ANNO", {'a', 'b', 'c', 'd', 'e', 'f', 'g'}},
                    {"BMHD", Bmhd(w, h, planes, 0)},
                    {"CMAP", Cmap(40)},
                    {"CAMG", {0, 0, 0, 0}},
                    {"BODY", body}});
  ScopedMem dib(IffDibFromBytes(file));
  ASSERT_NE(dib.get(), 0u);
  BitmapInfoHeader bi = Info(dib.get());
  EXPECT_EQ(bi.biBitCount, 8);
  EXPECT_EQ(bi.biClrUsed, 32u);
  EXPECT_EQ(bi.biClrImportant, 40u);  // the CMAP's count, of which the first 32 are kept
  EXPECT_EQ(TableColour(dib.get(), 31), 0xD9E0BAu);
  EXPECT_EQ(TableFlag(dib.get(), 31), 1);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) ASSERT_EQ(DibPixel(dib.get(), x, y), std::uint32_t((x + 3 * y) % 32)) << x << "," << y;
  EXPECT_STREQ(FormatName, "IFF");
  EXPECT_EQ(TechInfoText(),
            "Number of planes = 5\r\nNumber of colors = 40\r\nImage origin: -3, 17\r\nNo compression\r\n");
}

// ByteRun1: a repeat run that continues from plane 0 into plane 1, a skipped -128, and a
// literal run that covers both planes of row 1.
TEST_F(IffTest, ByteRun1RunsCarryAcrossPlaneRows) {
  // width 16: 2 bytes per plane row, 2 planes, 2 rows = 8 bytes in all
  std::vector<std::uint8_t> body = {
      0xFD, 0xF0,              // repeat 4 x 0xF0: plane 0 and plane 1 of row 0
      0x80,                    // -128: skipped
      0x03, 0x0F, 0x00, 0xFF, 0x01,  // literal 4: plane 0 and plane 1 of row 1
  };
  auto file = Form({{"BMHD", Bmhd(16, 2, 2, 1)}, {"CMAP", Cmap(4)}, {"BODY", body}});
  ScopedMem dib(IffDibFromBytes(file));
  ASSERT_NE(dib.get(), 0u);
  for (int x = 0; x < 16; ++x) {
    EXPECT_EQ(DibPixel(dib.get(), x, 0), (x % 8) < 4 ? 3u : 0u) << x;
    std::uint32_t p0 = x >= 4 && x < 8 ? 1 : 0;
    std::uint32_t p1 = x < 8 ? 1 : (x == 15 ? 1 : 0);
    EXPECT_EQ(DibPixel(dib.get(), x, 1), p0 | (p1 << 1)) << x;
  }
  EXPECT_NE(TechInfoText().find("Compressed\r\n"), std::string::npos);
}

TEST_F(IffTest, OnePlaneIsBlackAndWhiteAndNoCmapIsGrey) {
  auto one = Form({{"BMHD", Bmhd(8, 1, 1, 0)}, {"CMAP", Cmap(2)}, {"BODY", {0xA5, 0x00}}});
  ScopedMem a(IffDibFromBytes(one));
  ASSERT_NE(a.get(), 0u);
  EXPECT_EQ(TableColour(a.get(), 0), 0x000000u);
  EXPECT_EQ(TableColour(a.get(), 1), 0xFFFFFFu);
  EXPECT_EQ(DibPixel(a.get(), 0, 0), 1u);
  EXPECT_EQ(DibPixel(a.get(), 1, 0), 0u);

  // BODY before CMAP: no colours are read; a grey ramp stands in.
  auto grey = Form({{"BMHD", Bmhd(8, 1, 2, 0)}, {"BODY", {0xFF, 0, 0xFF, 0}}, {"CMAP", Cmap(4)}});
  ScopedMem b(IffDibFromBytes(grey));
  ASSERT_NE(b.get(), 0u);
  EXPECT_EQ(TableColour(b.get(), 1), 0x555555u);
  EXPECT_EQ(TableColour(b.get(), 3), 0xFFFFFFu);
  EXPECT_EQ(DibPixel(b.get(), 0, 0), 3u);
  EXPECT_EQ(Info(b.get()).biClrImportant, 4u);
}

// 24 planes: planes 0-7 red, 8-15 green, 16-23 blue; the sampled colours replace
// CurrentPalette, lighter colours first.
TEST_F(IffTest, TwentyFourPlanesAndSampledPalette) {
  SetCurrentPalette({{1, 2, 3}});
  // White is first sampled into the table's third entry; the white row after it moves it to
  // the front past the darker colours.
  const int w = 3, h = 3;
  auto colour = [](int x, int y) -> std::uint32_t {  // 0xRRGGBB
    return y == 0 ? 0x10E020u : y == 2 || x == 2 ? 0xFFFFFFu : 0x01807Fu;
  };
  std::vector<std::uint8_t> body;
  for (int y = 0; y < h; ++y) {
    for (int p = 0; p < 24; ++p) {
      std::uint8_t row[2] = {0, 0};
      for (int x = 0; x < w; ++x) {
        std::uint32_t c = colour(x, y);
        std::uint32_t component = p < 8 ? c >> 16 : p < 16 ? (c >> 8) & 0xFF : c & 0xFF;
        if (component & (1u << (p % 8))) row[0] |= std::uint8_t(0x80 >> x);
      }
      body.insert(body.end(), row, row + 2);
    }
  }
  ScopedMem dib(IffDibFromBytes(Form({{"BMHD", Bmhd(w, h, 24, 0)}, {"BODY", body}})));
  ASSERT_NE(dib.get(), 0u);
  EXPECT_EQ(Info(dib.get()).biBitCount, 24);
  EXPECT_EQ(Info(dib.get()).biClrUsed, 0u);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) EXPECT_EQ(DibPixel(dib.get(), x, y), colour(x, y)) << x << "," << y;
  auto entries = CurrentPaletteEntries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].red, 0xFF);  // white, the lightest
  EXPECT_EQ(entries[1].green, 0xE0);
  EXPECT_EQ(entries[2].green, 0x80);

  // One colour everywhere: a palette of one entry.
  std::vector<std::uint8_t> flat(24 * 2, 0xFF);
  ScopedMem one(IffDibFromBytes(Form({{"BMHD", Bmhd(5, 1, 24, 0)}, {"BODY", flat}})));
  ASSERT_NE(one.get(), 0u);
  EXPECT_EQ(CurrentPaletteEntries().size(), 1u);
}

TEST_F(IffTest, MaskPlaneIsSkipped) {
  // 2 planes + mask, width 8, 2 rows: planes 0 and 1 alike, row 0 plane 0xF0, mask 0xFF; row 1 plane 0x0F, mask 0x00.
  auto file = Form({{"BMHD", Bmhd(8, 2, 2, 0, 1)},
                    {"CMAP", Cmap(4)},
                    {"BODY", {0xF0, 0, 0xF0, 0, 0xFF, 0, 0x0F, 0, 0x0F, 0, 0x00, 0}}});
  ScopedMem dib(IffDibFromBytes(file));
  ASSERT_NE(dib.get(), 0u);
  EXPECT_EQ(DibPixel(dib.get(), 0, 0), 3u);
  EXPECT_EQ(DibPixel(dib.get(), 7, 0), 0u);
  EXPECT_EQ(DibPixel(dib.get(), 0, 1), 0u);
  EXPECT_EQ(DibPixel(dib.get(), 7, 1), 3u);
}

TEST_F(IffTest, WideRowsAndShortBody) {
  // 2000 pixels wide (250-byte plane rows); the BODY ends in the middle of row 0's plane 0.
  std::vector<std::uint8_t> body(126, 0xFF);
  PicturePartial = 0;
  ScopedMem dib(IffDibFromBytes(Form({{"BMHD", Bmhd(2000, 3, 3, 0)}, {"CMAP", Cmap(8)}, {"BODY", body}})));
  ASSERT_NE(dib.get(), 0u);
  EXPECT_EQ(PicturePartial, 1);
  EXPECT_NE(TechInfoText().find("IffReadDib: picture ends at row 0 of 3: the file ends\r\n"), std::string::npos);
  PicturePartial = 0;
  EXPECT_EQ(DibPixel(dib.get(), 1007, 0), 1u);
  EXPECT_EQ(DibPixel(dib.get(), 1008, 0), 0u);
  EXPECT_EQ(DibPixel(dib.get(), 1999, 2), 0u);
  // A compressed BODY whose literal run is cut short by the end of the file.
  auto cut = Form({{"BMHD", Bmhd(16, 1, 1, 1)}, {"BODY", {0x05, 0xAA}}});
  ScopedMem c(IffDibFromBytes(cut));
  ASSERT_NE(c.get(), 0u);
  EXPECT_EQ(DibPixel(c.get(), 0, 0), 1u);
  EXPECT_EQ(DibPixel(c.get(), 8, 0), 0u);
}

TEST_F(IffTest, RefusedAndInvalidFiles) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> file;
    const char* log;  // what the pixel pass leaves in the log
  };
  auto body = std::vector<std::uint8_t>(4, 0);
  const Case cases[] = {
      {"no BMHD", Form({{"CMAP", Cmap(2)}, {"BODY", body}}), ""},
      {"other form type", Form({{"BMHD", Bmhd(2, 2, 8, 0)}, {"BODY", body}}, "PBM "), ""},
      {"not a FORM", std::vector<std::uint8_t>(64, 'x'), ""},
      {"9 planes", Form({{"BMHD", Bmhd(2, 2, 9, 0)}, {"BODY", body}}), ""},
      {"0 planes", Form({{"BMHD", Bmhd(2, 2, 0, 0)}, {"BODY", body}}), ""},
      {"zero width", Form({{"BMHD", Bmhd(0, 2, 4, 0)}, {"BODY", body}}), ""},
      {"short BMHD", Form({{"BMHD", std::vector<std::uint8_t>(12, 1)}, {"BODY", body}}), ""},
      {"neither CMAP nor BODY", Form({{"BMHD", Bmhd(2, 2, 4, 0)}, {"ANNO", {1}}}), "Invalid IFF format"},
      {"CMAP but no BODY", Form({{"BMHD", Bmhd(2, 2, 4, 0)}, {"CMAP", Cmap(16)}}),
       "Number of planes = 4\r\nNumber of colors = 16\r\nImage origin: -3, 17\r\nNo compression\r\nInvalid LBM format"},
      {"chunk length past the end", Form({{"BMHD", Bmhd(2, 2, 4, 0)}, {"ANNO", {1, 2}}}), "Invalid IFF format"},
  };
  for (const Case& c : cases) {
    TechInfoClear();
    std::vector<std::uint8_t> file = c.file;
    if (std::string(c.what) == "chunk length past the end") PutU32BE(&file[file.size() - 6], 0x7FFFFFF0);
    EXPECT_EQ(IffDibFromBytes(file), 0u) << c.what;
    EXPECT_EQ(TechInfoText(), c.log) << c.what;
  }
  std::size_t old = MemLimit();
  MemSetLimit(64 << 20);
  EXPECT_EQ(IffDibFromBytes(Form({{"BMHD", Bmhd(65535, 65535, 24, 0)}, {"BODY", body}})), 0u);
  EXPECT_EQ(IffDibFromBytes(Form({{"BMHD", Bmhd(65535, 2000, 8, 0)}, {"BODY", body}})), 0u);
  MemSetLimit(old);
}

// The header pass on an open file stops after the CMAP (or at the BODY when it comes first).
TEST_F(IffTest, FileHeaderPassStopsAfterTheColourMap) {
  const TempDir dir("iffc");
  auto bytes = Form({{"BMHD", Bmhd(8, 2, 1, 0)}, {"CMAP", Cmap(2)}, {"BODY", {1, 0, 2, 0}}});
  const std::string path = dir / "c.iff";
  ASSERT_TRUE(WriteBytes(path, bytes));
  ScopedFile file(FileOpenRead(path));
  ScopedMem header(IffReadInfo(file.get()));
  ASSERT_NE(header.get(), 0u);
  EXPECT_EQ(FileTell(file.get()), 12 + 28 + 8 + 6);
  auto bodyFirst = Form({{"BMHD", Bmhd(8, 2, 1, 0)}, {"BODY", {1, 0, 2, 0}}, {"CMAP", Cmap(2)}});
  ASSERT_TRUE(WriteBytes(path, bodyFirst));
  ScopedFile file2(FileOpenRead(path));
  ScopedMem header2(IffReadInfo(file2.get()));
  ASSERT_NE(header2.get(), 0u);
  EXPECT_EQ(FileTell(file2.get()), 12 + 28);
}

TEST_F(IffTest, WriterLayoutAndRoundTrip) {
  const TempDir temp("iffw");
  const std::string& dir = temp.path();
  for (int entries : {256, 7}) {
    const int w = 100, h = 6;
    auto colours = GreyRamp(entries);
    ScopedMem src(MakeDib(w, h, 8, colours, [&](int x, int y) { return std::uint32_t((x * 3 + y * 11) % entries); }));
    SetCurrentPalette(colours);
    std::string path = dir + "/w.iff";
    ASSERT_EQ(IffWrite(path, src.get(), SF_IFF), 1);
    EXPECT_STREQ(FormatName, "IFF");
    std::vector<std::uint8_t> f;
    ASSERT_TRUE(ReadWholeFile(path, f));
    ASSERT_GT(f.size(), 48u);
    EXPECT_EQ(std::string(f.begin(), f.begin() + 4), "FORM");
    EXPECT_EQ(GetU32BE(&f[4]), f.size() - 8);
    EXPECT_EQ(std::string(f.begin() + 8, f.begin() + 16), "ILBMBMHD");
    EXPECT_EQ(GetU32BE(&f[16]), 20u);
    EXPECT_EQ(GetU16BE(&f[20]), w);
    EXPECT_EQ(GetU16BE(&f[22]), h);
    EXPECT_EQ(f[28], 8);   // planes
    EXPECT_EQ(f[30], 0);   // compression
    EXPECT_EQ(GetU16BE(&f[36]), w);  // page width
    EXPECT_EQ(std::string(f.begin() + 40, f.begin() + 44), "CMAP");
    EXPECT_EQ(GetU32BE(&f[44]), 3u * entries);
    std::size_t body = 48 + 3 * entries + (entries & 1);
    EXPECT_EQ(std::string(f.begin() + body, f.begin() + body + 4), "BODY");
    EXPECT_EQ(GetU32BE(&f[body + 4]), 8u * h * 14);  // 100 pixels: 14-byte plane rows
    EXPECT_EQ(f.size(), body + 8 + 8 * h * 14);

    ScopedMem back(IffReadDib(path));
    ASSERT_NE(back.get(), 0u);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) ASSERT_EQ(DibPixel(back.get(), x, y), DibPixel(src.get(), x, y)) << x << "," << y;
    for (int i = 0; i < entries; ++i) ASSERT_EQ(TableColour(back.get(), i), TableColour(src.get(), i)) << i;
  }
  ScopedMem four(MakeDib(4, 4, 4, GreyRamp(16), [](int x, int) { return std::uint32_t(x); }));
  EXPECT_EQ(IffWrite(dir + "/four.iff", four.get(), SF_IFF), 0);  // only 8-bit images
}

// Real ILBM files compared with ilbmtoppm.
TEST_F(IffTest, CorpusMatchesIlbmtoppm) {
  if (!ToolAvailable("ilbmtoppm")) GTEST_SKIP() << "ilbmtoppm missing";
  const char* files[] = {
      "testcard_indexed2_amiga.iff", "testcard_indexed3_amiga.iff", "testcard_indexed4_amiga.iff",
      "ps_testcard_indexed_amiga.iff", "ps_testcard_gray_amiga.iff",  "ps_testcard_rgb_amiga.iff",
  };
  for (const char* name : files) {
    std::string path = Corpus(std::string("kimageformats/read/iff/") + name);
    RgbImage ref, ours;
    ASSERT_TRUE(DecodeWithNetpbm("ilbmtoppm", path, ref)) << name;
    ScopedMem dib(IffReadDib(path));
    ASSERT_NE(dib.get(), 0u) << name;
    ASSERT_TRUE(DibToRgb(dib.get(), ours));
    EXPECT_EQ(FirstDifference(ours, ref), "") << name;
  }
}

// One-plane files: by our rules their colours are black (0) and white (1) whatever the CMAP
// says; these two files' CMAPs start with white, so ilbmtoppm shows them with black and
// white the other way round. The pixel values must still be the CMAP indices ilbmtoppm used.
TEST_F(IffTest, CorpusOnePlaneFilesKeepTheirIndices) {
  if (!ToolAvailable("ilbmtoppm")) GTEST_SKIP() << "ilbmtoppm missing";
  for (const char* name : {"testcard_indexed1_amiga.iff", "ps_testcard_bitmap_amiga.iff"}) {
    std::string path = Corpus(std::string("kimageformats/read/iff/") + name);
    RgbImage ref;
    ASSERT_TRUE(DecodeWithNetpbm("ilbmtoppm", path, ref)) << name;
    ScopedMem dib(IffReadDib(path));
    ASSERT_NE(dib.get(), 0u) << name;
    EXPECT_EQ(TableColour(dib.get(), 0), 0x000000u);
    EXPECT_EQ(TableColour(dib.get(), 1), 0xFFFFFFu);
    ASSERT_EQ(Info(dib.get()).biWidth, ref.width);
    ASSERT_EQ(Info(dib.get()).biHeight, ref.height);
    int ones = 0;
    for (int y = 0; y < ref.height; ++y) {
      for (int x = 0; x < ref.width; ++x) {
        const std::uint8_t* p = &ref.rgb[3 * (std::size_t(y) * ref.width + x)];
        bool background = p[0] == 255 && p[1] == 255 && p[2] == 255;  // CMAP entry 0 is white
        ASSERT_EQ(DibPixel(dib.get(), x, y), background ? 0u : 1u) << name << " " << x << "," << y;
        ones += !background;
      }
    }
    EXPECT_GT(ones, 0);
  }
}

// Hold-and-modify pictures become 24-bit images. The published PNGs are the reference:
// ilbmtoppm widens 6-bit HAM data differently (d x 4) and differs on the 5-plane file.
TEST_F(IffTest, CorpusHamFilesMatchPublishedPngs) {
  for (const char* name : {"flag_ham6", "ham5", "ham8"}) {
    std::string base = Corpus(std::string("kimageformats/read/iff/") + name);
    RgbImage ref, ours;
    ASSERT_TRUE(DecodeWithPillow(base + ".png", ref)) << name;
    ScopedMem dib(IffReadDib(base + ".iff"));
    ASSERT_NE(dib.get(), 0u) << name;
    EXPECT_EQ(Info(dib.get()).biBitCount, 24);
    ASSERT_TRUE(DibToRgb(dib.get(), ours));
    EXPECT_EQ(FirstDifference(ours, ref), "") << name;
    EXPECT_GT(CurrentPaletteEntries().size(), 1u) << name;  // sampled like other true colour
  }
}

// HAM6 by hand: mode 0 takes a CMAP colour, 1 blue, 2 red, 3 green (4 data bits x 17); the
// row starts from CMAP colour 0. Extra half-brite: colours 32-63 are 0-31 at half level.
TEST_F(IffTest, HoldAndModifyAndHalfBrite) {
  // 6 planes, width 5: values 0x02 (CMAP 2), 0x1F (blue F), 0x25 (red 5), 0x30 (green 0),
  // 0x01 (CMAP 1). Plane p row: bit p of each value, leftmost pixel in the top bit.
  const std::uint8_t values[5] = {0x02, 0x1F, 0x25, 0x30, 0x01};
  std::vector<std::uint8_t> body;
  for (int p = 0; p < 6; ++p) {
    std::uint8_t b = 0;
    for (int x = 0; x < 5; ++x)
      if (values[x] & (1 << p)) b |= std::uint8_t(0x80 >> x);
    body.push_back(b);
    body.push_back(0);
  }
  std::vector<std::uint8_t> cmap = {10, 20, 30, 40, 50, 60, 70, 80, 90};
  auto ham = Form({{"BMHD", Bmhd(5, 1, 6, 0)}, {"CMAP", cmap}, {"CAMG", {0, 0, 0x08, 0}}, {"BODY", body}});
  ScopedMem dib(IffDibFromBytes(ham));
  ASSERT_NE(dib.get(), 0u);
  EXPECT_EQ(Info(dib.get()).biBitCount, 24);
  const std::uint32_t expect[5] = {0x46505A, 0x4650FF, 0x5550FF, 0x5500FF, 0x28323C};
  for (int x = 0; x < 5; ++x) EXPECT_EQ(DibPixel(dib.get(), x, 0), expect[x]) << x;

  auto ehb = Form({{"BMHD", Bmhd(5, 1, 6, 0)}, {"CAMG", {0, 0, 0, 0x80}}, {"CMAP", Cmap(32)}, {"BODY", body}});
  ScopedMem half(IffDibFromBytes(ehb));
  ASSERT_NE(half.get(), 0u);
  EXPECT_EQ(Info(half.get()).biBitCount, 8);
  EXPECT_EQ(TableColour(half.get(), 8 + 32), (TableColour(half.get(), 8) >> 1) & 0x7F7F7Fu);
  EXPECT_EQ(DibPixel(half.get(), 2, 0), 0x25u);
}

// Files we write, read by ilbmtoppm.
TEST_F(IffTest, WrittenFilesReadByIlbmtoppm) {
  if (!ToolAvailable("ilbmtoppm")) GTEST_SKIP() << "ilbmtoppm missing";
  const TempDir temp("iffref");
  const std::string& dir = temp.path();
  for (int w : {1, 100, 1700}) {
    auto colours = GreyRamp(256);
    ScopedMem src(MakeDib(w, 5, 8, colours, [&](int x, int y) { return std::uint32_t((x * 7 + y * 31) % 256); }));
    SetCurrentPalette(colours);
    std::string path = dir + "/r.lbm";
    ASSERT_EQ(IffWrite(path, src.get(), SF_IFF), 1);
    RgbImage ref, ours;
    ASSERT_TRUE(DecodeWithNetpbm("ilbmtoppm", path, ref)) << w;
    ASSERT_TRUE(DibToRgb(src.get(), ours));
    EXPECT_EQ(FirstDifference(ours, ref), "") << w;
  }
}

}  // namespace
