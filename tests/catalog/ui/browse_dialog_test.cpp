// The browse dialog driven as a user would: the list, searching, viewing, the disk prompts,
// uncataloguing and the commands it sends to the main window.
#include "catalog/ui/browse_dialog.h"

#include <filesystem>

#include "catalog/catalog_files.h"
#include "catalog/catalog_registry.h"
#include "catalog/ui/catalog_image_dialog.h"
#include "platform/core/memory.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/test_driver.h"
#include "platform/ui/window.h"
#include "shell/command_ids.h"
#include "shell/image_state.h"
#include "shell/ui/command_actions.h"
#include "shell/ui/file_commands.h"
#include "tests/catalog/ui/catalog_dialog_fixture.h"

namespace {

// Each test starts from an empty keyword, format and special query and a backup box of 2. These
// queries outlive a single RunBrowse call, as the kept-query test shows, so without this reset one
// test's search would change what the next one lists.
class BrowseTest : public CatalogDialogTest {
 protected:
  void SetUp() override {
    CatalogDialogTest::SetUp();
    KeywordQuery.clear();
    FormatQuery.clear();
    SpecialQuery.clear();
    // 2 is the backup state that the search test counts as no condition, along with empty texts.
    // So a fresh dialog has nothing to search for, and its Search button starts disabled.
    BackupState = 2;
  }
  // Four records with what the searches below look at.
  void PutAnimals() {
    // The four records cover each search below. CAT has both a primary and a backup location, DOG
    // and CATALOG have only a primary, and COT has only a backup. So a backup box of 1 keeps CAT
    // and COT, and 0 keeps CATALOG and DOG. DOG's size "0" is what @S#0 leaves out.
    ASSERT_TRUE(Put({.name = "CAT.BMP", .keywords = "CAT", .format = "GIF87a", .width = 800, .height = 400,
                     .bits = 8, .date = "01-15-1992", .size = "1000", .primaryPath = fixed_ + "/pics",
                     .primaryVolume = "HARDDISK", .backupPath = "PICS", .backupVolume = "BACKUP1"}));
    ASSERT_TRUE(Put({.name = "DOG.BMP", .keywords = "DOG HOUSE", .format = "GIF89a", .width = 320, .height = 200,
                     .bits = 4, .date = "12-31-1991", .size = "0", .primaryPath = fixed_ + "/pics"}));
    ASSERT_TRUE(Put({.name = "CATALOG.BMP", .keywords = "CATALOG", .format = "BMP", .width = 640, .height = 600,
                     .bits = 24, .date = "06-01-1990", .size = "20", .primaryPath = fixed_ + "/pics"}));
    ASSERT_TRUE(Put({.name = "COT.BMP", .keywords = "COT", .format = "PCX", .width = 100, .height = 100, .bits = 8,
                     .date = "01-01-1980", .size = "5", .backupPath = "X", .backupVolume = "BACKUP2"}));
  }
};

// Reads the list box in its displayed order. The expectations show it sorted by name, not by the
// order the records were put.
std::vector<std::string> Listed(WindowHandle dlg) {
  std::vector<std::string> names;
  WindowHandle list = GetDialogItem(dlg, IDC_BROWSE_LIST);
  for (int i = 0; i < ListGetCount(list); ++i) names.push_back(ListGetText(list, i));
  return names;
}

using Names = std::vector<std::string>;

TEST_F(BrowseTest, AnEmptyCatalogEndsTheDialogWithANotice) {
  SeenBox seen;
  // Queues an answer of 1 for the next message box and records its caption and text. The notice
  // appears before any dialog, so no OnNextDialog handler is needed.
  AnswerNextBox(1, &seen);
  std::string path;
  EXPECT_EQ(RunBrowse(main_, path), 0);
  EXPECT_EQ(seen.caption, "Empty Catalog");
  EXPECT_EQ(seen.text, "The selected catalog is empty or there are no selected items!");
  // Zero means the driver had to end no dialog itself: the browse ended on its own after the
  // notice.
  EXPECT_EQ(DialogsEndedByDriver(), 0);
}

TEST_F(BrowseTest, ListsTheRecordsWithCountsPathAndVolumeAndTogglesTheSearchArea) {
  PutAnimals();
  // The handler runs when RunBrowse opens its dialog. RunBrowse returns only after the handler
  // presses Cancel.
  OnNextDialog([this](WindowHandle dlg) {
    EXPECT_EQ(GetWindowTitle(dlg), "Kavelund - Browse / Search");
    EXPECT_EQ(Listed(dlg), (Names{"CAT.BMP", "CATALOG.BMP", "COT.BMP", "DOG.BMP"}));
    EXPECT_EQ(GetDialogItemText(dlg, IDC_BROWSE_ITEMS), "4");
    EXPECT_EQ(GetDialogItemText(dlg, IDC_BROWSE_SELECTED), "4");
    EXPECT_EQ(GetDialogItemText(dlg, IDC_BROWSE_NAME), "CAT.BMP");
    EXPECT_EQ(SelectedText(dlg, IDC_BROWSE_NAME), "CAT.BMP");
    // CAT has both locations, and the primary path and volume are the ones shown.
    EXPECT_EQ(GetDialogItemText(dlg, IDC_BROWSE_PATH), fixed_ + "/pics");  // primary wins
    EXPECT_EQ(GetDialogItemText(dlg, IDC_BROWSE_VOLUME), "HARDDISK");
    SelectListItem(dlg, IDC_BROWSE_LIST, 2);  // COT: only a backup location
    EXPECT_EQ(GetDialogItemText(dlg, IDC_BROWSE_PATH), "X");
    EXPECT_EQ(GetDialogItemText(dlg, IDC_BROWSE_VOLUME), "BACKUP2");
    // Search is disabled because all queries are empty. Show All is disabled because no search is
    // active yet.
    EXPECT_FALSE(IsControlEnabled(dlg, IDC_BROWSE_SEARCH));
    EXPECT_FALSE(IsControlEnabled(dlg, IDC_BROWSE_SHOW_ALL));
    // Remembers the collapsed width, so the test can check that Options widens the dialog and that
    // a second press restores exactly this width.
    const int compact = GetClientRect(dlg).width();
    EXPECT_FALSE(IsControlVisible(dlg, IDC_BROWSE_KEYWORDS));
    PressButton(dlg, IDC_BROWSE_OPTIONS);
    EXPECT_GT(GetClientRect(dlg).width(), compact);
    EXPECT_TRUE(IsControlVisible(dlg, IDC_BROWSE_KEYWORDS));
    Rect box = GetWindowRect(GetDialogItem(dlg, IDC_BROWSE_SHOW_ALL));
    EXPECT_LE(box.right, GetClientRect(dlg).width());  // the search area fits the full width
    PressButton(dlg, IDC_BROWSE_OPTIONS);
    EXPECT_EQ(GetClientRect(dlg).width(), compact);
    EXPECT_FALSE(IsControlVisible(dlg, IDC_BROWSE_KEYWORDS));
    Rect list = GetWindowRect(GetDialogItem(dlg, IDC_BROWSE_LIST));
    // Once collapsed, the list must still lie inside the narrow width.
    EXPECT_LE(list.right, compact);
    PressButton(dlg, ID_CANCEL);
  });
  std::string path;
  EXPECT_EQ(RunBrowse(main_, path), 0);
  EXPECT_EQ(DialogsEndedByDriver(), 0);
}

TEST_F(BrowseTest, SearchSelectsByKeywordsFormatConditionsAndBackup) {
  PutAnimals();
  struct Case {
    const char* keywords;
    const char* format;
    const char* special;
    int backup;
    Names expected;
  };
  const Case cases[] = {
      {"CAT DOG", "", "", 2, {"CAT.BMP", "DOG.BMP"}},  // words are alternatives; not CATALOG
      {"CAT*", "", "", 2, {"CAT.BMP", "CATALOG.BMP"}},
      {"C?T", "", "", 2, {"CAT.BMP", "COT.BMP"}},
      {"", "GIF*", "", 2, {"CAT.BMP", "DOG.BMP"}},
      {"", "GIF87A", "", 2, {"CAT.BMP"}},
      {"", "", "@W>640 @H>480", 2, {"CAT.BMP", "CATALOG.BMP"}},
      {"", "", "@C=256", 2, {"CAT.BMP", "COT.BMP"}},
      {"", "", "@D>12-31-1991", 2, {"CAT.BMP"}},
      {"", "", "@S#0", 2, {"CAT.BMP", "CATALOG.BMP", "COT.BMP"}},
      {"", "", "@B=BACKUP1", 2, {"CAT.BMP"}},
      {"", "", "WIDE TALL", 2, {}},  // plain words are no conditions
      {"", "", "", 2, {"CAT.BMP", "CATALOG.BMP", "COT.BMP", "DOG.BMP"}},
      {"", "", "", 1, {"CAT.BMP", "COT.BMP"}},
      {"", "", "", 0, {"CATALOG.BMP", "DOG.BMP"}},
      {"CAT*", "BMP", "", 2, {"CATALOG.BMP"}},  // the three queries must all match
  };
  // Runs every case in one dialog. Each search starts from the full catalog, since the
  // fourth-from-last case with no conditions still lists all four.
  OnNextDialog([&](WindowHandle dlg) {
    PressButton(dlg, IDC_BROWSE_OPTIONS);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.keywords) + "|" + c.format + "|" + c.special + "|" + std::to_string(c.backup));
      SetDialogItemText(dlg, IDC_BROWSE_KEYWORDS, c.keywords);
      SetDialogItemText(dlg, IDC_BROWSE_FORMAT, c.format);
      SetDialogItemText(dlg, IDC_BROWSE_SPECIAL, c.special);
      // Sets the box to 2 first, then presses it at most three times until it reaches the wanted
      // state. The bound of 3 stops the loop if the box never gets there.
      CheckDialogButton(dlg, IDC_BROWSE_BACKUP, 2);
      for (int i = 0; IsDialogButtonChecked(dlg, IDC_BROWSE_BACKUP) != c.backup && i < 3; ++i)
        PressButton(dlg, IDC_BROWSE_BACKUP);  // the three-state box cycles as the user clicks it
      ASSERT_EQ(IsDialogButtonChecked(dlg, IDC_BROWSE_BACKUP), c.backup);
      // With no text and a backup of 2 there is nothing to search for, so Search must be disabled.
      // The test enables it directly to check that such a search selects every record.
      const bool empty = !*c.keywords && !*c.format && !*c.special && c.backup == 2;
      EXPECT_EQ(IsControlEnabled(dlg, IDC_BROWSE_SEARCH), !empty);
      if (empty) EnableAppWindow(GetDialogItem(dlg, IDC_BROWSE_SEARCH), true);  // search anyway
      PressButton(dlg, IDC_BROWSE_SEARCH);
      EXPECT_EQ(Listed(dlg), c.expected);
      EXPECT_EQ(GetDialogItemText(dlg, IDC_BROWSE_SELECTED), std::to_string(c.expected.size()));
      EXPECT_EQ(GetDialogItemText(dlg, IDC_BROWSE_ITEMS), "4");
      EXPECT_TRUE(IsControlEnabled(dlg, IDC_BROWSE_SHOW_ALL));
      // The selected count is also kept in the catalog index, and it must match the list after
      // each search.
      EXPECT_EQ(IndexWord(kIndexSelectedCount), c.expected.size());
    }
    // Show All brings back all four records, disables itself again and clears the index's
    // search-active flag.
    PressButton(dlg, IDC_BROWSE_SHOW_ALL);
    EXPECT_EQ(Listed(dlg).size(), 4u);
    EXPECT_FALSE(IsControlEnabled(dlg, IDC_BROWSE_SHOW_ALL));
    EXPECT_EQ(IndexWord(kIndexSearchActive), 0);
    PressButton(dlg, ID_CANCEL);
  });
  std::string path;
  EXPECT_EQ(RunBrowse(main_, path), 0);
  EXPECT_EQ(DialogsEndedByDriver(), 0);
}

