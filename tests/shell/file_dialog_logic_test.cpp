// The file dialog's listing and OK decisions, on a real folder, without a display.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "formats/format_contract.h"
#include "platform/core/file_io.h"
#include "shell/change_directory.h"
#include "shell/file_dialog_logic.h"
#include "shell/file_lists.h"
#include "tests/support/reference_tools.h"

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// Each test gets its own folder, resolved with fs::canonical so that the paths the dialog builds
// from the current directory compare equal to dir_. The folder is made current because the listing
// calls take "." as their folder.
class FileDialogLogic : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = CurrentDirectory();
    dir_ = fs::canonical(MakeTempDir("filedlg")).string();
    // The names mix cases and extensions and add a hidden file and one in a subfolder, so the
    // listings show what is matched, skipped and bracketed.
    for (const char* f : {"a.bmp", "B.GIF", "c.txt", ".hidden.bmp", "pics/d.bmp"}) {
      fs::create_directories(fs::path(dir_ + "/" + f).parent_path());
      ASSERT_TRUE(WriteWholeFile(dir_ + "/" + f, std::vector<std::uint8_t>{1}));
    }
    fs::create_directory(dir_ + "/folder.bmp");  // a directory is never a file entry
    ASSERT_EQ(ChangeDirectory(dir_), 1);
  }
  void TearDown() override {
    // Leaving the folder before removing it keeps later tests from starting in a deleted working
    // directory.
    ChangeDirectory(home_);
    fs::remove_all(dir_);
  }
  std::string home_, dir_;
};

TEST_F(FileDialogLogic, PatternListsSplitAndMatch) {
  struct Split { const char* list; const char* dir; const char* patterns; };
  // The directory is split off at the last "/" of the first pattern; a list with none gets ".",
  // and one at the root keeps "/".
  const Split splits[] = {
      {"*.BMP; *.DIB", ".", "*.BMP; *.DIB"},
      {"/pics/*.GIF", "/pics", "*.GIF"},
      {"/*.GIF", "/", "*.GIF"},
      {"*.BMP;/x/*.GIF", ".", "*.BMP;/x/*.GIF"},  // only a "/" ahead of the first ";" counts
  };
  for (const Split& s : splits) {
    std::string dir, patterns;
    SplitPatternList(s.list, dir, patterns);
    EXPECT_EQ(dir, s.dir) << s.list;
    EXPECT_EQ(patterns, s.patterns) << s.list;
  }
  // Matching ignores case and sorts by byte order, so uppercase comes first. A name that two
  // patterns match is listed once, and .hidden.bmp and the directory folder.bmp are left out.
  EXPECT_EQ(MatchingFileNames(".", "*.BMP; *.GIF"), (Names{"B.GIF", "a.bmp"}));
  EXPECT_EQ(MatchingFileNames(".", "*.bmp;*.*"), (Names{"B.GIF", "a.bmp", "c.txt"}));
  EXPECT_EQ(MatchingFileNames("pics", "*.BMP"), (Names{"d.bmp"}));
  // Directories come in brackets with "[..]" first; the root has no parent entry.
  EXPECT_EQ(DirectoryListItems("."), (Names{"[..]", "[folder.bmp]", "[pics]"}));
  EXPECT_EQ(DirectoryListItems("/").front().substr(0, 1), "[");
  EXPECT_NE(DirectoryListItems("/").front(), "[..]");
  EXPECT_EQ(ListItemName("[pics]"), "pics");
  EXPECT_EQ(ListItemName("a.bmp"), "a.bmp");
  EXPECT_NE(FreeSpaceLine(".").find(" bytes free"), std::string::npos);
}

// A new name's extension follows the typed case (DOG gets .PCX, dog gets .gif) and is .bmp with no
// format flag. One that was typed is kept: new.tga stays although SF_PCX is set.
TEST_F(FileDialogLogic, OkDecidesByWhatTheNameIs) {
  struct Case {
    const char* typed; std::uint32_t mode; std::uint16_t saveFlags;
    OkAction action; int result; std::string path; std::string listSpec;
  };
  const std::string d = dir_;
  const Case cases[] = {
      // An existing file: chosen (save mode asks first).
      {"a.bmp", 0x11, 0, OkAction::End, 1, d + "/a.bmp", ""},
      {"a.bmp", 0x46, SF_BMP, OkAction::AskOverwrite, 1, d + "/a.bmp", ""},
      // A new name gets the format's extension; must-exist beeps instead.
      {"DOG", 0x46, SF_PCX | SF_DEPTH_8, OkAction::End, -1, d + "/DOG.PCX", ""},
      {"dog", 0x46, SF_GIF | SF_DEPTH_8, OkAction::End, -1, d + "/dog.gif", ""},
      {"dog", 0x46, 0, OkAction::End, -1, d + "/dog.bmp", ""},
      {"new.tga", 0x46, SF_PCX, OkAction::End, -1, d + "/new.tga", ""},
      {"none.bmp", 0x11, 0, OkAction::Beep, -1, d + "/none.bmp", ""},
      // Patterns and directories stay in the dialog and list again.
      {"*.GIF", 0x11, 0, OkAction::Refill, 0, "", "*.GIF"},
      {"pics/", 0x46, 0, OkAction::Refill, 0, "", "*.BMP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // The "pics/" case enters the subfolder, so each case starts back in dir_.
    ASSERT_EQ(ChangeDirectory(dir_), 1);
    FileDialogState state;
    state.mode = c.mode;
    state.patterns = "*.BMP";
    state.saveFlags = c.saveFlags;
    OkOutcome out = FileDialogOk(state, c.typed);
    EXPECT_EQ(out.action, c.action);
    if (c.action == OkAction::Refill) {
      EXPECT_EQ(out.listSpec, c.listSpec);
      continue;
    }
    EXPECT_EQ(out.result, c.result);
    EXPECT_EQ(out.path, c.path);
  }
  // Entering a directory made it current; in save mode the free space is shown again.
  EXPECT_EQ(CurrentDirectory(), dir_ + "/pics");
  FileDialogState save;
  save.mode = 0x46;
  // The loop left pics current.
  ASSERT_EQ(ChangeDirectory(dir_), 1);
  EXPECT_TRUE(FileDialogOk(save, "pics").refreshFreeSpace);
  save.fileTitle = "CAT.PCX";
  EXPECT_EQ(NameBoxAfterRefill(save), "CAT.PCX");
}

}  // namespace
