// Copy, Cut, Paste and Paste Palette on the main window with the clipboard, offscreen: what
// is rendered and when, what other programs get, and pictures that are refused.
#include "imaging/ui/clipboard_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imaging/dib_bitmap.h"
#include "imaging/dib_palette.h"
#include "imaging/packed_dib.h"
#include "imaging/ui/image_display.h"
#include "platform/core/drawing.h"
#include "platform/core/file_io.h"
#include "platform/core/memory.h"
#include "platform/ui/app.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/cursors.h"
#include "platform/ui/test_driver.h"
#include "platform/ui/window.h"
#include "shell/command_ids.h"
#include "shell/image_state.h"
#include "shell/messages.h"
#include "shell/ui/command_actions.h"
#include "shell/ui/main_window.h"
#include "shell/ui/startup.h"
#include "shell/ui/window_state.h"
#include "tests/imaging/dib_test_support.h"
#include "tests/imaging/ui/image_window_fixture.h"
#include "tests/support/reference_tools.h"
#include "tests/support/temp_dir.h"

namespace {
// Clears the clipboard before and after each test, so nothing copied in one test is offered to the
// next.
class ClipboardCommandsTest : public ImageWindowTest {
 protected:
  void SetUp() override {
    ImageWindowTest::SetUp();
    SetClipboardContent({});
  }
  void TearDown() override {
    SetClipboardContent({});
    ImageWindowTest::TearDown();
  }
  // Reads one clipboard format and returns its info header. A failed read is only recorded, since
  // the function must still return a header.
  BitmapInfoHeader ClipHeader(ClipFormat f) {
    std::vector<std::uint8_t> b;
    EXPECT_EQ(GetClipboardData(f, &b), ClipReadResult::Ok);
    return ReadInfoHeader(b);
  }
};

TEST_F(ClipboardCommandsTest, CopyWithoutSelectionRendersThePictureWhenAskedFor) {
  Load(40, 30);
  // With no selection the copy is deferred: the formats are announced now and rendered when a
  // reader first asks.
  EXPECT_EQ(Command(CMD_COPY), 1);
  EXPECT_TRUE(ClipboardHasPicture());
  EXPECT_TRUE(ClipboardHasPalette());
  // Changed after the copy: what is pasted is the picture at the moment it is asked for.
  EXPECT_EQ(Command(CMD_GRAY_PALETTE), 1);
  Selection = Rect{2, 2, 5, 5};  // a later selection does not crop the copy
  std::vector<std::uint8_t> dib;
  ASSERT_EQ(GetClipboardData(ClipFormat::Dib, &dib), ClipReadResult::Ok);
  BitmapInfoHeader h = ReadInfoHeader(dib);
  EXPECT_EQ(h.biWidth, 40);
  EXPECT_EQ(h.biHeight, 30);
  // Pixel (20, 20) has equal red, green and blue bytes only if it was rendered after the palette
  // went grey.
  std::uint32_t p = DibPixel(dib, 20, 20);
  EXPECT_EQ(p & 0xFF, (p >> 8) & 0xFF) << "grey: rendered after the Gray Palette";
  EXPECT_EQ(p & 0xFF, (p >> 16) & 0xFF);
  // Asked again, the same bytes come back even though the image changes.
  Command(CMD_RESTORE_PALETTE);
  std::vector<std::uint8_t> again;
  ASSERT_EQ(GetClipboardData(ClipFormat::Dib, &again), ClipReadResult::Ok);
  // Once rendered, the clipboard keeps those bytes, and the later Restore Palette does not reach
  // them.
  EXPECT_EQ(again, dib);
}

TEST_F(ClipboardCommandsTest, CopyWithSelectionRendersAllThreeNowAndRemovesTheSelection) {
  Load(40, 30);
  // Selection corners are inclusive: columns 10 to 19 and rows 10 to 29 give 10 x 20 pixels.
  Selection = Rect{10, 10, 19, 29};
  EXPECT_EQ(Command(CMD_COPY), 1);
  // A copy with a selection renders Dib, Bitmap and Palette at once and then clears the selection.
  EXPECT_TRUE(Selection.empty());
  EXPECT_EQ(ClipHeader(ClipFormat::Dib).biWidth, 10);
  EXPECT_EQ(ClipHeader(ClipFormat::Dib).biHeight, 20);
  EXPECT_EQ(ClipHeader(ClipFormat::Bitmap).biWidth, 10);
  EXPECT_EQ(ClipHeader(ClipFormat::Bitmap).biHeight, 20);
  std::vector<std::uint8_t> dib, palette;
  ASSERT_EQ(GetClipboardData(ClipFormat::Dib, &dib), ClipReadResult::Ok);
  // Copied pixel (0, 0) is image pixel (10, 10), and (9, 19) is (19, 29), so the crop is exact at
  // both corners.
  EXPECT_EQ(DibPixel(dib, 0, 0), Distinct(10, 10));
  EXPECT_EQ(DibPixel(dib, 9, 19), Distinct(19, 29));
  ASSERT_EQ(GetClipboardData(ClipFormat::Palette, &palette), ClipReadResult::Ok);
  // Four bytes of head, then 256 four-byte entries.
  EXPECT_EQ(palette.size(), 4u + 256 * 4) << "the 24-bit image's colour cube";
  EXPECT_TRUE(errors_.empty());

  // Other programs get the same picture as PNG and BMP.
  const TempDir temp("clip-copy");
  const std::string& dir = temp.path();
  // Each MIME type is written to a file with a matching extension, so ImageMagick picks the right
  // decoder; every decoded pixel is then compared with the source.
  for (const char* mime : {"image/png", "image/bmp"}) {
    std::vector<std::uint8_t> bytes = ClipboardDataForTest(mime);
    ASSERT_FALSE(bytes.empty()) << mime;
    std::string path = dir + "/clip." + (std::string(mime) == "image/png" ? "png" : "bmp");
    ASSERT_TRUE(WriteWholeFile(path, bytes));
    RgbImage decoded;
    ASSERT_TRUE(DecodeWithImageMagick(path, decoded)) << mime;
    ASSERT_EQ(decoded.width, 10);
    ASSERT_EQ(decoded.height, 20);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 10; ++x) {
        const std::uint8_t* px = &decoded.rgb[std::size_t(y * 10 + x) * 3];
        // Packs the decoded bytes as 0xRRGGBB, the layout that Distinct returns.
        std::uint32_t got = std::uint32_t(px[0]) << 16 | std::uint32_t(px[1]) << 8 | px[2];
        ASSERT_EQ(got, Distinct(10 + x, 10 + y)) << mime << " " << x << "," << y;
      }
  }
  RunCommand("rm -rf " + ShellQuote(dir));
}

