// Menus from resource data: check marks and gray states by command and by position, choosing
// items, and accelerators turning keys into commands.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/app.h"
#include "platform/ui/menus.h"
#include "platform/ui/test_driver.h"
#include "platform/ui/window.h"

namespace {
// Builds one window whose class carries a nested menu, then checks four things: the menu's layout
// and texts follow kMenu; check and gray states can be changed by command or by position; choosing
// an item sends a command only when the item and every popup above it are enabled; and
// accelerators turn exact key-and-modifier matches into commands. MenuProc stores each command,
// key, menu-init and menu-help message in file-level variables, and SetUp resets all of them
// except gMenuHelp before each test. TearDown detaches the accelerators before destroying the
// window, then drains the queue.
const MenuItemData kMenu[] = {
    {MENU_POPUP, 0, "&File"},
      {MENU_ITEM, 10, "&Open...\tCTRL+F12"},
      {MENU_SEPARATOR},
      {MENU_ITEM, 11, "E&xit", ITEM_GRAYED},
    {MENU_END},
    {MENU_POPUP, 0, "&Options"},
      {MENU_ITEM, 20, "&Warnings", ITEM_CHECKED},
      {MENU_POPUP, 0, "&More"},
        {MENU_ITEM, 21, "&Deep"},
      {MENU_END},
    {MENU_END},
    {MENU_ITEM, 30, "&About"},
{MENU_END}};

// Each entry maps a key plus an exact modifier set to a command id; F12 appears under two modifier
// sets, and Alt+F4 maps to 11, the item kMenu starts grayed.
const AccelData kAccels[] = {
    {KEY_F12, ACCEL_CONTROL, 10},
    {KEY_F12, ACCEL_CONTROL | ACCEL_SHIFT, 12},
    {KEY_ESCAPE, 0, 2},
    {KEY_F4, ACCEL_ALT, 11},
};

// One MSG_COMMAND as received: id comes from the wParam, and code is 0 for a menu choice and
// NOTIFY_ACCELERATOR for an accelerator.
struct Cmd {
  int id;
  int code;
};
std::vector<Cmd> gCommands;
std::vector<int> gKeys;
int gInitMenus = 0;
std::vector<int> gMenuHelp;

// Records what the tests check, then forwards every message to DefaultWindowProc so default
// handling still runs.
MsgResult MenuProc(WindowHandle w, std::uint32_t msg, WParam wp, LParam lp) {
  if (msg == MSG_COMMAND) gCommands.push_back({int(wp), CommandCode(lp)});
  if (msg == MSG_INITMENU) ++gInitMenus;
  if (msg == MSG_KEYDOWN) gKeys.push_back(int(wp));
  if (msg == MSG_MENUHELPKEY) gMenuHelp.push_back(int(wp));
  return DefaultWindowProc(w, msg, wp, lp);
}

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Static, so the class is registered on the first SetUp only; later tests reuse that result
    // instead of registering the name again.
    static bool registered = RegisterWindowClass(WindowClass{"MenuTestWindow", MenuProc, 0, 0,
                                                             nullptr, 0, 0xFFFFFF, false, kMenu});
    ASSERT_TRUE(registered);
    window = CreateAppWindow("MenuTestWindow", "Menus", 0, 0, 0, 200, 150, 0, 0, 0);
    ASSERT_NE(window, 0u);
    menu = GetWindowMenu(window);
    ASSERT_NE(menu, 0u);
    gCommands.clear();
    gKeys.clear();
    gInitMenus = 0;
  }
  void TearDown() override {
    // Detaches any table a test installed, so it cannot act on a later test's window.
    SetTestAccelerators(0, 0);
    DestroyAppWindow(window);
    ProcessPendingMessages();
  }
  WindowHandle window = 0;
  MenuHandle menu = 0;
};

TEST_F(MenuTest, StructureAndTextsFollowTheData) {
  // The top-level items are File, Options and About.
  EXPECT_EQ(GetMenuItemCount(menu), 3);
  MenuHandle file = GetSubMenu(menu, 0);
  ASSERT_NE(file, 0u);
  EXPECT_EQ(GetMenuItemCount(file), 3);  // the separator is a position too
  EXPECT_EQ(GetMenuItemId(file, 0), 10);
  // Position 1 of File is the separator, which has id 0.
  EXPECT_EQ(GetMenuItemId(file, 1), 0);
  EXPECT_EQ(GetMenuItemText(menu, 10, BY_COMMAND), "&Open...\tCTRL+F12");
  EXPECT_EQ(GetMenuItemText(menu, 1, BY_POSITION), "&Options");
  EXPECT_EQ(GetMenuItemId(menu, 2), 30);
  EXPECT_EQ(GetSubMenu(menu, 2), 0u);
  // Position 3 is past the end, which gives -1.
  EXPECT_EQ(GetMenuItemId(menu, 3), -1);
  // The menu bar takes room from the client area.
  EXPECT_LT(GetClientRect(window).height(), 150);
  EXPECT_EQ(GetClientRect(window).width(), 200);
}

