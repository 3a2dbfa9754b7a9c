// The BMP writer and the block transfers: file layout, round trips, failures, progress.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "formats/bmp/bmp_format.h"
#include "formats/bmp/huge_transfer.h"
#include "imaging/packed_dib.h"
#include "platform/core/byte_order.h"
#include "platform/core/memory.h"
#include "shell/image_state.h"
#include "shell/messages.h"
#include "tests/formats/bmp/bmp_fixtures.h"
#include "tests/support/reference_tools.h"

namespace {

// A PackedDib of the given shape; pixel bytes follow a simple pattern (or the given stream).
MemHandle MakeDib(int width, int height, int bits, std::uint32_t compression = 0,
                  std::vector<std::uint8_t> stream = {}) {
  // Entry count for the colour table: 1 bit gives 2, 4 bits 16, 8 bits 256; deeper pixels get no
  // table, so biClrUsed is 0 for 24 bits.
  std::uint32_t colors = bits <= 8 ? (1u << bits) : 0;
  std::uint64_t stride = DibRowStride(width, bits);
  // A compressed block stores exactly the given stream, while an uncompressed one fills stride ×
  // height bytes.
  std::uint32_t size = compression ? std::uint32_t(stream.size()) : std::uint32_t(stride * std::uint64_t(height));
  // The block holds the 40-byte info header, then 4 bytes per table entry, then the pixel bytes.
  MemHandle dib = MemAlloc(40 + colors * 4 + size);
  auto b = MemLock(dib);
  BitmapInfoHeader h;
  h.biWidth = width;
  h.biHeight = height;
  h.biBitCount = std::uint16_t(bits);
  h.biCompression = compression;
  h.biSizeImage = size;
  h.biClrUsed = colors;
  WriteInfoHeader(b, h);
  std::vector<std::uint8_t> pal = TestPalette(int(colors));
  std::copy(pal.begin(), pal.end(), b.begin() + 40);
  std::uint8_t* px = b.data() + 40 + colors * 4;
  if (compression) {
    std::copy(stream.begin(), stream.end(), px);
  } else {
    // The pattern changes from byte to byte, so a shifted, dropped or reordered byte shows up when
    // blocks are compared.
    for (std::uint32_t i = 0; i < size; ++i) px[i] = std::uint8_t(i * 7 + i / 13);
  }
  return dib;
}

// Each test gets a fresh temporary directory that is removed afterwards, so files left by one test
// cannot satisfy another.
class BmpWriter : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = MakeTempDir("bmpwrite"); }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir_;
};

TEST_F(BmpWriter, FileHeaderPrecedesTheWholeBlock) {
  ScopedMem dib(MakeDib(100, 100, 4));
  std::string path = dir_ + "/four.bmp";
  ASSERT_EQ(BmpWrite(path, dib.get()), 1);
  EXPECT_STREQ(FormatName, "BMP");
  std::vector<std::uint8_t> file;
  ASSERT_TRUE(ReadWholeFile(path, file));
  auto block = MemLock(dib.get());
  ASSERT_EQ(file.size(), block.size() + 14);
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(file[1], 'M');
  // Offset 2 holds the whole file length, offset 6 must be zero, and offset 10 gives where the
  // pixel bytes start.
  EXPECT_EQ(GetU32LE(&file[2]), file.size());
  EXPECT_EQ(GetU32LE(&file[6]), 0u);
  EXPECT_EQ(GetU32LE(&file[10]), 118u);  // 14 + 40 + 16 x 4
  // The block is written unchanged right after the 14-byte file header.
  EXPECT_TRUE(std::equal(block.begin(), block.end(), file.begin() + 14));
}

TEST_F(BmpWriter, WhatIsWrittenReadsBackUnchanged) {
  const std::vector<std::uint8_t> rle8 = {4, 7, 0, 0, 0, 4, 1, 2, 3, 1, 0, 1};
  const std::vector<std::uint8_t> rle4 = {4, 0x12, 0, 0, 0, 4, 0x34, 0x56, 0, 1};
  struct Case { int width, height, bits; std::uint32_t compression; std::vector<std::uint8_t> stream;
                const char* written; const char* read; };
  // Compression 1 and 2 stand for RLE 8 and RLE 4 here. After a read, FormatName is the written
  // name with a leading space.
  const Case cases[] = {
      {33, 5, 1, 0, {}, "BMP", " BMP"},
      {7, 3, 4, 0, {}, "BMP", " BMP"},
      {5, 4, 8, 0, {}, "BMP", " BMP"},
      {300, 200, 24, 0, {}, "BMP", " BMP"},  // more than one 32 KB piece
      {4, 2, 8, 1, rle8, "RLE8", " RLE8"},
      {4, 2, 4, 2, rle4, "RLE4", " RLE4"},
  };
  for (const Case& c : cases) {
    // The label joins the written name and the depth, such as "BMP24", so a failure names its
    // case.
    SCOPED_TRACE(c.written + std::to_string(c.bits));
    ScopedMem dib(MakeDib(c.width, c.height, c.bits, c.compression, c.stream));
    // Every case reuses one path, and each write replaces the file from the case before.
    std::string path = dir_ + "/rt.bmp";
    ASSERT_EQ(BmpWrite(path, dib.get()), 1);
    EXPECT_STREQ(FormatName, c.written);
    ScopedMem back(BmpReadDib(path));
    ASSERT_TRUE(back.get());
    EXPECT_STREQ(FormatName, c.read);
    auto a = MemLock(dib.get());
    auto b = MemLock(back.get());
    ASSERT_EQ(a.size(), b.size());
    // The header, table and pixels must all come back byte for byte.
    EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin()));
  }
}

