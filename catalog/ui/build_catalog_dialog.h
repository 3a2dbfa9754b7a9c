// The BUILDCATALOG dialog ("Select Items to Catalog"): the files of one directory chosen in a
// multiple-selection list and built into the current catalog (catalog/build_catalog.h).
#pragma once
#include <cstdint>
#include <string>

#include "platform/ui/window_messages.h"

// Control ids.
constexpr int IDC_BUILD_FILE_NAME = 200;
constexpr int IDC_BUILD_LIST = 201;
constexpr int IDC_BUILD_DIRECTORY = 202;
constexpr int IDC_BUILD_SELECT_ALL = 204;
constexpr int IDC_BUILD_AUTO_UPDATE = 205;
constexpr int IDC_BUILD_STOP_ON_ERROR = 206;

MsgResult BLDFNCATALOG(WindowHandle dialog, std::uint32_t message, WParam wparam, LParam lparam);

// Runs the dialog with the pattern list (the current catalog's ExtensionList); 0 on Cancel.
int RunBuildCatalog(WindowHandle owner, const std::string& patterns);

// The main window's "Bui&ld Catalog..." command.
int BuildCatalogCommand(WindowHandle window, LParam lparam);