TEST_F(MenuTest, CheckAndGrayByCommandAndByPosition) {
  MenuHandle options = GetSubMenu(menu, 1);
  MenuHandle file = GetSubMenu(menu, 0);
  EXPECT_TRUE(IsMenuItemChecked(menu, 20, BY_COMMAND));
  // Returns the previous state: 1 because the data checks Warnings. The next two lines see it
  // unchecked, so re-checking it returns 0.
  EXPECT_EQ(CheckMenuItem(menu, 20, BY_COMMAND, false), 1);
  EXPECT_FALSE(IsMenuItemChecked(options, 0, BY_POSITION));
  EXPECT_EQ(CheckMenuItem(options, 0, BY_POSITION, true), 0);
  EXPECT_TRUE(IsMenuItemChecked(menu, 20, BY_COMMAND));
  // An item two levels down is found by its command.
  EXPECT_EQ(CheckMenuItem(menu, 21, BY_COMMAND, true), 0);
  EXPECT_TRUE(IsMenuItemChecked(GetSubMenu(options, 1), 0, BY_POSITION));

  // Also returns the previous state; Exit starts ITEM_GRAYED. In File, Exit sits at position 2
  // (Open 0, separator 1, Exit 2).
  EXPECT_EQ(EnableMenuItem(menu, 11, BY_COMMAND, 0), ITEM_GRAYED);
  EXPECT_EQ(GetMenuItemState(file, 2, BY_POSITION) & ITEM_GRAYED, 0);
  EXPECT_EQ(EnableMenuItem(file, 0, BY_POSITION, ITEM_GRAYED), 0);
  EXPECT_EQ(GetMenuItemState(menu, 10, BY_COMMAND) & ITEM_GRAYED, ITEM_GRAYED);
  // Top-level popups by position.
  EXPECT_EQ(EnableMenuItem(menu, 1, BY_POSITION, ITEM_DISABLED), 0);
  EXPECT_EQ(GetMenuItemState(menu, 1, BY_POSITION) & ITEM_DISABLED, ITEM_DISABLED);
  // Missing items.
  EXPECT_EQ(CheckMenuItem(menu, 999, BY_COMMAND, true), -1);
  EXPECT_EQ(EnableMenuItem(menu, 7, BY_POSITION, 0), -1);
}

TEST_F(MenuTest, ChoosingAnItemPreparesTheMenuAndSendsEnabledCommandsOnly) {
  // One choice sends MSG_INITMENU first, then MSG_COMMAND with code 0.
  EXPECT_TRUE(ChooseMenuItem(window, 10));
  EXPECT_EQ(gInitMenus, 1);
  ASSERT_EQ(gCommands.size(), 1u);
  EXPECT_EQ(gCommands[0].id, 10);
  EXPECT_EQ(gCommands[0].code, 0);

  gCommands.clear();
  EXPECT_FALSE(ChooseMenuItem(window, 11));  // grayed
  // Disables Options, which blocks Deep (id 21) two levels down, under Options > More.
  EnableMenuItem(menu, 1, BY_POSITION, ITEM_DISABLED);
  EXPECT_FALSE(ChooseMenuItem(window, 21));  // inside a disabled popup
  EXPECT_TRUE(ChooseMenuItem(window, 30));   // directly on the bar
  ASSERT_EQ(gCommands.size(), 1u);
  EXPECT_EQ(gCommands[0].id, 30);
}

TEST_F(MenuTest, HelpKeyInAnOpenMenuNamesTheHighlightedItem) {
  gMenuHelp.clear();
  // Item 10 is highlighted when the help key is pressed; the message is posted, not sent.
  ASSERT_TRUE(PressHelpKeyInMenu(window, 10));
  EXPECT_TRUE(gMenuHelp.empty());  // posted: it comes once the menu is gone
  ProcessPendingMessages();
  EXPECT_EQ(gMenuHelp, std::vector<int>{10});
  EXPECT_TRUE(gCommands.empty());  // the item itself is not chosen
}

TEST_F(MenuTest, AcceleratorsTurnKeysIntoCommands) {
  AccelHandle accel = LoadAcceleratorTable(kAccels);
  SetTestAccelerators(window, accel);
  struct Case {
    int key;
    std::uint8_t mods;
    int command;  // 0: the key reaches the window as a key
  };
  const Case cases[] = {
      {KEY_F12, ACCEL_CONTROL, 10},
      {KEY_F12, ACCEL_CONTROL | ACCEL_SHIFT, 12},  // modifiers must match exactly
      {KEY_ESCAPE, 0, 2},
      {KEY_F12, 0, 0},
      {KEY_F12, ACCEL_SHIFT, 0},
  };
  // Each case clears both records first, so the size checks count only that key's effects.
  for (const Case& c : cases) {
    gCommands.clear();
    gKeys.clear();
    ASSERT_TRUE(SendKeyToWindow(window, c.key, c.mods));
    if (c.command) {
      ASSERT_EQ(gCommands.size(), 1u) << c.key << "/" << int(c.mods);
      EXPECT_EQ(gCommands[0].id, c.command);
      EXPECT_EQ(gCommands[0].code, NOTIFY_ACCELERATOR);
      EXPECT_TRUE(gKeys.empty());
    } else {
      EXPECT_TRUE(gCommands.empty()) << c.key << "/" << int(c.mods);
      EXPECT_EQ(gKeys, std::vector<int>{c.key});
    }
  }
  // The accelerator of a grayed item is used up without a command.
  gCommands.clear();
  gKeys.clear();
  // Alt+F4 maps to 11, which is still grayed from the data: the key is consumed, yet no command is
  // sent.
  SendKeyToWindow(window, KEY_F4, ACCEL_ALT);
  EXPECT_TRUE(gCommands.empty());
  EXPECT_TRUE(gKeys.empty());
  // Lookup ignores menu state and still finds 11. After the table is deleted, the same lookup
  // gives 0.
  EXPECT_EQ(FindAccelerator(accel, KEY_F4, ACCEL_ALT), 11);
  DeleteAcceleratorTable(accel);
  EXPECT_EQ(FindAccelerator(accel, KEY_F4, ACCEL_ALT), 0);
}
}  // namespace