TEST_F(BrowseTest, TheQueryAndTheSelectionAreKeptForTheNextRun) {
  PutAnimals();
  // Tells the fixture a slide view is open, so that slidesReopened_ can count whether the search
  // reloads it.
  slidesActive_ = true;
  OnNextDialog([](WindowHandle dlg) {
    PressButton(dlg, IDC_BROWSE_OPTIONS);
    TypeText(dlg, IDC_BROWSE_KEYWORDS, "cat*");  // typed letters become capitals
    PressButton(dlg, IDC_BROWSE_SEARCH);
    PressButton(dlg, ID_CANCEL);
  });
  std::string path;
  EXPECT_EQ(RunBrowse(main_, path), 0);
  EXPECT_EQ(KeywordQuery, "CAT*");
  EXPECT_EQ(slidesReopened_, 1);  // the slide view follows the search
  OnNextDialog([](WindowHandle dlg) {
    EXPECT_EQ(GetDialogItemText(dlg, IDC_BROWSE_KEYWORDS), "CAT*");
    EXPECT_EQ(Listed(dlg), (Names{"CAT.BMP", "CATALOG.BMP"}));
    EXPECT_TRUE(IsControlEnabled(dlg, IDC_BROWSE_SEARCH));
    EXPECT_TRUE(IsControlEnabled(dlg, IDC_BROWSE_SHOW_ALL));
    SetDialogItemText(dlg, IDC_BROWSE_KEYWORDS, "NOTHING");
    PressButton(dlg, IDC_BROWSE_SEARCH);
    EXPECT_TRUE(Listed(dlg).empty());
    EXPECT_EQ(GetDialogItemText(dlg, IDC_BROWSE_NAME), "");
    // With nothing selected, OK does nothing, and the dialog stays open for the Cancel that
    // follows.
    PressButton(dlg, ID_OK);  // nothing selected: nothing happens
    PressButton(dlg, ID_CANCEL);
  });
  // The NOTHING search selected no records. The third run below checks that it is not reapplied as
  // an empty list.
  EXPECT_EQ(RunBrowse(main_, path), 0);
  // A search that selected nothing does not lock the user out: the dialog opens with all.
  OnNextDialog([](WindowHandle dlg) {
    EXPECT_EQ(Listed(dlg).size(), 4u);
    PressButton(dlg, ID_CANCEL);
  });
  EXPECT_EQ(RunBrowse(main_, path), 0);
  EXPECT_EQ(DialogsEndedByDriver(), 0);
}

