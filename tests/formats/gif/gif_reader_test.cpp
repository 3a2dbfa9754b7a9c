// The GIF reader on small files made for each case: canvas layout, colours, overlays,
// interlacing, extensions, the log lines, and damaged data.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "formats/gif/gif_frames.h"
#include "formats/gif/gif_reader.h"
#include "imaging/packed_dib.h"
#include "platform/core/drawing.h"
#include "platform/core/file_io.h"
#include "platform/core/memory.h"
#include "shell/image_state.h"
#include "shell/messages.h"
#include "tests/formats/gif/gif_fixture.h"
#include "tests/support/dib_pixels.h"
#include "tests/support/reference_tools.h"
#include "tests/support/temp_dir.h"

namespace {

// Four RGB triples, in order black, red, green and blue, used as a four-entry global table; the
// first test checks that entry 1 comes out red.
const std::vector<std::uint8_t> kFour = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};

// Colour i is (i*7, 255-i, i*3), so Colors(4) entry 2 is (14, 253, 6). Green falls by one per
// entry, so any two entries differ for n up to 256 and nearest-colour matching cannot merge them.
std::vector<std::uint8_t> Colors(int n) {
  std::vector<std::uint8_t> c;
  for (int i = 0; i < n; ++i) {
    c.push_back(std::uint8_t(i * 7));
    c.push_back(std::uint8_t(255 - i));
    c.push_back(std::uint8_t(i * 3));
  }
  return c;
}

// Each test starts and ends with the shared image state cleared. StatusContinue is set back to 1
// because the cancel test sets it to 0, and the reader would otherwise stop every later decode.
class GifReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearImage();
    StatusContinue = 1;
  }
  void TearDown() override {
    MemFree(dib_);
    dib_ = 0;
    ClearImage();
    StatusContinue = 1;
  }
  // Decodes the bytes; the log is kept in log_.
  MemHandle Decode(const std::vector<std::uint8_t>& bytes) {
    // The previous result is freed and the shared state cleared first, so a test may call Decode
    // several times in a loop without leaking blocks or keeping an old frame list.
    MemFree(dib_);
    ClearImage();
    dib_ = GifReadDibBytes(0, bytes, "test.gif");
    // The log is copied right after decoding, so later reads of shared state cannot change what
    // LogHas and LogPos see.
    log_ = TechInfoText();
    return dib_;
  }
  // Pixel index at (x, y), y counted from the top.
  int Pixel(int x, int y) { return int(DibPixel(dib_, x, y)); }
  bool LogHas(const std::string& line) const { return log_.find(line) != std::string::npos; }
  // Returns npos when the line is absent; the order check below relies on this to tell a missing
  // line from a misplaced one.
  std::size_t LogPos(const std::string& line) const { return log_.find(line); }

  MemHandle dib_ = 0;
  std::string log_;
};

