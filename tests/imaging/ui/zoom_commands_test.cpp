// Zooming the main window offscreen: the drawn size and the sampled pixels at each zoom (from
// the device bitmap, the DIB or the file), a new image at 100 %, the saved file unchanged by
// zooming, the selection, paste and stretch in image pixels at 200 % and when fitted, and the
// keys of the zoom commands.
#include "imaging/ui/zoom_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "formats/format_contract.h"
#include "formats/load_pipeline.h"
#include "formats/ui/load_image_file.h"
#include "imaging/ui/image_display.h"
#include "platform/core/byte_order.h"
#include "platform/core/file_io.h"
#include "platform/ui/menus.h"
#include "platform/ui/test_driver.h"
#include "platform/ui/window.h"
#include "resources/main_menu.h"
#include "shell/command_ids.h"
#include "shell/image_state.h"
#include "shell/scroll_step.h"
#include "shell/view_options.h"
#include "tests/imaging/ui/image_window_fixture.h"
#include "tests/support/reference_tools.h"

namespace {
bool IsImagePixel(std::uint32_t rgb) { return (rgb & 0xFF) == 0x40; }  // blue 0x40: Distinct

// The image pixel under the centre of view pixel v, by the rule the window promises.
int Sample(Zoom z, int v) { return (2 * v + 1) * z.den / (2 * z.num); }

class ZoomCommandsTest : public ImageWindowTest {
 protected:
  void SetUp() override {
    ZoomToFit = 0;
    ImageWindowTest::SetUp();
    dir_ = MakeTempDir("zoom");
  }
  void TearDown() override {
    ZoomToFit = 0;
    DibToScreen = 0;
    ResetZoomForNewImage();
    std::filesystem::remove_all(dir_);
    EXPECT_TRUE(errors_.empty()) << errors_.front();
    ImageWindowTest::TearDown();
  }
  // A new current image, shown at 100 % unless Fit to Window is on, as a load shows it.
  void LoadNew(int w, int h) {
    ClearImage();
    ResetZoomForNewImage();
    Load(w, h);
  }
  void Do(int command) {
    Command(command);
    ProcessPendingMessages();
  }
  void Repaint() {
    InvalidateWindowRect(window_, nullptr, true);
    UpdateWindow(window_);
  }
  // The window shows the w x h image at zoom z from its own pixels: every few view pixels
  // hold the image pixel under their centre, and the view ends where the drawn image does.
  void ExpectDrawn(Zoom z, int w, int h) {
    Repaint();
    const int drawnW = ViewFromImage(z, w), drawnH = ViewFromImage(z, h);
    const Rect client = GetClientRect(window_);
    const int ox = GetScrollPos(window_, BAR_HORZ), oy = GetScrollPos(window_, BAR_VERT);
    int bad = 0;
    for (int y = 0; y < client.height() && y + oy < drawnH && bad < 3; y += 3)
      for (int x = 0; x < client.width() && x + ox < drawnW && bad < 3; x += 3) {
        std::uint32_t want = Distinct(Sample(z, x + ox), Sample(z, y + oy));
        if (WindowPixel(window_, x, y) != want && ++bad) {
          ADD_FAILURE() << "view pixel " << x << "," << y << " is " << std::hex << WindowPixel(window_, x, y)
                        << " want " << want;
        }
      }
    if (drawnW - ox < client.width()) {
      EXPECT_FALSE(IsImagePixel(WindowPixel(window_, drawnW - ox, 0))) << "drawn wider than " << drawnW;
    }
    if (drawnH - oy < client.height()) {
      EXPECT_FALSE(IsImagePixel(WindowPixel(window_, 0, drawnH - oy))) << "drawn taller than " << drawnH;
    }
    int lo = 0, hi = 0;
    GetScrollRange(window_, BAR_HORZ, &lo, &hi);
    EXPECT_EQ(hi, std::max(0, drawnW - client.width()));
    GetScrollRange(window_, BAR_VERT, &lo, &hi);
    EXPECT_EQ(hi, std::max(0, drawnH - client.height()));
  }
  // Writes a 24-bit packed DIB as a BMP file in the test's folder; returns its path.
  static constexpr std::uint32_t kBmpFileHeader = 14;
  std::string WriteBmp(const std::string& name, const std::vector<std::uint8_t>& dib) {
    std::vector<std::uint8_t> file(kBmpFileHeader);
    file[0] = 'B';
    file[1] = 'M';
    PutU32LE(file.data() + 2, std::uint32_t(kBmpFileHeader + dib.size()));
    PutU32LE(file.data() + 10, kBmpFileHeader + 40);
    file.insert(file.end(), dib.begin(), dib.end());
    const std::string path = dir_ + "/" + name;
    EXPECT_TRUE(WriteWholeFile(path, file));
    return path;
  }
  std::vector<std::uint8_t> SaveAs(const std::string& name, std::uint16_t flags) {
    CurrentFileName = dir_ + "/" + name;
    EXPECT_EQ(SaveCurrentImage(window_, flags), SaveResult::Ok);
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(ReadWholeFile(CurrentFileName, bytes));
    return bytes;
  }
  std::string dir_;
};
}  // namespace

