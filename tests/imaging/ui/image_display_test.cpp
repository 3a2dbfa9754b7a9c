// Painting the current image into a window offscreen: from the device bitmap, the DIB and
// the file in bands; the window title and size after a load.
#include "imaging/convert_dib.h"
#include "imaging/ui/image_display.h"

#include <gtest/gtest.h>

#include <vector>

#include "imaging/dib_bitmap.h"
#include "imaging/dib_palette.h"
#include "imaging/packed_dib.h"
#include "platform/core/byte_order.h"
#include "platform/core/file_io.h"
#include "platform/core/memory.h"
#include "platform/ui/app.h"
#include "platform/ui/test_driver.h"
#include "platform/ui/window.h"
#include "shell/image_state.h"
#include "shell/scroll_step.h"
#include "shell/ui/command_actions.h"
#include "shell/ui/main_window.h"
#include "shell/ui/startup.h"
#include "tests/support/reference_tools.h"
#include "tests/support/temp_dir.h"

namespace {
// The second half of a drag: a click at another point, given while the rubber band waits
// for mouse messages (run from a window timer, which the drag loop keeps serving).
WindowHandle gDragWindow = 0;
Point gDragTo;
void FinishDrag(WindowHandle window, std::uint32_t message, WParam wparam) {
  if (message != MSG_TIMER || wparam != 7) return;
  KillWindowTimer(window, 7);
  ClickWindow(gDragWindow, gDragTo.x, gDragTo.y);
}

// An 8-bit PackedDib of w x h whose pixel (x, y) (top-down) has index (x + 3 * y) % 256, and
// whose colour table maps index i to (i, 255 - i, i / 2).
MemHandle MakeDib(int w, int h) {
  BitmapInfoHeader hd;
  hd.biWidth = w;
  hd.biHeight = h;
  hd.biBitCount = 8;
  hd.biClrUsed = 256;
  std::uint64_t stride = DibRowStride(w, 8);
  MemHandle dib = MemAlloc(40 + 1024 + stride * h);
  auto b = MemLock(dib);
  WriteInfoHeader(b, hd);
  for (int i = 0; i < 256; ++i) {
    b[40 + i * 4 + 0] = std::uint8_t(i / 2);
    b[40 + i * 4 + 1] = std::uint8_t(255 - i);
    b[40 + i * 4 + 2] = std::uint8_t(i);
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b[1064 + (h - 1 - y) * stride + x] = std::uint8_t((x + 3 * y) % 256);
  return dib;
}

std::uint32_t Expected(int x, int y) {
  std::uint32_t i = std::uint32_t((x + 3 * y) % 256);
  return (i << 16) | ((255 - i) << 8) | (i / 2);
}

class ImageDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Destroying the window must not end the test program's event loops.
    EndMessageLoop = nullptr;
    ASSERT_TRUE(RegisterKavelundClasses());
    ClearImage();
    CurrentFileName.clear();
    window_ = CreateMainWindow(SHOW_NORMAL);
    ASSERT_NE(window_, 0u);
    ClearImage();
    CoverShown = 0;
  }
  void TearDown() override {
    ClearImage();
    DibToScreen = 0;
    MemSetLimit(std::size_t(1) << 30);
    if (IsAppWindow(window_)) DestroyAppWindow(window_);
    ProcessPendingMessages();
    CurrentFileName.clear();
  }
  // Makes the DIB the current image as a load would.
  void Load(int w, int h, bool deviceBitmap) {
    CurrentDib = MakeDib(w, h);
    CurrentHeader = CopyDibHeader(CurrentDib);
    CurrentPalette = CreateDibPalette(CurrentHeader);
    if (deviceBitmap) DeviceBitmap = BitmapFromDib(CurrentDib, CurrentPalette);
    ImageLoaded = 1;
    SetFormatName("GIF87a");
  }
  void ExpectPicture(int w, int h, const char* what) {
    InvalidateWindowRect(window_, nullptr, true);
    UpdateWindow(window_);
    int bad = 0;
    for (int y = 0; y < h && bad < 3; y += 7)
      for (int x = 0; x < w && bad < 3; x += 5)
        if (WindowPixel(window_, x, y) != Expected(x, y)) {
          ++bad;
          ADD_FAILURE() << what << ": pixel " << x << "," << y << " is " << std::hex
                        << WindowPixel(window_, x, y) << " want " << Expected(x, y);
        }
  }
  WindowHandle window_ = 0;
};
}  // namespace

TEST_F(ImageDisplayTest, TitleAndClientSizeAfterLoad) {
  Load(320, 200, true);
  CurrentFileName = "/pics/CAT.GIF";
  FitWindowToImage(window_);
  EXPECT_EQ(GetWindowTitle(window_), "Kavelund (CAT.GIF 320x200x256 GIF87a)");
  EXPECT_EQ(ImageExtent.cx, 320);
  EXPECT_EQ(ImageExtent.cy, 200);
  Rect client = GetClientRect(window_);
  // The window is one pixel larger than the image each way.
  EXPECT_EQ(client.width(), 321);
  EXPECT_EQ(client.height(), 201);
  EXPECT_FALSE(HasScrollBar(window_, BAR_HORZ));
  EXPECT_FALSE(HasScrollBar(window_, BAR_VERT));
}