TEST_F(GifReaderTest, SingleImageCanvasAndLogOrder) {
  // Eighteen pixels cycling 0..3 use all four table entries.
  std::vector<std::uint8_t> px(6 * 3);
  for (std::size_t i = 0; i < px.size(); ++i) px[i] = std::uint8_t(i % 4);
  // A minimum code size of 2 matches the four-colour table.
  auto bytes = GifFixture("GIF87a", 6, 3, kFour).Image(0, 0, 6, 3, px, 2).Trailer().Bytes();
  ASSERT_NE(Decode(bytes), 0u);
  BitmapInfoHeader h;
  ASSERT_TRUE(DibInfo(dib_, &h));
  EXPECT_EQ(h.biWidth, 6);
  EXPECT_EQ(h.biHeight, 3);
  // A 2-bit source is stored on a 4-bit canvas. biSizeImage is 12 because a row of 6 pixels at 4
  // bits takes 3 bytes, padded to 4, and there are 3 rows.
  EXPECT_EQ(h.biBitCount, 4);
  EXPECT_EQ(h.biClrUsed, 4u);
  EXPECT_EQ(h.biSizeImage, 12u);
  EXPECT_STREQ(FormatName, "GIF87a");
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(Pixel(x, y), px[std::size_t(y * 6 + x)]) << x << "," << y;
  // The colour table starts after the 40-byte info header. Each entry is blue, green, red and a
  // fourth byte, so entry 1 (red) has blue at offset 4 and red at offset 6.
  auto table = MemLock(dib_).data() + 40;
  EXPECT_EQ(table[4], 0);    // entry 1 is red: blue, green, red, 1
  EXPECT_EQ(table[6], 255);
  // The fourth byte of every entry is 1, not 0.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(table[i * 4 + 3], 1);
  // A file with a single image builds no frame list.
  EXPECT_EQ(GifFrameList, 0u);

  const char* order[] = {"Number of colors = 4\r\n", "Global Color Table: 4 colors\r\n",
                         "Image data:left = 0, top = 0, width = 6, height = 3\r\n",
                         "Image bitcount: 4, Bits per pixel: 2\r\n", "Non-interlaced file\r\n"};
  // Each line must be found at or after the position of the previous one, so the lines appear in
  // the listed order.
  std::size_t last = 0;
  for (const char* line : order) {
    std::size_t at = LogPos(line);
    ASSERT_NE(at, std::string::npos) << line << "\n" << log_;
    EXPECT_GE(at, last) << line;
    last = at;
  }
}

TEST_F(GifReaderTest, CanvasDepthFollowsColourCount) {
  // Two colours give a 1-bit canvas, 8 and 16 give 4 bits, and 32 or more give 8 bits; no case
  // yields a 2-bit canvas. biClrUsed keeps the exact count.
  struct Case { int colors; int bits; } cases[] = {{2, 1}, {8, 4}, {16, 4}, {32, 8}, {256, 8}};
  for (const auto& c : cases) {
    auto bytes = GifFixture("GIF89a", 3, 2, Colors(c.colors)).Image(0, 0, 3, 2, {0, 1, 1, 0, 1, 0}, 2)
                     .Trailer().Bytes();
    ASSERT_NE(Decode(bytes), 0u) << c.colors;
    BitmapInfoHeader h;
    DibInfo(dib_, &h);
    EXPECT_EQ(h.biBitCount, c.bits) << c.colors;
    EXPECT_EQ(int(h.biClrUsed), c.colors);
    EXPECT_EQ(Pixel(1, 0), 1);
    EXPECT_EQ(Pixel(2, 1), 0);
  }
}

TEST_F(GifReaderTest, NoColourTableGivesBlackAndWhite) {
  // With no colour table, pixel index 1 still reads back as 1.
  auto bytes = GifFixture("GIF89a", 2, 1).Image(0, 0, 2, 1, {1, 0}, 2).Trailer().Bytes();
  ASSERT_NE(Decode(bytes), 0u);
  auto b = MemLock(dib_);
  // The table is black then white, each with the fourth byte set to 1.
  const std::uint8_t expect[8] = {0, 0, 0, 1, 255, 255, 255, 1};
  EXPECT_EQ(std::memcmp(b.data() + 40, expect, 8), 0);
  EXPECT_TRUE(LogHas("No Global Color Table\r\n"));
  EXPECT_EQ(Pixel(0, 0), 1);
}

// A small image at an odd column keeps the background around it at every depth.
TEST_F(GifReaderTest, SmallImageAtOddColumnKeepsBackground) {
  for (int colors : {2, 16, 256}) {
    // The last index is the background, so pixels outside the image differ from the image's 0s.
    int bg = colors - 1;
    std::vector<std::uint8_t> px = {0, 0, 0, 0, 0, 0};
    // The image starts at column 3. On the 1-bit canvas that is bit 3 of the first byte, and on
    // the 4-bit canvas it is the low nibble of byte 1, so neighbouring pixels in the same byte
    // must survive.
    auto bytes = GifFixture("GIF89a", 9, 5, Colors(colors), bg).Image(3, 1, 3, 2, px, 2).Trailer().Bytes();
    ASSERT_NE(Decode(bytes), 0u);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 9; ++x) {
        bool inside = x >= 3 && x < 6 && y >= 1 && y < 3;
        EXPECT_EQ(Pixel(x, y), inside ? 0 : bg) << colors << " " << x << "," << y;
      }
  }
}