TEST_F(ZoomCommandsTest, EachZoomDrawsTheImageScaledFromItsOwnPixels) {
  LoadNew(90, 70);
  const std::string title = "Kavelund (test.bmp 90x70x>256 BMP)";
  struct Step {
    int command;
    Zoom zoom;
    const char* suffix;
  } steps[] = {
      {CMD_ZOOM_IN, {3, 2}, " 150%"},  {CMD_ZOOM_IN, {2, 1}, " 200%"}, {CMD_ACTUAL_SIZE, {1, 1}, ""},
      {CMD_ZOOM_OUT, {2, 3}, " 67%"},  {CMD_ZOOM_OUT, {1, 2}, " 50%"}, {CMD_ZOOM_IN, {2, 3}, " 67%"},
      // The image fits the window at its own size: Fit to Window shows it so, on and off.
      {CMD_FIT_TO_WINDOW, {1, 1}, ""}, {CMD_FIT_TO_WINDOW, {1, 1}, ""},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(title + s.suffix);
    Do(s.command);
    EXPECT_TRUE(SameZoom(WindowZoom(window_), s.zoom));
    EXPECT_EQ(GetWindowTitle(window_), title + s.suffix);
    ExpectDrawn(s.zoom, 90, 70);
    // A chosen zoom sizes the window to the drawn image, one pixel more each way, as a load
    // does (a window cannot be narrower than its menu bar).
    const Rect client = GetClientRect(window_);
    EXPECT_GE(client.width(), ViewFromImage(s.zoom, 90) + 1);
    EXPECT_GE(client.height(), ViewFromImage(s.zoom, 70) + 1);
    if (s.zoom.num >= s.zoom.den) {
      EXPECT_EQ(client.height(), ViewFromImage(s.zoom, 70) + 1);
    }
  }

  // A large image with Fit to Window on shrinks into the window: drawn whole, no scroll
  // bars, filling the window one way; a new image is fitted as it loads.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass ? "loaded while fitting" : "fitted by the command");
    LoadNew(3000, 2200);
    if (!pass) {
      EXPECT_TRUE(IsActualSize(WindowZoom(window_)));
      Do(CMD_FIT_TO_WINDOW);
    }
    ASSERT_EQ(ZoomToFit, 1);
    const Zoom z = WindowZoom(window_);
    ASSERT_FALSE(IsActualSize(z));
    const Rect client = GetClientRect(window_);
    EXPECT_FALSE(HasScrollBar(window_, BAR_HORZ));
    EXPECT_FALSE(HasScrollBar(window_, BAR_VERT));
    EXPECT_TRUE(ViewFromImage(z, 3000) == client.width() || ViewFromImage(z, 2200) == client.height());
    EXPECT_EQ(GetWindowTitle(window_), "Kavelund (test.bmp 3000x2200x>256 BMP) " +
                                           std::to_string(ZoomPercent(z)) + "%");
    ExpectDrawn(z, 3000, 2200);
  }
  // A window made smaller fits the image again as its size changes.
  const Zoom before = WindowZoom(window_);
  const Rect now = GetWindowRect(window_);
  MoveAppWindow(window_, now.left, now.top, now.width() / 2, now.height() / 2, true);
  ProcessPendingMessages();
  EXPECT_LT(ZoomPercent(WindowZoom(window_)), ZoomPercent(before));
  EXPECT_FALSE(HasScrollBar(window_, BAR_HORZ) || HasScrollBar(window_, BAR_VERT));
  ExpectDrawn(WindowZoom(window_), 3000, 2200);
  // Fit to Window again leaves it: the image at its own size.
  Do(CMD_FIT_TO_WINDOW);
  EXPECT_EQ(ZoomToFit, 0);
  EXPECT_TRUE(IsActualSize(WindowZoom(window_)));
  ExpectDrawn(Zoom{}, 3000, 2200);
}

