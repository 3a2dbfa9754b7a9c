// The recently opened files, newest first, kept in the settings file (section "Recent Files",
// keys "File1" to "File4") so the File menu offers them in the next session too.
#pragma once
#include <string>
#include <vector>

std::vector<std::string> RecentFiles();
// Puts the path first (removing an older entry of it) and keeps at most four.
void RememberRecentFile(const std::string& path);
// Drops a path that can no longer be opened.
void ForgetRecentFile(const std::string& path);
