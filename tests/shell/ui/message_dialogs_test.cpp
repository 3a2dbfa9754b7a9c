// The window program's message dialogs: ERRMSGHELP buttons, icons, help and results; the
// STATUS box's meter, Cancel and pumping; TECHINFO's read-only text; the About box.
#include <gtest/gtest.h>

#include "platform/core/drawing.h"
#include "platform/ui/app.h"
#include "platform/ui/controls.h"
#include "platform/ui/cursors.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/help.h"
#include "platform/ui/message_box.h"
#include "platform/ui/resource_files.h"
#include "platform/ui/test_driver.h"
#include "shell/messages.h"
#include "shell/ui/message_dialogs.h"

namespace {
// The help file passed to every ErrMsgHelp call; TearDown sends HelpCommand::Quit for this same
// file so a viewer opened by the Help button does not carry into the next test.
constexpr const char* kHelpFile = "/opt/kavelund/kavelund.hlp";

// The pixel of an icon drawn at (0, 0) over a background, 0x00RRGGBB.
std::uint32_t IconPixel(IconHandle icon, ColorRef background, int x, int y) {
  // The 32x32 memory bitmap is filled with the background before the icon is drawn, so pixels the
  // icon leaves transparent read back as the background colour; the DC, brush and bitmap are all
  // freed before the pixel is returned.
  BitmapHandle bm = CreateDeviceBitmap(32, 32);
  DcHandle dc = CreateMemoryDc();
  SelectBitmap(dc, bm);
  BrushHandle b = CreateSolidBrush(background);
  FillRectDc(dc, Rect{0, 0, 32, 32}, b);
  DrawIconDc(dc, 0, 0, icon);
  std::uint32_t p = GetPixelDc(dc, x, y);
  DeleteDc(dc);
  DeleteBrush(b);
  DeleteDeviceBitmap(bm);
  return p;
}

// Whether owner-drawn button 101 shows `icon` at its top left: every pixel the icon covers
// (the same over black and over white) that lies on the button must match.
bool ShowsIcon(WindowHandle dlg, IconHandle icon) {
  // A pixel that reads the same over black and over white is an opaque part of the icon, and one
  // that differs is transparent and skipped; the scan is clipped to both the 32x32 icon and the
  // button's client size.
  Rect r = GetClientRect(GetDialogItem(dlg, 101));
  int compared = 0;
  for (int y = 0; y < std::min(32, r.height()); ++y)
    for (int x = 0; x < std::min(32, r.width()); ++x) {
      std::uint32_t onBlack = IconPixel(icon, RgbColor(0, 0, 0), x, y);
      if (onBlack != IconPixel(icon, RgbColor(255, 255, 255), x, y)) continue;
      ++compared;
      if (ControlPixel(dlg, 101, x, y) != onBlack) return false;
    }
  // Requiring at least 20 compared pixels stops a button too small to show anything from passing
  // with nothing checked: a 3x3 button compares at most 9 pixels and so always fails.
  return compared >= 20;
}

// A snapshot taken inside the dialog handler while the box is still open, then compared with the
// expected case after the dialog call has returned.
struct Shown {
  std::string caption, message;
  std::map<int, std::string> buttons;  // visible buttons and their texts
  bool stopIcon = false, programIcon = false;
};

// Only visible buttons among 1, 2, 3 and 104 go into the map, so a case's expected map must list
// exactly the buttons shown. Both icon checks run, so a case can require one icon and the absence
// of the other.
Shown Look(WindowHandle dlg) {
  Shown s;
  s.caption = GetWindowTitle(dlg);
  s.message = GetDialogItemText(dlg, 103);
  for (int id : {1, 2, 3, 104})
    if (IsControlVisible(dlg, id)) s.buttons[id] = GetDialogItemText(dlg, id);
  s.stopIcon = ShowsIcon(dlg, ICON_STOP);
  s.programIcon = ShowsIcon(dlg, LoadIconResource("SHOWICON"));
  return s;
}

class MessageDialogsTest : public ::testing::Test {
 protected:
  // Both driver counters must read zero after each test; then the help viewer is told to quit and
  // pending messages are pumped so nothing spills into the next test.
  void TearDown() override {
    EXPECT_EQ(ClearDialogHandlers(), 0);
    EXPECT_EQ(DialogsEndedByDriver(), 0);
    ShowHelp(0, kHelpFile, HelpCommand::Quit);
    ProcessPendingMessages();
  }
};

TEST_F(MessageDialogsTest, ErrMsgHelpButtonsIconsAndResultsFollowTheFlags) {
  using Buttons = std::map<int, std::string>;
  // From the table: Escape on the OK-only box returns 2, the same value as Cancel in the 0x11
  // case, and pressing button 3 returns 4 in both cases that show it.
  struct Case {
    std::uint16_t flags;
    Buttons buttons;
    bool stop, program;
    int press;   // button id, or 0 for Escape
    int result;
  };
  const Case cases[] = {
      {0x05, Buttons{{1, "&Yes"}, {2, "Cancel"}, {3, "&NO"}, {104, "&HELP"}}, false, true, 3, 4},
      {0x11, Buttons{{1, "OK"}, {2, "Cancel"}, {104, "&HELP"}}, true, false, 2, 2},
      {0x00, Buttons{{1, "OK"}, {104, "&HELP"}}, false, true, 1, 1},
      {0x00, Buttons{{1, "OK"}, {104, "&HELP"}}, false, true, 0, 2},
      {0x03, Buttons{{1, "OK"}, {2, "Cancel"}, {3, "&Retry"}, {104, "&HELP"}}, false, true, 3, 4},
      // Several icon bits: stop wins over question, information and exclamation.
      {0xF0, Buttons{{1, "OK"}, {104, "&HELP"}}, true, false, 1, 1},
  };
  // Each case queues one handler, run when ErrMsgHelp's box appears; it records the box and then
  // closes it, which lets ErrMsgHelp return. The beep count is read first, so every box must beep
  // exactly once.
  for (const Case& c : cases) {
    Shown seen;
    int beeps = BeepCount();
    OnNextDialog([&](WindowHandle dlg) {
      seen = Look(dlg);
      if (c.press) PressButton(dlg, c.press);
      else PressKey(dlg, 0, KEY_ESCAPE);
    });
    // The caption argument is MsgText() with no arguments, and every case expects the caption
    // "Error"; the message format gets "CAT.GIF" substituted into item 103.
    int r = ErrMsgHelp(0, 5013, c.flags, kHelpFile, MsgText(), "%s has been modified", "CAT.GIF");
    // SCOPED_TRACE labels only the assertions after it, which is all of them here, so a failure
    // names the flags of its case.
    SCOPED_TRACE(testing::Message() << "flags " << c.flags);
    EXPECT_EQ(r, c.result);
    EXPECT_EQ(seen.buttons, c.buttons);
    EXPECT_EQ(seen.stopIcon, c.stop);
    EXPECT_EQ(seen.programIcon, c.program);
    EXPECT_EQ(seen.caption, "Error");
    EXPECT_EQ(seen.message, "CAT.GIF has been modified");
    EXPECT_EQ(BeepCount(), beeps + 1);
  }
}

// A plain letter presses the button it is the mnemonic of, as on any desktop: "N" is "&NO".
TEST_F(MessageDialogsTest, PlainLetterPressesTheButtonOfItsMnemonic) {
  // 'N' must give 4, the value that pressing button 3 gives; 'Y' must give 1, the same as button
  // 1. The init-capture copies the structured binding into the lambda.
  for (auto [key, result] : {std::pair{'N', 4}, std::pair{'Y', 1}}) {
    OnNextDialog([key = key](WindowHandle dlg) { PressKey(dlg, 0, key); });
    EXPECT_EQ(ErrMsgHelp(0, 5013, 0x05, kHelpFile, MsgText(), "Save?"), result) << key;
  }
  // A letter that is no button's mnemonic does nothing; the box stays until Escape.
  OnNextDialog([](WindowHandle dlg) {
    // After a letter that matches no button, the box must still be shown, and the later Escape is
    // what returns 2.
    PressKey(dlg, 0, 'Q');
    EXPECT_TRUE(IsWindowShown(dlg));
    PressKey(dlg, 0, KEY_ESCAPE);
  });
  EXPECT_EQ(ErrMsgHelp(0, 5013, 0x05, kHelpFile, MsgText(), "Save?"), 2);
}

TEST_F(MessageDialogsTest, ErrMsgHelpOtherIconsAndCaptions) {
  struct Case {
    std::uint16_t flags;
    IconHandle icon;
  };
  // The handler's flags start as failures (shows false, stop true), so if the box never appears,
  // both expectations below fail instead of passing by default.
  for (Case c : {Case{0x40, ICON_EXCLAMATION}, Case{0xA0, ICON_INFORMATION}, Case{0x20, ICON_QUESTION}}) {
    bool shows = false, stop = true;
    std::string caption, message;
    OnNextDialog([&](WindowHandle dlg) {
      shows = ShowsIcon(dlg, c.icon);
      stop = ShowsIcon(dlg, ICON_STOP);
      caption = GetWindowTitle(dlg);
      message = GetDialogItemText(dlg, 103);
      PressButton(dlg, 1);
    });
    ErrMsgHelp(0, 5001, c.flags, kHelpFile, "Duplicate File", MsgText(5), "X.GIF");
    EXPECT_TRUE(shows) << c.flags;
    EXPECT_FALSE(stop) << c.flags;
    EXPECT_EQ(caption, "Duplicate File");
    // The message is MsgText(5) with "X.GIF" appended, while the caption passed in as "Duplicate
    // File" appears unchanged.
    EXPECT_EQ(message, "Unrecognized or invalid file:X.GIF!");
  }
}

TEST_F(MessageDialogsTest, HelpButtonOpensTheContextAndLeavesTheDialogOpen) {
  bool stillOpen = false;
  std::string topic;
  OnNextDialog([&](WindowHandle dlg) {
    // The topic is read, and the box checked, while the handler still runs. This proves Help does
    // not end the dialog; button 1 then closes it and ErrMsgHelp returns 1.
    PressButton(dlg, 104);
    topic = CurrentHelpTopic();
    stillOpen = IsAppWindow(dlg) && IsWindowShown(dlg);
    PressButton(dlg, 1);
  });
  EXPECT_EQ(ErrMsgHelp(0, 5005, 0x01, kHelpFile, "Duplicate File", "File %s already exists", "A"), 1);
  EXPECT_TRUE(stillOpen);
  // The topic must contain the 5005 that was passed as ErrMsgHelp's second argument.
  EXPECT_NE(topic.find("/help/5005.html"), std::string::npos) << topic;
}

TEST_F(MessageDialogsTest, ReportErrorShowsAnExclamationBoxTitledError) {
  std::string text, caption;
  OnNextDialog([&](WindowHandle box) {
    text = GetDialogItemText(box, MSGBOX_TEXT_ID);
    caption = GetWindowTitle(box);
    PressButton(box, ANSWER_OK);
  });
  // ReportError formats its arguments printf-style, goes through the standard message box
  // (MSGBOX_TEXT_ID, not item 103), and returns 0 even though OK was pressed.
  EXPECT_EQ(ReportError("CreatePalette() Failed %d", 3), 0);
  EXPECT_EQ(text, "CreatePalette() Failed 3");
  EXPECT_EQ(caption, "Error");
}

// ---- STATUS box -----------------------------------------------------------------------------
std::vector<std::uint32_t> gOwnerMessages;
MsgResult OwnerProc(WindowHandle w, std::uint32_t msg, WParam wp, LParam lp) {
  // Only messages at or above MSG_USER are recorded, so the Cancel test can see whether its posted
  // user message reached the owner without counting system traffic.
  if (msg >= MSG_USER) gOwnerMessages.push_back(msg);
  return DefaultWindowProc(w, msg, wp, lp);
}

class StatusBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A function-local static registers the class once per process; SetUp runs for every test and
    // must not register it again.
    static bool registered = RegisterWindowClass(WindowClass{"StatusOwner", OwnerProc});
    ASSERT_TRUE(registered);
    owner = CreateAppWindow("StatusOwner", "Owner", WSTYLE_VISIBLE, 0, 0, 200, 100, 0, 0, 0);
    ASSERT_NE(owner, 0u);
    // The owner's log is cleared before OpenStatusBox, so only messages after the box opens are
    // counted.
    gOwnerMessages.clear();
    OpenStatusBox(owner);
    ASSERT_NE(StatusBox, 0u);
  }
  void TearDown() override {
    // A second close after a test has already closed the box is harmless, as the Cancel test
    // shows. The cursor is reset because Cancel leaves CURSOR_WAIT set.
    CloseStatusBox();
    SetAppCursor(0);
    DestroyAppWindow(owner);
    ProcessPendingMessages();
  }
  // Queries the meter, item 112, with a METER_ message and returns its answer.
  int Meter(std::uint32_t what) { return int(SendDialogItemMessage(StatusBox, 112, what, 0, 0)); }
  WindowHandle owner = 0;
};

