// The slide view over a real (offscreen) main window, the Information dialog and the View
// window opened from a slide: where the slides go, what they show, dragging, scrolling, the
// search selection, damaged thumbnails, View / Display Main / discard-on-close.
#include "catalog/ui/slide_view.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "catalog/catalog_files.h"
#include "catalog/catalog_record.h"
#include "catalog/slide_layout.h"
#include "catalog/volumes.h"
#include "formats/gif/gif_frames.h"
#include "formats/gif/gif_play.h"
#include "imaging/packed_dib.h"
#include "platform/core/byte_order.h"
#include "platform/core/file_io.h"
#include "platform/core/memory.h"
#include "platform/ui/app.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/menus.h"
#include "platform/ui/test_driver.h"
#include "platform/ui/window.h"
#include "shell/command_ids.h"
#include "shell/image_state.h"
#include "shell/ui/command_actions.h"
#include "shell/ui/main_window.h"
#include "shell/ui/message_dialogs.h"
#include "shell/ui/startup.h"
#include "shell/ui/view_window.h"
#include "shell/ui/window_state.h"
#include "tests/catalog/ui/slide_test_support.h"
#include "tests/formats/gif/gif_fixture.h"
#include "tests/support/reference_tools.h"

namespace {

void NoLoopEnd(int) {}

class SlideViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("KAVELUND_RESOURCES", KV_SOURCE_DIR "/resources", 1);
    InstallMessageDialogs();
    ASSERT_TRUE(RegisterKavelundClasses());
    ClearImage();
    CurrentFileName.clear();
    CatalogNotFound = 0;
    EndMessageLoop = NoLoopEnd;
    ViewDiscardOnClose = 1;
    savedWarnings_ = DisplayWarnings;
    DisplayWarnings = 0;  // no deep-colour question for the 24-bit test pictures
    dir_ = MakeTempDir("slides");
    SetCatalogPaths(dir_ + "/Slides.cat");
    endedBefore_ = DialogsEndedByDriver();
    main_ = CreateMainWindow(SHOW_NORMAL);
    ASSERT_NE(main_, 0u);
    ProcessPendingMessages();
    SetClientSize(3, 2);
  }
  void TearDown() override {
    DisplayWarnings = savedWarnings_;
    CurrentFileName.clear();  // a main window made later would load it
    ViewDiscardOnClose = 1;
    CloseSlides();
    if (ViewWindow) DestroyAppWindow(ViewWindow);
    if (IsAppWindow(main_)) DestroyAppWindow(main_);
    ProcessPendingMessages();
    ClearImage();
    CloseCatalogFiles(0, 1);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    EXPECT_EQ(ClearDialogHandlers(), 0);
    EXPECT_EQ(DialogsEndedByDriver(), endedBefore_);
  }
  // Makes the main window's client area hold exactly columns x rows slides (the grid leaves
  // room for the scroll bar).
  void SetClientSize(int columns, int rows) {
    Point base = DialogBaseUnits(nullptr);
    size_ = SlideSizeFromBaseUnits(base.x, base.y);
    int width = columns * size_.width + ScrollBarWidth() + 2;
    int height = rows * size_.height + 2;
    // The menu bar may wrap at the new width: correct by what the client area became.
    Rect outer = OuterRectForClient(main_, width, height);
    for (int attempt = 0; attempt < 3; ++attempt) {
      Rect r = GetWindowRect(main_);
      MoveAppWindow(main_, r.left, r.top, outer.width(), outer.height(), true);
      ProcessPendingMessages();
      Rect c = GetClientRect(main_);
      int bar = HasScrollBar(main_, BAR_VERT) ? ScrollBarWidth() : 0;
      if (c.width() + bar == width && c.height() == height) break;
      outer.right += width - c.width() - bar;
      outer.bottom += height - c.height();
    }
  }
  SlideGrid Grid() const {
    Rect c = GetClientRect(main_);
    SlideGrid g;
    ComputeSlideGrid(size_, c.width(), c.height(), ScrollBarWidth(), &g);
    return g;
  }
  // Records A1..An with solid thumbnails of the colours given, files in dir_.
  void Catalogue(const std::vector<std::uint32_t>& colours, const char* prefix = "PIC") {
    for (std::size_t i = 0; i < colours.size(); ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "%s%02zu.BMP", prefix, i);
      WriteSolidBmp(dir_ + "/" + name, 40, 30, colours[i]);
      ASSERT_EQ(PutSlideRecord(name, dir_, SolidDib(48, 36, colours[i])), 1) << name;
    }
  }
  std::uint32_t SlideCentre(int k) {
    WindowHandle w = SlideTable[std::size_t(k)].window;
    Rect c = GetClientRect(w);
    UpdateWindow(w);
    return WindowPixel(w, c.width() / 2, c.height() / 2);
  }
  std::string dir_;
  WindowHandle main_ = 0;
  SlideSize size_;
  int endedBefore_ = 0;
  int savedWarnings_ = 1;
};

