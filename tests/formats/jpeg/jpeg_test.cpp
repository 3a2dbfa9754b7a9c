// The JPEG reader (libjpeg-turbo behind formats/jpeg) against djpeg: the corpus files,
// progressive, arithmetic-coded and grey files made by cjpeg, files cut short, and a header
// that claims more pixels than memory allows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "formats/jpeg/jpeg_format.h"
#include "formats/partial_picture.h"
#include "imaging/packed_dib.h"
#include "platform/core/drawing.h"
#include "platform/core/memory.h"
#include "shell/image_state.h"
#include "shell/messages.h"
#include "tests/support/reference_tools.h"

namespace {

const std::string kCorpus = KV_CORPUS_DIR;
const std::string kTestImages = kCorpus + "/libjpeg-turbo/testimages";

bool DecodeWithDjpeg(const std::string& path, const std::string& dir, RgbImage& out) {
  const std::string pnm = dir + "/ref.pnm";
  return RunCommand("djpeg -pnm " + ShellQuote(path) + " > " + ShellQuote(pnm) + " 2>/dev/null") && ReadPnm(pnm, out);
}

MemHandle LoadJpeg(const std::string& path) {
  ScopedFile f(FileOpenRead(path));
  ScopedMem header(JpegReadInfo(f.get()));
  if (!header.get()) return 0;
  return JpegReadDib(path);
}

class JpegTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ToolAvailable("djpeg") || !ToolAvailable("cjpeg")) GTEST_SKIP() << "libjpeg-turbo-progs missing";
    if (!std::filesystem::exists(kTestImages)) GTEST_SKIP() << "corpus missing";
    dir_ = MakeTempDir("jpeg");
    TechInfoClear();
    PicturePartial = 0;
  }
  void TearDown() override {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
    DeleteLogPalette(CurrentPalette);
    CurrentPalette = 0;
    TechInfoClear();
    PicturePartial = 0;
  }
  // Our picture and djpeg's, which must be the same.
  void ExpectSameAsDjpeg(const std::string& path, int bits) {
    SCOPED_TRACE(path);
    RgbImage ref, ours;
    ASSERT_TRUE(DecodeWithDjpeg(path, dir_, ref));
    ScopedMem dib(LoadJpeg(path));
    ASSERT_NE(dib.get(), 0u) << TechInfoText();
    BitmapInfoHeader h;
    ASSERT_TRUE(DibInfo(dib.get(), &h));
    EXPECT_EQ(h.biBitCount, bits);
    EXPECT_EQ(std::string(FormatName), "JPEG");
    ASSERT_TRUE(DibToRgb(dib.get(), ours));
    EXPECT_EQ(FirstDifference(ours, ref), "");
    EXPECT_EQ(PicturePartial, 0);
  }
  std::string dir_;
};

TEST_F(JpegTest, CorpusFilesMatchDjpeg) {
  for (const char* file : {"libjpeg-turbo/testimages/testorig.jpg", "libjpeg-turbo/testimages/testimgari.jpg",
                           "libjpeg-turbo/testimages/testimgint.jpg", "bmpsuite/data/image.jpg", "bmpsuite/html/rgb24.jpg"})
    ExpectSameAsDjpeg(kCorpus + "/" + file, 24);
  // 12-bit samples: neither this build of the library nor djpeg reads them.
  RgbImage ref;
  EXPECT_FALSE(DecodeWithDjpeg(kTestImages + "/monkey12.jpg", dir_, ref));
  EXPECT_EQ(LoadJpeg(kTestImages + "/monkey12.jpg"), 0u);
  EXPECT_NE(TechInfoText().find("libjpeg: Unsupported JPEG data precision 12"), std::string::npos) << TechInfoText();
}

