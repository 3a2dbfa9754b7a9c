// Dialogs from templates: results, Enter/Escape/close, dialog units, and the standard,
// owner-drawn, meter and spin controls as a dialog procedure sees them.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/app.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/test_driver.h"

namespace {
// kRadioA and kRadioB form one group, and kRadioOther starts its own group with CTLS_GROUP. The
// button tests depend on that split.
enum {
  kLabel = 100, kName = 101, kNotes = 102, kList = 103, kCombo = 104, kCode = 105,
  kRadioA = 110, kRadioB = 111, kRadioOther = 112, kCheck = 120, kThree = 121,
  kMeter = 130, kSpin = 131, kDrawn = 140,
};

// Positions and sizes are in dialog units. The combo box's height of 40 is the height of its
// dropped-down list, not of the closed box.
const ControlTemplate kControls[] = {
    {CTL_STATIC, kLabel, "&Name:", 4, 4, 40, 10},
    {CTL_EDIT, kName, "", 46, 4, 80, 12, CTLS_BORDER | CTLS_TABSTOP},
    {CTL_EDIT, kNotes, "", 4, 20, 122, 30, CTLS_BORDER | CTLS_MULTILINE | CTLS_VSCROLL},
    {CTL_LISTBOX, kList, "", 4, 54, 60, 40, CTLS_BORDER | CTLS_SORT},
    {CTL_COMBO_LIST, kCombo, "", 68, 54, 58, 40},
    {CTL_EDIT, kCode, "", 68, 72, 58, 12, CTLS_BORDER | CTLS_UPPERCASE},
    {CTL_AUTORADIO, kRadioA, "A", 4, 98, 30, 10, CTLS_GROUP},
    {CTL_AUTORADIO, kRadioB, "B", 36, 98, 30, 10},
    {CTL_AUTORADIO, kRadioOther, "C", 68, 98, 30, 10, CTLS_GROUP},
    {CTL_CHECK, kCheck, "Manual", 4, 110, 40, 10, CTLS_GROUP},
    {CTL_AUTO3STATE, kThree, "Three", 46, 110, 40, 10},
    {CTL_CUSTOM, kMeter, "", 4, 122, 80, 10, 0, "meter", 0x0001},
    {CTL_CUSTOM, kSpin, "", 90, 120, 10, 14, 0, "spin"},
    {CTL_OWNERDRAW, kDrawn, "", 104, 120, 20, 14},
    {CTL_DEFPUSH, ID_OK, "OK", 20, 140, 40, 14, CTLS_TABSTOP},
    {CTL_PUSH, ID_CANCEL, "Cancel", 70, 140, 40, 14, CTLS_TABSTOP},
};
// The template is registered so that RunDialogByNumber(9001) and
// CreateDialogByName("TestControls") can find it.
const DialogTemplate kDialog = {"TestControls", 9001, "Controls", 10, 10, 130, 160,
                                DLGS_MODALFRAME | DLGS_SYSMENU, kControls};
KV_REGISTER_DIALOG(kDialog);

// Its single control names a class that does not exist, so creating this dialog fails.
const ControlTemplate kBadControls[] = {{CTL_CUSTOM, 1, "", 0, 0, 10, 10, 0, "nosuchclass"}};
const DialogTemplate kBadDialog = {"TestBadClass", 0, "", 0, 0, 40, 40, 0, kBadControls};

// One entry per MSG_COMMAND: the control id from wp and the notification code taken from lp.
struct Note {
  int id;
  int code;
};
// These globals are shared between TestProc and the test bodies, and DialogTest::SetUp resets them
// before each test.
std::vector<Note> gNotes;
LParam gInitParam = 0;
bool gCloseHandled = false;
int gDraws = 0;
BrushHandle gGreen = 0;

MsgResult TestProc(WindowHandle dlg, std::uint32_t msg, WParam wp, LParam lp) {
  switch (msg) {
    case MSG_INITDIALOG:
      // The creation parameter is stored so tests can check that it reaches MSG_INITDIALOG.
      gInitParam = lp;
      // Limits kCode to 4 characters, which the typing test relies on when it expects "ABCD".
      SendDialogItemMessage(dlg, kCode, EDIT_LIMITTEXT, 4, 0);
      return 1;
    case MSG_COMMAND:
      // Every command is recorded, OK and Cancel included, before the dialog is ended.
      gNotes.push_back({int(wp), CommandCode(lp)});
      // OK ends with 42 and Cancel with 7. Escape and the close box also give 7, so they arrive
      // here as ID_CANCEL.
      if (wp == ID_OK) EndDialog(dlg, 42);
      if (wp == ID_CANCEL) EndDialog(dlg, 7);
      return 1;
    case MSG_CLOSE:
      // Returning 0 leaves the close box to the default handling, which the results test shows
      // acts as Cancel.
      if (!gCloseHandled) return 0;
      EndDialog(dlg, 99);
      return 1;
    case MSG_CTLCOLOR:
      // For a meter, the background is set to red through the request in wp, and the returned
      // green brush fills the completed part.
      if (CommandCode(lp) == CTLCOLOR_METER) {
        reinterpret_cast<CtlColorRequest*>(wp)->backColor = RgbColor(255, 0, 0);
        return MsgResult(gGreen);
      }
      return 0;
    case MSG_DRAWITEM: {
      auto* info = reinterpret_cast<DrawItemInfo*>(lp);
      ++gDraws;
      // A new brush is made and freed on each draw, so no brush outlives the message.
      BrushHandle blue = CreateSolidBrush(RgbColor(0, 0, 255));
      if (info->controlId == kDrawn) FillRectDc(info->dc, info->rect, blue);
      DeleteBrush(blue);
      return 1;
    }
    default:
      return 0;
  }
}

// Runs the test dialog with `body` as the user, returning the dialog's result.
int RunTestDialog(std::function<void(WindowHandle)> body, LParam init = 0) {
  // The body runs once the next dialog has opened. If no body ends the dialog, the driver ends it
  // and counts it, which TearDown reports.
  OnNextDialog(std::move(body));
  return RunDialogBox(&kDialog, 0, TestProc, init);
}

// Searches every note recorded since gNotes was last cleared.
bool Noted(int id, int code) {
  for (const Note& n : gNotes)
    if (n.id == id && n.code == code) return true;
  return false;
}

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gNotes.clear();
    gCloseHandled = false;
    gDraws = 0;
    // The meter test expects pure green, 0x00FF00, from this brush.
    gGreen = CreateSolidBrush(PaletteRgb(0, 255, 0));
  }
  void TearDown() override {
    DeleteBrush(gGreen);
    // Each test must use up its queued handler, and no dialog may need ending by the driver.
    EXPECT_EQ(ClearDialogHandlers(), 0);
    EXPECT_EQ(DialogsEndedByDriver(), 0);
    ProcessPendingMessages();
  }
};