// After a Save converted the image to another depth, the title shows the depth it has now.
TEST_F(ImageDisplayTest, TitleFollowsTheDepthOfTheImageNow) {
  Load(64, 48, true);
  CurrentFileName = "/pics/CAT.GIF";
  ASSERT_NE(ConvertCurrentDib(BI_RGB, 0, 24), 0u);
  FitWindowToImage(window_);
  EXPECT_EQ(GetWindowTitle(window_), "Kavelund (CAT.GIF 64x48x>256 GIF87a)");
  ASSERT_NE(ConvertCurrentDib(BI_RGB, 0, 8), 0u);
  FitWindowToImage(window_);
  EXPECT_EQ(GetWindowTitle(window_), "Kavelund (CAT.GIF 64x48x256 GIF87a)");
}

TEST_F(ImageDisplayTest, MaximisedWindowKeepsItsSize) {
  ShowAppWindow(window_, SHOW_MAXIMIZED);
  ProcessPendingMessages();
  Rect before = GetWindowRect(window_);
  Load(3000, 2500, false);
  CurrentFileName = "/pics/big.bmp";
  FitWindowToImage(window_);
  Rect after = GetWindowRect(window_);
  EXPECT_EQ(after.width(), before.width());
  EXPECT_EQ(after.height(), before.height());
  int lo = 0, hi = 0;
  GetScrollRange(window_, BAR_VERT, &lo, &hi);
  EXPECT_EQ(hi, 2500 - GetClientRect(window_).height());
  GetScrollRange(window_, BAR_HORZ, &lo, &hi);
  EXPECT_EQ(hi, 3000 - GetClientRect(window_).width());
}

TEST_F(ImageDisplayTest, PaintsFromDeviceBitmapAndFromDib) {
  Load(90, 70, true);
  CurrentFileName = "/pics/a.gif";
  FitWindowToImage(window_);
  ExpectPicture(90, 70, "device bitmap");
  // DIB to Screen never uses the device bitmap, even when it exists: spoil it to tell.
  DcHandle dc = CreateMemoryDc();
  SelectBitmap(dc, DeviceBitmap);
  PatBltDc(dc, 0, 0, 90, 70, BLACKNESS);
  DeleteDc(dc);
  DibToScreen = 1;
  ExpectPicture(90, 70, "DIB to screen");
}

TEST_F(ImageDisplayTest, PaintsFromFileInBands) {
  const int w = 61, h = 173;
  ScopedMem dib(MakeDib(w, h));
  const TempDir temp("bands");
  const std::string& dir = temp.path();
  std::string path = dir + "/bands.bmp";
  auto bytes = MemLock(dib.get());
  std::vector<std::uint8_t> file(14);
  file[0] = 'B';
  file[1] = 'M';
  PutU32LE(file.data() + 2, std::uint32_t(14 + bytes.size()));
  PutU32LE(file.data() + 10, 14 + 1064);
  file.insert(file.end(), bytes.begin(), bytes.end());
  ASSERT_TRUE(WriteWholeFile(path, file));

  for (int pass = 0; pass < 2; ++pass) {
    ClearImage();
    CurrentFileName = path;
    CurrentHeader = CopyDibHeader(dib.get());
    CurrentPalette = CreateDibPalette(CurrentHeader);
    PixelDataOffset = 14 + 1064;
    ImageLoaded = 1;
    DibToScreen = pass;
    FitWindowToImage(window_);
    // Room for a band of about 60 rows only (a band bitmap of 4 bytes a pixel, or the band's
    // file rows of 64 bytes each with DIB to Screen): the painter must shrink its band and
    // still draw every row.
    MemSetLimit(pass ? std::size_t(64) * 60 : std::size_t(w) * 4 * 60);
    ExpectPicture(w, h, pass ? "bands, DIB to screen" : "bands through a bitmap");
    MemSetLimit(std::size_t(1) << 30);
  }
  RunCommand("rm -rf " + ShellQuote(dir));
}

TEST_F(ImageDisplayTest, ScrolledPaintUsesScrollPositionsAsOrigin) {
  Load(400, 400, true);
  CurrentFileName = "/pics/a.gif";
  FitWindowToImage(window_);
  Rect outer = OuterRectForClient(window_, 200, 150);
  Rect now = GetWindowRect(window_);
  MoveAppWindow(window_, now.left, now.top, outer.width(), outer.height(), true);
  ProcessPendingMessages();
  SendWindowMessage(window_, MSG_HSCROLL, SCROLL_THUMBPOSITION, 37);
  SendWindowMessage(window_, MSG_VSCROLL, SCROLL_THUMBPOSITION, 52);
  UpdateWindow(window_);
  int ox = GetScrollPos(window_, BAR_HORZ), oy = GetScrollPos(window_, BAR_VERT);
  ASSERT_EQ(ox, 37);
  ASSERT_EQ(oy, 52);
  for (auto [x, y] : {std::pair{0, 0}, {10, 20}, {150, 100}})
    EXPECT_EQ(WindowPixel(window_, x, y), Expected(x + ox, y + oy)) << x << "," << y;
}