const std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kYellow = 0xFFFF00;

TEST_F(SlideViewTest, SlidesFillTheGridInNameOrderAndHideTheRest) {
  Catalogue({kRed, kGreen, kBlue, kYellow});
  SendWindowMessage(main_, MSG_COMMAND, CMD_SLIDE_VIEW, 0);
  ProcessPendingMessages();
  SlideGrid g = Grid();
  ASSERT_GT(g.total(), 4);
  EXPECT_EQ(SlideCount, g.total());
  EXPECT_EQ(SlideColumns, g.columns);
  for (int k = 0; k < SlideTotal; ++k) {
    Rect r = GetWindowRect(SlideTable[std::size_t(k)].window);
    Point cell = SlideCellOrigin(g, k);
    EXPECT_EQ(r.left, cell.x) << k;
    EXPECT_EQ(r.top, cell.y) << k;
    EXPECT_EQ(r.width(), g.cellWidth) << k;
    EXPECT_EQ(r.height(), g.cellHeight) << k;
  }
  const std::uint32_t colours[] = {kRed, kGreen, kBlue, kYellow};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(GetWindowTitle(SlideTable[std::size_t(k)].window), std::string(SlideTable[std::size_t(k)].name));
    EXPECT_TRUE(IsWindowShown(SlideTable[std::size_t(k)].window));
    EXPECT_EQ(SlideCentre(k), colours[k]) << k;
  }
  EXPECT_STREQ(SlideTable[0].name, "PIC00.BMP");
  for (int k = 4; k < SlideTotal; ++k) EXPECT_FALSE(IsWindowShown(SlideTable[std::size_t(k)].window)) << k;
  // Normal View closes it.
  SendWindowMessage(main_, MSG_COMMAND, CMD_NORMAL_VIEW, 0);
  EXPECT_EQ(SlideCount, 0);
  EXPECT_TRUE(SlideTable.empty());
}

TEST_F(SlideViewTest, DraggingTheThirdSlideOntoTheFirstCellMovesItToTheFront) {
  Catalogue({kRed, kGreen, kBlue, kYellow});
  ASSERT_EQ(OpenSlides(main_, true), 1);
  ProcessPendingMessages();
  WindowHandle third = SlideTable[2].window;
  ASSERT_TRUE(DragChildByCaption(third, 5, 3));
  ProcessPendingMessages();
  EXPECT_STREQ(SlideTable[0].name, "PIC02.BMP");
  EXPECT_STREQ(SlideTable[1].name, "PIC00.BMP");
  EXPECT_STREQ(SlideTable[2].name, "PIC01.BMP");
  EXPECT_STREQ(SlideTable[3].name, "PIC03.BMP");
  SlideGrid g = Grid();
  for (int k = 0; k < 4; ++k) {
    Rect r = GetWindowRect(SlideTable[std::size_t(k)].window);
    EXPECT_EQ(r.left, SlideCellOrigin(g, k).x) << k;
    EXPECT_EQ(r.top, SlideCellOrigin(g, k).y) << k;
    EXPECT_EQ(GetWindowWord(SlideTable[std::size_t(k)].window, 0), k);
  }
  EXPECT_EQ(SlideCentre(0), kBlue);
  EXPECT_EQ(SlideCentre(1), kRed);
  // Dropped past the last cell: it goes to the last cell.
  ASSERT_TRUE(DragChildByCaption(SlideTable[0].window, 5000, 5000));
  ProcessPendingMessages();
  EXPECT_STREQ(SlideTable[std::size_t(SlideTotal - 1)].name, "PIC02.BMP");
  EXPECT_STREQ(SlideTable[0].name, "PIC00.BMP");
}