TEST_F(DialogTest, ResultsOfButtonsKeysAndTheCloseBox) {
  struct Case {
    const char* what;
    std::function<void(WindowHandle)> act;
    int result;
  };
  const Case cases[] = {
      {"OK button", [](WindowHandle d) { PressButton(d, ID_OK); }, 42},
      {"Cancel button", [](WindowHandle d) { PressButton(d, ID_CANCEL); }, 7},
      {"Escape", [](WindowHandle d) { PressKey(d, 0, KEY_ESCAPE); }, 7},
      {"Enter in an edit presses the default button",
       [](WindowHandle d) { PressKey(d, kName, KEY_RETURN); }, 42},
      {"close box without a MSG_CLOSE handler is Cancel",
       [](WindowHandle d) { SendWindowMessage(d, MSG_SYSCOMMAND, SC_CLOSE, 0); }, 7},
  };
  for (const Case& c : cases) {
    // The init value 5 is passed to every run and must reach MSG_INITDIALOG as lp.
    EXPECT_EQ(RunTestDialog(c.act, 5), c.result) << c.what;
    EXPECT_EQ(gInitParam, 5) << c.what;
  }
  gCloseHandled = true;
  // With the close handler on, the close box gives 99 instead of Cancel's 7.
  EXPECT_EQ(RunTestDialog([](WindowHandle d) { SendWindowMessage(d, MSG_SYSCOMMAND, SC_CLOSE, 0); }), 99);
  EXPECT_EQ(TakeDialogsEndedByDriver(), 0);
  // With no handler queued, the driver ends the dialog with -1. TakeDialogsEndedByDriver returns
  // the count and resets it, so TearDown sees 0.
  EXPECT_EQ(RunDialogByNumber(9001, 0, TestProc, 0), -1);  // no handler: ended by the driver
  EXPECT_EQ(TakeDialogsEndedByDriver(), 1);
  EXPECT_EQ(RunDialogByName("NoSuchDialog", 0, TestProc), -1);
  // The unknown control class stops the dialog from being created, and -1 is returned.
  EXPECT_EQ(RunDialogBox(&kBadDialog, 0, TestProc), -1);  // unknown control class
}