TEST_F(GifReaderTest, InterlacedRowsLandInPassOrder) {
  const int w = 2, h = 11;
  std::vector<std::uint8_t> px;
  // Row r holds the value r in both columns, so any row that lands in the wrong place shows up as
  // the wrong value.
  for (int r = 0; r < h; ++r) px.insert(px.end(), {std::uint8_t(r), std::uint8_t(r)});
  // The fixture stores the rows in interlace pass order. Eleven rows give passes of unequal
  // length.
  auto bytes = GifFixture("GIF89a", w, h, Colors(16)).Image(0, 0, w, h, px, 4, {}, true).Trailer().Bytes();
  ASSERT_NE(Decode(bytes), 0u);
  EXPECT_TRUE(LogHas("Interlaced file\r\n"));
  for (int r = 0; r < h; ++r) EXPECT_EQ(Pixel(1, r), r);
}

TEST_F(GifReaderTest, LocalTablesMergeIntoCanvasPalette) {
  // The second image's table repeats two global colours: nothing is added. The third covers
  // the screen and starts a new palette.
  std::vector<std::uint8_t> global = {10, 10, 10, 20, 20, 20, 30, 30, 30, 40, 40, 40};
  // Local entry 0 equals global entry 3 and local entry 1 equals global entry 0, so both map onto
  // existing entries and the palette stays at 4.
  std::vector<std::uint8_t> local2 = {40, 40, 40, 10, 10, 10};
  // These four colours are all new. The image covers the whole 4x2 screen, so it replaces the
  // palette instead of adding to it.
  std::vector<std::uint8_t> local3 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9, 9};
  auto bytes = GifFixture("GIF89a", 4, 2, global)
                   .Image(0, 0, 4, 2, {0, 1, 2, 3, 3, 2, 1, 0}, 2)
                   .Image(1, 0, 2, 1, {0, 1}, 2, local2)
                   .Trailer().Bytes();
  ASSERT_NE(Decode(bytes), 0u);
  EXPECT_TRUE(LogHas("Local Color Table: 2 colors\r\nAdded 0 entries; Palette size is now 4\r\n")) << log_;
  // Local index 0 becomes canvas index 3 and local index 1 becomes canvas index 0.
  EXPECT_EQ(Pixel(1, 0), 3);  // local 0 is global 3
  EXPECT_EQ(Pixel(2, 0), 0);

  auto bytes2 = GifFixture("GIF89a", 4, 2, global)
                    .Image(0, 0, 4, 2, {0, 1, 2, 3, 3, 2, 1, 0}, 2)
                    .Image(0, 0, 4, 2, {3, 2, 1, 0, 0, 1, 2, 3}, 2, local3)
                    .Trailer().Bytes();
  ASSERT_NE(Decode(bytes2), 0u);
  EXPECT_TRUE(LogHas("Creating new palette\r\nAdded 4 entries; Palette size is now 4\r\n")) << log_;
  auto table = MemLock(dib_).data() + 40;
  // The stored order is blue, green, red, so (1, 2, 3) reads back as 3, 2, 1 at offsets 0, 1 and
  // 2.
  EXPECT_EQ(table[2], 1);  // entry 0: red 1, green 2, blue 3
  EXPECT_EQ(table[1], 2);
  EXPECT_EQ(table[0], 3);
  EXPECT_EQ(Pixel(0, 0), 3);
  // The shared header and the logical palette also report the new four-entry palette.
  ASSERT_NE(CurrentHeader, 0u);
  BitmapInfoHeader ch;
  DibInfo(CurrentHeader, &ch);
  EXPECT_EQ(ch.biClrUsed, 4u);
  EXPECT_EQ(PaletteEntryCount(CurrentPalette), 4);
}

