// The BMP reader on the BMP test suite: every valid file against ImageMagick, pixel for
// pixel; layouts this reader does not keep are refused; damaged files never crash.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "formats/bmp/bmp_format.h"
#include "imaging/packed_dib.h"
#include "platform/core/memory.h"
#include "shell/messages.h"
#include "tests/formats/bmp/bmp_rgb.h"
#include "tests/support/reference_tools.h"

namespace {

const std::string kSuite = std::string(KV_CORPUS_DIR) + "/bmpsuite";

enum Expect { kMatch, kRefused };

struct SuiteFile {
  const char* name;
  Expect expect;
};

// Every file of the suite's "good" folder and what this reader does with it.
const SuiteFile kGood[] = {
    {"pal1.bmp", kMatch},          {"pal1bg.bmp", kMatch},       {"pal1wb.bmp", kMatch},
    {"pal4.bmp", kMatch},          {"pal4gs.bmp", kMatch},       {"pal4rle.bmp", kMatch},
    {"pal8-0.bmp", kMatch},        {"pal8.bmp", kMatch},         {"pal8gs.bmp", kMatch},
    {"pal8nonsquare.bmp", kMatch}, {"pal8os2.bmp", kMatch},      {"pal8rle.bmp", kMatch},
    {"pal8w124.bmp", kMatch},      {"pal8w125.bmp", kMatch},     {"pal8w126.bmp", kMatch},
    {"rgb24.bmp", kMatch},         {"rgb24pal.bmp", kMatch},
    // Rows stored top row first (negative height).
    {"pal8topdown.bmp", kMatch},
    // 108- and 124-byte headers.
    {"pal8v4.bmp", kMatch},        {"pal8v5.bmp", kMatch},
    // 16 and 32 bits per pixel, plain or with bit-field masks, held as 24 bits.
    {"rgb16.bmp", kMatch},         {"rgb16-565.bmp", kMatch},    {"rgb16-565pal.bmp", kMatch},
    {"rgb16bfdef.bmp", kMatch},    {"rgb32.bmp", kMatch},        {"rgb32bf.bmp", kMatch},
    {"rgb32bfdef.bmp", kMatch},
};

TEST(BmpSuite, GoodFilesMatchImageMagickOrAreRefused) {
  if (!std::filesystem::exists(kSuite + "/g")) GTEST_SKIP() << "corpus missing";
  if (!ToolAvailable(ImageMagickConvert())) GTEST_SKIP() << "ImageMagick missing";
  std::size_t listed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kSuite + "/g")) {
    if (entry.path().extension() == ".bmp") ++listed;
  }
  ASSERT_EQ(listed, std::size(kGood)) << "a file of the suite is not in the table";
  for (const SuiteFile& f : kGood) {
    SCOPED_TRACE(f.name);
    std::string path = kSuite + "/g/" + f.name;
    ScopedMem dib(BmpReadDib(path));
    if (f.expect == kRefused) {
      EXPECT_EQ(dib.get(), 0u);
      continue;
    }
    ASSERT_TRUE(dib.get());
    RgbImage ours, theirs;
    ASSERT_TRUE(PackedDibToRgb(dib.get(), ours));
    ASSERT_TRUE(DecodeWithImageMagick(path, theirs));
    EXPECT_EQ(FirstDifference(ours, theirs), "");
  }
}

// Unusual but readable files of the "questionable" folder that ImageMagick reads too: a gap
// before the pixels, RLE deltas leaving pixels unset, a 24-bit file with a large colour
// table, an OS/2 core header with a short colour table, a 1-bit table of one entry.
TEST(BmpSuite, QuestionableFilesBothReadersTakeAgree) {
  if (!std::filesystem::exists(kSuite + "/q")) GTEST_SKIP() << "corpus missing";
  if (!ToolAvailable(ImageMagickConvert())) GTEST_SKIP() << "ImageMagick missing";
  for (const char* name : {"pal8offs.bmp", "pal8rletrns.bmp", "pal4rletrns.bmp", "rgb24largepal.bmp",
                           "pal8os2sp.bmp", "pal1p1.bmp"}) {
    SCOPED_TRACE(name);
    std::string path = kSuite + "/q/" + name;
    ScopedMem dib(BmpReadDib(path));
    ASSERT_TRUE(dib.get());
    RgbImage ours, theirs;
    ASSERT_TRUE(PackedDibToRgb(dib.get(), ours));
    ASSERT_TRUE(DecodeWithImageMagick(path, theirs));
    EXPECT_EQ(FirstDifference(ours, theirs), "");
  }
  // The 64-byte OS/2 2.x header is refused.
  EXPECT_EQ(BmpReadDib(kSuite + "/q/pal8os2v2.bmp"), 0u);
}