TEST_F(ClipboardCommandsTest, WithoutDeviceBitmapCopyReportsTheBitmapAndKeepsDibAndPalette) {
  // The third argument loads the image without a device bitmap, so the Bitmap format cannot be
  // rendered.
  Load(40, 30, false);
  Selection = Rect{1, 1, 5, 5};
  EXPECT_EQ(Command(CMD_COPY), 1);
  // Only Bitmap fails: exactly one error is reported, and Dib and Palette are still offered.
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0], "Cannot Render BITMAP to Clipboard");
  EXPECT_TRUE(ClipboardHasFormat(ClipFormat::Dib));
  EXPECT_FALSE(ClipboardHasFormat(ClipFormat::Bitmap));
  EXPECT_TRUE(ClipboardHasFormat(ClipFormat::Palette));
}

TEST_F(ClipboardCommandsTest, CutFillsTheSelectionWithTheBackgroundAndUndoBringsItBack) {
  Load(40, 30);
  DeleteBrush(BackgroundBrush);
  // A background of green 200 appears as pixel value 0x00C800 in the checks below.
  BackgroundBrush = CreateSolidBrush(RgbColor(0, 200, 0));
  // Inclusive corners give 4 x 4 pixels, from (5, 6) to (8, 9).
  Selection = Rect{5, 6, 8, 9};
  EXPECT_EQ(Command(CMD_CUT), 1);
  EXPECT_TRUE(Selection.empty());
  EXPECT_EQ(ClipHeader(ClipFormat::Dib).biWidth, 4);
  // Checks both inner corners and the neighbours just outside to the left, right and below.
  for (auto [x, y, inside] : {std::tuple{5, 6, true}, {8, 9, true}, {4, 6, false}, {9, 9, false},
                              {8, 10, false}})
    EXPECT_EQ(ImagePixel(x, y), inside ? 0x00C800u : Distinct(x, y)) << x << "," << y;
  UpdateWindow(window_);
  EXPECT_EQ(WindowPixel(window_, 8, 9), 0x00C800u);
  EXPECT_EQ(Command(CMD_UNDO), 1);
  EXPECT_EQ(ImagePixel(5, 6), Distinct(5, 6));
  // The cut cleared the selection, so a second Cut returns 0.
  EXPECT_EQ(Command(CMD_CUT), 0) << "refused without a selection";
}

