// The file dialog driven as a user would drive it, offscreen.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "catalog/catalog_registry.h"
#include "formats/format_contract.h"
#include "platform/core/file_io.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/test_driver.h"
#include "shell/change_directory.h"
#include "shell/image_state.h"
#include "shell/messages.h"
#include "shell/ui/file_dialog.h"
#include "tests/support/reference_tools.h"

namespace {

namespace fs = std::filesystem;

// Control ids the tests use to drive the file dialog: the name field, the file list, OK, Cancel,
// the format panel button and the copy-only box.
constexpr int kName = 101, kFiles = 102, kOk = 1, kCancel = 2, kFormatPanel = 106, kCopyOnly = 121;
// A radio button's id is its flag bit added to a fixed base, so Radio(SF_TARGA) is the button
// whose choice comes back as SF_TARGA in the flags word.
constexpr int Radio(std::uint16_t bit) { return 0xE000 + bit; }
// The compress box, whose checked state comes back as SF_COMPRESS in the flags word.
constexpr int kCompress = 0xF000;

// Answers ErrMsgHelp questions from a list, recording them.
std::vector<int> gAnswers;
// Each question is kept in the order asked, so a test can check the caption, message, help context
// and flags of every one.
std::vector<ErrMsgHelpRequest> gAsked;
// Built once by a lambda that is called at once. Each errMsgHelp call takes the front answer off
// gAnswers and answers IDOK_RESULT once the list is empty, so questions beyond the queued answers
// all get OK.
const MessagePresenter kAnswering = [] {
  MessagePresenter p;
  p.errMsgHelp = [](const ErrMsgHelpRequest& r) {
    gAsked.push_back(r);
    int answer = gAnswers.empty() ? IDOK_RESULT : gAnswers.front();
    if (!gAnswers.empty()) gAnswers.erase(gAnswers.begin());
    return answer;
  };
  return p;
}();

// Each test runs in a new temp folder holding CAT.PCX, a.bmp, b.gif and sub/c.bmp, and that folder
// is the current directory, so relative names typed into the dialog resolve inside it.
class FileDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = CurrentDirectory();
    // canonical resolves links in the temp path, so dir_ + name compares equal to the absolute
    // names the dialog hands back.
    dir_ = fs::canonical(MakeTempDir("filedlg-ui")).string();
    for (const char* f : {"CAT.PCX", "a.bmp", "b.gif", "sub/c.bmp"}) {
      // sub/c.bmp needs its folder before the file can be written.
      fs::create_directories(fs::path(dir_ + "/" + f).parent_path());
      // One byte is enough: the tests only look at names and at whether a file exists.
      ASSERT_TRUE(WriteWholeFile(dir_ + "/" + f, std::vector<std::uint8_t>{1}));
    }
    ASSERT_EQ(ChangeDirectory(dir_), 1);
  }
  void TearDown() override {
    // A nonzero count means a queued OnNextDialog handler never ran, or the driver had to end a
    // dialog itself.
    EXPECT_EQ(ClearDialogHandlers(), 0);
    EXPECT_EQ(DialogsEndedByDriver(), 0);
    // The directory is changed back before the folder is removed, so the folder is not the current
    // one while it is deleted.
    ChangeDirectory(home_);
    fs::remove_all(dir_);
  }
  std::string home_, dir_;
};

// Starting from CAT.PCX with the PCX flag, the dialog shows the name and its format. A typed
// extension selects its format radio, and a format radio rewrites the extension.
TEST_F(FileDialog, SaveModeFollowsTypedNamesAndFormatButtons) {
  std::string name = dir_ + "/CAT.PCX", patterns = "*.BMP";
  std::uint16_t flags = SF_PCX | SF_DEPTH_8;
  OnNextDialog([&](WindowHandle dlg) {
    EXPECT_EQ(GetWindowTitle(dlg), "Select File To Save Image Into");
    EXPECT_EQ(GetDialogItemText(dlg, kOk), "&Save");
    EXPECT_EQ(GetDialogItemText(dlg, kName), "CAT.PCX");
    EXPECT_EQ(IsDialogButtonChecked(dlg, Radio(SF_PCX)), 1);
    EXPECT_EQ(IsDialogButtonChecked(dlg, kCompress), 1);
    EXPECT_TRUE(IsControlVisible(dlg, kCompress));
    // At the PCX format the 24-bit depth is greyed; it becomes enabled once TARGA is chosen.
    EXPECT_FALSE(IsControlEnabled(dlg, Radio(SF_DEPTH_24)));

    SetDialogItemText(dlg, kName, "");
    EXPECT_FALSE(IsControlEnabled(dlg, kOk));  // OK only while there is a name
    // Typing DOG.GIF selects the GIF radio from the extension and hides the compress box.
    TypeText(dlg, kName, "DOG.GIF");
    EXPECT_EQ(IsDialogButtonChecked(dlg, Radio(SF_GIF)), 1);
    EXPECT_FALSE(IsControlVisible(dlg, kCompress));

    // Unfolds the format panel, where the format and depth radios are.
    PressButton(dlg, kFormatPanel);
    // Choosing TARGA swaps the name's extension, so DOG.GIF becomes DOG.TGA, and brings back the
    // compress box.
    PressButton(dlg, Radio(SF_TARGA));
    EXPECT_EQ(GetDialogItemText(dlg, kName), "DOG.TGA");
    EXPECT_TRUE(IsControlVisible(dlg, kCompress));
    EXPECT_TRUE(IsControlEnabled(dlg, Radio(SF_DEPTH_24)));
    PressButton(dlg, kOk);
  });
  // -1 here, where the chosen name is new. An existing file that is accepted gives 1 (next test),
  // and Cancel gives 0.
  EXPECT_EQ(RunFileDialog(0, "Select File To Save Image Into", FD_FLAGS_SAVE, patterns, name, &flags), -1);
  EXPECT_EQ(name, dir_ + "/DOG.TGA");
  // TARGA replaces PCX, the 8-bit depth is kept, and SF_COMPRESS is added because the box was left
  // checked.
  EXPECT_EQ(flags, SF_TARGA | SF_DEPTH_8 | SF_COMPRESS);
  EXPECT_EQ(patterns, "*.BMP");  // save mode does not hand its list back
}