TEST_F(SlideViewTest, ScrollingMovesBySelectedEntriesAndStopsAtTheEnds) {
  std::vector<std::uint32_t> colours;
  for (int i = 0; i < 14; ++i) colours.push_back(std::uint32_t(0x101010 * (i + 1)));
  Catalogue(colours);
  ASSERT_EQ(OpenSlides(main_, true), 1);
  ASSERT_EQ(SlideTotal, 6);
  int vmin = 0, vmax = 0;
  GetScrollRange(main_, BAR_VERT, &vmin, &vmax);
  EXPECT_EQ(vmax, 14 - 6);
  SendWindowMessage(main_, MSG_VSCROLL, SCROLL_LINEDOWN, 0);
  EXPECT_STREQ(SlideTable[0].name, "PIC03.BMP");  // one row of three
  EXPECT_EQ(GetScrollPos(main_, BAR_VERT), 3);
  SendWindowMessage(main_, MSG_VSCROLL, SCROLL_PAGEDOWN, 0);
  EXPECT_STREQ(SlideTable[0].name, "PIC09.BMP");
  // Another page would pass the end: the view stays.
  SendWindowMessage(main_, MSG_VSCROLL, SCROLL_PAGEDOWN, 0);
  EXPECT_STREQ(SlideTable[0].name, "PIC09.BMP");
  EXPECT_STREQ(SlideTable[4].name, "PIC13.BMP");
  EXPECT_FALSE(IsWindowShown(SlideTable[5].window));
  SendWindowMessage(main_, MSG_VSCROLL, SCROLL_PAGEUP, 0);
  SendWindowMessage(main_, MSG_VSCROLL, SCROLL_PAGEUP, 0);
  EXPECT_STREQ(SlideTable[0].name, "PIC00.BMP");  // stops at entry 0
  SendWindowMessage(main_, MSG_VSCROLL, SCROLL_THUMBPOSITION, 7);
  EXPECT_STREQ(SlideTable[0].name, "PIC07.BMP");

  // After a search only the selected entries show, and scrolling counts only them.
  for (int pos = 0; pos < IndexWord(kIndexEntryCount); ++pos) {
    IndexEntry e = GetIndexEntry(pos);
    e.excluded = (e.key[4] - '0') % 2 == 0 ? 0 : 1;  // even numbers only
    SetIndexEntry(pos, e);
  }
  SetIndexWord(kIndexFirstSlide, 0);
  RefreshSlides(true);
  EXPECT_STREQ(SlideTable[0].name, "PIC00.BMP");
  EXPECT_STREQ(SlideTable[1].name, "PIC02.BMP");
  EXPECT_STREQ(SlideTable[5].name, "PIC10.BMP");
  SendWindowMessage(main_, MSG_VSCROLL, SCROLL_LINEDOWN, 0);
  EXPECT_STREQ(SlideTable[0].name, "PIC06.BMP");
  EXPECT_FALSE(IsWindowShown(SlideTable[4].window));
}

TEST_F(SlideViewTest, ResizingToAnotherCapacityRebuildsFromTheSameEntry) {
  std::vector<std::uint32_t> colours(12, kGreen);
  Catalogue(colours);
  ASSERT_EQ(OpenSlides(main_, true), 1);
  SendWindowMessage(main_, MSG_VSCROLL, SCROLL_LINEDOWN, 0);
  ASSERT_STREQ(SlideTable[0].name, "PIC03.BMP");
  SetClientSize(2, 2);
  EXPECT_EQ(SlideCount, SlideCapacity(main_));
  EXPECT_EQ(SlideTotal, 4);
  EXPECT_STREQ(SlideTable[0].name, "PIC03.BMP");
}

TEST_F(SlideViewTest, DamagedThumbnailShowsAnEmptyFrameAndItsName) {
  Catalogue({kRed});
  // A thumbnail whose header claims far more rows than it holds, and one of random bytes.
  MemHandle tall = SolidDib(48, 36, kBlue);
  PutU32LE(MemLock(tall).data() + 8, 30000);
  ASSERT_EQ(PutSlideRecord("PIC01.BMP", dir_, tall), 1);
  MemHandle junk = MemAlloc(300);
  for (std::size_t i = 0; i < 300; ++i) MemLock(junk)[i] = std::uint8_t(i * 37 + 11);
  ASSERT_EQ(PutSlideRecord("PIC02.BMP", dir_, junk), 1);
  ASSERT_EQ(OpenSlides(main_, true), 1);
  ProcessPendingMessages();
  EXPECT_EQ(SlideCentre(0), kRed);
  for (int k : {1, 2}) {
    WindowHandle w = SlideTable[std::size_t(k)].window;
    EXPECT_TRUE(IsWindowShown(w));
    EXPECT_NE(SlideCentre(k), kBlue) << k;
    EXPECT_EQ(WindowPixel(w, 4, 10), 0x000000u) << "frame " << k;
  }
}