TEST_F(StatusBoxTest, OpensDisablingItsOwnerWithAnEmptyMeter) {
  EXPECT_FALSE(IsWindowEnabledNow(owner));
  EXPECT_EQ(GetWindowTitle(StatusBox), "Kavelund - Information");
  EXPECT_EQ(StatusContinue, 1);
  EXPECT_EQ(Meter(METER_GETCOMPLETE), 0);
  EXPECT_EQ(Meter(METER_GETPARTS), 1);
  StatusSetText(111, "Reading CAT.GIF");
  EXPECT_EQ(GetDialogItemText(StatusBox, 111), "Reading CAT.GIF");
  CloseStatusBox();
  EXPECT_EQ(StatusBox, 0u);
  EXPECT_TRUE(IsWindowEnabledNow(owner));
}

TEST_F(StatusBoxTest, ProgressIsScaledToTheMetersSixteenBits) {
  struct Case {
    std::uint32_t done, total;
    int meterDone, meterTotal;
  };
  // Worked values: 1 of 1000 shows 0 of 250, 2000 of 1000 is capped at 250 of 250, 0 of 0 stays 0
  // of 0, and 0x80000000 of 0xFFFFFFFF shows 128 of 255.
  const Case cases[] = {
      {1, 1000, 0, 250},
      {2000, 1000, 250, 250},  // more than the total shows a full meter
      {0, 0, 0, 0},
      {0x80000000u, 0xFFFFFFFFu, 128, 255},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StatusProgress(c.done, c.total), 1);
    EXPECT_EQ(Meter(METER_GETCOMPLETE), c.meterDone) << c.done << "/" << c.total;
    EXPECT_EQ(Meter(METER_GETPARTS), c.meterTotal) << c.done << "/" << c.total;
  }
  // The completed part is painted with the box's green brush, the rest red.
  StatusProgress(10, 10);
  Rect r = GetClientRect(GetDialogItem(StatusBox, 112));
  // The pixel is 4 in from the left and 3 rows above the middle: a full meter paints it 0x00FF00,
  // an empty one 0xFF0000.
  EXPECT_EQ(ControlPixel(StatusBox, 112, 4, r.height() / 2 - 3), 0x00FF00u);
  StatusProgress(0, 10);
  EXPECT_EQ(ControlPixel(StatusBox, 112, 4, r.height() / 2 - 3), 0xFF0000u);
}

