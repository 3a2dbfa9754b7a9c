// The BUILDCATALOG dialog driven as a user would: listing a folder, Select all, Auto Update,
// files already catalogued brought up to date, a refused file skipped or stopping the build,
// and a catalog built from a folder seen in the slide view.
#include "catalog/ui/build_catalog_dialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "catalog/catalog_files.h"
#include "catalog/catalog_registry.h"
#include "catalog/catalog_record.h"
#include "catalog/slide_layout.h"
#include "catalog/ui/catalog_image_dialog.h"
#include "catalog/ui/slide_view.h"
#include "imaging/packed_dib.h"
#include "platform/core/byte_order.h"
#include "platform/core/file_io.h"
#include "platform/core/memory.h"
#include "platform/ui/app.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/menus.h"
#include "platform/ui/test_driver.h"
#include "platform/ui/window.h"
#include "shell/command_ids.h"
#include "shell/image_state.h"
#include "shell/messages.h"
#include "shell/ui/command_actions.h"
#include "shell/ui/main_window.h"
#include "shell/ui/message_dialogs.h"
#include "shell/ui/startup.h"
#include "shell/ui/view_window.h"
#include "shell/ui/window_state.h"
#include "tests/catalog/ui/slide_test_support.h"
#include "tests/support/reference_tools.h"

namespace fs = std::filesystem;

namespace {

// Assigned to EndMessageLoop in SetUp, so that no code run by these tests can end the message
// loop. Its argument is ignored.
void NoLoopEnd(int) {}

// What a user sees while Auto Update catalogues `files` new files: each load's progress box,
// then the Catalog Image dialog, which catalogues as soon as its thumbnail is drawn (here:
// when the driver looks at it).
void ExpectAutomaticCatalogue(int files) {
  // Two handlers are queued per file, in the order the dialogs appear: one that leaves the
  // progress box alone, then one for Catalog an Image. Reading a thumbnail pixel there makes it
  // draw, which catalogues the file.
  for (int i = 0; i < files; ++i) {
    OnNextDialog([](WindowHandle) {});
    OnNextDialog([](WindowHandle dlg) {
      EXPECT_EQ(GetWindowTitle(dlg), "Catalog an Image");
      ControlPixel(dlg, IDC_CATIMG_THUMBNAIL, 1, 1);
    });
  }
}

// Each test gets a fresh temporary folder with pics/sub, a catalog at Build.cat, and a main
// window. Global image, warning and handler state is reset around it.
class BuildCatalogDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Points the resource variable at the source tree's resources, overwriting any value already
    // set.
    setenv("KAVELUND_RESOURCES", KV_SOURCE_DIR "/resources", 1);
    InstallMessageDialogs();
    ASSERT_TRUE(RegisterKavelundClasses());
    ClearImage();
    CurrentFileName.clear();
    CatalogNotFound = 0;
    EndMessageLoop = NoLoopEnd;
    // Warnings are switched off for the test and restored in TearDown. The stop-on-error test
    // checks that a build leaves this value as it found it.
    savedWarnings_ = DisplayWarnings;
    DisplayWarnings = 0;
    // The canonical path makes string comparisons with the dialog's directory text exact.
    dir_ = fs::canonical(MakeTempDir("build")).string();
    fs::create_directories(dir_ + "/pics/sub");
    SetCatalogPaths(dir_ + "/Build.cat");
    // The driver's count of ended dialogs is cumulative. TearDown compares it with this starting
    // value.
    endedBefore_ = DialogsEndedByDriver();
    main_ = CreateMainWindow(SHOW_NORMAL);
    ASSERT_NE(main_, 0u);
    // Lets the new main window handle its queued messages before the test drives it.
    ProcessPendingMessages();
  }
  void TearDown() override {
    DisplayWarnings = savedWarnings_;
    CurrentFileName.clear();  // a main window made later would load it
    ViewDiscardOnClose = 1;
    CloseSlides();
    if (IsAppWindow(main_)) DestroyAppWindow(main_);
    ProcessPendingMessages();
    ClearImage();
    CloseCatalogFiles(0, 1);
    // Leaves the temporary folder in case the current directory lies inside it, so remove_all can
    // delete it.
    fs::current_path("/");
    std::error_code ec;
    fs::remove_all(dir_, ec);
    // Zero means every handler a test queued with OnNextDialog was used.
    EXPECT_EQ(ClearDialogHandlers(), 0);
    EXPECT_EQ(DialogsEndedByDriver(), endedBefore_);
  }
  std::string Pics() const { return dir_ + "/pics"; }
  std::vector<std::string> Items(WindowHandle dlg) const {
    std::vector<std::string> items;
    WindowHandle list = GetDialogItem(dlg, IDC_BUILD_LIST);
    for (int i = 0; i < ListGetCount(list); ++i) items.push_back(ListGetText(list, i));
    return items;
  }
  // True when the name's record is read and CurrentEntry.usedLength is nonzero. It can copy the
  // fixed part plus the description, whose length is the 16-bit value at kRecDescLength, and the
  // stored thumbnail. The files are closed afterwards, so the next lookup or run reopens them.
  bool Catalogued(const std::string& name, std::vector<std::uint8_t>* fixed = nullptr,
                  std::vector<std::uint8_t>* thumb = nullptr) {
    std::string key = name;
    ScopedMem rec(ReadCatalogRecord(key));
    bool found = rec.get() && CurrentEntry.usedLength != 0;
    if (found && fixed) {
      auto bytes = MemLock(rec.get());
      fixed->assign(bytes.begin(), bytes.begin() + kRecordFixedSize + GetU16LE(bytes.data() + kRecDescLength));
    }
    if (found && thumb) {
      ScopedMem t(ReadThumbnail(rec.get(), CatalogDataFile()));
      auto tb = MemLock(t.get());
      thumb->assign(tb.begin(), tb.end());
    }
    CloseCatalogFiles(0, 0);
    return found;
  }
  std::string dir_;
  WindowHandle main_ = 0;
  int endedBefore_ = 0;
  int savedWarnings_ = 1;
};

