// The plain message box (buttons, Escape, default caption) and the help window's topics.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/ui/app.h"
#include "platform/ui/help.h"
#include "platform/ui/message_box.h"
#include "platform/ui/test_driver.h"

namespace {
// Shows a message box for each button set, and ends it from the OnNextDialog callback, which runs
// while the box is open. The callback records which answer buttons exist, the text and the
// caption, then presses a button or Escape. Escape answers OK in the OK-only box and Cancel in the
// OK/Cancel box; in the Yes/No box the box stays open, so No is pressed. The empty caption
// argument yields "Error". DialogsEndedByDriver being 0 shows the callback, not the driver, closed
// every box.
TEST(MessageBoxTest, ButtonsEscapeAndCaption) {
  struct Case {
    std::uint32_t flags;
    int press;  // 0: Escape, then OK / No when Escape did nothing
    int result;
    std::vector<int> buttons;
  };
  const Case cases[] = {
      {MSGBOX_OK, 0, ANSWER_OK, {ANSWER_OK}},
      {MSGBOX_OKCANCEL, 0, ANSWER_CANCEL, {ANSWER_OK, ANSWER_CANCEL}},
      {MSGBOX_YESNOCANCEL | MSGBOX_ICONQUESTION, ANSWER_NO, ANSWER_NO,
       {ANSWER_CANCEL, ANSWER_YES, ANSWER_NO}},
      {MSGBOX_YESNO, 0, ANSWER_NO, {ANSWER_YES, ANSWER_NO}},  // Escape is ignored here
  };
  for (const Case& c : cases) {
    std::vector<int> buttons;
    std::string text, caption;
    OnNextDialog([&](WindowHandle box) {
      for (int id : {ANSWER_OK, ANSWER_CANCEL, ANSWER_YES, ANSWER_NO})
        if (GetDialogItem(box, id)) buttons.push_back(id);
      text = GetDialogItemText(box, MSGBOX_TEXT_ID);
      caption = GetWindowTitle(box);
      if (c.press) {
        PressButton(box, c.press);
        return;
      }
      PressKey(box, 0, KEY_ESCAPE);
      if (IsAppWindow(box) && c.flags == MSGBOX_YESNO) PressButton(box, ANSWER_NO);
    });
    EXPECT_EQ(ShowMessageBox(0, "Disk & volume", "", c.flags), c.result) << c.flags;
    EXPECT_EQ(buttons, c.buttons) << c.flags;
    EXPECT_EQ(text, "Disk & volume");
    EXPECT_EQ(caption, "Error");
  }
  EXPECT_EQ(DialogsEndedByDriver(), 0);
}

// Each case opens a topic and compares only the end of the shown path, so the folder holding the
// topics does not matter. A context number maps to that number's page, the Key command maps to the
// keyword's page, and the WINHELP.HLP file opens using_help. Quit clears the current topic.
TEST(HelpWindowTest, TopicsByContextIndexKeywordAndHelpFile) {
  const std::string file = "/usr/lib/kavelund/kavelund.hlp";
  struct Case {
    std::string helpFile;
    HelpCommand command;
    std::uint32_t context;
    const char* keyword;
    const char* topic;
  };
  const Case cases[] = {
      {file, HelpCommand::Context, 104, "", "/help/104.html"},
      {file, HelpCommand::Context, 5012, "", "/help/5012.html"},
      {file, HelpCommand::Index, 0, "", "/help/index.html"},
      {file, HelpCommand::Key, 0, "keys", "/help/keys.html"},
      {"WINHELP.HLP", HelpCommand::Index, 0, "", "/help/using_help.html"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(ShowHelp(0, c.helpFile, c.command, c.context, c.keyword)) << c.topic;
    std::string shown = CurrentHelpTopic();
    ASSERT_GE(shown.size(), std::strlen(c.topic));
    EXPECT_EQ(shown.substr(shown.size() - std::strlen(c.topic)), c.topic);
  }
  EXPECT_TRUE(ShowHelp(0, file, HelpCommand::Quit));
  EXPECT_EQ(CurrentHelpTopic(), "");

  // A help path that cannot exist, and a context without a topic, say so in a box.
  int boxes = 0;
  // Each failure opens a box that the callback answers with OK; the count of 2 proves both
  // failures went through a box.
  OnNextDialog([&](WindowHandle box) { ++boxes; PressButton(box, ANSWER_OK); });
  EXPECT_FALSE(ShowHelp(0, "/a/very/long/path/?", HelpCommand::Index));
  OnNextDialog([&](WindowHandle box) { ++boxes; PressButton(box, ANSWER_OK); });
  EXPECT_FALSE(ShowHelp(0, file, HelpCommand::Context, 99999));
  EXPECT_EQ(boxes, 2);
  ProcessPendingMessages();
}
}  // namespace