TEST_F(FileDialog, OverwriteIsAskedAndCancelStays) {
  std::string name = dir_ + "/a.bmp", patterns = "*.BMP";
  std::uint16_t flags = SF_BMP | SF_DEPTH_24;
  // The order matters: the first question is answered Cancel and the second OK.
  gAnswers = {IDCANCEL_RESULT, IDOK_RESULT};
  // Questions go to kAnswering until the previous presenter is put back after the run.
  const MessagePresenter* old = SetMessagePresenter(&kAnswering);
  OnNextDialog([&](WindowHandle dlg) {
    PressButton(dlg, kOk);  // asks; Cancel keeps the dialog open
    EXPECT_TRUE(IsWindowShown(dlg));
    PressButton(dlg, kOk);  // asks again; OK takes the file
  });
  // 1 because the file already existed and overwriting it was accepted.
  EXPECT_EQ(RunFileDialog(0, "", FD_FLAGS_SAVE, patterns, name, &flags), 1);
  SetMessagePresenter(old);
  EXPECT_EQ(name, dir_ + "/a.bmp");
  // Two questions, one for each press of OK.
  ASSERT_EQ(gAsked.size(), 2u);
  EXPECT_EQ(gAsked[0].helpContext, 5010u);
  EXPECT_EQ(gAsked[0].message, "Overwrite existing file?");
  EXPECT_EQ(gAsked[0].caption, "Kavelund - Warning");  // not the box's own "Error"
  EXPECT_EQ(gAsked[0].flags, MB_SHOW_CANCEL);
}

TEST_F(FileDialog, OpenListsPatternsEntersFoldersAndNeedsAnExistingFile) {
  std::string name, patterns = "*.BMP; *.GIF";
  int beeps = BeepCount();
  OnNextDialog([&](WindowHandle dlg) {
    // Open mode has no format panel.
    EXPECT_FALSE(IsControlEnabled(dlg, kFormatPanel));
    // The patterns match without regard to case; CAT.PCX is left out.
    EXPECT_EQ(ListGetCount(GetDialogItem(dlg, kFiles)), 2);  // a.bmp, b.gif
    SetDialogItemText(dlg, kName, "none.bmp");
    // The single beep is checked after the run through BeepCount.
    PressButton(dlg, kOk);  // must exist: beeps and stays
    SetDialogItemText(dlg, kName, "sub");
    // A folder name with OK changes into that folder, whose list then holds only c.bmp.
    PressButton(dlg, kOk);  // enters the folder and lists it
    EXPECT_EQ(ListGetCount(GetDialogItem(dlg, kFiles)), 1);
    SelectListItem(dlg, kFiles, 0);
    EXPECT_EQ(GetDialogItemText(dlg, kName), "c.bmp");
    PressButton(dlg, kOk);
  });
  EXPECT_EQ(RunFileDialog(0, "Select an Image to Display", FD_FLAGS_OPEN, patterns, name, nullptr), 1);
  EXPECT_EQ(BeepCount(), beeps + 1);
  EXPECT_EQ(name, dir_ + "/sub/c.bmp");
  EXPECT_EQ(patterns, "*.bmp");  // the plain name typed first set the list to its format's

  // Cancel returns 0 and leaves name as it was.
  OnNextDialog([](WindowHandle dlg) { PressButton(dlg, kCancel); });
  std::string kept = name;
  EXPECT_EQ(RunFileDialog(0, "", FD_FLAGS_OPEN, patterns, name, nullptr), 0);
  EXPECT_EQ(name, kept);
}