TEST_F(BuildCatalogDialogTest, AutoUpdateCataloguesEverySelectedFileWithItsThumbnail) {
  WriteSolidBmp(Pics() + "/B.BMP", 40, 30, 0x0000FF);
  WriteSolidBmp(Pics() + "/A.BMP", 40, 30, 0xFF0000);
  WriteSolidBmp(Pics() + "/C.BMP", 40, 30, 0x00FF00);
  // Does not match *.BMP, so it is never listed and never catalogued.
  WriteWholeFile(Pics() + "/NOTES.TXT", std::vector<std::uint8_t>{'x'});
  std::string patterns = Pics() + "/*.BMP";
  OnNextDialog([&](WindowHandle dlg) {
    EXPECT_EQ(GetWindowTitle(dlg), "Select Items to Catalog");
    EXPECT_EQ(GetDialogItemText(dlg, IDC_BUILD_DIRECTORY), Pics());
    EXPECT_EQ(GetDialogItemText(dlg, IDC_BUILD_FILE_NAME), "*.BMP");
    std::vector<std::string> items = Items(dlg);
    // At least [..], [sub] and the three pictures.
    ASSERT_GE(items.size(), 5u);
    // Directories (bracketed) first, then the matching files in name order.
    EXPECT_NE(std::find(items.begin(), items.end(), "[..]"), items.end());
    EXPECT_NE(std::find(items.begin(), items.end(), "[sub]"), items.end());
    EXPECT_EQ(std::vector<std::string>(items.end() - 3, items.end()),
              (std::vector<std::string>{"A.BMP", "B.BMP", "C.BMP"}));
    EXPECT_FALSE(IsDialogButtonChecked(dlg, IDC_BUILD_AUTO_UPDATE));
    PressButton(dlg, IDC_BUILD_SELECT_ALL);
    // Select All puts the first selected file in the name field.
    EXPECT_EQ(GetDialogItemText(dlg, IDC_BUILD_FILE_NAME), "A.BMP");
    PressButton(dlg, IDC_BUILD_AUTO_UPDATE);
    // The catalogue handlers must be queued before OK, because the build runs inside PressButton.
    ExpectAutomaticCatalogue(3);
    PressButton(dlg, ID_OK);
    // Done: the options are unchecked, nothing stays selected, the dialog stays open.
    EXPECT_FALSE(IsDialogButtonChecked(dlg, IDC_BUILD_AUTO_UPDATE));
    EXPECT_FALSE(IsDialogButtonChecked(dlg, IDC_BUILD_SELECT_ALL));
    WindowHandle list = GetDialogItem(dlg, IDC_BUILD_LIST);
    for (int i = 0; i < ListGetCount(list); ++i) EXPECT_EQ(SendWindowMessage(list, LIST_GETSEL, i, 0), 0) << i;
    PressButton(dlg, ID_CANCEL);
  });
  EXPECT_EQ(RunBuildCatalog(main_, patterns), 0);
  EXPECT_TRUE(IsWindowShown(main_));
  std::vector<std::uint8_t> fixed, thumb;
  ASSERT_TRUE(Catalogued("A.BMP", &fixed, &thumb));
  EXPECT_EQ(GetRecordText(fixed.data(), kRecPrimaryPath), Pics());
  EXPECT_EQ(GetU16LE(fixed.data() + kRecWidth), 40);
  ASSERT_TRUE(ThumbnailDrawable(thumb));
  // A 24-bit thumbnail has no colour table, so its first pixel starts right after the 40-byte
  // header, stored blue, green, red. Index 42 is its red byte.
  EXPECT_EQ(thumb[40 + 2], 0xFF);  // red
  EXPECT_TRUE(Catalogued("B.BMP"));
  EXPECT_TRUE(Catalogued("C.BMP"));
  EXPECT_FALSE(Catalogued("NOTES.TXT"));
  // Building loads each picture only to catalogue it and leaves no image loaded.
  EXPECT_FALSE(ImageLoaded);
}