// Colours beyond what the canvas depth can index are stored as the nearest colour there.
TEST_F(GifReaderTest, ColoursBeyondCanvasDepthTakeNearestEntry) {
  std::vector<std::uint8_t> global = {0, 0, 0, 255, 255, 255};
  // The canvas keeps a 1-bit depth from the two-colour global table. (250, 250, 250) lies nearest
  // white (index 1) and (10, 0, 0) nearest black (index 0).
  std::vector<std::uint8_t> local = {250, 250, 250, 10, 0, 0};
  auto bytes = GifFixture("GIF89a", 4, 1, global).Image(0, 0, 4, 1, {0, 1, 0, 1}, 2)
                   .Image(2, 0, 2, 1, {0, 1}, 2, local).Trailer().Bytes();
  ASSERT_NE(Decode(bytes), 0u);
  BitmapInfoHeader h;
  DibInfo(dib_, &h);
  EXPECT_EQ(h.biBitCount, 1);
  EXPECT_EQ(h.biClrUsed, 2u);
  EXPECT_EQ(Pixel(2, 0), 1);  // near white
  EXPECT_EQ(Pixel(3, 0), 0);  // near black
}

TEST_F(GifReaderTest, TwoImagesMakeFrameList) {
  for (const char* sig : {"GIF89a", "GIF87a"}) {
    auto bytes = GifFixture(sig, 4, 4, Colors(4))
                     .Image(0, 0, 4, 4, std::vector<std::uint8_t>(16, 1), 2)
                     .GraphicControl(0x08 | 0x02 | 0x01, 50, 3)
                     .Image(1, 2, 2, 1, {2, 3}, 2)
                     .Trailer().Bytes();
    ASSERT_NE(Decode(bytes), 0u);
    ASSERT_NE(GifFrameList, 0u);
    GifFrameListHeader info = GifFrameListInfo(GifFrameList);
    ASSERT_EQ(info.count, 2);
    // Before playback no frame is current, so current is -1.
    EXPECT_EQ(info.current, -1);
    GifFrame f0 = GifFrameAt(GifFrameList, 0), f1 = GifFrameAt(GifFrameList, 1);
    EXPECT_EQ(f0.kind, kGifFrameImage);
    EXPECT_EQ(f0.width, 4);
    EXPECT_EQ(f0.height, 4);
    EXPECT_EQ(f0.delay, 0);
    BitmapInfo bi;
    ASSERT_TRUE(GetDeviceBitmapInfo(f0.content, &bi));
    EXPECT_EQ(bi.width, 4);
    EXPECT_NE(f0.palette, 0u);
    EXPECT_EQ(f1.left, 1);
    EXPECT_EQ(f1.top, 2);
    EXPECT_EQ(f1.width, 2);
    EXPECT_EQ(f1.height, 1);
    EXPECT_EQ(f1.disposal, 2);
    EXPECT_EQ(f1.userInput, 2);
    EXPECT_EQ(f1.transparent, 1);
    EXPECT_EQ(f1.transparentIndex, 3);
    // The extension is read under a GIF87a signature too: disposal, input and transparency are
    // kept, but the delay is -1 instead of 500.
    EXPECT_EQ(f1.delay, sig[4] == '7' ? -1 : 500);
    ASSERT_TRUE(GetDeviceBitmapInfo(f1.content, &bi));
    EXPECT_EQ(bi.width, 2);
    // Colour 2 of Colors(4) is (14, 253, 6); the frame shows it.
    EXPECT_EQ(DeviceBitmapPixels(f1.content)[0], PixelFromRgb(14, 253, 6));
    EXPECT_TRUE(LogHas("Image Overlay #1\r\n"));
    EXPECT_EQ(Pixel(1, 2), 2);
    EXPECT_EQ(Pixel(2, 2), 3);
  }
  // The frames' objects are released with the image.
  std::size_t before = DrawingObjectCount();
  // Clearing the image frees the frame bitmaps and palettes, so the count of drawing objects falls
  // and the list handle is zeroed.
  ClearImage();
  EXPECT_LT(DrawingObjectCount(), before);
  EXPECT_EQ(GifFrameList, 0u);
}