TEST_F(DialogTest, TemplatesArePlacedInDialogUnits) {
  Point base = DialogBaseUnits(&kDialog);
  EXPECT_GT(base.x, 2);
  EXPECT_GT(base.y, base.x);  // characters are taller than wide
  // One base unit matches 4 horizontal and 8 vertical dialog units.
  Point one = DialogUnitsToPixels(&kDialog, 4, 8);
  EXPECT_EQ(one.x, base.x);
  EXPECT_EQ(one.y, base.y);
  RunTestDialog([&](WindowHandle d) {
    // The control's rectangle equals its converted template position, so the window rectangle is
    // measured from the dialog's client origin.
    Rect name = GetWindowRect(GetDialogItem(d, kName));
    Point pos = DialogUnitsToPixels(&kDialog, 46, 4);
    Point size = DialogUnitsToPixels(&kDialog, 80, 12);
    EXPECT_EQ(name.left, pos.x);
    EXPECT_EQ(name.top, pos.y);
    EXPECT_EQ(name.width(), size.x);
    EXPECT_EQ(name.height(), size.y);
    Point dlgSize = DialogUnitsToPixels(&kDialog, 130, 160);
    EXPECT_EQ(GetClientRect(d).width(), dlgSize.x);
    EXPECT_EQ(GetClientRect(d).height(), dlgSize.y);
    EXPECT_EQ(GetWindowTitle(d), "Controls");
    // A combo box's template height is its dropped-down list; closed it is one line high.
    Rect combo = GetWindowRect(GetDialogItem(d, kCombo));
    EXPECT_EQ(combo.width(), DialogUnitsToPixels(&kDialog, 58, 0).x);
    // Closed, the combo box is less than half of its 40-unit template height, yet still visible.
    EXPECT_LT(combo.height(), DialogUnitsToPixels(&kDialog, 0, 40).y / 2);
    EXPECT_GT(combo.height(), 0);
    PressButton(d, ID_OK);
  });
}

TEST_F(DialogTest, AltWithALabelsMnemonicFocusesTheBoxItNames) {
  RunTestDialog([&](WindowHandle d) {
    // The dialog is activated and pending messages are handled before the keyboard tests.
    SetActiveAppWindow(d);
    ProcessPendingMessages();
    SetFocusWindow(GetDialogItem(d, kCode));
    ASSERT_EQ(GetFocusWindow(), GetDialogItem(d, kCode));
    // Alt+N matches the '&' letter of "&Name:", and focus moves to kName, the control after the
    // label in the template.
    PressKey(d, 0, 'N', ACCEL_ALT);  // "&Name:"
    EXPECT_EQ(GetFocusWindow(), GetDialogItem(d, kName));
    SetFocusWindow(GetDialogItem(d, kCode));
    PressKey(d, 0, 'Q', ACCEL_ALT);  // no such mnemonic: the focus stays
    EXPECT_EQ(GetFocusWindow(), GetDialogItem(d, kCode));
    PressButton(d, ID_OK);
  });
}

TEST_F(DialogTest, TheProgramCanResizeADialog) {
  RunTestDialog([&](WindowHandle d) {
    Rect before = GetWindowRect(d);
    Rect client = GetClientRect(d);
    // Halving the outer width shrinks the client width by exactly the pixels removed, and the
    // height stays the same.
    ASSERT_TRUE(MoveAppWindow(d, before.left, before.top, before.width() / 2, before.height(), true));
    EXPECT_EQ(GetClientRect(d).width(), client.width() - (before.width() - before.width() / 2));
    EXPECT_EQ(GetClientRect(d).height(), client.height());
    ASSERT_TRUE(MoveAppWindow(d, before.left, before.top, before.width(), before.height(), true));
    EXPECT_EQ(GetClientRect(d).width(), client.width());
    PressButton(d, ID_OK);
  });
}