TEST_F(SlideViewTest, InformationDialogShowsTheRecordOfTheClickedSlide) {
  Catalogue({kRed, kGreen});
  ASSERT_EQ(OpenSlides(main_, true), 1);
  ProcessPendingMessages();
  OnNextDialog([this](WindowHandle dlg) {
    EXPECT_EQ(GetWindowTitle(dlg), "PIC01.BMP");
    EXPECT_EQ(GetDialogItemText(dlg, 3006), dir_);
    EXPECT_EQ(GetDialogItemText(dlg, 3007), "40");
    EXPECT_EQ(GetDialogItemText(dlg, 3008), "30");
    EXPECT_EQ(GetDialogItemText(dlg, 3011), ">256");
    EXPECT_EQ(GetDialogItemText(dlg, 3009), "BMP");
    EXPECT_EQ(GetDialogItemText(dlg, 3004), "about PIC01.BMP");
    TypeText(dlg, 3004, "x");  // read-only: refused
    EXPECT_EQ(GetDialogItemText(dlg, 3004), "about PIC01.BMP");
    PressButton(dlg, 1);
  });
  ChooseInNextPopup(3000);
  ClickWindow(SlideTable[1].window, 10, 10);
  ProcessPendingMessages();
}

TEST_F(SlideViewTest, ViewWindowOpensFromASlideAndDisplayMainKeepsTheImage) {
  Catalogue({kRed, kGreen});
  ASSERT_EQ(OpenSlides(main_, true), 1);
  ProcessPendingMessages();
  ChooseInNextPopup(4000);
  ClickWindow(SlideTable[1].window, 10, 10);
  ProcessPendingMessages();
  ASSERT_NE(ViewWindow, 0u);
  EXPECT_TRUE(ImageLoaded);
  EXPECT_EQ(CurrentFileName, dir_ + "/PIC01.BMP");
  EXPECT_EQ(WindowPixel(ViewWindow, 5, 5), kGreen);
  // The main window's menu bar is greyed while the View window exists.
  MenuHandle menu = GetWindowMenu(main_);
  for (int i = 0; i < GetMenuItemCount(menu); ++i)
    EXPECT_TRUE(GetMenuItemState(menu, i, BY_POSITION) & ITEM_GRAYED) << i;
  // A click on a slide now only beeps.
  int beeps = BeepCount();
  ClickWindow(SlideTable[0].window, 10, 10);
  EXPECT_EQ(BeepCount(), beeps + 1);

  EXPECT_EQ(GetParentWindow(ViewWindow), main_);
  EXPECT_TRUE(ChooseMenuItem(ViewWindow, CMD_DISPLAY_MAIN));
  // The View window is still busy with its menu command: it closes afterwards, when the
  // posted close arrives, not while the slides are destroyed.
  EXPECT_NE(ViewWindow, 0u);
  EXPECT_EQ(SlideCount, 0);
  ProcessPendingMessages();
  EXPECT_EQ(ViewWindow, 0u);
  EXPECT_TRUE(ImageLoaded);
  EXPECT_EQ(ViewDiscardOnClose, 0);
  // The main window is fitted to the image (with the one-pixel margin of the fit).
  Rect c = GetClientRect(main_);
  EXPECT_EQ(c.width(), 41);
  EXPECT_EQ(c.height(), 31);
  UpdateWindow(main_);
  EXPECT_EQ(WindowPixel(main_, 20, 15), kGreen);
  for (int i = 0; i < GetMenuItemCount(menu); ++i)
    EXPECT_FALSE(GetMenuItemState(menu, i, BY_POSITION) & ITEM_GRAYED) << i;
}

