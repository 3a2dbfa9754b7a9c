// Move/Copy and Delete from the main window's menu, offscreen: the target dialog, the
// confirmation that says where a deleted file goes, the trash, and the catalog after each.
#include "shell/ui/file_commands.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "catalog/catalog_files.h"
#include "catalog/catalog_registry.h"
#include "catalog/ui/browse_dialog.h"
#include "catalog/catalog_record.h"
#include "catalog/volumes.h"
#include "formats/ui/load_image_file.h"
#include "platform/core/file_io.h"
#include "platform/core/memory.h"
#include "platform/core/settings.h"
#include "platform/ui/app.h"
#include "platform/ui/test_driver.h"
#include "platform/ui/window.h"
#include "resources/embedded_pictures.h"
#include "shell/change_directory.h"
#include "shell/command_ids.h"
#include "shell/help_topics.h"
#include "shell/image_state.h"
#include "shell/messages.h"
#include "shell/ui/command_actions.h"
#include "shell/ui/main_window.h"
#include "shell/ui/message_dialogs.h"
#include "shell/ui/startup.h"
#include "tests/shell/ui/main_window_session.h"
#include "tests/support/reference_tools.h"

namespace {

namespace fs = std::filesystem;

// Control ids: kName is the file name box, kOk and kCancel are the buttons, kCopyOnly is the check
// box that turns Move into Copy, and kMessage is the confirmation text.
constexpr int kName = 101, kOk = 1, kCancel = 2, kCopyOnly = 121, kMessage = 103;

// Records whether the variable existed and its old value, so RestoreEnv can unset it rather than
// leave it set to an empty string.
void SetEnv(const char* name, const std::string& value, std::string& old, bool& had) {
  const char* o = std::getenv(name);
  had = o != nullptr;
  if (o) old = o;
  setenv(name, value.c_str(), 1);
}
void RestoreEnv(const char* name, const std::string& old, bool had) {
  if (had) setenv(name, old.c_str(), 1);
  else unsetenv(name);
}

class FileCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = CurrentDirectory();
    // canonical resolves links in the temporary path, so the expected paths compare equal to those
    // the commands produce.
    dir_ = fs::canonical(MakeTempDir("filecmds")).string();
    SetEnv("KAVELUND_INI", dir_ + "/win.ini", oldIni_, hadIni_);
    // XDG_DATA_HOME moves the trash into the temporary directory, where the delete tests look for
    // it under xdg/Trash.
    SetEnv("XDG_DATA_HOME", dir_ + "/xdg", oldXdg_, hadXdg_);
    fs::create_directories(dir_ + "/PICS");
    fs::create_directories(dir_ + "/OLD");
    fs::create_directories(dir_ + "/floppy");
    // Volume1 maps the floppy directory to a removable volume labelled PHOTOS1, which copies to it
    // record as their backup volume.
    ProfileWriteString("Kavelund", "Volume1", dir_ + "/floppy,removable,PHOTOS1");
    SetCatalogPaths(dir_ + "/Test.cat");
    // The settings variables and catalog paths are set before the session opens, so the main
    // window works on this test's files.
    ASSERT_TRUE(session_.Open());
    window_ = session_.window();
    // Working inside PICS makes the target dialog show bare file names. A.BMP is then loaded as
    // the image on screen.
    ASSERT_EQ(ChangeDirectory(dir_ + "/PICS"), 1);
    LoadPicture(dir_ + "/PICS/A.BMP");
  }
  void TearDown() override {
    // The session is closed before the working directory is restored and the temporary tree
    // removed.
    session_.Close();
    ChangeDirectory(home_);
    RestoreEnv("KAVELUND_INI", oldIni_, hadIni_);
    RestoreEnv("XDG_DATA_HOME", oldXdg_, hadXdg_);
    fs::remove_all(dir_);
  }
  void LoadPicture(const std::string& path) {
    // Writes an embedded picture under path and loads it through the normal loader.
    // CurrentFileName must be set first, since LoadImageFile takes its path from it.
    std::span<const std::uint8_t> bytes = EmbeddedPicture("ZULCOVER");
    ASSERT_TRUE(WriteWholeFile(path, bytes));
    CurrentFileName = path;
    ASSERT_EQ(LoadImageFile(window_), 1);
    ASSERT_EQ(ImageLoaded, 1);
  }
  // A record for name with a title and the given primary and backup directories.
  void Catalog(const std::string& name, const std::string& primary, const std::string& backup = "",
               const std::string& backupLabel = "") {
    std::string n = name;
    // ReadCatalogRecord takes the name by reference, hence the copy. A zero handle means no record
    // memory.
    ScopedMem rec(ReadCatalogRecord(n));
    ASSERT_NE(rec.get(), 0u);
    std::uint8_t* p = MemLock(rec.get()).data();
    ASSERT_TRUE(StoreRecordText(p, kRecName, name));
    ASSERT_TRUE(StoreRecordText(p, kRecTitle, "Cover"));
    ASSERT_TRUE(StoreRecordText(p, kRecPrimaryPath, StoredDirectory(primary)));
    ASSERT_TRUE(StoreRecordText(p, kRecPrimaryVolume, DriveVolumeLabel(primary)));
    ASSERT_TRUE(StoreRecordText(p, kRecBackupPath, backup));
    ASSERT_TRUE(StoreRecordText(p, kRecBackupVolume, backupLabel));
    // Writes the filled record into the catalog; 1 means it was stored.
    ASSERT_EQ(WriteCatalogRecord("the cover picture", 0, rec.get()), 1);
  }
  // Primary path and backup path of name's record; "not catalogued" when it has none.
  std::string Where(const std::string& name) {
    std::string n = name;
    ScopedMem rec(ReadCatalogRecord(n));
    // A record with zero used length counts as not catalogued. Otherwise the result is primary
    // path, backup path and backup volume joined by '|'.
    bool catalogued = rec.get() && CurrentEntry.usedLength != 0;
    std::string out = "not catalogued";
    if (catalogued) {
      const std::uint8_t* p = MemLock(rec.get()).data();
      out = GetRecordText(p, kRecPrimaryPath) + "|" + GetRecordText(p, kRecBackupPath) + "|" +
            GetRecordText(p, kRecBackupVolume);
    }
    // Closes the catalog files the read opened before the next command runs.
    CloseCatalogFiles(0, 0);
    return out;
  }
  // Queues the target dialog: enter directory dir, optionally tick Copy Only, press OK.
  void ChooseTarget(const std::string& dir, bool copy, const std::string& expectedName = "A.BMP") {
    // The handler runs when the command opens its dialog. It checks that the dialog starts as Move
    // with the file's name, and ticking Copy Only must relabel OK as &Copy before the last press
    // carries the action out.
    OnNextDialog([=](WindowHandle dlg) {
      EXPECT_EQ(GetWindowTitle(dlg), "Select Target Directory");
      EXPECT_EQ(GetDialogItemText(dlg, kName), expectedName);
      EXPECT_EQ(GetDialogItemText(dlg, kOk), "&Move");
      EXPECT_TRUE(IsControlEnabled(dlg, kCopyOnly));
      SetDialogItemText(dlg, kName, dir);
      PressButton(dlg, kOk);  // enters the directory; the name box shows the name again
      EXPECT_EQ(GetDialogItemText(dlg, kName), expectedName);
      if (copy) {
        PressButton(dlg, kCopyOnly);
        EXPECT_EQ(GetDialogItemText(dlg, kOk), "&Copy");
      }
      PressButton(dlg, kOk);
    });
  }
  void Command(int id, LParam lparam = 0) {
    // Pending messages are processed so that any work the command posts finishes before the test
    // checks results.
    SendWindowMessage(window_, MSG_COMMAND, WParam(id), lparam);
    ProcessPendingMessages();
  }
  // Queues the delete confirmation; records its text and presses button.
  void Confirm(std::string* text, int button) {
    OnNextDialog([=](WindowHandle dlg) {
      EXPECT_EQ(GetWindowTitle(dlg), "Confirm Delete");
      *text = GetDialogItemText(dlg, kMessage);
      PressButton(dlg, button);
    });
  }
  std::string dir_, home_, oldIni_, oldXdg_;
  bool hadIni_ = false, hadXdg_ = false;
  MainWindowSession session_;
  WindowHandle window_ = 0;
};