// Refuses the letter x and passes everything else on.
WindowProc gEditBefore = nullptr;
// Swallows 'x' and 'X' and forwards every other message to the saved procedure. gEditBefore must
// be set before any typing.
MsgResult NoX(WindowHandle w, std::uint32_t msg, WParam wp, LParam lp) {
  if (msg == MSG_CHAR && (wp == 'x' || wp == 'X')) return 0;
  return CallWindowProcedure(gEditBefore, w, msg, wp, lp);
}

TEST_F(DialogTest, EditsTypeThroughTheirProcedureWithLimitsAndSelection) {
  RunTestDialog([](WindowHandle d) {
    gEditBefore = SubclassWindow(GetDialogItem(d, kName), NoX);
    ASSERT_NE(gEditBefore, nullptr);
    // Typing goes through the subclassed procedure, so the x's are dropped and a change
    // notification is still sent.
    TypeText(d, kName, "axbxc");
    EXPECT_EQ(GetDialogItemText(d, kName), "abc");
    EXPECT_TRUE(Noted(kName, NOTIFY_EDIT_CHANGE));

    TypeText(d, kCode, "abcdef");  // capitals, at most four
    EXPECT_EQ(GetDialogItemText(d, kCode), "ABCD");

    SetDialogItemText(d, kNotes, "one\r\ntwo");
    EXPECT_EQ(GetDialogItemText(d, kNotes), "one\r\ntwo");
    // Positions count the line break as two characters.
    EditSetSel(GetDialogItem(d, kNotes), 5, 8);
    EXPECT_EQ(SelectedText(d, kNotes), "two");
    int start = 0, end = 0;
    EditGetSel(GetDialogItem(d, kNotes), &start, &end);
    EXPECT_EQ(start, 5);
    EXPECT_EQ(end, 8);
    // An end of -1 means the end of the text: from index 1 of "abc" this gives "bc".
    EditSetSel(GetDialogItem(d, kName), 1, -1);
    EXPECT_EQ(SelectedText(d, kName), "bc");

    SetDialogItemInt(d, kName, -12, true);
    bool ok = false;
    EXPECT_EQ(GetDialogItemInt(d, kName, &ok, true), -12);
    EXPECT_TRUE(ok);
    GetDialogItemInt(d, kName, &ok, false);
    EXPECT_FALSE(ok);  // a minus sign is not an unsigned number
    // A leading space and a trailing 'x' make the text no number: the result is 0 and ok is false.
    SetDialogItemText(d, kName, " 12x");
    EXPECT_EQ(GetDialogItemInt(d, kName, &ok, true), 0);
    EXPECT_FALSE(ok);

    EXPECT_EQ(GetDialogItemText(d, kLabel), "&Name:");  // as given, mnemonic included
    PressButton(d, ID_OK);
  });
}

