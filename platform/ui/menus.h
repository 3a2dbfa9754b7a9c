// Menus and accelerator tables built from resource data (resources/menu_data.h).
//
// A MenuHandle names a menu bar or a popup. Items are addressed either by command id
// (searched through all sub-menus) or by zero-based position within one menu (separators
// count as positions); the `how` argument says which.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "platform/ui/app.h"
#include "resources/menu_data.h"

constexpr int BY_COMMAND = 0;
constexpr int BY_POSITION = 1;

// Builds a menu (bar) from data, which must end as resources/menu_data.h describes. Returns 0
// when an entry has an unknown kind. The menu belongs to the caller until it is attached to a window with
// SetWindowMenu (then the window deletes it when destroyed).
MenuHandle CreateMenuFromData(const MenuItemData* data);
bool DeleteMenu(MenuHandle menu);
// The menu of a top-level window (0 for none). SetWindowMenu replaces it (0 removes it)
// and returns the previous one, which then belongs to the caller.
MenuHandle GetWindowMenu(WindowHandle window);
MenuHandle SetWindowMenu(WindowHandle window, MenuHandle menu);
// The popup at a position of a menu (0 when that position is not a popup).
MenuHandle GetSubMenu(MenuHandle menu, int position);
int GetMenuItemCount(MenuHandle menu);

// Check marks: returns the previous state (1 checked, 0 not), -1 when the item is missing.
int CheckMenuItem(MenuHandle menu, int idOrPosition, int how, bool checked);
bool IsMenuItemChecked(MenuHandle menu, int idOrPosition, int how);
// Enabled / disabled / grayed; returns the previous state as ITEM_GRAYED / ITEM_DISABLED / 0,
// -1 when the item is missing. Disabled items are shown gray too.
int EnableMenuItem(MenuHandle menu, int idOrPosition, int how, std::uint16_t state);
std::uint16_t GetMenuItemState(MenuHandle menu, int idOrPosition, int how);  // ITEM_ bits
// The caption as given in the data (with "&" and the tab part); "" when missing.
std::string GetMenuItemText(MenuHandle menu, int idOrPosition, int how);
// Changes an item's text ("&1 CAT.GIF"); shows or hides an item. False for no such item.
bool SetMenuItemText(MenuHandle menu, int idOrPosition, int how, const std::string& text);
bool ShowMenuItem(MenuHandle menu, int idOrPosition, int how, bool shown);
bool IsMenuItemShown(MenuHandle menu, int idOrPosition, int how);
// Command id at a position (0 for popups and separators, -1 when missing).
int GetMenuItemId(MenuHandle menu, int position);

// Chooses a menu item as the user would: sends MSG_INITMENU, then MSG_COMMAND (id, 0) to
// the window when the item exists and is enabled. Returns whether the command was sent.
bool ChooseMenuItem(WindowHandle window, int id);

// Shows a popup menu at a screen point and returns when it closes; the chosen item's
// command goes to `window`. The popup stays owned by the caller.
void TrackPopupMenuAt(MenuHandle popup, Point screenPos, WindowHandle window);

// Accelerator tables. The data is copied.
AccelHandle LoadAcceleratorTable(std::span<const AccelData> table);
void DeleteAcceleratorTable(AccelHandle table);
// Looks up a key with its modifiers (ACCEL_ bits); returns the command id or 0.
int FindAccelerator(AccelHandle table, int key, std::uint8_t modifiers);
// Sends the command of a matching entry to `window` (MSG_COMMAND, NOTIFY_ACCELERATOR) unless
// the item of that id exists in the window's menu and is disabled. Returns true when the
// key matched an entry (whether or not the command was sent).
bool TranslateAcceleratorKey(WindowHandle window, AccelHandle table, int key,
                             std::uint8_t modifiers);