TEST_F(SlideViewTest, ClosingTheViewWindowBeforeDisplayMainClearsTheImage) {
  Catalogue({kRed, kGreen});
  ASSERT_EQ(OpenSlides(main_, true), 1);
  ChooseInNextPopup(4000);
  ClickWindow(SlideTable[0].window, 10, 10);
  ProcessPendingMessages();
  ASSERT_NE(ViewWindow, 0u);
  // The main window paints nothing while the View window exists.
  InvalidateWindowRect(main_, nullptr, true);
  UpdateWindow(main_);
  SendWindowMessage(ViewWindow, MSG_SYSCOMMAND, SC_CLOSE, 0);
  ProcessPendingMessages();
  EXPECT_EQ(ViewWindow, 0u);
  EXPECT_FALSE(ImageLoaded);
  EXPECT_EQ(SlideCount, SlideTotal);  // the slides stay

  // Clear in the View window closes it and clears the image too.
  ChooseInNextPopup(4000);
  ClickWindow(SlideTable[1].window, 10, 10);
  ProcessPendingMessages();
  ASSERT_NE(ViewWindow, 0u);
  EXPECT_TRUE(ChooseMenuItem(ViewWindow, CMD_CLEAR));
  ProcessPendingMessages();
  EXPECT_EQ(ViewWindow, 0u);
  EXPECT_FALSE(ImageLoaded);
}

TEST_F(SlideViewTest, AfterDisplayMainClosingAViewWindowKeepsTheImage) {
  ViewDiscardOnClose = 0;
  Catalogue({kRed});
  ASSERT_EQ(OpenSlides(main_, true), 1);
  ChooseInNextPopup(4000);
  ClickWindow(SlideTable[0].window, 10, 10);
  ProcessPendingMessages();
  ASSERT_NE(ViewWindow, 0u);
  SendWindowMessage(ViewWindow, MSG_SYSCOMMAND, SC_CLOSE, 0);
  ProcessPendingMessages();
  EXPECT_TRUE(ImageLoaded);
}

TEST_F(SlideViewTest, GifFramesWaitingForInputAdvanceOnClicksAndKeysInTheViewWindow) {
  std::vector<std::uint8_t> palette = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
  GifFixture("GIF89a", 8, 8, palette, 0)
      .GraphicControl(0x02, 1000, 0)  // waits for the user (or 10 s)
      .Image(0, 0, 8, 8, std::vector<std::uint8_t>(64, 1), 2)
      .GraphicControl(0x02, 1000, 0)
      .Image(0, 0, 8, 8, std::vector<std::uint8_t>(64, 2), 2)
      .GraphicControl(0x02, 1000, 0)
      .Image(0, 0, 8, 8, std::vector<std::uint8_t>(64, 3), 2)
      .Trailer()
      .Write(dir_, "ANIM.GIF");
  ASSERT_EQ(PutSlideRecord("ANIM.GIF", dir_, SolidDib(8, 8, kRed)), 1);
  ASSERT_EQ(OpenSlides(main_, true), 1);
  ChooseInNextPopup(4000);
  ClickWindow(SlideTable[0].window, 2, 2);
  ProcessPendingMessages();
  ASSERT_NE(ViewWindow, 0u);
  ASSERT_NE(GifFrameList, 0u);
  ASSERT_TRUE(GifPlayWantsInput());
  // Frames wait for the user: nothing moves on its own.
  int before = GifFrameListInfo(GifFrameList).current;
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ProcessPendingMessages();
  EXPECT_EQ(GifFrameListInfo(GifFrameList).current, before);
  // The first step shows frame 0 and draws frame 1 over it, which waits.
  UpdateWindow(ViewWindow);
  EXPECT_EQ(WindowPixel(ViewWindow, 3, 3), kGreen);
  ClickWindow(ViewWindow, 3, 3);
  ProcessPendingMessages();
  EXPECT_EQ(GifFrameListInfo(GifFrameList).current, before + 1);
  EXPECT_EQ(WindowPixel(ViewWindow, 3, 3), kBlue);
  // Play image in the View window starts again; a key then advances as a click does.
  EXPECT_TRUE(ChooseMenuItem(ViewWindow, CMD_PLAY_IMAGE));
  ProcessPendingMessages();
  EXPECT_EQ(WindowPixel(ViewWindow, 3, 3), kGreen);
  SendKeyToWindow(ViewWindow, 'N');
  ProcessPendingMessages();
  EXPECT_EQ(WindowPixel(ViewWindow, 3, 3), kBlue);
}

}  // namespace