// The questionable folder's 16- and 32-bit files with alpha, unusual mask positions and
// header sizes: the colour channels as stored, alpha dropped, the same picture as
// ImageMagick's. (Files whose channels are not 5, 6 or 8 bits wide - rgb16-231, rgb16-3103,
// rgb32-111110, rgb32-7187, rgba16-1924, rgba16-4444, rgba32-1010102, rgba32-61754,
// rgba32-81284 - are read with every channel scaled so its largest value is 255, which
// ImageMagick does not do; the reader tests check that rule.)
TEST(BmpSuite, QuestionableMaskedFilesMatchImageMagick) {
  if (!std::filesystem::exists(kSuite + "/q")) GTEST_SKIP() << "corpus missing";
  if (!ToolAvailable(ImageMagickConvert())) GTEST_SKIP() << "ImageMagick missing";
  for (const char* name : {"rgb16faketrns.bmp", "rgb32-xbgr.bmp", "rgb32fakealpha.bmp", "rgb32h52.bmp",
                           "rgba16-5551.bmp", "rgba32-1.bmp", "rgba32-2.bmp", "rgba32h56.bmp", "rgb24lprof.bmp",
                           "rgb24prof.bmp", "rgb24prof2.bmp"}) {
    SCOPED_TRACE(name);
    std::string path = kSuite + "/q/" + name;
    ScopedMem dib(BmpReadDib(path));
    ASSERT_TRUE(dib.get());
    RgbImage ours, theirs;
    ASSERT_TRUE(PackedDibToRgb(dib.get(), ours));
    ASSERT_TRUE(DecodeWithImageMagick(path, theirs));
    EXPECT_EQ(FirstDifference(ours, theirs), "");
  }
}

// Damaged and unusual files: the reader either refuses them or gives a block that is
// consistent with its own header.
TEST(BmpSuite, DamagedFilesNeverBreakTheReader) {
  if (!std::filesystem::exists(kSuite + "/b")) GTEST_SKIP() << "corpus missing";
  TechInfoClear();  // the log of partial pictures is a block of its own
  std::size_t before = MemBlockCount();
  int loaded = 0, refused = 0;
  for (const char* folder : {"/b", "/q"}) {
    for (const auto& entry : std::filesystem::directory_iterator(kSuite + folder)) {
      SCOPED_TRACE(entry.path().string());
      ScopedMem dib(BmpReadDib(entry.path().string()));
      if (!dib.get()) {
        ++refused;
        continue;
      }
      ++loaded;
      BitmapInfoHeader h;
      ASSERT_TRUE(DibInfo(dib.get(), &h));
      auto block = MemLock(dib.get());
      std::uint32_t off = DibBitsOffset(block);
      ASSERT_NE(off, 0u);
      EXPECT_EQ(block.size(), std::size_t(off) + h.biSizeImage);
      EXPECT_GT(h.biWidth, 0);
      EXPECT_GT(h.biHeight, 0);
      if (h.biCompression == 0)
        EXPECT_EQ(h.biSizeImage, DibRowStride(h.biWidth, h.biBitCount) * std::uint64_t(h.biHeight));
      RgbImage rgb;
      PackedDibToRgb(dib.get(), rgb);  // decoding a damaged stream must stay in bounds too
    }
  }
  EXPECT_GT(loaded, 0);
  EXPECT_GT(refused, 0);
  TechInfoClear();
  EXPECT_EQ(MemBlockCount(), before);
}

TEST(BmpSuite, ShortFileKeepsWhatItHasAndZerosTheRest) {
  std::string path = kSuite + "/b/shortfile.bmp";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "corpus missing";
  ScopedMem dib(BmpReadDib(path));
  ASSERT_TRUE(dib.get());
  std::vector<std::uint8_t> file;
  ASSERT_TRUE(ReadWholeFile(path, file));
  auto block = MemLock(dib.get());
  std::uint32_t off = DibBitsOffset(block);
  std::uint32_t fileOff = file[10] | (file[11] << 8) | (file[12] << 16) | (std::uint32_t(file[13]) << 24);
  std::size_t have = file.size() - fileOff;
  ASSERT_LT(have, block.size() - off);
  EXPECT_TRUE(std::equal(file.begin() + fileOff, file.end(), block.begin() + off));
  EXPECT_TRUE(std::all_of(block.begin() + off + long(have), block.end(), [](std::uint8_t b) { return b == 0; }));
}

}  // namespace