TEST_F(BrowseTest, ViewImageFindsTheFileOnItsVolume) {
  // Only cat.bmp and dog.bmp exist on disk. eel.bmp is only on the volume FLOPPY9, and fox.bmp's
  // folder holds no file, which drives the error paths below.
  const std::string onDisk = Picture("fixed/pics/cat.bmp", 4, 4, 0);
  const std::string onFloppy = Picture("floppy/PICS/dog.bmp", 4, 4, 0);
  ASSERT_TRUE(Put({.name = "cat.bmp", .primaryPath = fixed_ + "/pics", .primaryVolume = "HARDDISK"}));
  ASSERT_TRUE(Put({.name = "dog.bmp", .backupPath = "PICS", .backupVolume = "FLOPPY1"}));
  ASSERT_TRUE(Put({.name = "eel.bmp", .backupPath = "PICS", .backupVolume = "FLOPPY9"}));
  ASSERT_TRUE(Put({.name = "fox.bmp", .primaryPath = fixed_ + "/gone", .primaryVolume = "HARDDISK"}));

  // A fixed disk: no question, the main window gets the path.
  OnNextDialog([](WindowHandle dlg) { PressButton(dlg, IDC_BROWSE_VIEW_IMAGE); });
  // BrowseCatalogHook reports the viewed file through CurrentFileName, where RunBrowse returns it
  // through its path argument.
  EXPECT_EQ(BrowseCatalogHook(main_), 1);
  EXPECT_EQ(CurrentFileName, onDisk);

  // The right floppy: "Insert Disk", then found.
  SeenBox insert;
  OnNextDialog([&](WindowHandle dlg) {
    SelectListItem(dlg, IDC_BROWSE_LIST, 1);
    AnswerNextBox(1, &insert);
    PressButton(dlg, IDC_BROWSE_VIEW_IMAGE);
  });
  std::string path;
  // Answering the Insert Disk box with 1 lets the lookup go on: RunBrowse returns nonzero with the
  // floppy's file as the path.
  EXPECT_EQ(RunBrowse(main_, path) != 0, true);
  EXPECT_EQ(insert.caption, "Insert Disk");
  EXPECT_EQ(path, onFloppy);

  // Another floppy in the drive: Cancel abandons the command and the dialog stays; a file
  // missing from a fixed disk is reported.
  SeenBox wrong;
  // Two answers are queued for eel.bmp: 1 for the Insert Disk box, then 2 for the volume-label
  // box, which abandons the view and keeps the dialog open. fox.bmp is then tried on the fixed
  // disk.
  OnNextDialog([&](WindowHandle dlg) {
    SelectListItem(dlg, IDC_BROWSE_LIST, 2);
    AnswerNextBox(1);
    AnswerNextBox(2, &wrong);
    PressButton(dlg, IDC_BROWSE_VIEW_IMAGE);
    SelectListItem(dlg, IDC_BROWSE_LIST, 3);
    PressButton(dlg, IDC_BROWSE_VIEW_IMAGE);
    PressButton(dlg, ID_CANCEL);
  });
  EXPECT_EQ(RunBrowse(main_, path), 0);
  EXPECT_EQ(wrong.caption, "Incorrect Volume Label");
  EXPECT_EQ(wrong.text.substr(0, 19), "Need volume:FLOPPY9");
  // Only fox.bmp's missing file goes to reports_. The wrong volume was told in the message box
  // instead.
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0], "Cannot find " + fixed_ + "/gone/fox.bmp");
  EXPECT_EQ(DialogsEndedByDriver(), 0);
}

