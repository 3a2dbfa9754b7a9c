// The main window offscreen: the cover at start, the menu, Exit with an edited image,
// context-help mode and the scroll steps.
#include "shell/ui/main_window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "imaging/bmp_bytes.h"
#include "imaging/ui/image_display.h"
#include "platform/core/file_io.h"
#include "platform/core/memory.h"
#include "platform/ui/app.h"
#include "platform/ui/cursors.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/help.h"
#include "platform/ui/menus.h"
#include "platform/ui/message_box.h"
#include "platform/ui/test_driver.h"
#include "platform/ui/window.h"
#include "resources/embedded_pictures.h"
#include "resources/main_menu.h"
#include "shell/command_ids.h"
#include "shell/help_topics.h"
#include "shell/image_state.h"
#include "shell/messages.h"
#include "catalog/catalog_registry.h"
#include "shell/recent_files.h"
#include "shell/ui/command_actions.h"
#include "shell/ui/message_dialogs.h"
#include "shell/ui/startup.h"
#include "shell/ui/window_state.h"
#include "tests/support/reference_tools.h"
#include "tests/support/temp_dir.h"

namespace {
// Counters that stand in for the real save action, crop action and message loop end, so tests can
// see whether each was reached.
int gSaves = 0;
int gLoopEnds = 0;
void CountLoopEnd(int) { ++gLoopEnds; }
int gCrops = 0;
// The comma operator counts the call, then reports success with 1.
int CountSave(WindowHandle, LParam) { return ++gSaves, 1; }
int CountCrop(WindowHandle, LParam) { return ++gCrops, 1; }

// Each test gets a new main window in which Save and Crop only count, closing counts instead of
// ending the loop, and the main accelerator table is loaded and attached.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Reads the current presenter without changing it: setting returns the previous one, which is
    // set straight back.
    const MessagePresenter* current = SetMessagePresenter(nullptr);
    SetMessagePresenter(current);
    oldPresenter_ = current;
    InstallMessageDialogs();
    ASSERT_TRUE(RegisterKavelundClasses());
    HelpFilePath = BuildHelpPath(ModuleFileName());
    HelpCursor = LoadCursorResource("HelpCursor");
    ClearImage();
    CurrentFileName.clear();
    CatalogNotFound = 0;
    gSaves = gCrops = gLoopEnds = 0;
    EndMessageLoop = CountLoopEnd;
    SetCommandAction(CMD_SAVE, CountSave);
    SetCommandAction(CMD_CROP, CountCrop);
    accelerators_ = LoadAcceleratorTable(MainAccelerators());
    endedBefore_ = DialogsEndedByDriver();
    window_ = CreateMainWindow(SHOW_NORMAL);
    ASSERT_NE(window_, 0u);
    // Attaches the loaded table to the window for the key and accelerator tests.
    SetTestAccelerators(window_, accelerators_);
    ProcessPendingMessages();
  }
  void TearDown() override {
    // Help mode is left so its state and cursor do not carry into the next test.
    SetHelpMode(false);
    ImageModified = 0;
    ImageLoaded = 0;
    Selection = Rect{};
    if (IsAppWindow(window_)) DestroyAppWindow(window_);
    ProcessPendingMessages();
    // Sends the help Quit command once the window is gone, after tests that showed help topics.
    ShowHelp(0, HelpFilePath, HelpCommand::Quit);
    SetCommandAction(CMD_SAVE, nullptr);
    SetCommandAction(CMD_CROP, nullptr);
    DeleteAcceleratorTable(accelerators_);
    SetMessagePresenter(oldPresenter_);
    // A handler still queued means a dialog the test expected never opened.
    EXPECT_EQ(ClearDialogHandlers(), 0) << "a dialog that was expected did not open";
    EXPECT_EQ(DialogsEndedByDriver(), endedBefore_) << "a dialog was left open";
  }
  WindowHandle window_ = 0;
  AccelHandle accelerators_ = 0;
  const MessagePresenter* oldPresenter_ = nullptr;
  int endedBefore_ = 0;
};
}  // namespace

