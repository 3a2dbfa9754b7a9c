// The format of menu and accelerator resources.
//
// A menu is a flat array of MenuItemData read in order: MENU_POPUP opens a sub-menu whose
// items follow until the matching MENU_END; the array itself ends with a final MENU_END at
// the top level. Example:
//
//   const MenuItemData kExampleMenu[] = {
//     {MENU_POPUP, 0, "&File"},
//       {MENU_ITEM, 1002, "&Open...\tCTRL+F12"},
//       {MENU_SEPARATOR},
//       {MENU_ITEM, 1003, "E&xit\tALT+F4", ITEM_GRAYED},
//     {MENU_END},
//     {MENU_ITEM, 1004, "&About"},   // a command directly on the menu bar
//   {MENU_END}};
//
// Captions: "&" marks the mnemonic letter ("&&" is a literal "&"); text after a tab is shown
// right-aligned as the accelerator hint (it does not make a shortcut: accelerators come from
// an AccelData table). Menus are made with CreateMenuFromData (platform/ui/menus.h).
//
// An accelerator table is an array of AccelData, used through LoadAcceleratorTable.
#pragma once
#include <cstdint>

enum MenuEntryKind : std::uint8_t {
  MENU_END = 0,        // closes the current popup, or ends the whole array
  MENU_ITEM = 1,       // a command
  MENU_POPUP = 2,      // opens a sub-menu
  MENU_SEPARATOR = 3,  // a line
};

// Initial state flags of an item or popup.
constexpr std::uint16_t ITEM_GRAYED = 0x0001;    // disabled and shown gray
constexpr std::uint16_t ITEM_DISABLED = 0x0002;  // disabled (shown gray as well)
constexpr std::uint16_t ITEM_CHECKED = 0x0008;   // shows a check mark

struct MenuItemData {
  MenuEntryKind kind = MENU_END;
  int id = 0;                     // command id of a MENU_ITEM
  const char* caption = nullptr;  // MENU_ITEM and MENU_POPUP
  std::uint16_t flags = 0;        // ITEM_...
};

// Modifier bits of an accelerator.
constexpr std::uint8_t ACCEL_SHIFT = 0x04;
constexpr std::uint8_t ACCEL_CONTROL = 0x08;
constexpr std::uint8_t ACCEL_ALT = 0x10;

struct AccelData {
  int key = 0;               // KEY_... code of platform/ui/window_messages.h ('A'..'Z' for letters)
  std::uint8_t modifiers = 0;  // ACCEL_...; all must be held and no other modifier
  int command = 0;           // id sent with MSG_COMMAND
};
