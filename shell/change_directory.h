// Making a directory current (start-up, the catalog dialogs, the file dialog).
#pragma once
#include <string>

// Changes the process's current directory to path. "" and "." count as done. Returns 1 on
// success, 0 on failure (the current directory is then unchanged).
int ChangeDirectory(const std::string& path);

// The current directory, "" when it cannot be read.
std::string CurrentDirectory();