TEST_F(StatusBoxTest, CancelDuringTheWorkStopsItAndClosesTheBox) {
  // A click on Cancel waits in the queue; the next progress call handles it, but not the
  // message meant for the owner.
  PostWindowMessage(owner, MSG_USER + 9, 0, 0);
  // The owner's message is posted before the Cancel click, yet StatusProgress must act on the
  // click while the owner message waits until ProcessPendingMessages below.
  PostWindowMessage(GetDialogItem(StatusBox, 2), BTN_CLICK, 0, 0);
  EXPECT_EQ(StatusProgress(5, 10), 0);
  EXPECT_EQ(StatusContinue, 0);
  EXPECT_EQ(StatusBox, 0u);
  EXPECT_TRUE(IsWindowEnabledNow(owner));
  // Cancel closes the box and re-enables the owner but leaves the wait cursor in place; TearDown
  // resets it.
  EXPECT_EQ(GetAppCursor(), CURSOR_WAIT);
  EXPECT_TRUE(gOwnerMessages.empty());
  // Later calls keep saying stop; closing again does nothing.
  EXPECT_EQ(StatusProgress(6, 10), 0);
  CloseStatusBox();
  EXPECT_TRUE(IsWindowEnabledNow(owner));
  ProcessPendingMessages();
  EXPECT_EQ(gOwnerMessages, std::vector<std::uint32_t>{MSG_USER + 9});
}

