// The Select Catalog dialog driven as a user would: select, rename, delete, create.
#include "catalog/ui/select_catalog_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "catalog/catalog_files.h"
#include "catalog/catalog_registry.h"
#include "platform/core/file_io.h"
#include "platform/core/settings.h"
#include "platform/ui/controls.h"
#include "platform/ui/test_driver.h"
#include "shell/change_directory.h"
#include "tests/support/reference_tools.h"

namespace {

// Works in a canonical temporary folder holding three registered catalogs with empty .cat files,
// Default current. Comparing dir_ with the paths the dialog shows needs its resolved form. The
// working directory is saved because the directory list test changes it.
class SelectCatalogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::canonical(MakeTempDir("selcat")).string();
    cwd_ = CurrentDirectory();
    const char* old = std::getenv("KAVELUND_INI");
    hadOld_ = old != nullptr;
    if (old) old_ = old;
    setenv("KAVELUND_INI", (dir_ + "/win.ini").c_str(), 1);
    const char* titles[] = {"Default", "Artwork", "Holidays"};
    for (int n = 1; n <= 3; ++n) {
      // Each entry is "Title,folder/cN.cat,*.bmp". The empty file is created so that every
      // registered catalog exists on disk.
      ProfileWriteString("Kavelund", CatalogKey(n), std::string(titles[n - 1]) + "," + dir_ + "/c" + std::to_string(n) + ".cat,*.bmp");
      std::ofstream(dir_ + "/c" + std::to_string(n) + ".cat");
    }
    ProfileWriteString("Kavelund", "Catalogs", std::string("3"));
    CatalogCount = 3;
    SelectCatalogNumber(1);
  }
  void TearDown() override {
    ClearDialogHandlers();
    // Catalog files are closed before the folder is removed, and the working directory is
    // restored.
    CloseCatalogFiles(0, 1);
    ChangeDirectory(cwd_);
    if (hadOld_) setenv("KAVELUND_INI", old_.c_str(), 1);
    else unsetenv("KAVELUND_INI");
    std::filesystem::remove_all(dir_);
  }
  std::string Value(const std::string& key) { return ProfileGetString("Kavelund", key, "<none>"); }
  std::string dir_, cwd_, old_;
  bool hadOld_ = false;
};

// Path shows the folder and File Name shows the data file without its .cat extension. Selecting
// list index 2 shows c3, and OK makes catalog 3, Holidays, current.
TEST_F(SelectCatalogTest, SelectMakesTheChosenCatalogCurrent) {
  OnNextDialog([this](WindowHandle dlg) {
    EXPECT_EQ(GetDialogItemText(dlg, IDC_SELCAT_PATH), dir_);
    EXPECT_EQ(GetDialogItemText(dlg, IDC_SELCAT_FILE_NAME), "c1");
    EXPECT_EQ(IsDialogButtonChecked(dlg, IDC_SELCAT_SELECT), 1);
    EXPECT_FALSE(IsControlEnabled(dlg, IDC_SELCAT_NEW_TITLE));
    SelectListItem(dlg, 3018, 2);
    EXPECT_EQ(GetDialogItemText(dlg, IDC_SELCAT_FILE_NAME), "c3");
    PressButton(dlg, 1);
  });
  EXPECT_EQ(RunSelectCatalog(0), 1);
  EXPECT_EQ(CurrentCatalogNumber, 3);
  EXPECT_EQ(CurrentCatalogTitle, "Holidays");
  EXPECT_EQ(CatalogPath, dir_ + "/c3.cat");
  EXPECT_EQ(DialogsEndedByDriver(), 0);
}

// "Art" is a prefix of "Artwork", so it is refused with a message, and the dialog stays open.
// "Trips" is then accepted, and only the title of Catalog3 changes.
TEST_F(SelectCatalogTest, RenameRefusesAPrefixOfAnotherTitle) {
  OnNextDialog([](WindowHandle dlg) {
    SelectListItem(dlg, 3018, 2);
    PressButton(dlg, IDC_SELCAT_CHANGE);
    EXPECT_EQ(GetDialogItemText(dlg, IDC_SELCAT_NEW_TITLE), "Holidays");
    EXPECT_TRUE(IsControlEnabled(dlg, IDC_SELCAT_NEW_TITLE));
    EXPECT_FALSE(IsControlEnabled(dlg, IDC_SELCAT_FILE_NAME));
    SetDialogItemText(dlg, IDC_SELCAT_NEW_TITLE, "Art");
    OnNextDialog([](WindowHandle box) { PressButton(box, 1); });  // "Another catalog has this name"
    PressButton(dlg, 1);
    SetDialogItemText(dlg, IDC_SELCAT_NEW_TITLE, "Trips");
    PressButton(dlg, 1);
  });
  EXPECT_EQ(RunSelectCatalog(0), 1);
  EXPECT_EQ(Value("Catalog3"), "Trips," + dir_ + "/c3.cat,*.bmp");
  EXPECT_EQ(DialogsEndedByDriver(), 0);
}

