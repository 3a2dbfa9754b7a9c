// Scroll steps, context-help topics, menu enabling and QuerySaveChanges.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <map>

#include "shell/command_ids.h"
#include "shell/help_topics.h"
#include "shell/image_state.h"
#include "shell/menu_rules.h"
#include "shell/messages.h"
#include "shell/save_query.h"
#include "shell/scroll_step.h"

// The expected values sit one above a sixteenth and a half of the 320 extent. Downward, 20 + 1 =
// 21 and 160 + 1 = 161; upward, -20 + 1 = -19 and -160 + 1 = -159. At position 0, End and Top give
// 0.
TEST(ScrollStep, StepsOnA320PixelArea) {
  struct Case {
    int code, want;
  };
  for (Case c : {Case{ScrollLineDown, 21}, Case{ScrollLineUp, -19}, Case{ScrollPageDown, 161},
                 Case{ScrollPageUp, -159}, Case{ScrollEnd, 0}, Case{ScrollTop, 0}})
    EXPECT_EQ(ScrollStep(c.code, 320, 0, 50), c.want) << "code " << c.code;
  // For thumb codes the step is the thumb position minus the current position: 30 - 50 = -20 and
  // 70 - 50 = 20.
  EXPECT_EQ(ScrollStep(ScrollThumbTrack, 320, 30, 50), -20);
  EXPECT_EQ(ScrollStep(ScrollThumbPosition, 320, 70, 50), 20);
}

// These small extents are where a sixteenth or a half of the area is 0 or 1. The test requires
// each upward step still to move at least one unit up.
TEST(ScrollStep, UpwardStepsNeverGoDownOnSmallAreas) {
  for (int extent : {0, 1, 3, 15, 16, 31})
    EXPECT_LE(ScrollStep(ScrollLineUp, extent, 0, 10), -1) << extent;
  for (int extent : {0, 1, 3})
    EXPECT_LE(ScrollStep(ScrollPageUp, extent, 0, 10), -1) << extent;
}

TEST(ScrollStep, PositionIsClampedToRange) {
  // The arguments are code, extent, thumb, current position and the range. 90 + 21 = 111 is
  // clamped to 100, and 100 - 159 is clamped to 0.
  EXPECT_EQ(ScrolledPosition(ScrollLineDown, 320, 0, 90, 0, 100), 100);
  EXPECT_EQ(ScrolledPosition(ScrollPageUp, 320, 0, 100, 0, 100), 0);
  // Inside the range no clamping happens: 10 + 21 = 31.
  EXPECT_EQ(ScrolledPosition(ScrollLineDown, 320, 0, 10, 0, 100), 31);
  // An empty range of 0 to 0 holds the position at 0.
  EXPECT_EQ(ScrolledPosition(ScrollLineDown, 320, 0, 0, 0, 0), 0);
  // A thumb beyond the range is clamped to its top.
  EXPECT_EQ(ScrolledPosition(ScrollThumbTrack, 320, 500, 0, 0, 100), 100);
}

TEST(ContextHelpTopic, CommandsAndCommandsWithoutTopic) {
  const std::map<int, int> sample = {
      {CMD_CROP, 104}, {CMD_EXIT, 200}, {CMD_PASTE_PALETTE, 100}, {CMD_SELECT_PRINTER, 208},
      {CMD_DEFAULT_OPTIONS, 5021}, {CMD_SET_PLAY_RATE, 607}, {CMD_DISPLAY_MAIN, 207},
      {CMD_BACKGROUND_COLOR, 500}};
  // A command without a topic, including an id that is no command at all such as 9999, gives 0.
  for (auto [command, topic] : sample) EXPECT_EQ(ContextHelpTopic(command), topic) << command;
  for (int none : {CMD_CANCEL_SELECTION, CMD_ABOUT, CMD_HELP_INDEX, CMD_HELP_KEYBOARD,
                   CMD_USING_HELP, CMD_TECH_INFO, 9999})
    EXPECT_EQ(ContextHelpTopic(none), 0) << none;
}