TEST_F(BuildCatalogDialogTest, KnownFilesKeepTheirTextsAndThumbnailAndGetTheNewLocation) {
  WriteSolidBmp(Pics() + "/A.BMP", 40, 30, 0xFF0000);
  // The record says A.BMP lives elsewhere and has its own 8 x 6 thumbnail. The test checks that
  // the build keeps the thumbnail but updates the location.
  ASSERT_EQ(PutSlideRecord("A.BMP", "/somewhere/else", SolidDib(8, 6, 0x123456)), 1);
  std::vector<std::uint8_t> before, beforeThumb;
  ASSERT_TRUE(Catalogued("A.BMP", &before, &beforeThumb));
  std::string patterns = Pics() + "/*.BMP";
  OnNextDialog([&](WindowHandle dlg) {
    std::vector<std::string> items = Items(dlg);
    int a = int(std::find(items.begin(), items.end(), "A.BMP") - items.begin());
    SelectListItem(dlg, IDC_BUILD_LIST, a);
    EXPECT_EQ(GetDialogItemText(dlg, IDC_BUILD_FILE_NAME), "A.BMP");
    // Without Auto Update, a known file is brought up to date without any Catalog an Image dialog,
    // since none is queued.
    PressButton(dlg, ID_OK);
    PressButton(dlg, ID_CANCEL);
  });
  RunBuildCatalog(main_, patterns);
  std::vector<std::uint8_t> after, afterThumb;
  ASSERT_TRUE(Catalogued("A.BMP", &after, &afterThumb));
  EXPECT_EQ(GetRecordText(after.data(), kRecPrimaryPath), Pics());
  EXPECT_EQ(afterThumb, beforeThumb);
  EXPECT_EQ(GetRecordText(after.data(), kRecFormat), "BMP");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(after.data() + kRecDescription)), "about A.BMP");
  // Everything outside the two location fields is as it was.
  for (std::size_t i = 0; i < before.size(); ++i) {
    // The location bytes run from the primary path field to the end of the primary volume field.
    // Only those may differ.
    bool location = (i >= kRecPrimaryPath.offset && i < kRecPrimaryVolume.offset + kRecPrimaryVolume.width);
    if (!location) EXPECT_EQ(after[i], before[i]) << "byte " << i;
  }
}