TEST_F(GifReaderTest, GraphicControlLogNamesDisposal) {
  // Disposal 1 is logged as Keep, 0, 2 and 3 as None, and 4 to 7 as Unknown. The delay is logged
  // as the raw value, 7.
  struct Case { int disposal; const char* name; } cases[] = {{0, "None"}, {1, "Keep"}, {2, "None"}, {3, "None"}, {4, "Unknown"}, {7, "Unknown"}};
  for (const auto& c : cases) {
    auto bytes = GifFixture("GIF89a", 1, 1, Colors(2)).GraphicControl(c.disposal << 2, 7, 0)
                     .Image(0, 0, 1, 1, {0}, 2).Trailer().Bytes();
    ASSERT_NE(Decode(bytes), 0u);
    std::string line = std::string("Graphics Rendering block read\r\n delay = 7, disposal=") + c.name +
                       "\r\n input expected = NO, transparent =NO\r\n";
    EXPECT_TRUE(LogHas(line)) << c.disposal << "\n" << log_;
  }
}

TEST_F(GifReaderTest, PlainTextBreaksLinesAndBecomesTitle) {
  // Cell width 8 across a grid 40 wide gives 5 characters per line; the delay 3 becomes 30, and
  // 0x01 sets transparency.
  auto bytes = GifFixture("GIF89a", 40, 16, Colors(2)).Image(0, 0, 1, 1, {0}, 2)
                   .GraphicControl(0x01, 3, 0)
                   .PlainText(2, 3, 40, 16, 8, 8, 1, 0, {"HelloWorld", "ab, cd"})
                   .Trailer().Bytes();
  ASSERT_NE(Decode(bytes), 0u);
  EXPECT_TRUE(LogHas("Text Overlay: top=3, left=2, width=40, height=16\r\n char width=8, height=8\r\n"));
  // Five characters per line: a space is put where a break falls inside a word.
  // The column count starts again with each sub-block.
  const char* expected = "Hello Worldab, c d";
  EXPECT_TRUE(LogHas(std::string(expected) + "\r\n")) << log_;
  ASSERT_NE(ImageTitleText, 0u);
  // The same text goes to the title, to the log and to the text frame's content.
  EXPECT_STREQ(reinterpret_cast<const char*>(MemLock(ImageTitleText).data()), expected);
  EXPECT_TRUE(LogHas(std::string("GIF89a Title data:") + expected + "\r\n"));
  ASSERT_NE(GifFrameList, 0u);
  ASSERT_EQ(GifFrameListInfo(GifFrameList).count, 2);
  GifFrame t = GifFrameAt(GifFrameList, 1);
  EXPECT_EQ(t.kind, kGifFrameText);
  EXPECT_EQ(t.left, 2);
  EXPECT_EQ(t.top, 3);
  EXPECT_EQ(t.cellWidth, 8);
  EXPECT_EQ(t.textColor, 1);
  EXPECT_EQ(t.transparent, 1);
  EXPECT_EQ(t.delay, 30);
  EXPECT_STREQ(reinterpret_cast<const char*>(MemLock(t.content).data()), expected);
}

TEST_F(GifReaderTest, ZeroCellWidthDoesNotBreakLines) {
  // With cell width and height 0 the text is kept whole, with no inserted spaces.
  auto bytes = GifFixture("GIF89a", 4, 4, Colors(2)).Image(0, 0, 1, 1, {0}, 2)
                   .PlainText(0, 0, 4, 4, 0, 0, 1, 0, {"abcdefgh"}).Trailer().Bytes();
  ASSERT_NE(Decode(bytes), 0u);
  EXPECT_STREQ(reinterpret_cast<const char*>(MemLock(ImageTitleText).data()), "abcdefgh");
}

