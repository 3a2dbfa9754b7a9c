/*
 * Holds the View window's menu as data: File, Catalog and View popups whose commands come from
 * shell/command_ids.h.
 */
#include "resources/view_menu.h"

#include "shell/command_ids.h"

// Each of the three popups is closed by its own MENU_END, and the last MENU_END ends the array.
// The spaces after "Print" and "Play image" belong to the caption, since no tab precedes them.
const MenuItemData kViewMenu[] = {
    {MENU_POPUP, 0, "&File"},
      {MENU_ITEM, CMD_DISPLAY_MAIN, "&Display Main"},
      {MENU_ITEM, CMD_CLEAR, "&Clear"},
      {MENU_SEPARATOR},
      {MENU_ITEM, CMD_MOVE_COPY, "&Move/Copy..."},
      {MENU_ITEM, CMD_DELETE, "&Delete"},
      {MENU_ITEM, CMD_PRINT, "&Print       "},
      {MENU_ITEM, CMD_SELECT_PRINTER, "Se&lect Printer"},
      {MENU_SEPARATOR},
      {MENU_ITEM, CMD_TECH_INFO, "&TechInfo"},
    {MENU_END},
    {MENU_POPUP, 0, "&Catalog"},
      {MENU_ITEM, CMD_SELECT_CATALOG, "&Select Catalog..."},
      {MENU_ITEM, CMD_CATALOG_IMAGE, "&Catalog..."},
      {MENU_ITEM, CMD_BROWSE_CATALOG, "&Browse Catalog..."},
      {MENU_ITEM, CMD_BUILD_CATALOG, "Bui&ld Catalog..."},
    {MENU_END},
    {MENU_POPUP, 0, "&View"},
      {MENU_ITEM, CMD_PLAY_IMAGE, "&Play image       "},
      {MENU_ITEM, CMD_SINGLE_STEP_PLAY, "S&ingle Step Play"},
      {MENU_ITEM, CMD_SET_PLAY_RATE, "S&et Play Rate"},
    {MENU_END},
{MENU_END}};