TEST_F(BuildCatalogDialogTest, TypingADirectoryListsItInsteadOfBuilding) {
  WriteSolidBmp(Pics() + "/sub/D.BMP", 8, 8, 0xFF0000);
  std::string patterns = Pics() + "/*.BMP";
  OnNextDialog([&](WindowHandle dlg) {
    SetDialogItemText(dlg, IDC_BUILD_FILE_NAME, "");
    // The name field was cleared first, so OK sees only "sub". A typed folder name changes to that
    // folder and keeps the pattern.
    TypeText(dlg, IDC_BUILD_FILE_NAME, "sub");
    PressButton(dlg, ID_OK);
    EXPECT_EQ(GetDialogItemText(dlg, IDC_BUILD_DIRECTORY), Pics() + "/sub");
    EXPECT_EQ(GetDialogItemText(dlg, IDC_BUILD_FILE_NAME), "*.BMP");
    std::vector<std::string> items = Items(dlg);
    EXPECT_EQ(items.back(), "D.BMP");
    PressButton(dlg, ID_CANCEL);
  });
  RunBuildCatalog(main_, patterns);
  EXPECT_FALSE(Catalogued("D.BMP"));
}

TEST_F(BuildCatalogDialogTest, RefusedFilesAreSkippedAndLoggedOrStopTheBuildOnError) {
  WriteSolidBmp(Pics() + "/A.BMP", 8, 8, 0xFF0000);
  // Four bytes that begin like a bitmap but cannot be loaded. This file is the refusal.
  WriteWholeFile(Pics() + "/B.BMP", std::vector<std::uint8_t>{'B', 'M', 0, 0});
  WriteSolidBmp(Pics() + "/C.BMP", 8, 8, 0x00FF00);
  std::string patterns = Pics() + "/*.BMP";
  OnNextDialog([&](WindowHandle dlg) {
    PressButton(dlg, IDC_BUILD_SELECT_ALL);
    PressButton(dlg, IDC_BUILD_AUTO_UPDATE);
    EXPECT_FALSE(IsDialogButtonChecked(dlg, IDC_BUILD_STOP_ON_ERROR));
    // Only two catalogue dialogs are queued. B.BMP is refused before its dialog would open.
    ExpectAutomaticCatalogue(2);
    PressButton(dlg, ID_OK);  // no message: B.BMP is skipped
    PressButton(dlg, ID_CANCEL);
  });
  RunBuildCatalog(main_, patterns);
  EXPECT_TRUE(Catalogued("A.BMP"));
  EXPECT_FALSE(Catalogued("B.BMP"));
  EXPECT_TRUE(Catalogued("C.BMP"));
  EXPECT_NE(TechInfoText().find("Build: B.BMP: Unrecognized or invalid file:"), std::string::npos);

  // With Stop on Error the refusal is told and the build stops there; B.BMP and C.BMP stay
  // selected.
  fs::remove(dir_ + "/Build.cat");
  fs::remove(dir_ + "/Build.CIX");
  CloseCatalogFiles(0, 1);
  OnNextDialog([&](WindowHandle dlg) {
    PressButton(dlg, IDC_BUILD_SELECT_ALL);
    PressButton(dlg, IDC_BUILD_AUTO_UPDATE);
    PressButton(dlg, IDC_BUILD_STOP_ON_ERROR);
    ExpectAutomaticCatalogue(1);  // A.BMP
    // Queued before OK: the refusal box must name B.BMP, and it is closed with button 1.
    OnNextDialog([](WindowHandle box) {
      EXPECT_NE(GetDialogItemText(box, 103).find("B.BMP"), std::string::npos);
      PressButton(box, 1);
    });
    PressButton(dlg, ID_OK);
    WindowHandle list = GetDialogItem(dlg, IDC_BUILD_LIST);
    std::vector<std::string> items = Items(dlg);
    auto selected = [&](const char* name) {
      int i = int(std::find(items.begin(), items.end(), name) - items.begin());
      return SendWindowMessage(list, LIST_GETSEL, i, 0) == 1;
    };
    // A.BMP was catalogued and deselected. The build stopped at B.BMP, so it and C.BMP keep their
    // selection.
    EXPECT_FALSE(selected("A.BMP"));
    EXPECT_TRUE(selected("B.BMP"));
    EXPECT_TRUE(selected("C.BMP"));
    PressButton(dlg, ID_CANCEL);
  });
  RunBuildCatalog(main_, patterns);
  EXPECT_TRUE(Catalogued("A.BMP"));
  EXPECT_FALSE(Catalogued("C.BMP"));
  EXPECT_EQ(DisplayWarnings, 0);  // restored after the build
}

