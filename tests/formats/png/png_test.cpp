// The PNG reader and writer (libpng behind formats/png): the PNG suite against netpbm's
// pngtopnm, damaged and oversized files, and files we write read back by the reference tools.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>

#include "formats/format_contract.h"
#include "formats/partial_picture.h"
#include "formats/png/png_format.h"
#include "imaging/packed_dib.h"
#include "platform/core/byte_order.h"
#include "platform/core/drawing.h"
#include "platform/core/memory.h"
#include "shell/image_state.h"
#include "shell/messages.h"
#include "tests/formats/format_fixtures.h"
#include "tests/support/reference_tools.h"

namespace {

const std::string kSuite = std::string(KV_CORPUS_DIR) + "/pngsuite/png";

bool DecodeWithPngToPnm(const std::string& path, const std::string& dir, RgbImage& out) {
  const std::string pnm = dir + "/ref.pnm";
  return RunCommand("pngtopnm " + ShellQuote(path) + " > " + ShellQuote(pnm) + " 2>/dev/null") && ReadPnm(pnm, out);
}

// Both passes, as the load pipeline runs them.
MemHandle LoadPng(const std::string& path) {
  ScopedFile f(FileOpenRead(path));
  ScopedMem header(PngReadInfo(f.get()));
  if (!header.get()) return 0;
  return PngReadDib(path);
}

void PutChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
  std::uint8_t length[4];
  PutU32BE(length, std::uint32_t(data.size()));
  out.insert(out.end(), length, length + 4);
  std::vector<std::uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  std::uint8_t crc[4];
  PutU32BE(crc, std::uint32_t(crc32(0, body.data(), uInt(body.size()))));
  out.insert(out.end(), crc, crc + 4);
}

// A PNG whose header claims width x height 8-bit RGB pixels, with one short IDAT.
std::vector<std::uint8_t> TinyPngClaiming(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> ihdr(13, 0);
  PutU32BE(ihdr.data(), width);
  PutU32BE(ihdr.data() + 4, height);
  ihdr[8] = 8;  // bits
  ihdr[9] = 2;  // RGB
  PutChunk(out, "IHDR", ihdr);
  std::vector<std::uint8_t> raw(64, 0), packed(128);
  uLongf size = packed.size();
  compress(packed.data(), &size, raw.data(), raw.size());
  packed.resize(size);
  PutChunk(out, "IDAT", packed);
  PutChunk(out, "IEND", {});
  return out;
}

class PngTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempDir("png");
    TechInfoClear();
    PicturePartial = 0;
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    DeleteLogPalette(CurrentPalette);
    CurrentPalette = 0;
    TechInfoClear();
    PicturePartial = 0;
  }
  std::string dir_;
};

// Every file of the suite that pngtopnm reads: the same picture (colour channels as stored,
// no gamma, transparency dropped). The suite's damaged files (names starting with x) are
// refused by both.
TEST_F(PngTest, SuiteMatchesPngToPnm) {
  if (!std::filesystem::exists(kSuite)) GTEST_SKIP() << "corpus missing";
  if (!ToolAvailable("pngtopnm")) GTEST_SKIP() << "netpbm missing";
  int compared = 0, refused = 0;
  std::string report;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(kSuite))
    if (entry.path().extension() == ".png") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    const std::string path = file.string();
    RgbImage ref, ours;
    const bool theirs = DecodeWithPngToPnm(path, dir_, ref);
    PicturePartial = 0;
    ScopedMem dib(LoadPng(path));
    if (!theirs) {
      // What we show of a damaged file is a partial picture (here: a bad checksum found
      // after the rows were decoded).
      if (dib.get() && !PicturePartial) report += path + ": read whole, though pngtopnm refuses it\n";
      ++refused;
      continue;
    }
    if (!dib.get()) {
      report += path + ": not read\n" + TechInfoText();
      continue;
    }
    ASSERT_TRUE(DibToRgb(dib.get(), ours));
    if (!(ours == ref)) report += path + ": " + FirstDifference(ours, ref) + "\n";
    ++compared;
  }
  EXPECT_EQ(report, "");
  EXPECT_GT(compared, 150);
  EXPECT_GT(refused, 5);
}

