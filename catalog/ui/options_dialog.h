// The OPTIONS dialog ("Kavelund Options"): default catalog, default extensions, default
// directory and the warnings switch. The main window's Options command calls
// RunOptionsDialog(mainWindow); 1 after OK, 0 after Cancel.
#pragma once
#include "platform/core/handles.h"

int RunOptionsDialog(WindowHandle owner);

// Control ids.
constexpr int IDC_OPTIONS_EXTENSIONS = 146;
constexpr int IDC_OPTIONS_DIRECTORY = 148;
constexpr int IDC_OPTIONS_WARNINGS = 1040;