TEST_F(ZoomCommandsTest, ImageShownFromItsFileIsZoomedToo) {
  // No DIB in memory: the image is painted in bands from its file, through a band bitmap or
  // straight to the window (DIB to Screen), and the zoomed window samples the same pixels.
  const std::vector<std::uint8_t> dib = MakeDibBytes(70, 50, 24, {}, Distinct);
  const std::string path = WriteBmp("bands.bmp", dib);
  for (int toScreen : {0, 1}) {
    SCOPED_TRACE(toScreen ? "DIB to Screen" : "band bitmap");
    ClearImage();
    CurrentFileName = path;
    CurrentHeader = ToBlock(dib);
    CurrentPalette = CreateDibPalette(CurrentHeader);
    PixelDataOffset = kBmpFileHeader + 40;
    ImageLoaded = 1;
    DibToScreen = toScreen;
    ResetZoomForNewImage();
    FitWindowToImage(window_);
    Do(CMD_ZOOM_IN);
    Do(CMD_ZOOM_IN);
    // Scrolled into the middle, so the painted part does not start at the image's corner.
    const Rect outer = OuterRectForClient(window_, 80, 40);
    const Rect at = GetWindowRect(window_);
    MoveAppWindow(window_, at.left, at.top, outer.width(), outer.height(), true);
    ProcessPendingMessages();
    ScrollImageWindow(window_, BAR_HORZ, ScrollThumbPosition, 37);
    ScrollImageWindow(window_, BAR_VERT, ScrollThumbPosition, 23);
    ASSERT_EQ(GetScrollPos(window_, BAR_HORZ), 37);
    ASSERT_EQ(GetScrollPos(window_, BAR_VERT), 23);
    ExpectDrawn(Zoom{2, 1}, 70, 50);
    Do(CMD_ZOOM_OUT);
    Do(CMD_ZOOM_OUT);
    Do(CMD_ZOOM_OUT);
    ExpectDrawn(Zoom{2, 3}, 70, 50);
  }
}

TEST_F(ZoomCommandsTest, ANewImageOpensAtItsOwnSize) {
  const std::string path = WriteBmp("next.bmp", MakeDibBytes(30, 20, 24, {}, Distinct));
  // Loaded into the main window, and loaded into another window (the View window of the
  // slide view), which the main window shows when it comes back.
  for (bool mainWindow : {true, false}) {
    SCOPED_TRACE(mainWindow ? "main window" : "other window");
    LoadNew(60, 40);
    Do(CMD_ZOOM_IN);
    ASSERT_FALSE(IsActualSize(WindowZoom(window_)));
    CurrentFileName = path;
    ASSERT_EQ(LoadImageFile(mainWindow ? window_ : 0), 1);
    EXPECT_TRUE(IsActualSize(WindowZoom(window_)));
    if (mainWindow) {
      EXPECT_EQ(GetWindowTitle(window_), "Kavelund (next.bmp 30x20x>256 BMP)");
      ExpectDrawn(Zoom{}, 30, 20);
    }
  }
}

TEST_F(ZoomCommandsTest, PartsShownFromTheDeviceBitmapAreZoomed) {
  // GIF playback draws each frame into DeviceBitmap and shows only the frame's rectangle.
  LoadNew(60, 40);
  Do(CMD_ZOOM_IN);
  Do(CMD_ZOOM_IN);
  Repaint();
  const Rect frame{10, 6, 20, 11};
  DcHandle dc = CreateMemoryDc();
  SelectBitmap(dc, DeviceBitmap);
  PatBltDc(dc, frame.left, frame.top, frame.width(), frame.height(), BLACKNESS);
  DeleteDc(dc);
  ShowImageRect(window_, frame);
  for (int y = 0; y < 80; y += 2)
    for (int x = 0; x < 120; x += 2) {
      const bool inside = x >= 20 && x < 40 && y >= 12 && y < 22;
      ASSERT_EQ(WindowPixel(window_, x, y), inside ? 0u : Distinct(x / 2, y / 2)) << x << "," << y;
    }
}