TEST_F(BrowseTest, ViewCatalogEntryWalksTheRecordsAndViewOpensTheImage) {
  const std::string pic = Picture("fixed/pics/b.bmp", 4, 4, 0);
  for (const char* n : {"a.bmp", "b.bmp"})
    ASSERT_TRUE(Put({.name = n, .primaryPath = fixed_ + "/pics", .primaryVolume = "HARDDISK", .title = n}));
  // Each entry handler is registered before the action that opens the entry dialog. That dialog
  // runs inside PressButton or DoubleClickListItem, so registering afterwards would be too late.
  OnNextDialog([](WindowHandle dlg) {
    OnNextDialog([](WindowHandle entry) {
      EXPECT_EQ(GetWindowTitle(entry), "View Catalog Entry");
      EXPECT_EQ(GetDialogItemText(entry, IDC_CATIMG_TITLE), "a.bmp");
      PressButton(entry, ID_CANCEL);
    });
    // OK on the browse list opens the entry for the selected record, a.bmp. Cancel there returns
    // to the list, which is still shown.
    PressButton(dlg, ID_OK);  // back to the list
    EXPECT_TRUE(IsWindowShown(dlg));
    EXPECT_EQ(GetDialogItemText(dlg, IDC_BROWSE_NAME), "a.bmp");
    OnNextDialog([](WindowHandle entry) {
      // Inside the entry dialog, OK steps to the next record. IDC_CATIMG_MOVE_VIEW then views
      // b.bmp, which ends the whole browse with b.bmp's path.
      PressButton(entry, ID_OK);  // Next: b.bmp
      EXPECT_EQ(GetDialogItemText(entry, IDC_CATIMG_TITLE), "b.bmp");
      PressButton(entry, IDC_CATIMG_MOVE_VIEW);  // View
    });
    DoubleClickListItem(dlg, IDC_BROWSE_LIST, 0);
  });
  std::string path;
  EXPECT_NE(RunBrowse(main_, path), 0);
  EXPECT_EQ(path, pic);
  // Viewing an image leaves the main window shown.
  EXPECT_TRUE(IsWindowShown(main_));
  EXPECT_EQ(DialogsEndedByDriver(), 0);
  // An empty problem text means the catalog and its index still agree after viewing.
  EXPECT_EQ(CheckProblems(), "");
}