TEST_F(ImageDisplayTest, RubberBandSelectsNormalisedRectangleWithFrameAndLabel) {
  Load(200, 160, true);
  CurrentFileName = "/pics/a.gif";
  FitWindowToImage(window_);
  ExpectPicture(200, 160, "before the drag");

  auto oldHook = Hooks.gifPlaybackInput;
  Hooks.gifPlaybackInput = FinishDrag;
  gDragWindow = window_;
  gDragTo = Point{40, 60};
  SetWindowTimer(window_, 7, 10);
  ClickWindow(window_, 100, 100);  // the press starts the drag, the timer ends it at (40, 60)
  ProcessPendingMessages();
  Hooks.gifPlaybackInput = oldHook;

  EXPECT_EQ(Selection.left, 40);
  EXPECT_EQ(Selection.top, 60);
  EXPECT_EQ(Selection.right, 100);
  EXPECT_EQ(Selection.bottom, 100);
  // The outline is inverted; the label "61x41" changes pixels in the middle.
  EXPECT_EQ(WindowPixel(window_, 40, 60), ~Expected(40, 60) & 0xFFFFFF);
  EXPECT_EQ(WindowPixel(window_, 70, 60), ~Expected(70, 60) & 0xFFFFFF);
  EXPECT_EQ(WindowPixel(window_, 41, 61), Expected(41, 61));
  int changed = 0;
  for (int y = 70; y < 91; ++y)
    for (int x = 50; x < 91; ++x) changed += WindowPixel(window_, x, y) != Expected(x, y);
  EXPECT_GT(changed, 20) << "the size label is drawn in the middle";

  // A repaint keeps the frame; Escape removes it.
  InvalidateWindowRect(window_, nullptr, true);
  UpdateWindow(window_);
  EXPECT_EQ(WindowPixel(window_, 40, 60), ~Expected(40, 60) & 0xFFFFFF);
  SendWindowMessage(window_, MSG_COMMAND, 2, 0);
  EXPECT_TRUE(Selection.empty());
  int left = 0;
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 200; ++x) left += WindowPixel(window_, x, y) != Expected(x, y);
  EXPECT_EQ(left, 0) << "the frame and label are gone";
}

TEST_F(ImageDisplayTest, RubberBandPastTheEdgeScrollsOneLinePerMessage) {
  // A drag from (10, 10) to a point beyond the right or the bottom edge: the press and the
  // release each scroll one line that way, and the rectangle reaches into what came in.
  struct Case {
    const char* what;
    Point to;
    int bar;
  } cases[] = {{"right", Point{230, 20}, BAR_HORZ}, {"bottom", Point{20, 170}, BAR_VERT}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearImage();
    Load(400, 400, true);
    CurrentFileName = "/pics/a.gif";
    FitWindowToImage(window_);
    for (int pass = 0; pass < 2; ++pass) {  // the second pass counts the scroll bars that came
      Rect outer = OuterRectForClient(window_, 208, 150);
      Rect now = GetWindowRect(window_);
      MoveAppWindow(window_, now.left, now.top, outer.width(), outer.height(), true);
      ProcessPendingMessages();
    }
    ASSERT_EQ(GetClientRect(window_).width(), 208);
    ASSERT_EQ(GetClientRect(window_).height(), 150);
    for (int bar : {BAR_HORZ, BAR_VERT}) ScrollImageWindow(window_, bar, ScrollThumbPosition, 0);
    ProcessPendingMessages();
    ASSERT_EQ(GetScrollPos(window_, BAR_HORZ), 0);
    ASSERT_EQ(GetScrollPos(window_, BAR_VERT), 0);

    auto oldHook = Hooks.gifPlaybackInput;
    Hooks.gifPlaybackInput = FinishDrag;
    gDragWindow = window_;
    gDragTo = c.to;
    SetWindowTimer(window_, 7, 10);
    ClickWindow(window_, 10, 10);
    ProcessPendingMessages();
    Hooks.gifPlaybackInput = oldHook;

    const int line = (c.bar == BAR_HORZ ? 208 : 150) / 16 + 1;
    const int across = c.bar == BAR_HORZ ? BAR_VERT : BAR_HORZ;
    EXPECT_EQ(GetScrollPos(window_, c.bar), 2 * line);
    EXPECT_EQ(GetScrollPos(window_, across), 0);
    EXPECT_EQ(Selection.left, 10);
    EXPECT_EQ(Selection.top, 10);
    EXPECT_EQ(Selection.right, c.to.x + (c.bar == BAR_HORZ ? 2 * line : 0));
    EXPECT_EQ(Selection.bottom, c.to.y + (c.bar == BAR_VERT ? 2 * line : 0));
  }
}