TEST_F(GifReaderTest, CommentsJoinIntoDescription) {
  // One comment comes before the image and one comment with two sub-blocks comes after it; all
  // three pieces are joined in file order with no separator.
  auto bytes = GifFixture("GIF89a", 1, 1, Colors(2)).Comment({"ab"}).Image(0, 0, 1, 1, {0}, 2)
                   .Comment({"c", "d"}).Trailer().Bytes();
  ASSERT_NE(Decode(bytes), 0u);
  ASSERT_NE(ImageDescriptionText, 0u);
  EXPECT_STREQ(reinterpret_cast<const char*>(MemLock(ImageDescriptionText).data()), "abcd");
  EXPECT_TRUE(LogHas("GIF89a information block:\r\n abcd\r\n"));
}

// Damaged data: each case gives its log line and still a picture of the right size.
TEST_F(GifReaderTest, DamagedDataGivesPartialPicture) {
  std::vector<std::uint8_t> px(8 * 4, 1);
  auto whole = GifFixture("GIF89a", 8, 4, Colors(4), 3).Image(0, 0, 8, 4, px, 2).Trailer().Bytes();
  // Cut inside the data: the rows the data did not reach keep the background.
  std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + 13 + 12 + 10 + 1 + 1 + 7);
  ASSERT_NE(Decode(cut), 0u);
  EXPECT_TRUE(LogHas("Premature EOF\r\n"));
  EXPECT_EQ(Pixel(0, 0), 1);
  EXPECT_EQ(Pixel(7, 3), 3);

  // A zero byte in place of the trailer.
  std::vector<std::uint8_t> zero(whole.begin(), whole.end() - 1);
  zero.push_back(0);
  ASSERT_NE(Decode(zero), 0u);
  EXPECT_TRUE(LogHas("Invalid Trailer 0\r\n"));
  EXPECT_EQ(Pixel(7, 3), 1);

  // Two stray sub-blocks after the image data.
  auto extra = GifFixture("GIF89a", 8, 4, Colors(4)).Image(0, 0, 8, 4, px, 2).Bytes();
  extra.pop_back();
  extra.insert(extra.end(), {1, 9, 1, 9, 0, 0x3B});
  ASSERT_NE(Decode(extra), 0u);
  EXPECT_TRUE(LogHas("Invalid end of file\r\n"));
}

TEST_F(GifReaderTest, ImageOutsideScreenIsSkipped) {
  // The first image spans columns 3 and 4 on a 4-wide screen, so it is skipped along with its
  // local table, and column 3 keeps background index 2.
  auto bytes = GifFixture("GIF89a", 4, 4, Colors(4), 2)
                   .Image(3, 0, 2, 1, {1, 1}, 2, Colors(2))
                   .Image(0, 0, 1, 1, {1}, 2)
                   .Trailer().Bytes();
  ASSERT_NE(Decode(bytes), 0u);
  EXPECT_TRUE(LogHas("Overlay extends outside of main image - not processed\r\n"));
  EXPECT_EQ(Pixel(3, 0), 2);
  EXPECT_EQ(Pixel(0, 0), 1);  // the next image is read normally
}