TEST_F(BrowseTest, UncatalogRemovesTheItemAfterVerifying) {
  PutAnimals();
  SeenBox seen;
  OnNextDialog([&](WindowHandle dlg) {
    SelectListItem(dlg, IDC_BROWSE_LIST, 1);
    // The first Uncatalog is answered with 3 and leaves the list unchanged. The second is answered
    // with 1 and removes CATALOG.BMP.
    AnswerNextBox(3);  // No
    PressButton(dlg, IDC_BROWSE_UNCATALOG);
    EXPECT_EQ(Listed(dlg).size(), 4u);
    AnswerNextBox(1, &seen);
    PressButton(dlg, IDC_BROWSE_UNCATALOG);
    EXPECT_EQ(Listed(dlg), (Names{"CAT.BMP", "COT.BMP", "DOG.BMP"}));
    EXPECT_EQ(GetDialogItemText(dlg, IDC_BROWSE_NAME), "COT.BMP");  // the next one is selected
    EXPECT_EQ(GetDialogItemText(dlg, IDC_BROWSE_ITEMS), "3");
    PressButton(dlg, ID_CANCEL);
  });
  std::string path;
  EXPECT_EQ(RunBrowse(main_, path), 0);
  EXPECT_EQ(seen.caption, "Verify Uncatalog");
  EXPECT_EQ(seen.text, "Do you want to uncatalog CATALOG.BMP?");
  // The removal reaches the catalog as well, not just the list: three active records remain.
  EXPECT_EQ(ActiveCount(), 3);
  EXPECT_EQ(CheckProblems(), "");
  EXPECT_EQ(DialogsEndedByDriver(), 0);
}