TEST_F(FileCommandsTest, MoveAndCopyFromTheMenuKeepTheCatalogInStep) {
  Catalog("A.BMP", dir_ + "/PICS");
  ChooseTarget(dir_ + "/OLD", false);
  Command(CMD_MOVE_COPY);
  EXPECT_FALSE(fs::exists(dir_ + "/PICS/A.BMP"));
  EXPECT_TRUE(fs::exists(dir_ + "/OLD/A.BMP"));
  EXPECT_EQ(CurrentFileName, dir_ + "/OLD/A.BMP");
  EXPECT_NE(GetWindowTitle(window_).find("A.BMP"), std::string::npos);
  // After the move, the primary path follows the file to OLD, and the window title still names it.
  EXPECT_EQ(Where("A.BMP"), dir_ + "/OLD||");

  ChooseTarget(dir_ + "/floppy", true);
  Command(CMD_MOVE_COPY);
  EXPECT_TRUE(fs::exists(dir_ + "/OLD/A.BMP"));
  EXPECT_TRUE(fs::exists(dir_ + "/floppy/A.BMP"));
  EXPECT_EQ(CurrentFileName, dir_ + "/OLD/A.BMP");
  // A copy leaves the file and CurrentFileName where they were. It records the floppy as backup:
  // path "." with label PHOTOS1, since the floppy directory is that volume's root.
  EXPECT_EQ(Where("A.BMP"), dir_ + "/OLD|.|PHOTOS1");

  // Cancel does nothing.
  OnNextDialog([](WindowHandle dlg) { PressButton(dlg, kCancel); });
  // A cancelled dialog leaves the file in place.
  Command(CMD_MOVE_COPY);
  EXPECT_TRUE(fs::exists(dir_ + "/OLD/A.BMP"));
}

