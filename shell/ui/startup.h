// Start-up of the window program and its message loop.
#pragma once
#include <string>
#include <vector>

#include "platform/core/handles.h"
#include "shell/startup_settings.h"

// What start-up read from the settings; the catalog registry takes the current catalog from
// it (ApplyStartupCatalog: number, title, paths, pattern list).
extern StartupSettings StartupResult;

// Registers the class "Kavelund" (once) and then the other parts' classes and commands.
// False when a registration failed.
bool RegisterKavelundClasses();

// Everything before the main window is created: classes, help path and cursor, the control
// classes, the command line (args without the program name), the settings, the directories
// and the background brush. False when the program must end.
bool PrepareStartup(const std::vector<std::string>& args);

// Creates the main window at half the screen's width and height and shows it with the
// given show command; 0 on failure.
WindowHandle CreateMainWindow(int showCommand);

// The whole program: start-up, the message loop, the end. Returns the quit code, or 0 when
// start-up fails.
int KavelundMain(int argc, char** argv);