// Runs twice, without and with copy-only pressed.
TEST_F(FileDialog, MoveModeReportsCopyOnly) {
  for (int copy : {0, 1}) {
    std::string name = "a.bmp", patterns = "*.*";
    std::uint16_t flags = SF_BMP;
    OnNextDialog([&](WindowHandle dlg) {
      // OK reads &Move, and pressing copy-only changes it to &Copy.
      EXPECT_EQ(GetDialogItemText(dlg, kOk), "&Move");
      EXPECT_TRUE(IsControlEnabled(dlg, kCopyOnly));
      if (copy) {
        PressButton(dlg, kCopyOnly);
        EXPECT_EQ(GetDialogItemText(dlg, kOk), "&Copy");
      }
      SetDialogItemText(dlg, kName, "target.bmp");
      PressButton(dlg, kOk);
    });
    EXPECT_EQ(RunFileDialog(0, "Select Target Directory", FD_FLAGS_MOVE, patterns, name, &flags), -1);
    // In move mode the whole flags word is replaced by the copy-only state, 0 or 1; the incoming
    // SF_BMP does not survive.
    EXPECT_EQ(flags, copy);
    // The pattern list is not handed back in move mode either.
    EXPECT_EQ(patterns, "*.*");
  }
}

}  // namespace

// The dialog's width is the left edge of marker 108 while folded and of marker 107 while
// unfolded; Open keeps it folded with "&Format>>" greyed.
TEST_F(FileDialog, FoldsToTheMarkersAndFormatUnfolds) {
  constexpr int kUnfoldedMark = 107, kFoldedMark = 108;
  // Left edge of a marker control's window rectangle.
  auto markLeft = [](WindowHandle dlg, int id) { return GetWindowRect(GetDialogItem(dlg, id)).left; };
  std::string name = dir_ + "/CAT.PCX", patterns = "*.BMP";
  std::uint16_t flags = SF_PCX | SF_DEPTH_8;
  OnNextDialog([&](WindowHandle dlg) {
    const int folded = markLeft(dlg, kFoldedMark), unfolded = markLeft(dlg, kUnfoldedMark);
    ASSERT_LT(folded, unfolded);
    EXPECT_EQ(GetClientRect(dlg).width(), folded);
    EXPECT_EQ(GetWindowRect(dlg).width(), folded);  // the dialog itself, not only its record
    // The depth buttons lie beyond the folded edge.
    EXPECT_GE(GetWindowRect(GetDialogItem(dlg, Radio(SF_DEPTH_1))).left, folded);
    // The panel button toggles: the first press unfolds the dialog and the second folds it back.
    PressButton(dlg, kFormatPanel);
    EXPECT_EQ(GetClientRect(dlg).width(), unfolded);
    PressButton(dlg, kFormatPanel);
    EXPECT_EQ(GetClientRect(dlg).width(), folded);
    PressButton(dlg, kCancel);
  });
  // The return value is ignored; only the handler's checks matter here.
  RunFileDialog(0, "", FD_FLAGS_SAVE, patterns, name, &flags);

  OnNextDialog([&](WindowHandle dlg) {
    EXPECT_EQ(GetClientRect(dlg).width(), markLeft(dlg, kFoldedMark));
    EXPECT_FALSE(IsControlEnabled(dlg, kFormatPanel));
    PressButton(dlg, kCancel);
  });
  RunFileDialog(0, "", FD_FLAGS_OPEN, patterns, name, nullptr);
}

// Open lists the current catalog's patterns, and follows the catalog when it changes.
TEST_F(FileDialog, OpenStartsFromTheCatalogsExtensionList) {
  // ChooseImageToOpen works from these globals, so both are put back at the end for later tests.
  const std::string oldList = ExtensionList, oldName = CurrentFileName;
  for (const char* list : {"*.GIF", "*.PCX; *.BMP"}) {
    ExtensionList = list;
    // While ExtensionList is not empty, ImagePatterns returns it unchanged.
    EXPECT_EQ(ImagePatterns(), list);
    std::string shown;
    std::vector<std::string> files;
    OnNextDialog([&](WindowHandle dlg) {
      // The name field starts out holding the pattern list itself.
      shown = GetDialogItemText(dlg, kName);
      WindowHandle l = GetDialogItem(dlg, kFiles);
      for (int i = 0; i < ListGetCount(l); ++i) files.push_back(ListGetText(l, i));
      PressButton(dlg, kCancel);
    });
    // Cancel makes ChooseImageToOpen return 0.
    EXPECT_EQ(ChooseImageToOpen(0), 0);
    EXPECT_EQ(shown, list);
    if (std::string(list) == "*.GIF") {
      EXPECT_EQ(files, std::vector<std::string>{"b.gif"});
    } else {
      // With "*.PCX; *.BMP" the GIF is left out, but the PCX or BMP files still appear.
      for (const std::string& f : files) EXPECT_NE(f, "b.gif") << list;
      EXPECT_FALSE(files.empty());
    }
  }
  ExtensionList = "";
  // An empty list falls back to string table entry 1.
  EXPECT_EQ(ImagePatterns(), StringTableText(1));
  ExtensionList = oldList;
  CurrentFileName = oldName;
}