TEST_F(FileCommandsTest, PathGivenBySenderIsMovedAndUpdated) {
  std::ofstream(dir_ + "/PICS/B.BMP") << "BM";
  std::string given = "B.BMP";  // relative to the current directory, which the dialog changes
  ChooseTarget(dir_ + "/OLD", false, "B.BMP");
  // MoveCopyPathParam passes the address of given, which the command moves and then overwrites
  // with the file's new full path.
  Command(CMD_MOVE_COPY, MoveCopyPathParam(given));
  EXPECT_EQ(given, dir_ + "/OLD/B.BMP");
  EXPECT_TRUE(fs::exists(dir_ + "/OLD/B.BMP"));
  // The image on screen is a different file, so CurrentFileName is untouched.
  EXPECT_EQ(CurrentFileName, dir_ + "/PICS/A.BMP");
  // An lparam that is not the address noted (an accelerator's code) means CurrentFileName.
  OnNextDialog([](WindowHandle dlg) {
    EXPECT_EQ(GetDialogItemText(dlg, kName), "A.BMP");
    PressButton(dlg, kCancel);
  });
  Command(CMD_MOVE_COPY, PackCommand(NOTIFY_ACCELERATOR, 0));
}

// The browse dialog's Move/Copy and Delete File reach the real commands: the file moves and
// is deleted, the list and the catalog follow, and the image on screen follows its file.
TEST_F(FileCommandsTest, BrowseDialogMovesAndDeletesThroughTheMainWindow) {
  // The catalog is registered in the settings and selected, so the browse dialog lists its two
  // records.
  ProfileWriteString("Kavelund", "Catalog1", "Test," + dir_ + "/Test.cat,*.BMP");
  ProfileWriteString("Kavelund", "Catalogs", "1");
  CatalogCount = 1;
  ASSERT_TRUE(SelectCatalogNumber(1));
  Catalog("A.BMP", dir_ + "/PICS");
  std::ofstream(dir_ + "/PICS/B.BMP") << "BM";
  Catalog("B.BMP", dir_ + "/PICS");
  std::string text;
  // RunBrowse is modal, so the whole session is scripted in this handler. The nested ChooseTarget
  // and Confirm calls queue the dialogs that open when their buttons are pressed.
  OnNextDialog([&](WindowHandle dlg) {
    SelectListItem(dlg, IDC_BROWSE_LIST, 0);  // A.BMP, the picture on screen
    ChooseTarget(dir_ + "/OLD", false);
    PressButton(dlg, IDC_BROWSE_MOVE_COPY);
    // The path box and CurrentFileName both follow A.BMP, the picture on screen, to its new
    // directory.
    EXPECT_EQ(GetDialogItemText(dlg, IDC_BROWSE_PATH), dir_ + "/OLD");
    EXPECT_EQ(CurrentFileName, dir_ + "/OLD/A.BMP");
    SelectListItem(dlg, IDC_BROWSE_LIST, 1);  // B.BMP
    Confirm(&text, kOk);
    PressButton(dlg, IDC_BROWSE_DELETE);
    PressButton(dlg, kCancel);
  });
  std::string path;
  // The browse dialog returns 0 after its Cancel.
  EXPECT_EQ(RunBrowse(window_, path), 0);
  EXPECT_TRUE(fs::exists(dir_ + "/OLD/A.BMP"));
  EXPECT_FALSE(fs::exists(dir_ + "/PICS/A.BMP"));
  EXPECT_EQ(Where("A.BMP"), dir_ + "/OLD||");
  // rfind at position 0 checks that the confirmation text starts with this sentence.
  EXPECT_EQ(text.rfind("Press OK to delete " + dir_ + "/PICS/B.BMP", 0), 0u) << text;
  EXPECT_FALSE(fs::exists(dir_ + "/PICS/B.BMP"));
  EXPECT_EQ(Where("B.BMP"), "not catalogued");
}