TEST(ContextHelpTopic, EveryCommandTopicIsAKnownContext) {
  auto all = AllHelpContexts();
  // Every nonzero topic for any command id from 0 to 3999 must be among AllHelpContexts, and so
  // must each context from 5000 to 5020.
  for (int command = 0; command < 4000; ++command) {
    int topic = ContextHelpTopic(command);
    if (topic) {
      EXPECT_NE(std::find(all.begin(), all.end(), topic), all.end()) << topic;
    }
  }
  for (int context = 5000; context <= 5020; ++context)
    EXPECT_NE(std::find(all.begin(), all.end(), context), all.end()) << context;
}

namespace {
// Looks the item up in the full rule list. An id with no rule records a failure, so a missing rule
// cannot pass unnoticed as a greyed item.
bool Enabled(const MenuState& s, int id) {
  for (const MenuItemState& m : MenuEnableStates(s))
    if (m.id == id) return m.enabled;
  ADD_FAILURE() << "item " << id << " has no rule";
  return false;
}
}  // namespace

TEST(MenuEnableStates, NoImageGreysImageCommands) {
  MenuState s;
  // Clipboard data is offered so the test shows that paste commands are still greyed while no
  // image is loaded.
  s.clipboardHasDib = s.clipboardHasPalette = true;
  for (int id : {CMD_PRINT, CMD_SAVE, CMD_COPY, CMD_EXPAND_IMAGE, CMD_CATALOG_IMAGE, CMD_MOVE_COPY,
                 CMD_DELETE, CMD_PASTE, CMD_PASTE_PALETTE, CMD_CLEAR, CMD_CROP, CMD_CUT, CMD_UNDO,
                 CMD_RESIZE_IMAGE, CMD_CHANGE_PALETTE, CMD_GRAY_PALETTE, CMD_RESTORE_PALETTE,
                 CMD_TECH_INFO, CMD_NORMAL_VIEW, CMD_PLAY_IMAGE})
    EXPECT_FALSE(Enabled(s, id)) << id;
  // The slide view is one command that stays available without an image.
  EXPECT_TRUE(Enabled(s, CMD_SLIDE_VIEW));
  EXPECT_TRUE(TopLevelMenuEnabled(s));
}

TEST(MenuEnableStates, ConditionsBeyondTheImage) {
  MenuState s;
  s.imageLoaded = true;
  s.bitCount = 8;
  EXPECT_TRUE(Enabled(s, CMD_SAVE));
  EXPECT_FALSE(Enabled(s, CMD_PASTE));
  EXPECT_FALSE(Enabled(s, CMD_CROP));
  EXPECT_FALSE(Enabled(s, CMD_UNDO));
  EXPECT_FALSE(Enabled(s, CMD_RESIZE_IMAGE));
  EXPECT_FALSE(Enabled(s, CMD_RESTORE_PALETTE));
  s.clipboardHasDib = true;
  s.selection = true;
  s.undoDib = true;
  s.deviceBitmap = true;
  s.savedPalette = true;
  EXPECT_TRUE(Enabled(s, CMD_PASTE));
  EXPECT_FALSE(Enabled(s, CMD_PASTE_PALETTE));
  EXPECT_TRUE(Enabled(s, CMD_CROP));
  EXPECT_TRUE(Enabled(s, CMD_CUT));
  EXPECT_TRUE(Enabled(s, CMD_UNDO));
  EXPECT_TRUE(Enabled(s, CMD_RESIZE_IMAGE));
  EXPECT_TRUE(Enabled(s, CMD_RESTORE_PALETTE));
  // Restoring the palette needs a palette image: with the same flags it is enabled at 8 bits and
  // greyed at 24.
  s.bitCount = 24;
  EXPECT_FALSE(Enabled(s, CMD_RESTORE_PALETTE));
  // With paletteDevice false and bitCount still 24, both palette-changing commands are greyed even
  // though an image is loaded.
  s.paletteDevice = false;
  EXPECT_FALSE(Enabled(s, CMD_CHANGE_PALETTE));
  EXPECT_FALSE(Enabled(s, CMD_GRAY_PALETTE));

  // A fresh state with only view flags set. Clear, Tech Info, Normal View and Play are enabled
  // without an image, Slide View is greyed while the slide view runs, and the top-level menu is
  // disabled.
  MenuState v;
  v.viewWindow = true;
  v.slideView = true;
  v.techInfoLog = true;
  v.gifFrameList = true;
  EXPECT_TRUE(Enabled(v, CMD_CLEAR));
  EXPECT_TRUE(Enabled(v, CMD_TECH_INFO));
  EXPECT_TRUE(Enabled(v, CMD_NORMAL_VIEW));
  EXPECT_FALSE(Enabled(v, CMD_SLIDE_VIEW));
  EXPECT_TRUE(Enabled(v, CMD_PLAY_IMAGE));
  EXPECT_FALSE(TopLevelMenuEnabled(v));
}