TEST_F(BrowseTest, MoveCopyAndDeleteGoToTheMainWindowWithTheFilesPath) {
  const std::string pic = Picture("fixed/pics/cat.bmp", 4, 4, 0);
  ASSERT_TRUE(Put({.name = "cat.bmp", .primaryPath = fixed_ + "/pics", .primaryVolume = "HARDDISK"}));
  // A different shown image checks that the commands take the catalogued file's path, not
  // CurrentFileName, and leave that name alone.
  CurrentFileName = dir_ + "/shown.bmp";
  OnNextDialog([](WindowHandle dlg) {
    PressButton(dlg, IDC_BROWSE_MOVE_COPY);
    PressButton(dlg, IDC_BROWSE_DELETE);
    PressButton(dlg, ID_CANCEL);
  });
  std::string path;
  EXPECT_EQ(RunBrowse(main_, path), 0);
  // sent_ records what the dialog sends to the main window, one entry per button, in the order
  // pressed.
  ASSERT_EQ(sent_.size(), 2u);
  EXPECT_EQ(sent_[0].command, CMD_MOVE_COPY);
  EXPECT_EQ(sent_[0].path, pic);
  EXPECT_EQ(sent_[1].command, CMD_DELETE);
  EXPECT_EQ(sent_[1].path, pic);
  EXPECT_EQ(CurrentFileName, dir_ + "/shown.bmp");  // not deleted: the image keeps its name
}

TEST_F(BrowseTest, TheRealMoveCopyCommandReceivesTheSelectedFile) {
  Picture("fixed/pics/cat.bmp", 4, 4, 0);
  ASSERT_TRUE(Put({.name = "cat.bmp", .primaryPath = fixed_ + "/pics", .primaryVolume = "HARDDISK"}));
  // Installs the main window's own Move/Copy action, so the command runs for real. It opens the
  // target-folder dialog that the inner handler cancels.
  SetCommandAction(CMD_MOVE_COPY, MoveCopyCommand);  // the main window's own action
  CurrentFileName = dir_ + "/not-here.bmp";            // the file must come from the dialog
  std::string caption;
  OnNextDialog([&](WindowHandle dlg) {
    OnNextDialog([&](WindowHandle target) {
      caption = GetWindowTitle(target);
      PressButton(target, ID_CANCEL);
    });
    PressButton(dlg, IDC_BROWSE_MOVE_COPY);
    PressButton(dlg, ID_CANCEL);
  });
  std::string path;
  EXPECT_EQ(RunBrowse(main_, path), 0);
  EXPECT_EQ(caption, "Select Target Directory");
  EXPECT_EQ(DialogsEndedByDriver(), 0);
}