TEST_F(MainWindowTest, StartsWithCoverTitleAndFullMenu) {
  EXPECT_EQ(GetWindowTitle(window_), "Kavelund");
  EXPECT_EQ(CoverShown, 1);
  Rect client = GetClientRect(window_);
  // The window is one pixel larger than the picture each way.
  EXPECT_EQ(client.width(), 320);
  EXPECT_EQ(client.height(), 240);

  // The picture in the window's buffer is the cover, pixel for pixel.
  UpdateWindow(window_);
  // The embedded cover is decoded to RGB to give the expected pixel values.
  ScopedMem cover(PackedDibFromBmpBytes(EmbeddedPicture("ZULCOVER")));
  RgbImage rgb;
  ASSERT_TRUE(DibToRgb(cover.get(), rgb));
  for (auto [x, y] : {std::pair{0, 0}, {160, 60}, {318, 238}, {40, 200}, {250, 130}}) {
    // Three bytes per pixel, row after row: pixel (x,y) of an image w wide starts at byte
    // (y*w+x)*3.
    const std::uint8_t* p = &rgb.rgb[(std::size_t(y) * rgb.width + x) * 3];
    // Packs the three bytes, first byte highest, into the value WindowPixel is compared with.
    std::uint32_t want = (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
    EXPECT_EQ(WindowPixel(window_, x, y), want) << x << "," << y;
  }

  MenuHandle menu = GetWindowMenu(window_);
  ASSERT_NE(menu, 0u);
  // Six top-level menus; the items below are found by command id, wherever they sit.
  EXPECT_EQ(GetMenuItemCount(menu), 6);
  struct Item {
    int id;
    const char* text;
  };
  // The texts must match exactly, tabs and trailing spaces included.
  for (Item it : {Item{CMD_OPEN, "&Open...\tCTRL+F12"}, Item{CMD_EXIT, "E&xit\tALT+F4  "},
                  Item{CMD_REBUILD_INDEX, "&Rebuild &Index"}, Item{CMD_NORMAL_VIEW, "&Normal View "},
                  Item{CMD_PLAY_IMAGE, "&Play image CTRL+P"}, Item{CMD_ABOUT, "&About Kavelund ..."},
                  Item{CMD_DEFAULT_OPTIONS, "D&efault Options"}, Item{CMD_SELECT_PRINTER, "Se&lect Printer"}})
    EXPECT_EQ(GetMenuItemText(menu, it.id, BY_COMMAND), it.text) << it.id;
}

TEST_F(MainWindowTest, MenuGreysImageCommandsWithoutImage) {
  MenuHandle menu = GetWindowMenu(window_);
  // MSG_INITMENU makes the window set its item states before they are read.
  SendWindowMessage(window_, MSG_INITMENU, WParam(menu), 0);
  for (int id : {CMD_SAVE, CMD_PRINT, CMD_COPY, CMD_CROP, CMD_TECH_INFO, CMD_CLEAR, CMD_PLAY_IMAGE})
    EXPECT_NE(GetMenuItemState(menu, id, BY_COMMAND) & ITEM_GRAYED, 0) << id;
  for (int id : {CMD_OPEN, CMD_EXIT, CMD_ABOUT, CMD_HELP_INDEX})
    EXPECT_EQ(GetMenuItemState(menu, id, BY_COMMAND) & (ITEM_GRAYED | ITEM_DISABLED), 0) << id;
  // Slide View is there exactly when the slide view's part is.
  EXPECT_EQ((GetMenuItemState(menu, CMD_SLIDE_VIEW, BY_COMMAND) & ITEM_GRAYED) != 0, Hooks.openSlides == nullptr);
  EXPECT_TRUE(IsMenuItemChecked(menu, CMD_TRANSPARENT, BY_COMMAND));
  // DispatchCommand returns 0 and the crop action is never called.
  EXPECT_EQ(DispatchCommand(window_, CMD_CROP, 0), 0) << "refused without an image";
  EXPECT_EQ(gCrops, 0);
}

TEST_F(MainWindowTest, ViewWindowDisablesTopLevelMenus) {
  MenuHandle menu = GetWindowMenu(window_);
  ViewWindow = window_;  // any window stands for an open View window here
  SendWindowMessage(window_, MSG_INITMENU, WParam(menu), 0);
  // The top-level items are checked by position; each must be greyed or disabled.
  for (int i = 0; i < GetMenuItemCount(menu); ++i)
    EXPECT_NE(GetMenuItemState(menu, i, BY_POSITION) & (ITEM_GRAYED | ITEM_DISABLED), 0) << i;
  ViewWindow = 0;
  // After ViewWindow is cleared, the activate message brings the menus back.
  SendWindowMessage(window_, MSG_ACTIVATE, 1, 0);
  for (int i = 0; i < GetMenuItemCount(menu); ++i)
    EXPECT_EQ(GetMenuItemState(menu, i, BY_POSITION) & (ITEM_GRAYED | ITEM_DISABLED), 0) << i;
}

TEST_F(MainWindowTest, ExitWithEditedImageAsksOnce) {
  struct Case {
    const char* answer;
    int button;  // 1 "&Yes", 3 "&NO", 2 "Cancel"
    bool closes;
    int saves;
  };
  // No comes last because it destroys the window that the other cases still use.
  for (Case c : {Case{"Yes", 1, false, 1}, Case{"Cancel", 2, false, 0}, Case{"No", 3, true, 0}}) {
    gSaves = 0;
    ImageLoaded = 1;
    ImageModified = 1;
    CurrentFileName = "/pics/CAT.GIF";
    int asked = 0;
    OnNextDialog([&](WindowHandle d) {
      ++asked;
      // The question names only the file's base name, not its folder.
      EXPECT_EQ(GetDialogItemText(d, 103), "CAT.GIF has been modified\ndo you wish to save it?");
      EXPECT_TRUE(IsControlEnabled(d, c.button)) << "a dialog owned by the main window takes input";
      PressButton(d, c.button);
    });
    EXPECT_TRUE(ChooseMenuItem(window_, CMD_EXIT)) << c.answer;
    ProcessPendingMessages();
    EXPECT_EQ(asked, 1) << c.answer;
    // Yes saves but keeps the window; only No closes it and ends the loop once.
    EXPECT_EQ(IsAppWindow(window_), !c.closes) << c.answer;
    EXPECT_EQ(gSaves, c.saves) << c.answer;
    EXPECT_EQ(gLoopEnds, c.closes ? 1 : 0) << c.answer;
    ImageLoaded = 0;
    ImageModified = 0;
  }
}

TEST_F(MainWindowTest, ContextHelpShowsTopicInsteadOfCommand) {
  ImageLoaded = 1;
  Selection = Rect{1, 1, 10, 10};
  // Shift+F1 is an accelerator of the main window that enters help mode.
  int command = FindAccelerator(accelerators_, KEY_F1, ACCEL_SHIFT);
  ASSERT_EQ(command, CMD_CONTEXT_HELP_MODE);
  // PackCommand(NOTIFY_ACCELERATOR, 0) marks the command as coming from an accelerator.
  SendWindowMessage(window_, MSG_COMMAND, WParam(command), PackCommand(NOTIFY_ACCELERATOR, 0));
  ASSERT_EQ(HelpMode, 1);
  EXPECT_EQ(GetAppCursor(), HelpCursor);

  // In help mode, choosing Crop shows the topic for Crop, leaves help mode and restores the normal
  // cursor.
  EXPECT_TRUE(ChooseMenuItem(window_, CMD_CROP));
  EXPECT_EQ(gCrops, 0) << "in help mode the command is not carried out";
  EXPECT_EQ(HelpMode, 0);
  EXPECT_EQ(GetAppCursor(), 0u);
  EXPECT_NE(CurrentHelpTopic().find("104.html"), std::string::npos) << CurrentHelpTopic();

  // A command without a topic says so and stays in help mode.
  SendWindowMessage(window_, MSG_COMMAND, CMD_CONTEXT_HELP_MODE, 0);
  std::string said;
  // The text and the title are joined with "|" so one comparison checks both.
  OnNextDialog([&](WindowHandle d) {
    said = GetDialogItemText(d, MSGBOX_TEXT_ID) + "|" + GetWindowTitle(d);
    PressButton(d, ANSWER_OK);
  });
  ChooseMenuItem(window_, CMD_HELP_INDEX);
  EXPECT_EQ(said, "Help not available for Help Menu item|Help Example");
  EXPECT_EQ(HelpMode, 1);

  // A click on the image area shows its topic.
  ClickWindow(window_, 20, 20);
  ProcessPendingMessages();
  EXPECT_EQ(HelpMode, 0);
  EXPECT_NE(CurrentHelpTopic().find("300.html"), std::string::npos) << CurrentHelpTopic();
  EXPECT_FALSE(Selection.empty()) << "a click in help mode does not select";

  // Escape leaves help mode, as a key and as the accelerator's command 2, and keeps the
  // selection.
  SendWindowMessage(window_, MSG_COMMAND, CMD_CONTEXT_HELP_MODE, 0);
  // The Escape key leaves help mode.
  SendWindowMessage(window_, MSG_KEYDOWN, KEY_ESCAPE, 1);
  EXPECT_EQ(HelpMode, 0);
  SendWindowMessage(window_, MSG_COMMAND, CMD_CONTEXT_HELP_MODE, 0);
  EXPECT_EQ(FindAccelerator(accelerators_, KEY_ESCAPE, 0), CMD_CANCEL_SELECTION);
  // In help mode the cancel-selection command only ends help mode; outside it (837) the same
  // command clears the selection.
  SendWindowMessage(window_, MSG_COMMAND, CMD_CANCEL_SELECTION, PackCommand(NOTIFY_ACCELERATOR, 0));
  EXPECT_EQ(HelpMode, 0);
  EXPECT_EQ(GetAppCursor(), 0u);
  EXPECT_FALSE(Selection.empty());
  // Outside help mode, Escape drops the selection.
  SendWindowMessage(window_, MSG_COMMAND, CMD_CANCEL_SELECTION, PackCommand(NOTIFY_ACCELERATOR, 0));
  EXPECT_TRUE(Selection.empty());
}

TEST_F(MainWindowTest, F1OnHighlightedMenuItemShowsItsTopic) {
  // F1 on the highlighted Exit item shows the topic for Exit; the window must not close.
  ASSERT_TRUE(PressHelpKeyInMenu(window_, CMD_EXIT));
  ProcessPendingMessages();
  EXPECT_NE(CurrentHelpTopic().find("200.html"), std::string::npos) << CurrentHelpTopic();
  EXPECT_TRUE(IsAppWindow(window_)) << "the program keeps running";
  EXPECT_EQ(gLoopEnds, 0);
  EXPECT_EQ(HelpMode, 0);
}

TEST_F(MainWindowTest, HelpMenuAboutAndTechInfo) {
  struct Topic {
    int command;
    const char* page;
  };
  for (Topic t : {Topic{CMD_HELP_INDEX, "index.html"}, Topic{CMD_HELP_KEYBOARD, "keys.html"},
                  Topic{CMD_USING_HELP, "using_help.html"}}) {
    EXPECT_TRUE(ChooseMenuItem(window_, t.command));
    EXPECT_NE(CurrentHelpTopic().find(t.page), std::string::npos) << CurrentHelpTopic();
  }

  std::string about;
  OnNextDialog([&](WindowHandle d) {
    about = GetWindowTitle(d) + "|" + GetDialogItemText(d, 109);
    // Ends the About box directly rather than through a button.
    EndDialog(d, 1);
  });
  EXPECT_TRUE(ChooseMenuItem(window_, CMD_ABOUT));
  EXPECT_EQ(about, "About Kavelund|Ver 1.00 ");

  // Tech Info is greyed without a log and shows the log when there is one.
  EXPECT_FALSE(ChooseMenuItem(window_, CMD_TECH_INFO));
  // Lines are added to the tech log; TechInfoClear empties it at the end, so Tech Info is greyed
  // again for later tests.
  TechInfoPrintf("cat.gif\r\n\r\n");
  TechInfoPrintf("Format: 2x2x2 GIF87a \r\n");
  std::string shown;
  OnNextDialog([&](WindowHandle d) {
    shown = GetDialogItemText(d, 132);
    EndDialog(d, 1);
  });
  EXPECT_TRUE(ChooseMenuItem(window_, CMD_TECH_INFO));
  EXPECT_NE(shown.find("Format: 2x2x2 GIF87a"), std::string::npos) << shown;
  TechInfoClear();
}

TEST_F(MainWindowTest, ScrollStepsOnA320PixelClientArea) {
  // A 2000 by 2000 extent gives both bars a range.
  ImageExtent = Extent{2000, 2000};
  UpdateScrollRanges(window_);
  // The outer size is worked out from the wanted 320 by 320 client area.
  Rect outer = OuterRectForClient(window_, 320, 320);
  Rect now = GetWindowRect(window_);
  MoveAppWindow(window_, now.left, now.top, outer.width(), outer.height(), true);
  ASSERT_EQ(GetClientRect(window_).height(), 320);
  ASSERT_EQ(GetClientRect(window_).width(), 320);

  struct Step {
    WParam code;
    int want;
  };
  // Each step starts where the previous one left the bar: 0 becomes 21, then 2, 163 and 4, and
  // ENDSCROLL keeps 4.
  for (Step s : {Step{SCROLL_LINEDOWN, 21}, Step{SCROLL_LINEUP, 2}, Step{SCROLL_PAGEDOWN, 163},
                 Step{SCROLL_PAGEUP, 4}, Step{SCROLL_ENDSCROLL, 4}}) {
    SendWindowMessage(window_, MSG_VSCROLL, s.code, 0);
    EXPECT_EQ(GetScrollPos(window_, BAR_VERT), s.want) << "code " << s.code;
  }
  // The keys post the same codes: Down a line, End a page to the right.
  SendWindowMessage(window_, MSG_KEYDOWN, KEY_DOWN, 1);
  // Down adds the same 21 as SCROLL_LINEDOWN did (4 becomes 25). End moves the horizontal bar by
  // the 161 that SCROLL_PAGEDOWN added (0 becomes 161).
  SendWindowMessage(window_, MSG_KEYDOWN, KEY_END, 1);
  ProcessPendingMessages();
  EXPECT_EQ(GetScrollPos(window_, BAR_VERT), 25);
  EXPECT_EQ(GetScrollPos(window_, BAR_HORZ), 161);
  // 5000 is past the end, so the position stops at extent minus client, 2000 - 320 = 1680.
  SendWindowMessage(window_, MSG_HSCROLL, SCROLL_THUMBTRACK, 5000);
  EXPECT_EQ(GetScrollPos(window_, BAR_HORZ), 2000 - 320) << "clamped to the range";
}

// Until its part is there, Slide View leaves the picture alone and its item is greyed; so is
// every command whose action is not registered.
TEST_F(MainWindowTest, CommandsWithoutTheirPartAreGreyedAndHarmless) {
  // The slide hook and the print action are removed for this test and put back at its end.
  auto oldOpen = Hooks.openSlides;
  Hooks.openSlides = nullptr;
  CommandAction oldPrint = FindCommandAction(CMD_PRINT);
  SetCommandAction(CMD_PRINT, nullptr);
  MenuHandle menu = GetWindowMenu(window_);
  SendWindowMessage(window_, MSG_INITMENU, WParam(menu), 0);
  EXPECT_NE(GetMenuItemState(menu, CMD_SLIDE_VIEW, BY_COMMAND) & ITEM_GRAYED, 0);
  EXPECT_NE(GetMenuItemState(menu, CMD_PRINT, BY_COMMAND) & ITEM_GRAYED, 0);
  EXPECT_EQ(GetMenuItemState(menu, CMD_SAVE, BY_COMMAND) & ITEM_GRAYED, ITEM_GRAYED);  // no image yet
  ASSERT_EQ(CoverShown, 1);
  UpdateWindow(window_);
  // One pixel sampled before and after Slide View shows the picture did not change.
  const std::uint32_t before = WindowPixel(window_, 160, 60);
  DispatchCommand(window_, CMD_SLIDE_VIEW, 0);
  UpdateWindow(window_);
  EXPECT_EQ(CoverShown, 1);
  EXPECT_EQ(WindowPixel(window_, 160, 60), before);
  SetCommandAction(CMD_PRINT, oldPrint);
  Hooks.openSlides = oldOpen;
}

// ---- What desktop viewers offer beyond the menu's own keys -------------------------------
namespace {
std::vector<std::string> gLoaded;
// Stands in for loading: records the name it was asked to load and marks an image as loaded.
int RecordLoad(WindowHandle) {
  gLoaded.push_back(CurrentFileName);
  ImageLoaded = 1;
  return 1;
}
int gOpens = 0;
// Counts calls to the open chooser and returns 0.
int CountOpen(WindowHandle) { return ++gOpens, 0; }
std::vector<int> gActions;
int RecordDelete(WindowHandle, LParam) { return gActions.push_back(CMD_DELETE), 1; }
int RecordCopy(WindowHandle, LParam) { return gActions.push_back(CMD_COPY), 1; }
int RecordUndo(WindowHandle, LParam) { return gActions.push_back(CMD_UNDO), 1; }

// Hooks and actions of a test, put back when it ends.
struct DesktopHooks {
  // The member initializer copies Hooks before the constructor body changes it. The destructor
  // copies it back and clears the three actions to null.
  ShellHooks saved = Hooks;
  DesktopHooks() {
    Hooks.loadImageFile = RecordLoad;
    Hooks.chooseImageToOpen = CountOpen;
    SetCommandAction(CMD_DELETE, RecordDelete);
    SetCommandAction(CMD_COPY, RecordCopy);
    SetCommandAction(CMD_UNDO, RecordUndo);
    gLoaded.clear();
    gActions.clear();
    gOpens = 0;
  }
  ~DesktopHooks() {
    Hooks = saved;
    for (int id : {CMD_DELETE, CMD_COPY, CMD_UNDO}) SetCommandAction(id, nullptr);
  }
};
}  // namespace

TEST_F(MainWindowTest, UsualDesktopShortcutsReachTheirCommands) {
  DesktopHooks hooks;
  ImageLoaded = 1;
  // With no undo picture, Ctrl+Z reaches a greyed command and does nothing.
  UndoDib = 0;
  // Ctrl+O reaches the chooseImageToOpen hook.
  EXPECT_TRUE(SendKeyToWindow(window_, 'O', ACCEL_CONTROL));
  EXPECT_EQ(gOpens, 1);
  SendKeyToWindow(window_, 'S', ACCEL_CONTROL);
  EXPECT_EQ(gSaves, 1);
  // Ctrl+C and Delete reach their actions in the order pressed.
  SendKeyToWindow(window_, 'C', ACCEL_CONTROL);
  SendKeyToWindow(window_, KEY_DELETE);
  EXPECT_EQ(gActions, (std::vector<int>{CMD_COPY, CMD_DELETE}));
  SendKeyToWindow(window_, 'Z', ACCEL_CONTROL);  // greyed: there is nothing to undo
  EXPECT_EQ(gActions.size(), 2u);
  // F11 and the View command switch full screen on and off.
  SendKeyToWindow(window_, KEY_F1 + 10);
  EXPECT_TRUE(IsWindowFullScreen(window_));
  DispatchCommand(window_, CMD_FULL_SCREEN, 0);
  EXPECT_FALSE(IsWindowFullScreen(window_));
  EXPECT_EQ(GetMenuItemText(GetWindowMenu(window_), CMD_FULL_SCREEN, BY_COMMAND), "&Full Screen\tF11");
  // Ctrl+Q asks to save an edited image, as Exit does.
  ImageModified = 1;
  // Button 2 is Cancel in the save question, as in the Exit test.
  OnNextDialog([](WindowHandle box) { PressButton(box, 2); });  // Cancel: stay
  SendKeyToWindow(window_, 'Q', ACCEL_CONTROL);
  ProcessPendingMessages();
  EXPECT_TRUE(IsAppWindow(window_));
  ImageModified = 0;
  ImageLoaded = 0;
}

TEST_F(MainWindowTest, DroppedFileOpensAndJoinsTheRecentFiles) {
  DesktopHooks hooks;
  const TempDir temp("drop");
  const std::string& dir = temp.path();
  // The & in the name checks that the menu text doubles it, as in "dropped&&pic.bmp", so it is not
  // taken as a shortcut marker.
  const std::string file = dir + "/dropped&pic.bmp";
  ASSERT_TRUE(WriteWholeFile(file, std::vector<std::uint8_t>{1}));
  ASSERT_TRUE(DropFileOnWindow(window_, file));
  EXPECT_EQ(gLoaded, std::vector<std::string>{file});
  EXPECT_EQ(CurrentFileName, file);
  // File menu: the file is the first recent one, chosen again from there.
  MenuHandle menu = GetWindowMenu(window_);
  SendWindowMessage(window_, MSG_INITMENU, WParam(menu), 0);
  EXPECT_TRUE(IsMenuItemShown(menu, CMD_RECENT_FILE, BY_COMMAND));
  EXPECT_EQ(GetMenuItemText(menu, CMD_RECENT_FILE, BY_COMMAND), "&1 dropped&&pic.bmp");
  // Choosing the recent entry loads the file again, and the file stays first in the list.
  DispatchCommand(window_, CMD_RECENT_FILE, 0);
  EXPECT_EQ(gLoaded.size(), 2u);
  EXPECT_EQ(RecentFiles().front(), file);
  ImageLoaded = 0;
}

TEST_F(MainWindowTest, CtrlPageKeysOpenTheNeighbouringImages) {
  DesktopHooks hooks;
  const TempDir temp("neighbour-ui");
  const std::string& dir = temp.path();
  for (const char* f : {"a.bmp", "b.gif", "notes.txt"})
    ASSERT_TRUE(WriteWholeFile(dir + "/" + f, std::vector<std::uint8_t>{1}));
  CurrentFileName = dir + "/a.bmp";
  ImageLoaded = 1;
  const std::string oldList = ExtensionList;
  ExtensionList = "*.BMP; *.GIF";  // the catalog's patterns choose the images
  int beeps = BeepCount();
  // From a.bmp, Ctrl+PageDown loads b.gif. notes.txt matches no pattern, and b.gif is the last
  // match, so a second press only beeps.
  SendKeyToWindow(window_, KEY_PAGEDOWN, ACCEL_CONTROL);
  EXPECT_EQ(gLoaded, std::vector<std::string>{dir + "/b.gif"});
  SendKeyToWindow(window_, KEY_PAGEDOWN, ACCEL_CONTROL);  // the last one: a beep, nothing loads
  EXPECT_EQ(gLoaded.size(), 1u);
  EXPECT_EQ(BeepCount(), beeps + 1);
  // Ctrl+PageUp goes back from b.gif to a.bmp.
  SendKeyToWindow(window_, KEY_PAGEUP, ACCEL_CONTROL);
  EXPECT_EQ(gLoaded.back(), dir + "/a.bmp");
  // Without Ctrl the page keys still scroll (no load).
  SendKeyToWindow(window_, KEY_PAGEDOWN);
  EXPECT_EQ(gLoaded.size(), 2u);
  ExtensionList = oldList;
  ImageLoaded = 0;
}
