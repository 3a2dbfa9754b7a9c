/*
 * Tests where a picture lands on a printed page and which source pixels a selection prints.
 * PrintSourceRect turns a selection into source pixels, and PrintRectangle turns a pixel size into
 * a page area. PrintBandTarget maps each band of source rows onto page rows. PrintBandRows picks a
 * band height, and ForEachMemoryBand and ForEachFileBand hand bands of the asked rows to a sink,
 * which can stop the walk by returning false.
 */
#include "imaging/print_layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/print_bands.h"
#include "platform/core/file_io.h"
#include "tests/support/reference_tools.h"
#include "tests/support/temp_dir.h"

namespace {

// A 300 dpi page with a printable area of 8 x 11 inches.
constexpr PrinterMetrics k300Dpi{2400, 3300, 300, 300};

TEST(PrintRectangle, PictureGoesHalfAnInchInAndAnInchDownAcrossThePageLessAnInch) {
  // At 300 dpi the left margin of half an inch is 150 and the top margin of an inch is 300. The
  // width is 2400 - 300 = 2100, and the height 2100 x 480 / 640 = 1575 keeps the aspect.
  PrintArea a = PrintRectangle(k300Dpi, 640, 480);
  EXPECT_EQ(a.left, 150);
  EXPECT_EQ(a.top, 300);
  EXPECT_EQ(a.width, 2100);
  EXPECT_EQ(a.height, 1575);
}

TEST(PrintRectangle, SelectionOfHundredByFiftyPrintsHalfAsHighAsWide) {
  // The frame label of (10,20)-(109,69) reads "100x50": those are the pixels printed.
  PrintSource s = PrintSourceRect(640, 480, Rect{10, 20, 109, 69});
  EXPECT_EQ(s.width, 100);
  EXPECT_EQ(s.height, 50);
  EXPECT_EQ(s.x, 10);
  EXPECT_EQ(s.topRow, 20);
  // DIB rows run from the bottom, so the bottom selected row 69 is row 480 - 69 - 1 = 410 of the
  // DIB.
  EXPECT_EQ(s.dibY, 480 - 69 - 1);  // the selection's bottom row, counted from the bottom
  PrintArea a = PrintRectangle(k300Dpi, s.width, s.height);
  EXPECT_EQ(a.width, 2100);
  EXPECT_EQ(a.height, 1050);
}

TEST(PrintRectangle, TallPictureIsShrunkToThePageKeepingItsAspect) {
  // 100 x 1000 across 2100 pixels would be 21000 high, six pages long: it is fitted into
  // the 3300 - 300 - 150 rows below the top margin instead.
  PrintArea a = PrintRectangle(k300Dpi, 100, 1000);
  EXPECT_EQ(a.top, 300);
  // 2850 is 3300 - 300 - 150, and the width follows the aspect: 100 x 2850 / 1000 = 285.
  EXPECT_EQ(a.height, 2850);
  EXPECT_EQ(a.width, 285);
  EXPECT_EQ(a.left, 150);
  EXPECT_LE(a.top + a.height, k300Dpi.vertRes);
}

TEST(PrintRectangle, EmptySourcesAndTinyPagesPrintNothing) {
  // Three cases print nothing: an empty source, a page 200 wide that the margins use up, and a
  // selection wholly outside the picture.
  EXPECT_EQ(PrintRectangle(k300Dpi, 0, 10).width, 0);
  EXPECT_EQ(PrintRectangle(PrinterMetrics{200, 300, 300, 300}, 10, 10).width, 0);
  EXPECT_EQ(PrintSourceRect(640, 480, Rect{700, 500, 800, 600}).width, 0);
}

TEST(PrintSourceRect, EmptySelectionIsTheWholePictureAndOverhangIsClipped) {
  // A selection with no width means the whole picture. The overhanging one is clipped to columns
  // 60 through 63 and rows 40 through 47, the bottom rows, so dibY is 0.
  PrintSource whole = PrintSourceRect(64, 48, Rect{5, 5, 5, 5});
  EXPECT_EQ(whole.width, 64);
  EXPECT_EQ(whole.height, 48);
  EXPECT_EQ(whole.dibY, 0);
  PrintSource clipped = PrintSourceRect(64, 48, Rect{60, 40, 90, 90});
  EXPECT_EQ(clipped.width, 4);
  EXPECT_EQ(clipped.height, 8);
  EXPECT_EQ(clipped.dibY, 0);
}

TEST(PrintBandTarget, BandsTileThePrintedHeightWithoutGaps) {
  PrintArea a{150, 300, 2100, 1575};
  int next = a.top;
  // Bands of 7 rows over 480 rows: each band's top must equal the previous band's bottom. The last
  // bottom must reach top + height exactly, so rounding leaves no gap or overlap.
  for (int row = 0; row < 480; row += 7) {
    int n = std::min(7, 480 - row);
    BandTarget t = PrintBandTarget(a, 480, row, n);
    EXPECT_EQ(t.top, next) << "band at row " << row;
    EXPECT_GE(t.bottom, t.top);
    next = t.bottom;
  }
  EXPECT_EQ(next, a.top + a.height);
}

TEST(PrintBandRows, BandsAreBoundedAndNeverEmpty) {
  // 1 << 20 divided by 1000 is 1048.576, giving 1048. A row larger than the budget, or zero bytes,
  // still gives one row per band.
  EXPECT_EQ(PrintBandRows(1000, 1 << 20), 1048);
  EXPECT_EQ(PrintBandRows(4u << 20, 1 << 20), 1);
  EXPECT_EQ(PrintBandRows(0, 1 << 20), 1);
}

// Rows of a 1-byte-per-row DIB whose row r holds the byte r.
std::vector<std::uint8_t> NumberedRows(int rows, int stride) {
  std::vector<std::uint8_t> v(std::size_t(rows) * stride);
  // Every byte of row r is r, so a band's first and last bytes tell which rows it holds.
  for (int r = 0; r < rows; ++r)
    for (int i = 0; i < stride; ++i) v[std::size_t(r) * stride + i] = std::uint8_t(r);
  return v;
}

struct SeenBand {
  int first, rows;
  std::uint8_t firstByte, lastByte;
};

// Rows 12 through 34 in bands of 10 come out as 12-21, 22-31 and 32-34. The file copy has 10
// filler bytes ahead of the rows, matched by the offset argument of 10.
TEST(PrintBands, MemoryAndFileGiveTheSameBandsOfTheAskedRows) {
  const int stride = 4;
  std::vector<std::uint8_t> pixels = NumberedRows(50, stride);
  const TempDir temp("print_bands");
  const std::string& dir = temp.path();
  std::string path = dir + "/rows.bin";
  std::vector<std::uint8_t> file(10, 0xEE);  // 10 bytes before the rows
  file.insert(file.end(), pixels.begin(), pixels.end());
  ASSERT_TRUE(WriteWholeFile(path, file));

  for (bool fromFile : {false, true}) {
    std::vector<SeenBand> seen;
    BandSink sink = [&](const DibBand& b) {
      seen.push_back({b.dibFirst, b.rows, b.bits.front(), b.bits.back()});
      EXPECT_EQ(b.bits.size(), std::size_t(b.rows) * stride);
      return true;
    };
    int r = fromFile ? ForEachFileBand(path, 10, stride, 12, 23, 10, sink)
                     : ForEachMemoryBand(pixels, stride, 12, 23, 10, sink);
    EXPECT_EQ(r, 1);
    ASSERT_EQ(seen.size(), 3u) << fromFile;
    EXPECT_EQ(seen[0].first, 12);
    EXPECT_EQ(seen[0].firstByte, 12);
    EXPECT_EQ(seen[0].lastByte, 21);
    EXPECT_EQ(seen[2].first, 32);
    EXPECT_EQ(seen[2].rows, 3);
    EXPECT_EQ(seen[2].lastByte, 34);
  }
  RunCommand("rm -rf " + ShellQuote(dir));
}

// The sink stops on its second call, so the walk returns 0 after two bands. Asking for 11 rows
// from row 10 of 20 also fails.
TEST(PrintBands, ShortSourcesAndAStoppingSinkEndTheWalk) {
  const int stride = 4;
  std::vector<std::uint8_t> pixels = NumberedRows(20, stride);
  int calls = 0;
  BandSink stopAtSecond = [&](const DibBand&) { return ++calls < 2; };
  EXPECT_EQ(ForEachMemoryBand(pixels, stride, 0, 20, 5, stopAtSecond), 0);
  EXPECT_EQ(calls, 2);
  BandSink any = [](const DibBand&) { return true; };
  EXPECT_EQ(ForEachMemoryBand(pixels, stride, 10, 11, 5, any), 0);  // row 20 is not there

  // A file shorter than its rows gives zero rows past its end.
  const TempDir temp("print_bands");
  const std::string& dir = temp.path();
  std::string path = dir + "/short.bin";
  // 30 bytes are rows 0 to 6 plus two bytes of row 7. Reading 20 rows still yields 80 bytes: byte
  // 29 is row 7, and from byte 30 on the bytes are zero.
  ASSERT_TRUE(WriteWholeFile(path, std::vector<std::uint8_t>(pixels.begin(), pixels.begin() + 30)));
  std::vector<std::uint8_t> got;
  BandSink keep = [&](const DibBand& b) {
    got.insert(got.end(), b.bits.begin(), b.bits.end());
    return true;
  };
  EXPECT_EQ(ForEachFileBand(path, 0, stride, 0, 20, 8, keep), 1);
  ASSERT_EQ(got.size(), 80u);
  EXPECT_EQ(got[29], 7);
  EXPECT_EQ(got[30], 0);
  // A missing file makes the walk return 0.
  EXPECT_EQ(ForEachFileBand(dir + "/missing.bin", 0, stride, 0, 20, 8, keep), 0);
  RunCommand("rm -rf " + ShellQuote(dir));
}

}  // namespace