// No (button 3) keeps c2.cat and the dialog. Yes removes it, drops Catalogs to 2 and moves
// Holidays from Catalog3 to Catalog2. Catalog 1 stays current.
TEST_F(SelectCatalogTest, DeleteRenumbersAndCreateRegisters) {
  std::string asked;
  OnNextDialog([&](WindowHandle dlg) {
    SelectListItem(dlg, 3018, 1);
    PressButton(dlg, IDC_SELCAT_DELETE);
    // Deleting asks first, naming the catalog and its files; No keeps everything.
    OnNextDialog([&](WindowHandle ask) {
      asked = GetWindowTitle(ask) + "|" + GetDialogItemText(ask, 103);
      PressButton(ask, 3);
    });
    PressButton(dlg, 1);
    EXPECT_TRUE(FileExists(dir_ + "/c2.cat"));
    EXPECT_TRUE(IsWindowShown(dlg));
    OnNextDialog([](WindowHandle ask) { PressButton(ask, 1); });  // Yes
    PressButton(dlg, 1);
  });
  EXPECT_EQ(RunSelectCatalog(0), 1);
  EXPECT_EQ(asked, "Delete Catalog|Delete the catalog Artwork?\nIts files c2.cat and c2.CIX are removed.");
  EXPECT_FALSE(FileExists(dir_ + "/c2.cat"));
  EXPECT_EQ(Value("Catalogs"), "2");
  EXPECT_EQ(SplitCatalogEntry(Value("Catalog2")).title, "Holidays");
  EXPECT_EQ(Value("Catalog3"), "<none>");
  EXPECT_EQ(CurrentCatalogNumber, 1);

  // Create disables the list and OK until the fields are filled. Path ends in a slash, yet the
  // stored entry has a single slash and an upper-case .CAT added. The key looked up as catalog3
  // finds Catalog3.
  std::filesystem::create_directories(dir_ + "/new");
  OnNextDialog([this](WindowHandle dlg) {
    PressButton(dlg, IDC_SELCAT_CREATE);
    EXPECT_FALSE(IsControlEnabled(dlg, 3018));
    EXPECT_FALSE(IsControlEnabled(dlg, 1));
    SetDialogItemText(dlg, IDC_SELCAT_NEW_TITLE, "Scans");
    SetDialogItemText(dlg, IDC_SELCAT_FILE_NAME, "scans");
    SetDialogItemText(dlg, IDC_SELCAT_PATH, dir_ + "/new/");
    EXPECT_TRUE(IsControlEnabled(dlg, 1));
    SetDialogItemText(dlg, IDC_SELCAT_PATTERNS, "*.TIF; *.PCX");
    OnNextDialog([](WindowHandle ask) {  // "Do you want Scans to be your current catalog?" No
      PressButton(ask, 3);
    });
    PressButton(dlg, 1);
  });
  EXPECT_EQ(RunSelectCatalog(0), 1);
  EXPECT_EQ(Value("Catalogs"), "3");
  EXPECT_EQ(Value("catalog3"), "Scans," + dir_ + "/new/scans.CAT,*.TIF; *.PCX");
  EXPECT_EQ(CurrentCatalogNumber, 1);
  EXPECT_EQ(DialogsEndedByDriver(), 0);
}

// The directory list answers the first click as the keyboard does: the folder goes into
// Path; a double click enters it.
TEST_F(SelectCatalogTest, DirectoryListFillsPathOnTheFirstClick) {
  // One click on [photos] fills Path with dir_/photos. A double click changes the working
  // directory into it and relists, showing [2024]. Cancel then returns 0.
  std::filesystem::create_directories(dir_ + "/photos/2024");
  ChangeDirectory(dir_);
  std::string path, entered;
  OnNextDialog([&](WindowHandle dlg) {
    PressButton(dlg, IDC_SELCAT_CREATE);
    WindowHandle list = GetDialogItem(dlg, IDC_SELCAT_DIR_LIST);
    int photos = -1;
    for (int i = 0; i < ListGetCount(list); ++i)
      if (ListGetText(list, i) == "[photos]") photos = i;
    ASSERT_GE(photos, 0);
    EXPECT_TRUE(SelectListItem(dlg, IDC_SELCAT_DIR_LIST, photos));
    path = GetDialogItemText(dlg, IDC_SELCAT_PATH);
    EXPECT_TRUE(DoubleClickListItem(dlg, IDC_SELCAT_DIR_LIST, photos));
    entered = CurrentDirectory();
    std::vector<std::string> items;
    for (int i = 0; i < ListGetCount(list); ++i) items.push_back(ListGetText(list, i));
    EXPECT_NE(std::find(items.begin(), items.end(), "[2024]"), items.end());
    PressButton(dlg, 2);
  });
  EXPECT_EQ(RunSelectCatalog(0), 0);
  EXPECT_EQ(path, dir_ + "/photos");
  EXPECT_EQ(entered, dir_ + "/photos");
  EXPECT_EQ(DialogsEndedByDriver(), 0);
}

}  // namespace