TEST_F(BuildCatalogDialogTest, FolderBuiltFromTheMenuShowsItsThumbnailsInNameOrder) {
  const std::uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
  const char* names[] = {"D.BMP", "A.BMP", "C.BMP", "B.BMP"};  // written out of order
  for (int i = 0; i < 4; ++i) WriteSolidBmp(Pics() + "/" + names[i], 40, 30, colours[i]);
  Rect r = GetWindowRect(main_);
  // Enlarges the main window so the slide view has more than four slots.
  MoveAppWindow(main_, r.left, r.top, 900, 700, true);
  SendWindowMessage(main_, MSG_COMMAND, CMD_SLIDE_VIEW, 0);
  ProcessPendingMessages();
  ASSERT_GT(SlideCount, 4);
  EXPECT_FALSE(IsWindowShown(SlideTable[0].window));  // an empty catalog shows nothing
  // The build dialog opened from the menu takes its folder and pattern from ExtensionList, which
  // is saved and restored around the test.
  std::string savedPatterns = ExtensionList;
  ExtensionList = Pics() + "/*.BMP";
  OnNextDialog([&](WindowHandle dlg) {
    PressButton(dlg, IDC_BUILD_SELECT_ALL);
    PressButton(dlg, IDC_BUILD_AUTO_UPDATE);
    ExpectAutomaticCatalogue(4);
    PressButton(dlg, ID_OK);
    PressButton(dlg, ID_CANCEL);
  });
  EXPECT_TRUE(ChooseMenuItem(main_, CMD_BUILD_CATALOG));
  ProcessPendingMessages();
  ExtensionList = savedPatterns;
  ASSERT_GT(SlideCount, 4);
  // Colours by name order: A was written green, B yellow, C blue and D red.
  const std::uint32_t expected[] = {0x00FF00, 0xFFFF00, 0x0000FF, 0xFF0000};  // A, B, C, D
  for (int k = 0; k < 4; ++k) {
    WindowHandle w = SlideTable[std::size_t(k)].window;
    ASSERT_TRUE(IsWindowShown(w)) << k;
    UpdateWindow(w);
    Rect c = GetClientRect(w);
    // The centre pixel shows the thumbnail's solid colour, and the window title gives the file
    // name.
    EXPECT_EQ(WindowPixel(w, c.width() / 2, c.height() / 2), expected[k]) << k;
    EXPECT_EQ(GetWindowTitle(w), std::string(1, char('A' + k)) + ".BMP");
  }
  // Only four records exist, so the fifth slot stays hidden.
  EXPECT_FALSE(IsWindowShown(SlideTable[4].window));
}

}  // namespace