TEST_F(ZoomCommandsTest, SavingAfterZoomingWritesTheSameBytes) {
  // At 24 bits the DIB is written as it is; at 8 bits it is made again from the device
  // bitmap, which zoomed painting must leave untouched too.
  for (std::uint16_t flags : {std::uint16_t(SF_BMP | SF_DEPTH_24), std::uint16_t(SF_BMP | SF_DEPTH_8)}) {
    SCOPED_TRACE(flags);
    LoadNew(120, 90);
    const std::vector<std::uint8_t> plain = SaveAs("plain.bmp", flags);
    ASSERT_FALSE(plain.empty());

    LoadNew(120, 90);
    Do(CMD_ZOOM_IN);
    Do(CMD_ZOOM_IN);
    Repaint();
    Drag(Point{30, 30}, Point{90, 70});
    ASSERT_FALSE(Selection.empty());
    Do(CMD_CANCEL_SELECTION);
    Do(CMD_ZOOM_OUT);
    Do(CMD_ZOOM_OUT);
    Do(CMD_ZOOM_OUT);
    Repaint();
    DibToScreen = 1;  // painted from the DIB through a bitmap of its own
    Do(CMD_ZOOM_IN);
    Repaint();
    DibToScreen = 0;
    EXPECT_EQ(SaveAs("zoomed.bmp", flags), plain);
  }
}