TEST_F(DialogTest, ListsKeepSortedOrderFindPrefixesAndNotifyUserChoicesOnly) {
  RunTestDialog([](WindowHandle d) {
    WindowHandle list = GetDialogItem(d, kList);
    // Insertion is sorted without regard to case, and equal strings keep their insertion order, so
    // "Apple" stays before "apple".
    for (const char* s : {"pear", "Apple", "banana", "apple"}) ListAddString(list, s);
    ASSERT_EQ(ListGetCount(list), 4);
    EXPECT_EQ(ListGetText(list, 0), "Apple");
    EXPECT_EQ(ListGetText(list, 1), "apple");  // equal ignoring case: after the earlier one
    EXPECT_EQ(ListGetText(list, 2), "banana");
    EXPECT_EQ(ListGetText(list, 3), "pear");
    // A start of -1 searches the whole list for a case-blind prefix: "BA" finds "banana" at index
    // 2.
    EXPECT_EQ(SendWindowMessage(list, LIST_FINDSTRING, WParam(-1), LParam("BA")), 2);
    EXPECT_EQ(SendWindowMessage(list, LIST_FINDSTRING, WParam(-1), LParam("kiwi")), -1);
    EXPECT_EQ(SendWindowMessage(list, LIST_SELECTSTRING, WParam(-1), LParam("pe")), 3);
    EXPECT_EQ(ListGetCurSel(list), 3);
    EXPECT_FALSE(Noted(kList, NOTIFY_LIST_SELCHANGE));  // the program's choice is not announced

    SelectListItem(d, kList, 1);
    EXPECT_TRUE(Noted(kList, NOTIFY_LIST_SELCHANGE));
    DoubleClickListItem(d, kList, 2);
    EXPECT_TRUE(Noted(kList, NOTIFY_LIST_DBLCLK));
    EXPECT_EQ(ListGetCurSel(list), 2);

    SendWindowMessage(list, LIST_SETITEMDATA, 0, 1234);
    EXPECT_EQ(SendWindowMessage(list, LIST_GETITEMDATA, 0, 0), 1234);
    // Deleting returns how many items remain, 4 becomes 3. Index 9 is out of range and gives -1,
    // and a missing index reads as empty text.
    EXPECT_EQ(SendWindowMessage(list, LIST_DELETESTRING, 0, 0), 3);
    EXPECT_EQ(SendWindowMessage(list, LIST_DELETESTRING, 9, 0), -1);
    EXPECT_EQ(ListGetText(list, 7), "");

    WindowHandle combo = GetDialogItem(d, kCombo);
    ListAddString(combo, "GIF");
    ListAddString(combo, "BMP");
    // kCombo has no CTLS_SORT, so items keep insertion order and index 1 is "BMP".
    ListSetCurSel(combo, 1);
    EXPECT_EQ(GetDialogItemText(d, kCombo), "BMP");
    EXPECT_FALSE(Noted(kCombo, NOTIFY_COMBO_SELCHANGE));
    SelectListItem(d, kCombo, 0);
    EXPECT_TRUE(Noted(kCombo, NOTIFY_COMBO_SELCHANGE));
    EXPECT_EQ(ListGetCurSel(combo), 0);
    PressButton(d, ID_OK);
  });
}

TEST_F(DialogTest, ButtonsCheckThemselvesOnlyWhenAutomatic) {
  RunTestDialog([](WindowHandle d) {
    PressButton(d, kRadioOther);
    PressButton(d, kRadioA);
    PressButton(d, kRadioB);
    EXPECT_EQ(IsDialogButtonChecked(d, kRadioA), 0);  // cleared by B of its group
    EXPECT_EQ(IsDialogButtonChecked(d, kRadioB), 1);
    EXPECT_EQ(IsDialogButtonChecked(d, kRadioOther), 1);  // another group

    PressButton(d, kCheck);
    // kCheck is not automatic, so a press only notifies the procedure and leaves the check state
    // alone.
    EXPECT_EQ(IsDialogButtonChecked(d, kCheck), 0);  // the procedure decides
    EXPECT_TRUE(Noted(kCheck, NOTIFY_CLICKED));
    CheckDialogButton(d, kCheck, 1);
    EXPECT_EQ(IsDialogButtonChecked(d, kCheck), 1);

    std::vector<int> states;
    for (int i = 0; i < 3; ++i) {
      PressButton(d, kThree);
      states.push_back(IsDialogButtonChecked(d, kThree));
    }
    // The automatic three-state button cycles 0, 1, 2 and back to 0.
    EXPECT_EQ(states, (std::vector<int>{1, 2, 0}));

    // Checking kRadioA clears every other button in the range, even kRadioOther in another group.
    CheckRadioButtonInRange(d, kRadioA, kRadioOther, kRadioA);
    EXPECT_EQ(IsDialogButtonChecked(d, kRadioA), 1);
    EXPECT_EQ(IsDialogButtonChecked(d, kRadioB), 0);
    EXPECT_EQ(IsDialogButtonChecked(d, kRadioOther), 0);

    ShowAppWindow(GetDialogItem(d, kRadioB), SHOW_HIDE);
    EnableAppWindow(GetDialogItem(d, kCheck), false);
    EXPECT_FALSE(IsControlVisible(d, kRadioB));
    EXPECT_FALSE(IsControlEnabled(d, kCheck));
    // A disabled button cannot be pressed, so PressButton reports false.
    EXPECT_FALSE(PressButton(d, kCheck));
    PressButton(d, ID_OK);
  });
}

