/*
 * Keeps the recent-files list in the settings file as numbered keys, reading the whole list and
 * rewriting every key on each change, without repeats and newest first.
 */
#include "shell/recent_files.h"

#include <algorithm>

#include "platform/core/settings.h"
#include "shell/command_ids.h"

namespace {
const char kSection[] = "Recent Files";

// Keys count from 1: index 0 is "File1".
std::string Key(int n) { return "File" + std::to_string(n + 1); }

void Store(const std::vector<std::string>& files) {
  // Each of the kRecentFileCount keys is written; keys past the list's end get std::nullopt
  // instead of a text.
  for (int i = 0; i < kRecentFileCount; ++i)
    ProfileWriteString(kSection, Key(i),
                       i < static_cast<int>(files.size()) ? std::optional<std::string>(files[std::size_t(i)])
                                                          : std::nullopt);
}
}  // namespace

std::vector<std::string> RecentFiles() {
  std::vector<std::string> files;
  for (int i = 0; i < kRecentFileCount; ++i) {
    std::string path = ProfileGetString(kSection, Key(i), "");
    // Empty keys and repeats are skipped, so a settings file with gaps or duplicates still yields
    // a compact list.
    if (!path.empty() && std::find(files.begin(), files.end(), path) == files.end()) files.push_back(path);
  }
  return files;
}

void RememberRecentFile(const std::string& path) {
  // Empty paths and paths holding CR or LF are never stored.
  if (path.empty() || path.find_first_of("\r\n") != std::string::npos) return;
  std::vector<std::string> files = RecentFiles();
  files.erase(std::remove(files.begin(), files.end(), path), files.end());
  files.insert(files.begin(), path);
  if (files.size() > std::size_t(kRecentFileCount)) files.resize(std::size_t(kRecentFileCount));
  Store(files);
}

void ForgetRecentFile(const std::string& path) {
  std::vector<std::string> files = RecentFiles();
  auto end = std::remove(files.begin(), files.end(), path);
  // Nothing is written when the path is not in the list.
  if (end == files.end()) return;
  files.erase(end, files.end());
  Store(files);
}