TEST_F(BmpWriter, ImageMagickReadsWhatWeWrite) {
  // Without the tool the test is skipped, not failed.
  if (!ToolAvailable(ImageMagickConvert())) GTEST_SKIP() << "ImageMagick missing";
  for (int bits : {1, 4, 8, 24}) {
    SCOPED_TRACE(bits);
    ScopedMem dib(MakeDib(37, 11, bits));
    std::string path = dir_ + "/im.bmp";
    ASSERT_EQ(BmpWrite(path, dib.get()), 1);
    RgbImage ours, theirs;
    ASSERT_TRUE(DibToRgb(dib.get(), ours));
    ASSERT_TRUE(DecodeWithImageMagick(path, theirs));
    // An empty result means no pixel differs.
    EXPECT_EQ(FirstDifference(ours, theirs), "");
  }
}

TEST_F(BmpWriter, BlockTooShortForItsTableIsNotWritten) {
  // A block too short for its own colour table is not written, and no file is made.
  ScopedMem broken(MemAlloc(40 + 100));
  BitmapInfoHeader h;
  h.biWidth = 8;
  h.biHeight = 8;
  h.biBitCount = 8;
  WriteInfoHeader(MemLock(broken.get()), h);
  EXPECT_EQ(BmpWrite(dir_ + "/broken.bmp", broken.get()), 0);
  // A refused block must leave no partial file behind.
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/broken.bmp"));
}

// Records what the STATUS meter is given.
std::vector<std::pair<int, int>> gMeter;
// Only handle 77 counts as an open box, so every meter update from the transfers lands in gMeter.
const MessagePresenter kMeterPresenter = [] {
  MessagePresenter p;
  p.openStatus = [](WindowHandle) -> WindowHandle { return 77; };
  p.statusExists = [](WindowHandle box) { return box == 77; };
  p.statusSetMeter = [](WindowHandle, std::uint16_t done, std::uint16_t total) { gMeter.push_back({done, total}); };
  return p;
}();

TEST_F(BmpWriter, BlockTransfersReportProgressAndShortReads) {
  // The previous presenter is kept so it can be restored at the end and other tests are
  // unaffected.
  const MessagePresenter* old = SetMessagePresenter(&kMeterPresenter);
  OpenStatusBox(1);
  // 100000 bytes is three full 32768-byte pieces (98304 bytes) plus a remainder of 1696.
  std::vector<std::uint8_t> data(100000);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = std::uint8_t(i * 31 + i / 300);
  std::string path = dir_ + "/huge.bin";

  gMeter.clear();
  {
    ScopedFile f(FileCreate(path));
    EXPECT_EQ(WriteHuge(f.get(), data.data(), std::uint32_t(data.size())), data.size());
  }
  EXPECT_EQ(gMeter.size(), 3u);  // after each of the three full 32 KB pieces

  gMeter.clear();
  std::vector<std::uint8_t> back(data.size());
  {
    ScopedFile f(FileOpenRead(path));
    EXPECT_EQ(ReadHuge(f.get(), back.data(), std::uint32_t(back.size())), back.size());
  }
  EXPECT_EQ(back, data);
  ASSERT_EQ(gMeter.size(), 4u);  // three pieces and the remainder
  // The done count must rise with each update, and the last update must show done equal to total.
  for (std::size_t i = 1; i < gMeter.size(); ++i) EXPECT_GT(gMeter[i].first, gMeter[i - 1].first);
  EXPECT_EQ(gMeter.back().first, gMeter.back().second);

  // Asking for more than the file holds: 0, with what the file had already in place.
  std::vector<std::uint8_t> more(data.size() + 5000, 0xAB);
  {
    ScopedFile f(FileOpenRead(path));
    // The request is 105000 bytes, 5000 more than the file holds, so the whole read reports 0.
    EXPECT_EQ(ReadHuge(f.get(), more.data(), std::uint32_t(more.size())), 0u);
  }
  // The three full pieces are already copied into the buffer before the short remainder is found.
  EXPECT_TRUE(std::equal(data.begin(), data.begin() + 3 * 32768, more.begin()));
  CloseStatusBox();
  SetMessagePresenter(old);
}

}  // namespace
