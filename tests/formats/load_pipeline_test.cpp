// Loading into the current-image state and saving from it, without windows.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "formats/format_contract.h"
#include "formats/load_pipeline.h"
#include "imaging/packed_dib.h"
#include "platform/core/memory.h"
#include "shell/image_state.h"
#include "shell/messages.h"
#include "tests/formats/bmp/bmp_fixtures.h"
#include "tests/formats/bmp/bmp_rgb.h"
#include "tests/support/reference_tools.h"

namespace {

// What the user would have been shown, and what the STATUS box went through.
struct Seen {
  // One entry for each call of the presenter's errMsgHelp, in call order; the failure tests expect
  // exactly one.
  std::vector<ErrMsgHelpRequest> boxes;
  std::vector<std::string> errors;
  // Counts openStatus calls; a load that fails before reading, or the start-up picture, leaves it
  // at 0.
  int statusOpened = 0;
  // Only text set on control 111 is kept, so the load test can compare the whole list against the
  // single "Reading File:" line.
  std::vector<std::string> statusLines;
  // When true, statusPump clears StatusContinue, which makes a load that reports progress end as
  // LoadResult::Cancelled.
  bool cancelOnProgress = false;
};
// The presenter's lambdas capture nothing and record into this global, so it is reset in SetUp and
// again before each case of a loop.
Seen gSeen;

// Built once by an immediately invoked lambda; errMsgHelp always answers IDOK_RESULT, and
// openStatus hands out 55, the only handle statusExists accepts, so the pipeline sees the box it
// opened as still open.
const MessagePresenter kRecorder = [] {
  MessagePresenter p;
  p.reportError = [](const std::string& text) { gSeen.errors.push_back(text); };
  p.errMsgHelp = [](const ErrMsgHelpRequest& r) { gSeen.boxes.push_back(r); return IDOK_RESULT; };
  p.openStatus = [](WindowHandle) -> WindowHandle { ++gSeen.statusOpened; return 55; };
  p.statusExists = [](WindowHandle box) { return box == 55; };
  p.statusSetText = [](WindowHandle, int id, const std::string& text) {
    if (id == 111) gSeen.statusLines.push_back(text);
  };
  p.statusPump = [](WindowHandle) { if (gSeen.cancelOnProgress) StatusContinue = 0; };
  return p;
}();

class LoadPipeline : public ::testing::Test {
 protected:
  // gSeen is reset before the recorder is installed, and ClearImage drops any picture a previous
  // test left in the shared current-image state.
  void SetUp() override {
    dir_ = MakeTempDir("pipeline");
    gSeen = Seen{};
    old_ = SetMessagePresenter(&kRecorder);
    ClearImage();
  }
  // The image is cleared while the recorder is still installed; the previous presenter is restored
  // after that.
  void TearDown() override {
    ClearImage();
    SetMessagePresenter(old_);
    std::filesystem::remove_all(dir_);
  }
  // A failed write is only an EXPECT, so the test goes on with a path that may not exist.
  std::string Write(const BmpFixture& f, const std::string& name = "t.bmp") {
    std::string path = dir_ + "/" + name;
    EXPECT_TRUE(WriteFixture(path, BuildBmp(f)));
    return path;
  }
  // Width 9 at 8 bits gives rows padded to 12 bytes, 3 rows = 36 bytes; (i * 5 / 3) % 2 gives 0,
  // 1, 1, 1, 0 for i = 0..4, padding bytes included.
  static BmpFixture SmallImage() {
    BmpFixture f;
    f.bits = 8;
    f.clrUsed = 2;
    f.palette = {30, 200, 10, 0, 128, 5, 250, 0};  // two colours, blue-green-red
    f.width = 9;                                    // stride 12
    f.height = 3;
    for (int i = 0; i < 36; ++i) f.pixels.push_back(std::uint8_t((i * 5 / 3) % 2));
    return f;
  }
  std::string dir_;
  const MessagePresenter* old_ = nullptr;
};

TEST_F(LoadPipeline, LoadFillsTheImageStateAndTheLog) {
  BmpFixture f = SmallImage();
  f.gap = 6;
  CurrentFileName = Write(f);
  ASSERT_EQ(LoadImagePixels(1), LoadResult::Ok);
  EXPECT_TRUE(CurrentHeader && CurrentDib && CurrentPalette);
  EXPECT_NE(CurrentHeader, CurrentDib);
  EXPECT_EQ(ImageLoaded, 1);
  // 14-byte file header + 40-byte info header + 8 bytes of palette (2 entries x 4) + the 6-byte
  // gap = 68.
  EXPECT_EQ(PixelDataOffset, 14u + 40 + 8 + 6);
  // The format line shows 256 colours for the 8-bit depth although the palette holds only 2
  // entries.
  EXPECT_EQ(TechInfoText(), "t.bmp\r\n\r\nFormat: 9x3x256  BMP \r\n\r\n");
  EXPECT_EQ(gSeen.statusOpened, 1);
  EXPECT_EQ(gSeen.statusLines, std::vector<std::string>{"Reading File: t.bmp"});
  EXPECT_TRUE(gSeen.boxes.empty());
  EXPECT_EQ(StatusBox, 0u);  // closed again
}

// A 64-byte header in SmallImage is refused like random bytes; opening fails with help context
// 5000, recognition with 5001, both with an empty caption and no status box.
TEST_F(LoadPipeline, FailuresAreToldWithTheirHelpContext) {
  BmpFixture os2 = SmallImage();
  os2.headerSize = 64;
  std::string garbage = dir_ + "/garbage.dib";
  ASSERT_TRUE(WriteWholeFile(garbage, std::vector<std::uint8_t>(300, 0x5A)));
  struct Case { std::string path; LoadResult result; std::uint32_t help; std::string message; };
  const std::string missing = dir_ + "/missing.bmp";
  const Case cases[] = {
      {missing, LoadResult::CantOpen, 5000, "Can't open file '" + missing + "'"},
      {garbage, LoadResult::Unrecognized, 5001, "Unrecognized or invalid file:" + garbage + "!"},
      {Write(os2, "os2.bmp"), LoadResult::Unrecognized, 5001, "Unrecognized or invalid file:" + dir_ + "/os2.bmp!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The recorder appends, so each case starts from an empty record.
    gSeen = Seen{};
    CurrentFileName = c.path;
    EXPECT_EQ(LoadImagePixels(1), c.result);
    EXPECT_EQ(ImageLoaded, 0);
    EXPECT_EQ(CurrentDib, 0u);
    ASSERT_EQ(gSeen.boxes.size(), 1u);
    EXPECT_EQ(gSeen.boxes[0].helpContext, c.help);
    EXPECT_EQ(gSeen.boxes[0].message, c.message);
    EXPECT_EQ(gSeen.boxes[0].caption, "");
    EXPECT_EQ(gSeen.statusOpened, 0);
  }
}

// A 16-bit file is held as a 24-bit image, which is named in the log and shown.
TEST_F(LoadPipeline, SixteenBitBmpLoadsAsTwentyFourBits) {
  BmpFixture sixteen;
  sixteen.bits = 16;
  // 4 pixels x 2 bytes = 8 bytes per row, 2 rows = 16 bytes; the log calls the depth ">256" while
  // the held image is 24-bit.
  sixteen.pixels.assign(16, 0xFF);
  CurrentFileName = Write(sixteen, "16.bmp");
  ASSERT_EQ(LoadImagePixels(1), LoadResult::Ok);
  EXPECT_EQ(TechInfoText(), "16.bmp\r\n\r\nFormat: 4x2x>256  BMP \r\n\r\n");
  BitmapInfoHeader h;
  ASSERT_TRUE(DibInfo(CurrentDib, &h));
  EXPECT_EQ(h.biBitCount, 24);
  EXPECT_TRUE(gSeen.errors.empty());
}

// KAVELUND.RLE in the working directory, matched in any case, loads without a status box; the same
// name in a subdirectory is loaded like any other file and opens one box.
TEST_F(LoadPipeline, StartUpPictureLoadsWithoutStatusBox) {
  std::filesystem::create_directory(dir_ + "/sub");
  Write(SmallImage(), "KAVELUND.RLE");
  Write(SmallImage(), "kavelund.rle");  // the name is compared without regard to case
  Write(SmallImage(), "sub/KAVELUND.RLE");
  // getcwd with a null buffer allocates the string that free releases below; chdir makes the bare
  // names resolve inside dir_.
  char* cwd = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  struct Case { const char* name; int boxes; };
  for (const Case& c : {Case{"KAVELUND.RLE", 0}, Case{"kavelund.rle", 0}, Case{"sub/KAVELUND.RLE", 1}}) {
    gSeen = Seen{};
    StatusContinue = 0;  // left over from an earlier cancel: must not cancel this load
    CurrentFileName = c.name;
    EXPECT_EQ(LoadImagePixels(1), LoadResult::Ok) << c.name;
    EXPECT_EQ(gSeen.statusOpened, c.boxes) << c.name;
  }
  ASSERT_EQ(chdir(cwd), 0);
  free(cwd);
}

TEST_F(LoadPipeline, CancelLeavesNoImageAndNoMessage) {
  BmpFixture f;
  f.bits = 24;
  f.width = 200;
  // 200 x 3 = 600 bytes per row, already a multiple of 4, so there is no padding.
  f.height = 200;  // 120000 bytes: several pieces, so progress is reported
  f.pixels.assign(120000, 7);
  CurrentFileName = Write(f);
  gSeen.cancelOnProgress = true;
  // A cancelled load may free blocks but must not leave any new ones behind.
  std::size_t before = MemBlockCount();
  EXPECT_EQ(LoadImagePixels(1), LoadResult::Cancelled);
  EXPECT_EQ(CurrentHeader, 0u);
  EXPECT_EQ(CurrentDib, 0u);
  EXPECT_EQ(CurrentPalette, 0u);
  EXPECT_EQ(ImageLoaded, 0);
  EXPECT_TRUE(gSeen.boxes.empty());
  EXPECT_TRUE(gSeen.errors.empty());
  EXPECT_LE(MemBlockCount(), before);
}

TEST_F(LoadPipeline, SaveFlagsFollowTheImage) {
  struct Case { int bits; std::uint32_t compression; std::uint16_t flags; };
  const Case cases[] = {
      {1, 0, SF_BMP | SF_DEPTH_1}, {4, 2, SF_RLE4 | SF_DEPTH_4},
      {8, 1, SF_RLE8 | SF_DEPTH_8}, {24, 0, SF_BMP | SF_DEPTH_24},
  };
  for (const Case& c : cases) {
    BmpFixture f;
    f.bits = c.bits;
    f.compression = c.compression;
    f.palette = c.bits <= 8 ? TestPalette(1 << c.bits) : std::vector<std::uint8_t>{};
    // The RLE data 0, 1 is the end-of-bitmap escape, so the compressed files hold no pixels.
    f.pixels = c.compression ? std::vector<std::uint8_t>{0, 1} : std::vector<std::uint8_t>(16, 0);
    CurrentFileName = Write(f);
    ASSERT_EQ(LoadImagePixels(0), LoadResult::Ok);
    EXPECT_EQ(CurrentSaveFlags(), c.flags) << c.bits;
  }
  // Compression and depth asked of the conversion: the last matching bit wins, and any
  // format other than BMP and its RLE forms is written from uncompressed pixels.
  EXPECT_EQ(SaveCompression(SF_RLE8 | SF_DEPTH_8), BI_RLE8);
  EXPECT_EQ(SaveCompression(SF_RLE4 | SF_DEPTH_4), BI_RLE4);
  EXPECT_EQ(SaveCompression(SF_BMP | SF_RLE4 | SF_RLE8), BI_RLE8);
  EXPECT_EQ(SaveCompression(SF_GIF | SF_RLE8), BI_RGB);
  EXPECT_EQ(SaveDepth(SF_DEPTH_1 | SF_DEPTH_8), 8);
  // With no depth bit set the depth is 0.
  EXPECT_EQ(SaveDepth(SF_BMP), 0);
}

// Every depth and compression the save dialog offers for BMP, written from real pictures and
// read back by ImageMagick exactly as they were loaded.
TEST_F(LoadPipeline, SavedFilesReadBackIdenticallyInImageMagick) {
  if (!ToolAvailable(ImageMagickConvert())) GTEST_SKIP() << "ImageMagick missing";
  const std::string suite = std::string(KV_CORPUS_DIR) + "/bmpsuite/g/";
  if (!std::filesystem::exists(suite)) GTEST_SKIP() << "corpus missing";
  struct Case { std::string source; std::uint16_t flags; const char* formatName; };
  // The two-colour picture is written once and serves as the source of the first two cases.
  const std::string small = Write(SmallImage(), "two.bmp");
  const Case cases[] = {
      {small, SF_BMP | SF_DEPTH_1, "BMP"},            // two colours survive every depth
      {small, SF_RLE4 | SF_DEPTH_4, "RLE4"},
      {suite + "pal4.bmp", SF_BMP | SF_DEPTH_4, "BMP"},  // 12 colours
      {suite + "pal4.bmp", SF_RLE4 | SF_DEPTH_4, "RLE4"},
      {suite + "pal4rle.bmp", SF_RLE8 | SF_DEPTH_8, "RLE8"},
      {suite + "pal8.bmp", SF_RLE8 | SF_DEPTH_8, "RLE8"},
      {suite + "pal8w125.bmp", SF_BMP | SF_DEPTH_24, "BMP"},
      {suite + "rgb24.bmp", SF_BMP | SF_DEPTH_24, "BMP"},
      {suite + "pal8rle.bmp", SF_BMP | SF_DEPTH_8, "BMP"},
      {suite + "pal1.bmp", SF_RLE8 | SF_DEPTH_8, "RLE8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source + " " + std::to_string(c.flags));
    gSeen = Seen{};
    CurrentFileName = c.source;
    ASSERT_EQ(LoadImagePixels(0), LoadResult::Ok);
    RgbImage before;
    ASSERT_TRUE(PackedDibToRgb(CurrentDib, before));
    // Marked modified so the check below can see a successful save clear the flag.
    ImageModified = 1;
    CurrentFileName = dir_ + "/saved.bmp";
    ASSERT_EQ(SaveCurrentImage(0, c.flags), SaveResult::Ok);
    EXPECT_EQ(ImageModified, 0);
    EXPECT_STREQ(FormatName, c.formatName);
    BitmapInfoHeader h;
    // After saving, CurrentDib holds the converted picture, so its compression and depth must be
    // those the flags ask for.
    ASSERT_TRUE(DibInfo(CurrentDib, &h));
    EXPECT_EQ(h.biCompression, SaveCompression(c.flags));
    EXPECT_EQ(h.biBitCount, SaveDepth(c.flags));
    RgbImage theirs;
    ASSERT_TRUE(DecodeWithImageMagick(CurrentFileName, theirs));
    // The RGB taken before the save is compared, so any change by the conversion or the writer
    // shows here.
    EXPECT_EQ(FirstDifference(before, theirs), "");
    EXPECT_TRUE(gSeen.boxes.empty());
  }
}

TEST_F(LoadPipeline, SaveFailuresAreTold) {
  CurrentFileName = Write(SmallImage());
  ASSERT_EQ(LoadImagePixels(0), LoadResult::Ok);
  ImageModified = 1;
  // The folder does not exist, so writing fails with help context 5019 and the image stays marked
  // modified.
  CurrentFileName = dir_ + "/no-such-folder/out.bmp";
  EXPECT_EQ(SaveCurrentImage(0, SF_BMP | SF_DEPTH_8), SaveResult::WriteFailed);
  ASSERT_EQ(gSeen.boxes.size(), 1u);
  EXPECT_EQ(gSeen.boxes[0].helpContext, 5019u);
  EXPECT_EQ(gSeen.boxes[0].caption, "Error");
  EXPECT_EQ(gSeen.boxes[0].message, "Unable to save the specified file");
  EXPECT_EQ(ImageModified, 1);

  ClearImage();  // nothing loaded: nothing to convert
  gSeen = Seen{};
  CurrentFileName = dir_ + "/out.bmp";
  // With no image there is nothing to convert: help context 5020, and the status box is closed
  // again.
  EXPECT_EQ(SaveCurrentImage(0, SF_BMP | SF_DEPTH_8), SaveResult::ConvertFailed);
  ASSERT_EQ(gSeen.boxes.size(), 1u);
  EXPECT_EQ(gSeen.boxes[0].helpContext, 5020u);
  EXPECT_EQ(gSeen.boxes[0].message, "Unable to create the specified file format");
  EXPECT_EQ(StatusBox, 0u);
}

}  // namespace