TEST_F(GifReaderTest, CodeStreamsThatBreakRules) {
  // code size 12: refused, picture stays background.
  auto big = GifFixture("GIF89a", 2, 1, Colors(4), 1).ImageCodes(0, 0, 2, 1, 12, {{0, 13}}).Trailer().Bytes();
  ASSERT_NE(Decode(big), 0u);
  EXPECT_TRUE(LogHas("Invalid code size 12\r\n"));
  EXPECT_EQ(Pixel(0, 0), 1);

  // No clear code at the start: read as if there were one.
  auto noClear = GifFixture("GIF89a", 3, 1, Colors(4)).ImageCodes(0, 0, 3, 1, 2, {{1, 3}, {2, 3}, {3, 3}, {5, 3}})
                     .Trailer().Bytes();
  ASSERT_NE(Decode(noClear), 0u);
  EXPECT_EQ(Pixel(0, 0), 1);
  EXPECT_EQ(Pixel(1, 0), 2);
  EXPECT_EQ(Pixel(2, 0), 3);
  EXPECT_FALSE(LogHas("Premature EOF"));

  // The code being defined (KwKwK): 1, then 6 = "1 1".
  auto kwk = GifFixture("GIF89a", 3, 1, Colors(4)).ImageCodes(0, 0, 3, 1, 2, {{4, 3}, {1, 3}, {6, 3}, {5, 3}})
                 .Trailer().Bytes();
  ASSERT_NE(Decode(kwk), 0u);
  EXPECT_EQ(Pixel(0, 0), 1);
  EXPECT_EQ(Pixel(1, 0), 1);
  EXPECT_EQ(Pixel(2, 0), 1);

  // A code right after a clear that names no string yet ends the image.
  auto early = GifFixture("GIF89a", 2, 1, Colors(4), 3).ImageCodes(0, 0, 2, 1, 2, {{4, 3}, {7, 3}, {5, 3}})
                   .Trailer().Bytes();
  ASSERT_NE(Decode(early), 0u);
  EXPECT_TRUE(LogHas("Premature EOF\r\n"));
  EXPECT_EQ(Pixel(0, 0), 3);
}

// All 4096 codes in use and no clear code: decoding goes on with the full table at 12 bits.
TEST_F(GifReaderTest, FullTableWithoutClearKeepsDecoding) {
  const int b = 2;
  // This mirrors the decoder's table. It starts with a clear and 3-bit codes, and entry 6 is the
  // first free one. Each literal after the first adds an entry, and the width grows by one when
  // the next free code reaches 1 << width, up to 12.
  std::vector<GifCode> codes = {{4, 3}};
  int width = 3, nextFree = 6;
  std::vector<std::uint8_t> expected;
  bool first = true;
  while (nextFree < 4096 + 20) {
    // The pixel value follows the code count, so a lost or shifted code changes the expected
    // values.
    int pixel = nextFree % 4;
    codes.push_back({pixel, width});
    expected.push_back(std::uint8_t(pixel));
    // Once 4096 entries exist, no code adds an entry. Twenty more literals are sent at 12 bits and
    // must still decode.
    if (!first && nextFree < 4096) {
      ++nextFree;
      if (nextFree == (1 << width) && width < 12) ++width;
    } else if (!first) {
      ++nextFree;  // counts codes sent past the full table
    }
    first = false;
  }
  codes.push_back({5, width});
  int n = int(expected.size());
  auto bytes = GifFixture("GIF89a", n, 1, Colors(4)).ImageCodes(0, 0, n, 1, b, codes).Trailer().Bytes();
  ASSERT_NE(Decode(bytes), 0u);
  EXPECT_FALSE(LogHas("Premature EOF")) << log_;
  for (int x = 0; x < n; ++x) ASSERT_EQ(Pixel(x, 0), expected[std::size_t(x)]) << x;
}

