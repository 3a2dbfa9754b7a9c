// The CATDLGBROWSE dialog ("Kavelund - Browse / Search"): the records of the current catalog
// in a list, where the selected file lives, and what can be done with it (view its record,
// open the image, move or copy it, delete it, uncatalog it), switching catalogs, and a search
// by keywords, format, special conditions and backup state that narrows the list.
//
// The search marks the loaded index (catalog/match_query.h SearchCatalog); the slide view and
// the Catalog Image dialog's Next/Previous follow the same selection. The query texts and the
// backup state are kept for the program's run.
#pragma once
#include <string>

#include "platform/core/handles.h"

// Query state kept between runs of the dialog.
extern std::string KeywordQuery;  // "Search &Keywords:", at most 87 characters
extern std::string FormatQuery;   // "&Format:", at most 29
extern std::string SpecialQuery;  // "S&pecial Conditions:", at most 87
extern int BackupState;           // 0 no backup, 1 backup, 2 either (initially 2)

// Runs the dialog. Nonzero when an image is to be opened: path then holds its full path.
int RunBrowse(WindowHandle owner, std::string& path);

// The main window's Browse Catalog step (ShellHooks::runBrowse): RunBrowse, and on a nonzero
// result the image's path becomes CurrentFileName for the main window to load.
int BrowseCatalogHook(WindowHandle window);

// Lists the current catalog's selected records in list 102; returns how many.
int FillBrowseList(WindowHandle dialog);
// Shows name, path and volume of the selected list item (item 0 when none is selected);
// returns the number of items in the list.
int ShowBrowseSelection(WindowHandle dialog);

// Control ids.
constexpr int IDC_BROWSE_NAME = 101;
constexpr int IDC_BROWSE_LIST = 102;
constexpr int IDC_BROWSE_PATH = 104;
constexpr int IDC_BROWSE_ITEMS = 141;
constexpr int IDC_BROWSE_SPECIAL = 142;
constexpr int IDC_BROWSE_SELECTED = 143;
constexpr int IDC_BROWSE_VOLUME = 3005;
constexpr int IDC_BROWSE_FORMAT = 3009;
constexpr int IDC_BROWSE_MOVE_COPY = 3013;
constexpr int IDC_BROWSE_VIEW_IMAGE = 3015;
constexpr int IDC_BROWSE_DELETE = 3021;
constexpr int IDC_BROWSE_UNCATALOG = 3022;
constexpr int IDC_BROWSE_OPTIONS = 3023;
constexpr int IDC_BROWSE_FULL_MARK = 3024;
constexpr int IDC_BROWSE_KEYWORDS = 3025;
constexpr int IDC_BROWSE_COMPACT_MARK = 3026;
constexpr int IDC_BROWSE_SEARCH = 3027;
constexpr int IDC_BROWSE_BACKUP = 3028;
constexpr int IDC_BROWSE_SHOW_ALL = 3029;