TEST_F(ZoomCommandsTest, SelectionTakesTheImagePixelsUnderTheMouse) {
  struct Case {
    const char* what;
    int w, h;
    bool fit;
    Point from, to;
  } cases[] = {
      {"200 %", 90, 70, false, Point{21, 31}, Point{60, 81}},
      {"fitted", 1600, 1200, true, Point{100, 50}, Point{301, 203}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoadNew(c.w, c.h);
    if (c.fit) {
      Do(CMD_FIT_TO_WINDOW);
    } else {
      Do(CMD_ZOOM_IN);
      Do(CMD_ZOOM_IN);
    }
    const Zoom z = WindowZoom(window_);
    ASSERT_FALSE(IsActualSize(z));
    ASSERT_EQ(GetScrollPos(window_, BAR_HORZ), 0);
    ASSERT_EQ(GetScrollPos(window_, BAR_VERT), 0);
    Repaint();
    Drag(c.from, c.to);
    const Rect want{Sample(z, c.from.x), Sample(z, c.from.y), Sample(z, c.to.x), Sample(z, c.to.y)};
    EXPECT_EQ(Selection.left, want.left);
    EXPECT_EQ(Selection.top, want.top);
    EXPECT_EQ(Selection.right, want.right);
    EXPECT_EQ(Selection.bottom, want.bottom);
    // The frame starts at the first view pixel of the selection's top-left image pixel.
    const Point corner{ViewFromImage(z, want.left), ViewFromImage(z, want.top)};
    EXPECT_EQ(WindowPixel(window_, corner.x, corner.y), ~Distinct(want.left, want.top) & 0xFFFFFF);
    if (corner.x > 0) {
      EXPECT_EQ(WindowPixel(window_, corner.x - 1, corner.y), Distinct(Sample(z, corner.x - 1), want.top));
    }

    // Crop takes exactly those image pixels.
    Do(CMD_CROP);
    BitmapInfoHeader h;
    ASSERT_TRUE(DibInfo(CurrentDib, &h));
    EXPECT_EQ(h.biWidth, want.right - want.left + 1);
    EXPECT_EQ(h.biHeight, want.bottom - want.top + 1);
    EXPECT_EQ(DibPixel(CurrentDib, 0, 0), Distinct(want.left, want.top));
    EXPECT_EQ(DibPixel(CurrentDib, h.biWidth - 1, h.biHeight - 1), Distinct(want.right, want.bottom));
    ZoomToFit = 0;
  }
}

TEST_F(ZoomCommandsTest, PasteAndStretchLandOnTheImagePixelsUnderTheMouse) {
  LoadNew(60, 50);
  Do(CMD_ZOOM_IN);
  Do(CMD_ZOOM_IN);
  ASSERT_TRUE(SameZoom(WindowZoom(window_), Zoom{2, 1}));
  // A 3 x 2 picture placed by a release at view pixel (61, 41): image pixel (30, 20).
  SetClipboardDataForTest("application/x-kavelund-dib",
                          MakeDibBytes(3, 2, 8, {{9, 8, 7, 0}, {250, 1, 2, 0}},
                                       [](int x, int y) { return std::uint32_t((x + y) & 1); }));
  Do(CMD_PASTE);
  Drag(Point{5, 5}, Point{61, 41});
  EXPECT_EQ(ImagePixel(30, 20), 0x090807u);
  EXPECT_EQ(ImagePixel(31, 20), 0xFA0102u);
  EXPECT_EQ(ImagePixel(29, 20), Distinct(29, 20));
  EXPECT_EQ(ImagePixel(33, 21), Distinct(33, 21));
  // The right button stretches the 4 x 4 selection into view pixels (81, 61) to (96, 76):
  // image pixels (40, 30) to (48, 38).
  Selection = Rect{0, 0, 3, 3};
  Drag(Point{81, 61}, Point{96, 76}, true);
  EXPECT_EQ(ImagePixel(40, 30), Distinct(0, 0));
  EXPECT_EQ(ImagePixel(48, 38), Distinct(3, 3));
  EXPECT_EQ(ImagePixel(49, 38), Distinct(49, 38));
  EXPECT_EQ(ImagePixel(48, 39), Distinct(48, 39));
}

TEST_F(ZoomCommandsTest, KeysReachTheZoomCommands) {
  const AccelHandle keys = LoadAcceleratorTable(MainAccelerators());
  SetTestAccelerators(window_, keys);
  // Without an image the commands are greyed and the keys do nothing.
  SendKeyToWindow(window_, KEY_OEM_PLUS, ACCEL_CONTROL);
  EXPECT_TRUE(IsActualSize(DisplayZoom));

  LoadNew(90, 70);
  struct Key {
    int key;
    std::uint8_t modifiers;
    Zoom after;
    int fit;
  } steps[] = {
      {KEY_OEM_PLUS, ACCEL_CONTROL, {3, 2}, 0},
      {KEY_OEM_PLUS, ACCEL_CONTROL | ACCEL_SHIFT, {2, 1}, 0},
      {KEY_OEM_MINUS, ACCEL_CONTROL, {3, 2}, 0},
      {'0', ACCEL_CONTROL, {1, 1}, 0},
      {KEY_OEM_MINUS, ACCEL_CONTROL, {2, 3}, 0},
      {'F', ACCEL_CONTROL | ACCEL_SHIFT, {1, 1}, 1},
      {'F', ACCEL_CONTROL | ACCEL_SHIFT, {1, 1}, 0},
      {KEY_OEM_PLUS, 0, {1, 1}, 0},  // a plain "+" is no command
  };
  for (const Key& k : steps) {
    SendKeyToWindow(window_, k.key, k.modifiers);
    ProcessPendingMessages();
    EXPECT_TRUE(SameZoom(WindowZoom(window_), k.after)) << k.key << " " << int(k.modifiers);
    EXPECT_EQ(ZoomToFit, k.fit) << k.key << " " << int(k.modifiers);
  }

  // The View menu names the commands with their keys, Fit to Window checked while it is on.
  MenuHandle menu = GetWindowMenu(window_);
  EXPECT_EQ(GetMenuItemText(menu, CMD_ZOOM_IN, BY_COMMAND), "&Zoom In\tCTRL++");
  EXPECT_EQ(GetMenuItemText(menu, CMD_ACTUAL_SIZE, BY_COMMAND), "&Actual Size (100%)\tCTRL+0");
  Do(CMD_FIT_TO_WINDOW);
  SendWindowMessage(window_, MSG_INITMENU, WParam(menu), 0);
  EXPECT_TRUE(IsMenuItemChecked(menu, CMD_FIT_TO_WINDOW, BY_COMMAND));
  EXPECT_EQ(GetMenuItemState(menu, CMD_ZOOM_OUT, BY_COMMAND) & ITEM_GRAYED, 0);
  DeleteAcceleratorTable(keys);
}