TEST_F(ClipboardCommandsTest, PasteIsArmedAndPlacedWhereTheButtonIsReleased) {
  Load(60, 50);
  // A two-entry 3 x 2 clip whose pixel index is (x + y) & 1, so neighbouring pixels alternate
  // between (9, 8, 7) and (250, 1, 2).
  std::vector<std::uint8_t> clip = MakeDibBytes(3, 2, 8, {{9, 8, 7, 0}, {250, 1, 2, 0}},
                                                [](int x, int y) { return std::uint32_t((x + y) & 1); });
  SetClipboardDataForTest("application/x-kavelund-dib", clip);
  EXPECT_TRUE(ClipboardHasPicture());
  EXPECT_EQ(Command(CMD_PASTE), 1);
  // PasteRect holds inclusive corners from the origin: right 2 and bottom 1 for a 3 x 2 picture.
  EXPECT_EQ(PasteRect.right, 2);
  EXPECT_EQ(PasteRect.bottom, 1);
  EXPECT_EQ(GetAppCursor(), CURSOR_CROSS);
  // The button goes down at (5, 5) and comes up at (30, 20). The picture is placed at the release
  // point.
  Drag(Point{5, 5}, Point{30, 20});
  EXPECT_TRUE(PasteRect.empty());
  EXPECT_TRUE(Selection.empty());
  EXPECT_EQ(ImagePixel(30, 20), 0x090807u);
  // (31, 20) is clip pixel (1, 0) with index 1, so 0xFA0102. (32, 21) is clip pixel (2, 1) with
  // index 3 & 1 = 1. (33, 21) lies past the 3-pixel width.
  EXPECT_EQ(ImagePixel(31, 20), 0xFA0102u);
  EXPECT_EQ(ImagePixel(32, 21), 0xFA0102u);
  EXPECT_EQ(ImagePixel(33, 21), Distinct(33, 21));
  EXPECT_EQ(ImagePixel(5, 5), Distinct(5, 5)) << "the frame followed the mouse";
  EXPECT_NE(GetAppCursor(), CURSOR_CROSS);
  EXPECT_EQ(Command(CMD_UNDO), 1);
  EXPECT_EQ(ImagePixel(30, 20), Distinct(30, 20));
}

TEST_F(ClipboardCommandsTest, AnotherProgramsPngIsPastedAsAPicture) {
  Load(60, 50);
  const TempDir temp("clip-png");
  const std::string& dir = temp.path();
  RgbImage img{4, 3, {}};
  // Twelve RGB triples stored row by row for a 4 x 3 picture; triple i is pixel (i % 4, i / 4).
  for (int i = 0; i < 12; ++i) img.rgb.insert(img.rgb.end(), {std::uint8_t(i * 20), 100, std::uint8_t(200 - i)});
  ASSERT_TRUE(WritePpm(dir + "/in.ppm", img));
  // ImageMagick converts the PPM to PNG, so the clipboard receives a real PNG file.
  ASSERT_TRUE(RunCommand(ImageMagickConvert() + " " + ShellQuote(dir + "/in.ppm") + " " + ShellQuote(dir + "/in.png")));
  std::vector<std::uint8_t> png;
  ASSERT_TRUE(ReadWholeFile(dir + "/in.png", png));
  SetClipboardDataForTest("image/png", png);
  EXPECT_TRUE(ClipboardHasPicture());
  EXPECT_EQ(Command(CMD_PASTE), 1);
  // Inclusive right edge 3 for a picture 4 pixels wide.
  EXPECT_EQ(PasteRect.right, 3);
  Drag(Point{0, 0}, Point{10, 10});
  for (int i = 0; i < 12; ++i)
    EXPECT_EQ(ImagePixel(10 + i % 4, 10 + i / 4), RgbColor(std::uint8_t(i * 20), 100, std::uint8_t(200 - i))) << i;
  EXPECT_TRUE(errors_.empty());
  RunCommand("rm -rf " + ShellQuote(dir));
}