// MenuCheckStates reads the option globals directly, so they are set first. BackgroundMode 2
// leaves Transparent unchecked.
TEST(MenuCheckStates, FollowOptions) {
  DibToScreen = 1;
  BackgroundMode = 2;
  SingleStepPlay = 0;
  std::map<int, bool> checks;
  for (const MenuItemState& m : MenuCheckStates()) checks[m.id] = m.enabled;
  EXPECT_TRUE(checks.at(CMD_DIB_TO_SCREEN));
  EXPECT_FALSE(checks.at(CMD_TRANSPARENT));
  EXPECT_FALSE(checks.at(CMD_SINGLE_STEP_PLAY));
  // The two options are set back to 0 and 1 for tests that run afterwards.
  DibToScreen = 0;
  BackgroundMode = 1;
}

namespace {
int gAnswer = 0;
ErrMsgHelpRequest gAsked;
int gAskCount = 0;
// Stands in for the message box: it keeps the last request, counts calls and returns the answer
// the case chose.
int Answer(const ErrMsgHelpRequest& r) {
  gAsked = r;
  ++gAskCount;
  return gAnswer;
}
std::vector<std::pair<WindowHandle, int>> gPosted;
// Records the window and command instead of posting them, so the test can see what
// QuerySaveChanges asked for.
void Post(WindowHandle w, int command) { gPosted.push_back({w, command}); }
}  // namespace

TEST(QuerySaveChanges, AnswersDecideWhetherToGoOn) {
  MessagePresenter p;
  p.errMsgHelp = Answer;
  // The old presenter is kept so it can be restored at the end; the same is done for the post
  // hook.
  const MessagePresenter* old = SetMessagePresenter(&p);
  auto oldPost = PostCommandToWindow;
  PostCommandToWindow = Post;
  // Only the base name of this path appears in the question text.
  CurrentFileName = "/pics/CAT.GIF";

  struct Case {
    int answer, result, modifiedAfter;
    bool posted;
  };
  // OK returns 0, keeps the image modified and posts CMD_SAVE to window 7. No returns 1 and clears
  // the flag without posting. Cancel returns 0, keeps the flag and posts nothing.
  for (Case c : {Case{IDOK_RESULT, 0, 1, true}, Case{IDNO_RESULT, 1, 0, false},
                 Case{IDCANCEL_RESULT, 0, 1, false}}) {
    ImageModified = 1;
    gAnswer = c.answer;
    gAskCount = 0;
    gPosted.clear();
    EXPECT_EQ(QuerySaveChanges(7), c.result) << "answer " << c.answer;
    EXPECT_EQ(gAskCount, 1);
    EXPECT_EQ(ImageModified, c.modifiedAfter) << "answer " << c.answer;
    if (c.posted) {
      ASSERT_EQ(gPosted.size(), 1u);
      EXPECT_EQ(gPosted[0].first, 7u);
      EXPECT_EQ(gPosted[0].second, CMD_SAVE);
    } else {
      EXPECT_TRUE(gPosted.empty());
    }
  }
  // gAsked holds the request from the last round, the Cancel case.
  EXPECT_EQ(gAsked.helpContext, 5013u);
  EXPECT_EQ(gAsked.caption, "Kavelund - Warning");
  EXPECT_EQ(gAsked.message, "CAT.GIF has been modified\ndo you wish to save it?");
  EXPECT_EQ(gAsked.flags, MB_SHOW_CANCEL | MB_YES_NO);

  // With the flag clear, QuerySaveChanges returns 1 without showing a question.
  ImageModified = 0;
  gAskCount = 0;
  EXPECT_EQ(QuerySaveChanges(7), 1);
  EXPECT_EQ(gAskCount, 0) << "an unmodified image is not asked about";

  CurrentFileName.clear();
  PostCommandToWindow = oldPost;
  SetMessagePresenter(old);
}