TEST_F(PngTest, LayoutsBecomeEightOrTwentyFourBitImages) {
  if (!std::filesystem::exists(kSuite)) GTEST_SKIP() << "corpus missing";
  struct Case {
    const char* file;
    int bits;
    std::uint32_t colours;
  };
  const Case cases[] = {
      {"basn0g01.png", 8, 256}, {"basn0g16.png", 8, 256}, {"basn3p01.png", 1, 2},  {"basn3p02.png", 8, 256},
      {"basn3p04.png", 4, 16},  {"basn3p08.png", 8, 256}, {"basn2c16.png", 24, 0}, {"basn6a08.png", 24, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ScopedMem dib(LoadPng(kSuite + "/" + c.file));
    ASSERT_NE(dib.get(), 0u);
    BitmapInfoHeader h;
    ASSERT_TRUE(DibInfo(dib.get(), &h));
    EXPECT_EQ(h.biBitCount, c.bits);
    EXPECT_EQ(h.biClrUsed, c.colours);
    EXPECT_EQ(std::string(FormatName), "PNG");
  }
}

// A file cut short gives the rows decoded so far and says where it ends (a file with no row
// left is refused); a file whose sides
// would need more memory than the limit is refused before anything is allocated for it.
TEST_F(PngTest, TruncatedAndOversizedFiles) {
  if (!std::filesystem::exists(kSuite)) GTEST_SKIP() << "corpus missing";
  // A picture of noise, so that its data spans many chunks.
  std::uint32_t seed = 1;
  ScopedMem noise(fixtures::MakeDib(300, 200, 24, {}, [&](int, int) { return seed = seed * 1103515245u + 12345u; }));
  const std::string whole = dir_ + "/noise.png";
  ASSERT_EQ(PngWrite(whole, noise.get(), SF_PNG), 1);
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(ReadWholeFile(whole, bytes));
  bytes.resize(bytes.size() * 2 / 3);
  const std::string cut = dir_ + "/cut.png";
  ASSERT_TRUE(WriteWholeFile(cut, bytes));
  ScopedMem dib(LoadPng(cut));
  ASSERT_NE(dib.get(), 0u);
  EXPECT_EQ(PicturePartial, 1);
  EXPECT_NE(TechInfoText().find("PngReadDib: picture ends at row "), std::string::npos) << TechInfoText();
  // The rows before that are the picture's.
  RgbImage a, b;
  ASSERT_TRUE(DibToRgb(noise.get(), a));
  ASSERT_TRUE(DibToRgb(dib.get(), b));
  EXPECT_TRUE(std::equal(a.rgb.begin(), a.rgb.begin() + 300 * 3 * 50, b.rgb.begin()));
  // The header alone is no picture.
  bytes.resize(60);
  ASSERT_TRUE(WriteWholeFile(cut, bytes));
  EXPECT_EQ(LoadPng(cut), 0u);

  // 60000 x 60000 pixels of 8-bit RGB in a few dozen bytes.
  const std::string big = dir_ + "/big.png";
  ASSERT_TRUE(WriteWholeFile(big, TinyPngClaiming(60000, 60000)));
  std::size_t old = MemLimit();
  MemSetLimit(256u << 20);
  TechInfoClear();
  std::size_t blocks = MemBlockCount();
  EXPECT_EQ(LoadPng(big), 0u);
  TechInfoClear();  // the log is a block of its own
  EXPECT_EQ(MemBlockCount(), blocks);
  MemSetLimit(old);
}

// Pictures we write read back through pngtopnm as they were: palette images at 1, 4 and 8
// bits with their colours, 24-bit images exactly.
TEST_F(PngTest, WrittenFilesReadBackByPngToPnm) {
  if (!ToolAvailable("pngtopnm")) GTEST_SKIP() << "netpbm missing";
  struct Case {
    int bits;
    int colours;
  };
  for (const Case c : {Case{1, 2}, Case{4, 16}, Case{8, 256}, Case{24, 0}}) {
    SCOPED_TRACE(c.bits);
    std::vector<fixtures::Rgb> palette;
    for (int i = 0; i < c.colours; ++i)
      palette.push_back(fixtures::Rgb{std::uint8_t(i * 7), std::uint8_t(255 - i), std::uint8_t(i * 13)});
    ScopedMem dib(fixtures::MakeDib(37, 11, c.bits, palette, [&](int x, int y) {
      return c.bits == 24 ? std::uint32_t(x * 0x030507 + y * 0x110000) : std::uint32_t((x + 3 * y) % c.colours);
    }));
    fixtures::SetCurrentPalette(palette);
    const std::string path = dir_ + "/w.png";
    ASSERT_EQ(PngWrite(path, dib.get(), SF_PNG), 1);
    EXPECT_EQ(std::string(FormatName), "PNG");
    RgbImage theirs, ours;
    ASSERT_TRUE(DecodeWithPngToPnm(path, dir_, theirs));
    ASSERT_TRUE(DibToRgb(dib.get(), ours));
    EXPECT_EQ(FirstDifference(ours, theirs), "");
    // And our own reader gives the same picture back.
    ScopedMem back(LoadPng(path));
    ASSERT_NE(back.get(), 0u);
    RgbImage again;
    ASSERT_TRUE(DibToRgb(back.get(), again));
    EXPECT_EQ(FirstDifference(again, ours), "");
  }
}

}  // namespace