TEST_F(ClipboardCommandsTest, PicturesThatCannotBePastedAreRefusedAndTheImageStays) {
  Load(60, 50);
  // Byte 4 is the low byte of the header's width field and, for width 3, its only nonzero byte.
  std::vector<std::uint8_t> zero = MakeDibBytes(3, 2, 24, {}, Distinct);
  zero[4] = 0;  // width 0
  std::vector<std::uint8_t> odd = MakeDibBytes(3, 2, 24, {}, Distinct);
  odd[14] = 16;  // 16 bits a pixel
  // 300 x 200 pixels at 3 bytes each need 180000 bytes, more than the 100000-byte limit set for
  // this case.
  std::vector<std::uint8_t> big = MakeDibBytes(300, 200, 24, {}, Distinct);
  // The PNG signature followed by bytes that do not form a readable PNG.
  std::vector<std::uint8_t> junkPng = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 1, 2, 3};
  // Another program's PNG of 3000 x 3000 pixels: a small file, a large picture.
  const TempDir temp("clip-big");
  const std::string& dir = temp.path();
  ASSERT_TRUE(RunCommand(ImageMagickConvert() + " -size 3000x3000 xc:red " + ShellQuote(dir + "/big.png")));
  std::vector<std::uint8_t> bigPng;
  ASSERT_TRUE(ReadWholeFile(dir + "/big.png", bigPng));
  // The file is already in memory, so the directory can be removed before the cases run.
  RunCommand("rm -rf " + ShellQuote(dir));
  struct Case {
    const char* mime;
    std::vector<std::uint8_t> bytes;
    std::size_t limit;
    const char* message;
  };
  const Case cases[] = {
      {"application/x-kavelund-dib", zero, 1 << 30, "The picture on the clipboard has no pixels"},
      {"application/x-kavelund-dib", odd, 1 << 30, "The picture on the clipboard is of a kind that cannot be pasted"},
      {"application/x-kavelund-dib", big, 100000, "The picture on the clipboard is too large"},
      {"image/png", junkPng, 1 << 30, "The picture on the clipboard cannot be read"},
      {"image/png", bigPng, 1 << 24, "The picture on the clipboard is too large"},
  };
  // A copy of the image bytes, compared at the end to show that no refused paste changed the
  // picture.
  const std::vector<std::uint8_t> before(MemLock(CurrentDib).begin(), MemLock(CurrentDib).end());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    errors_.clear();
    SetClipboardDataForTest(c.mime, c.bytes);
    // Each case runs under its own allocation limit. The limit is raised again before the ASSERT
    // below, so a failed assertion does not leave it low for later tests.
    MemSetLimit(c.limit);
    EXPECT_EQ(Command(CMD_PASTE), 1);
    MemSetLimit(std::size_t(1) << 30);
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0], c.message);
    EXPECT_TRUE(PasteRect.empty()) << "not armed";
  }
  // A clipboard with only text offers no picture: Paste is greyed and does nothing.
  SetClipboardTextForTest("hello");
  EXPECT_FALSE(ClipboardHasPicture());
  errors_.clear();
  EXPECT_EQ(Command(CMD_PASTE), 1);
  EXPECT_TRUE(errors_.empty());
  EXPECT_TRUE(PasteRect.empty());
  EXPECT_EQ(std::vector<std::uint8_t>(MemLock(CurrentDib).begin(), MemLock(CurrentDib).end()), before);
  // No refused paste made an undo copy.
  EXPECT_EQ(UndoDib, 0u);
}

TEST_F(ClipboardCommandsTest, PastePaletteReplacesThePaletteAndKeepsTheOldForRestore) {
  Load(10, 10);
  // A 4-byte head with 2 as its entry count, followed by two four-byte entries.
  std::vector<std::uint8_t> pal = {0x00, 0x03, 2, 0, 10, 20, 30, 0, 40, 50, 60, 0};
  SetClipboardDataForTest("application/x-kavelund-palette", pal);
  EXPECT_TRUE(ClipboardHasPalette());
  EXPECT_EQ(Command(CMD_PASTE_PALETTE), 1);
  EXPECT_EQ(PaletteEntryCount(CurrentPalette), 2);
  // The replaced palette, the image's 256 entries, is kept as SavedPalette for Restore.
  EXPECT_EQ(PaletteEntryCount(SavedPalette), 256);
  EXPECT_EQ(ImageModified, 1);
  // An empty palette changes nothing.
  SetClipboardDataForTest("application/x-kavelund-palette", {0x00, 0x03, 0, 0});
  EXPECT_EQ(Command(CMD_PASTE_PALETTE), 1);
  EXPECT_EQ(PaletteEntryCount(CurrentPalette), 2);
}
}  // namespace