// Codes past the table and strings longer than any table could make end cleanly.
TEST_F(GifReaderTest, CodesPastTableDoNotEscapeTheTable) {
  // With code size 8, clear is 256, end is 257 and 258 is the first free code. After the literal
  // 1, code 511 is far past anything defined, and 300 of them follow.
  std::vector<GifCode> codes = {{256, 9}, {1, 9}};
  for (int i = 0; i < 300; ++i) codes.push_back({511, 9});
  codes.push_back({257, 9});
  auto bytes = GifFixture("GIF89a", 64, 64, Colors(256)).ImageCodes(0, 0, 64, 64, 8, codes).Trailer().Bytes();
  ASSERT_NE(Decode(bytes), 0u);
  BitmapInfoHeader h;
  ASSERT_TRUE(DibInfo(dib_, &h));
  EXPECT_EQ(h.biWidth, 64);
  EXPECT_EQ(h.biHeight, 64);
  EXPECT_EQ(h.biBitCount, 8);
  // 40 header bytes plus 256 four-byte entries plus 64 rows of 64 bytes; 64-byte rows need no
  // padding.
  EXPECT_EQ(MemSize(dib_), 40u + 256u * 4u + 64u * 64u) << "the picture block is exactly the picture";
  EXPECT_EQ(Pixel(0, 0), 1) << "the code before the damage is kept";
}

TEST_F(GifReaderTest, HeaderPassRefusesFilesWithoutImage) {
  // An endless-looking chain of extensions that runs into the end of the file.
  GifFixture f("GIF89a", 2, 2, Colors(2));
  // Two thousand application extensions, each with two sub-blocks, and no image descriptor; the
  // result is 0 and the log names the missing descriptor.
  for (int i = 0; i < 2000; ++i) f.Extension(0xFF, {{1, 2, 3}, {4}});
  EXPECT_EQ(Decode(f.Bytes()), 0u);
  EXPECT_TRUE(LogHas("Image descriptor not found\r\n "));
  // Four bytes are too short to hold a header.
  EXPECT_EQ(Decode({'G', 'I', 'F', '8'}), 0u);
  // A 13-byte header whose signature reads GIF79a is also refused.
  EXPECT_EQ(Decode({'G', 'I', 'F', '7', '9', 'a', 2, 0, 2, 0, 0, 0, 0}), 0u);
  // A global table cut short.
  auto cutTable = GifFixture("GIF89a", 2, 2, Colors(16)).Bytes();
  // Sixteen colours need 48 table bytes; only 20 follow the header.
  cutTable.resize(13 + 20);
  EXPECT_EQ(Decode(cutTable), 0u);
}

TEST_F(GifReaderTest, FilePassesOpenReadAndLeaveFileAfterColourTable) {
  const TempDir dir("gifread");
  auto f = GifFixture("GIF89a", 3, 1, kFour).Extension(0xFF, {{1, 2}}).Image(0, 0, 3, 1, {1, 2, 3}, 2).Trailer();
  std::string path = f.Write(dir.path(), "three.gif");
  {
    ScopedFile file(FileOpenRead(path));
    ASSERT_TRUE(file.ok());
    ScopedMem header(GifReadInfo(file.get(), 0));
    ASSERT_NE(header.get(), 0u);
    // The info pass stops right after the 13-byte header and the 12-byte table, before the
    // extension.
    EXPECT_EQ(FileTell(file.get()), 13 + 12);
    // The header block is the 40-byte info header plus four 4-byte colour entries.
    EXPECT_EQ(MemSize(header.get()), 40u + 16u);
  }
  dib_ = GifReadDib(0, path);
  ASSERT_NE(dib_, 0u);
  EXPECT_EQ(Pixel(2, 0), 3);
  // A path that does not exist gives 0.
  EXPECT_EQ(GifReadDib(0, dir / "missing.gif"), 0u);
}

TEST_F(GifReaderTest, CancelReturnsNothing) {
  auto bytes = GifFixture("GIF89a", 4, 4, Colors(4)).Image(0, 0, 4, 4, std::vector<std::uint8_t>(16, 1), 2)
                   .Trailer().Bytes();
  std::size_t blocks = MemBlockCount();
  // A StatusContinue of 0 acts as cancel. The decode must return 0, and once the log is cleared
  // the block count must match what it was before.
  StatusContinue = 0;
  EXPECT_EQ(GifReadDibBytes(0, bytes, "x.gif"), 0u);
  StatusContinue = 1;
  TechInfoClear();
  EXPECT_EQ(MemBlockCount(), blocks);
}

}  // namespace