TEST_F(FileCommandsTest, DeleteGoesToTheTrashAndForgetsTheLocation) {
  // A.BMP gets a backup copy on PHOTOS1, so deleting the primary file must leave that part of the
  // record.
  Catalog("A.BMP", dir_ + "/PICS", "PICS", "PHOTOS1");
  std::string text;
  Confirm(&text, kCancel);
  Command(CMD_DELETE);
  EXPECT_TRUE(fs::exists(dir_ + "/PICS/A.BMP"));
  EXPECT_EQ(ImageLoaded, 1);
  // Cancel leaves both the file and the loaded image, while the question still names the file and
  // its trash.
  EXPECT_EQ(text, "Press OK to delete " + dir_ + "/PICS/A.BMP\nIt goes to the trash, from where it can be restored.");

  Confirm(&text, kOk);
  Command(CMD_DELETE);
  EXPECT_FALSE(fs::exists(dir_ + "/PICS/A.BMP"));
  // The trash keeps the file under files and its original path in a matching .trashinfo entry
  // under info.
  EXPECT_TRUE(fs::exists(dir_ + "/xdg/Trash/files/A.BMP"));
  std::ifstream info(dir_ + "/xdg/Trash/info/A.BMP.trashinfo");
  std::string all((std::istreambuf_iterator<char>(info)), {});
  EXPECT_NE(all.find("Path=" + dir_ + "/PICS/A.BMP"), std::string::npos) << all;
  // Deleting the file on screen unloads it, clears the name and leaves the bare program title.
  EXPECT_EQ(ImageLoaded, 0);
  EXPECT_EQ(CurrentFileName, "");
  EXPECT_EQ(GetWindowTitle(window_), "Kavelund");
  // Only the primary location is cleared; the backup path and label remain.
  EXPECT_EQ(Where("A.BMP"), "|PICS|PHOTOS1");  // the backup stays

  // The last location gone, the record goes too.
  LoadPicture(dir_ + "/PICS/C.BMP");
  Catalog("C.BMP", dir_ + "/PICS");
  Confirm(&text, kOk);
  Command(CMD_DELETE);
  EXPECT_EQ(Where("C.BMP"), "not catalogued");
  EXPECT_TRUE(fs::exists(dir_ + "/xdg/Trash/files/C.BMP"));
}

TEST_F(FileCommandsTest, WithoutTrashTheQuestionSaysTheFileIsRemovedForGood) {
  // A trash that cannot be made: its folder would have to be inside a regular file.
  std::ofstream(dir_ + "/plainfile") << "x";
  // Set directly, since TearDown restores the value that SetEnv saved in SetUp.
  setenv("XDG_DATA_HOME", (dir_ + "/plainfile/share").c_str(), 1);
  std::string text;
  Confirm(&text, kOk);
  Command(CMD_DELETE);
  // Even without a trash the file is deleted and the image unloaded once OK is pressed.
  EXPECT_NE(text.find("This volume has no trash: the file is removed for good."), std::string::npos) << text;
  EXPECT_FALSE(fs::exists(dir_ + "/PICS/A.BMP"));
  EXPECT_EQ(ImageLoaded, 0);
}

}  // namespace