TEST_F(StatusBoxTest, ClosingTheBoxBehindTheWorksBackIsTolerated) {
  WindowHandle box = StatusBox;
  // MSG_CLOSE destroys the box and clears StatusBox, after which StatusProgress returns 1 because
  // there is no box to cancel.
  SendWindowMessage(box, MSG_CLOSE, 0, 0);
  EXPECT_FALSE(IsAppWindow(box));
  EXPECT_EQ(StatusBox, 0u);
  EXPECT_TRUE(IsWindowEnabledNow(owner));
  EXPECT_EQ(StatusProgress(1, 2), 1);  // no box: the work goes on
}

// ---- TECHINFO and About -------------------------------------------------------------------
TEST_F(MessageDialogsTest, TechInfoTextCanBeCopiedButNotChanged) {
  // TechInfoPrintf appends, so the box must hold the two printed strings joined, exactly as in
  // log.
  TechInfoClear();
  TechInfoPrintf("/pics/CAT.GIF\r\n\r\n");
  TechInfoPrintf("Format: %s\r\n", "GIF87a");
  const std::string log = "/pics/CAT.GIF\r\n\r\nFormat: GIF87a\r\n";
  std::string caption, text, after, copied;
  int beeps = 0;
  OnNextDialog([&](WindowHandle dlg) {
    caption = GetWindowTitle(dlg);
    text = GetDialogItemText(dlg, 132);
    int before = BeepCount();
    TypeText(dlg, 132, "zz");
    PressKey(dlg, 132, KEY_DELETE);
    PressKey(dlg, 132, KEY_BACK);
    PressKey(dlg, 132, 'V', ACCEL_CONTROL);  // paste
    // The expected 5 beeps are one for each rejected edit: the two typed letters, Delete,
    // Backspace and Ctrl+V.
    beeps = BeepCount() - before;
    after = GetDialogItemText(dlg, 132);
    // "/pics/" is 6 characters, so selecting 6 to 13 covers "CAT.GIF"; the clipboard was emptied
    // first, so the copied text must come from this Ctrl+C.
    EditSetSel(GetDialogItem(dlg, 132), 6, 13);
    PressKey(dlg, 132, 'C', ACCEL_CONTROL);
    copied = ClipboardText();
    PressButton(dlg, 1);
  });
  SetClipboardTextForTest("");
  ShowTechInfo(0);
  EXPECT_EQ(caption, "Kavelund Tech Info");
  EXPECT_EQ(text, log);
  EXPECT_EQ(after, log);
  EXPECT_EQ(beeps, 5);
  EXPECT_EQ(copied, "CAT.GIF");
  TechInfoClear();

  OnNextDialog([](WindowHandle dlg) { PressKey(dlg, 0, KEY_ESCAPE); });
  // Run directly by name, the dialog returns 0 on Escape and 1 on OK or Enter.
  EXPECT_EQ(RunDialogByName("TechInfo", 0, TECHINFOFN), 0);
  // Enter in the text (where the focus starts) closes the box as OK, without a beep.
  int beepsBefore = BeepCount();
  OnNextDialog([](WindowHandle dlg) { PressKey(dlg, 132, KEY_RETURN); });
  EXPECT_EQ(RunDialogByName("TechInfo", 0, TECHINFOFN), 1);
  EXPECT_EQ(BeepCount(), beepsBefore);
  OnNextDialog([](WindowHandle dlg) { PressButton(dlg, 1); });
  EXPECT_EQ(RunDialogByName("TechInfo", 0, TECHINFOFN), 1);
}