TEST_F(JpegTest, EncodingsFromCjpegMatchDjpeg) {
  struct Case {
    const char* options;
    int bits;
  };
  const Case cases[] = {{"-progressive", 24}, {"-arithmetic", 24}, {"-grayscale", 8}, {"-grayscale -progressive", 8},
                        {"-sample 1x1", 24},  {"-sample 2x1 -restart 1", 24}, {"-rgb", 24}, {"-quality 5", 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const std::string path = dir_ + "/c.jpg";
    ASSERT_TRUE(RunCommand(std::string("cjpeg ") + c.options + " " + ShellQuote(kTestImages + "/testorig.ppm") + " > " +
                           ShellQuote(path)));
    ExpectSameAsDjpeg(path, c.bits);
  }
}

// CMYK (Adobe's inverted inks) as ImageMagick writes and reads it: the same colours, give or
// take the rounding of the two conversions.
TEST_F(JpegTest, CmykFilesMatchImageMagick) {
  if (!ToolAvailable(ImageMagickConvert())) GTEST_SKIP() << "ImageMagick missing";
  const std::string path = dir_ + "/cmyk.jpg";
  ASSERT_TRUE(RunCommand(ShellQuote(ImageMagickConvert()) + " " + ShellQuote(kTestImages + "/testorig.ppm") +
                         " -colorspace CMYK " + ShellQuote(path)));
  RgbImage ref, ours;
  ASSERT_TRUE(DecodeWithImageMagick(path, ref));
  ScopedMem dib(LoadJpeg(path));
  ASSERT_NE(dib.get(), 0u) << TechInfoText();
  ASSERT_TRUE(DibToRgb(dib.get(), ours));
  ASSERT_EQ(ours.rgb.size(), ref.rgb.size());
  int most = 0;
  for (std::size_t i = 0; i < ours.rgb.size(); ++i) most = std::max(most, std::abs(int(ours.rgb[i]) - int(ref.rgb[i])));
  EXPECT_LE(most, 1);
}

// A file cut short keeps the rows libjpeg decoded and is a partial picture; a header only is
// no picture at all.
TEST_F(JpegTest, TruncatedFilesArePartialPictures) {
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(ReadWholeFile(kTestImages + "/testorig.jpg", bytes));
  bytes.resize(bytes.size() / 2);
  const std::string cut = dir_ + "/cut.jpg";
  ASSERT_TRUE(WriteWholeFile(cut, bytes));
  ScopedMem dib(LoadJpeg(cut));
  ASSERT_NE(dib.get(), 0u);
  EXPECT_EQ(PicturePartial, 1);
  EXPECT_NE(TechInfoText().find("JpegReadDib: picture ends at row "), std::string::npos) << TechInfoText();

  EXPECT_EQ(LoadJpeg(kTestImages + "/testorig.ppm"), 0u);  // not a JPEG
  bytes.resize(100);
  ASSERT_TRUE(WriteWholeFile(cut, bytes));
  EXPECT_EQ(LoadJpeg(cut), 0u);
}

// A frame header claiming 60000 x 60000 pixels: refused before libjpeg allocates for it.
TEST_F(JpegTest, OversizedHeaderIsRefused) {
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(ReadWholeFile(kTestImages + "/testorig.jpg", bytes));
  bool patched = false;
  for (std::size_t i = 0; i + 9 < bytes.size() && !patched; ++i) {
    if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {  // start of frame: length, precision, height, width
      bytes[i + 5] = 0xEA;
      bytes[i + 6] = 0x60;
      bytes[i + 7] = 0xEA;
      bytes[i + 8] = 0x60;
      patched = true;
    }
  }
  ASSERT_TRUE(patched);
  const std::string big = dir_ + "/big.jpg";
  ASSERT_TRUE(WriteWholeFile(big, bytes));
  std::size_t old = MemLimit();
  MemSetLimit(256u << 20);
  std::size_t blocks = MemBlockCount();
  EXPECT_EQ(LoadJpeg(big), 0u);
  EXPECT_NE(TechInfoText().find("libjpeg: the picture is too large to hold"), std::string::npos);
  TechInfoClear();  // the log is a block of its own
  EXPECT_EQ(MemBlockCount(), blocks);
  MemSetLimit(old);
}

}  // namespace
