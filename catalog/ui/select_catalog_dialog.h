// The OPENCATALOG dialog ("Select Catalog"): select, rename, delete and create catalogs. The
// main window's "&Select Catalog..." command calls RunSelectCatalog(mainWindow); 1 after a
// completed action, 0 after Cancel. (Reopening the slide view after a change is left to the
// caller: the result is 1 whenever the current catalog may have changed.)
#pragma once
#include "platform/core/handles.h"

int RunSelectCatalog(WindowHandle owner);

// Control ids.
constexpr int IDC_SELCAT_NEW_TITLE = 159;
constexpr int IDC_SELCAT_FILE_NAME = 1160;
constexpr int IDC_SELCAT_DIR_LIST = 154;
constexpr int IDC_SELCAT_PATTERNS = 147;
constexpr int IDC_SELCAT_PATH = 1155;
constexpr int IDC_SELCAT_SELECT = 120;
constexpr int IDC_SELCAT_CHANGE = 157;
constexpr int IDC_SELCAT_DELETE = 151;
constexpr int IDC_SELCAT_CREATE = 156;