// A search for files without a backup is active. After each command the list must drop any entry
// that no longer matches, without a new Search press.
TEST_F(BrowseTest, ADeletedOrBackedUpFileLeavesTheListItShouldNoLongerBeIn) {
  Picture("fixed/pics/cat.bmp", 4, 4, 0);
  Picture("fixed/pics/dog.bmp", 4, 4, 0);
  ASSERT_TRUE(Put({.name = "cat.bmp", .primaryPath = fixed_ + "/pics", .primaryVolume = "HARDDISK"}));
  ASSERT_TRUE(Put({.name = "dog.bmp", .primaryPath = fixed_ + "/pics", .primaryVolume = "HARDDISK"}));
  ASSERT_TRUE(Put({.name = "eel.bmp", .primaryPath = fixed_ + "/pics", .primaryVolume = "HARDDISK"}));
  // What the real commands do to the catalog: a delete forgets the file's only location
  // (the record goes), a copy to a floppy records the backup.
  onCommand_ = [this](const SentCommand& c) {
    if (c.command == CMD_DELETE) {
      std::string name = "cat.bmp";
      // Reading the record makes cat.bmp the current entry, which UncatalogCurrent removes.
      // CloseCatalogFiles is then given the record's handle.
      MemHandle rec = ReadCatalogRecord(name);
      UncatalogCurrent();
      CloseCatalogFiles(rec, 0);
      CurrentFileName.clear();
    } else {
      // Putting dog.bmp again with a backup location updates its record. It no longer matches the
      // no-backup search.
      ASSERT_TRUE(Put({.name = "dog.bmp", .primaryPath = fixed_ + "/pics", .primaryVolume = "HARDDISK",
                       .backupPath = "PICS", .backupVolume = "FLOPPY1"}));
    }
  };
  OnNextDialog([](WindowHandle dlg) {
    PressButton(dlg, IDC_BROWSE_OPTIONS);
    // Clicks the three-state box until it shows 0, at most three times.
    for (int i = 0; IsDialogButtonChecked(dlg, IDC_BROWSE_BACKUP) != 0 && i < 3; ++i)
      PressButton(dlg, IDC_BROWSE_BACKUP);  // files without a backup
    PressButton(dlg, IDC_BROWSE_SEARCH);
    EXPECT_EQ(Listed(dlg), (Names{"CAT.BMP", "DOG.BMP", "EEL.BMP"}));
    PressButton(dlg, IDC_BROWSE_DELETE);  // cat.bmp
    EXPECT_EQ(Listed(dlg), (Names{"DOG.BMP", "EEL.BMP"}));
    // The name field shows the record's own spelling, while the list shows names in capitals.
    EXPECT_EQ(GetDialogItemText(dlg, IDC_BROWSE_NAME), "dog.bmp");
    PressButton(dlg, IDC_BROWSE_MOVE_COPY);  // dog.bmp gets a backup
    EXPECT_EQ(Listed(dlg), (Names{"EEL.BMP"}));
    EXPECT_EQ(GetDialogItemText(dlg, IDC_BROWSE_SELECTED), "1");
    EXPECT_EQ(IndexWord(kIndexSelectedCount), 1);
    PressButton(dlg, ID_CANCEL);
  });
  std::string path;
  EXPECT_EQ(RunBrowse(main_, path), 0);
  EXPECT_EQ(sent_.size(), 2u);
  EXPECT_EQ(CheckProblems(), "");
  EXPECT_EQ(DialogsEndedByDriver(), 0);
}

TEST_F(BrowseTest, ChoosingAnEmptyCatalogEndsTheDialog) {
  PutAnimals();
  // Selecting entry 1 of control 3018 switches the current catalog to number 2. That catalog is
  // empty, so RunBrowse returns 0 with no dialog left for the driver.
  OnNextDialog([](WindowHandle dlg) { SelectListItem(dlg, 3018, 1); });
  std::string path;
  EXPECT_EQ(RunBrowse(main_, path), 0);
  EXPECT_EQ(CurrentCatalogNumber, 2);
  EXPECT_EQ(DialogsEndedByDriver(), 0);
}

}  // namespace