TEST_F(MessageDialogsTest, AboutBoxShowsVersionAndPicture) {
  // The ZULINFO bitmap, selected into a memory DC, is the reference that the About box's client
  // area must reproduce pixel for pixel.
  BitmapHandle info = LoadBitmapResource("ZULINFO");
  ASSERT_NE(info, 0u);
  BitmapInfo bi;
  GetDeviceBitmapInfo(info, &bi);
  EXPECT_EQ(bi.width, 281);
  EXPECT_EQ(bi.height, 144);
  DcHandle dc = CreateMemoryDc();
  SelectBitmap(dc, info);
  std::string caption, version;
  int matching = 0, compared = 0;
  OnNextDialog([&](WindowHandle dlg) {
    caption = GetWindowTitle(dlg);
    version = GetDialogItemText(dlg, 109);
    UpdateWindow(dlg);
    Rect client = GetClientRect(dlg);
    // Every 9th row and 7th column of the shared area is sampled: 16 rows by 41 columns, 656
    // points if the client covers the whole 281x144 picture. More than 100 are required, so a tiny
    // client cannot pass with few checks.
    for (int y = 0; y < std::min(144, client.height()); y += 9)
      for (int x = 0; x < std::min(281, client.width()); x += 7) {
        ++compared;
        if (WindowPixel(dlg, x, y) == GetPixelDc(dc, x, y)) ++matching;
      }
    PressButton(dlg, 1);
  });
  EXPECT_EQ(ShowAboutBox(0), 1);
  EXPECT_EQ(caption, "About Kavelund");
  EXPECT_EQ(version, "Ver 1.00 ");
  EXPECT_GT(compared, 100);
  EXPECT_EQ(matching, compared);
  DeleteDc(dc);
  DeleteDeviceBitmap(info);
}
}  // namespace