TEST(HelpTopics, EveryContextHasItsPage) {
  // KV_SOURCE_DIR is a path macro supplied at build time. A page that is missing reads as empty
  // text, so the <h1> search fails for it as well.
  const std::string dir = std::string(KV_SOURCE_DIR) + "/resources/help/";
  for (int context : AllHelpContexts()) {
    std::ifstream page(dir + std::to_string(context) + ".html");
    std::stringstream text;
    text << page.rdbuf();
    EXPECT_NE(text.str().find("<h1>"), std::string::npos) << "topic " << context;
  }
  for (const char* name : {"index.html", "keys.html", "using_help.html"})
    EXPECT_TRUE(std::ifstream(dir + name).good()) << name;
}

// A command whose part is not in the program is greyed whatever the state says; the shell's
// own commands are not affected, and an item enables itself once its part is registered.
namespace {
int gRegistered = 0;
// Only the one command stored in gRegistered counts as available; 0 makes none available.
bool OnlyRegistered(int command) { return command == gRegistered; }
}  // namespace

TEST(MenuEnableStates, CommandsOfMissingPartsAreGreyed) {
  MenuState s;
  s.imageLoaded = true;
  s.selection = true;
  // workAvailable is consulted only for commands of other parts. Image and selection are set so
  // that greying can only come from the missing part.
  s.workAvailable = OnlyRegistered;
  gRegistered = 0;
  for (int id : {CMD_PRINT, CMD_COPY, CMD_CROP, CMD_CATALOG_IMAGE, CMD_BROWSE_CATALOG, CMD_BUILD_CATALOG,
                 CMD_RESIZE_IMAGE, CMD_CHANGE_PALETTE, CMD_SLIDE_VIEW, CMD_SELECT_PRINTER, CMD_BACKGROUND_COLOR}) {
    EXPECT_TRUE(CommandOfOtherPart(id)) << id;
    EXPECT_FALSE(Enabled(s, id)) << id;
  }
  // Registering one command at a time shows that each item is enabled on its own once its part is
  // present.
  gRegistered = CMD_PRINT;
  EXPECT_TRUE(Enabled(s, CMD_PRINT));
  gRegistered = CMD_BUILD_CATALOG;
  EXPECT_TRUE(Enabled(s, CMD_BUILD_CATALOG));
  // Clear stays enabled while only Build Catalog is registered, because CommandOfOtherPart is
  // false for it.
  EXPECT_TRUE(Enabled(s, CMD_CLEAR));  // the shell's own
  for (int id : {CMD_OPEN, CMD_CLEAR, CMD_EXIT, CMD_ABOUT, CMD_TECH_INFO, CMD_NORMAL_VIEW})
    EXPECT_FALSE(CommandOfOtherPart(id)) << id;
}