TEST_F(DialogTest, MeterSpinAndOwnerDrawnButtonAskTheDialog) {
  RunTestDialog([](WindowHandle d) {
    WindowHandle meter = GetDialogItem(d, kMeter);
    // With complete equal to parts, the meter is fully filled.
    SendWindowMessage(meter, METER_SETPARTS, 200, 0);
    SendWindowMessage(meter, METER_SETCOMPLETE, 200, 0);
    EXPECT_EQ(SendWindowMessage(meter, METER_GETPARTS, 0, 0), 200);
    Rect r = GetClientRect(meter);
    // Full: the dialog's brush (green); empty: the background the dialog asked for (red).
    EXPECT_EQ(ControlPixel(d, kMeter, 3, r.height() / 2 - 3), 0x00FF00u);
    SendWindowMessage(meter, METER_SETCOMPLETE, 0, 0);
    EXPECT_EQ(ControlPixel(d, kMeter, 3, r.height() / 2 - 3), 0xFF0000u);

    WindowHandle spin = GetDialogItem(d, kSpin);
    SendWindowMessage(spin, SPIN_SETRANGE, 0, PackWords(-5, 5));
    gNotes.clear();
    // 9 is above the range -5 to 5, so the position is clamped to 5 and a change is notified.
    SendWindowMessage(spin, SPIN_SETPOS, 9, 0);
    EXPECT_EQ(SendWindowMessage(spin, SPIN_GETPOS, 0, 0), 5);
    EXPECT_TRUE(Noted(kSpin, NOTIFY_SPIN_CHANGED));
    // The position travels as a 16-bit value and reads back signed, as -3.
    SendWindowMessage(spin, SPIN_SETPOS, WParam(std::uint16_t(-3)), 0);
    EXPECT_EQ(SendWindowMessage(spin, SPIN_GETPOS, 0, 0), -3);
    PostWindowMessage(spin, SPIN_SETPOS, 2, 0);
    EXPECT_EQ(SendWindowMessage(spin, SPIN_GETPOS, 0, 0), -3);  // posted: not yet
    // A posted message takes effect only when pending messages are processed.
    ProcessPendingMessages();
    EXPECT_EQ(SendWindowMessage(spin, SPIN_GETPOS, 0, 0), 2);

    // TestProc paints the owner-drawn button blue on each MSG_DRAWITEM.
    EXPECT_EQ(ControlPixel(d, kDrawn, 2, 2), 0x0000FFu);
    EXPECT_GT(gDraws, 0);
    PressButton(d, kDrawn);
    EXPECT_TRUE(Noted(kDrawn, NOTIFY_CLICKED));
    PressButton(d, ID_OK);
  });
}

TEST_F(DialogTest, ModelessDialogLivesUntilDestroyed) {
  int seen = 0;
  // The handler only counts and does not end the dialog, because modeless dialogs are not ended by
  // the driver.
  OnNextDialog([&](WindowHandle) { ++seen; });
  WindowHandle d = CreateDialogByName("TestControls", 0, TestProc, 3);
  ASSERT_NE(d, 0u);
  EXPECT_TRUE(IsDialogWindow(d));
  // The init value is delivered during creation, before CreateDialogByName returns.
  EXPECT_EQ(gInitParam, 3);
  ProcessPendingMessages();
  // The queued handler runs only when pending messages are processed.
  EXPECT_EQ(seen, 1);
  EXPECT_TRUE(IsAppWindow(d));  // the driver ends only modal dialogs
  // Ending a modeless dialog only hides it: it lives on until destroyed, and it never
  // became the modal one.
  EXPECT_TRUE(EndDialog(d, 1));
  EXPECT_TRUE(IsAppWindow(d));
  EXPECT_EQ(CurrentModalDialog(), 0u);
  // The edit's handle is taken before destruction so the test can show that children are destroyed
  // with the dialog.
  WindowHandle edit = GetDialogItem(d, kName);
  EXPECT_TRUE(DestroyAppWindow(d));
  EXPECT_FALSE(IsAppWindow(d));
  EXPECT_FALSE(IsAppWindow(edit));
}
}  // namespace
