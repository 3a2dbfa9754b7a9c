/*
 * Lists directories and files for the file dialog using std::filesystem and fnmatch. A pattern
 * list is split into a directory and patterns; the directory yields the bracketed subdirectory
 * list, and the patterns filter its regular files. ListItemName strips the brackets again, and
 * PathInDirectory joins a directory with a typed name.
 */
#include "shell/file_lists.h"

#include <fnmatch.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/core/drives.h"
#include "shell/save_formats.h"

namespace fs = std::filesystem;

void SplitPatternList(const std::string& list, std::string& directory, std::string& patterns) {
  std::size_t semicolon = list.find(';');
  std::string head = list.substr(0, semicolon);
  std::size_t slash = head.find_last_of('/');
  if (slash == std::string::npos) {
    directory = ".";
    patterns = list;
    return;
  }
  directory = slash == 0 ? "/" : list.substr(0, slash);
  patterns = list.substr(slash + 1);
}

std::vector<std::string> DirectoryListItems(const std::string& directory) {
  std::vector<std::string> names;
  std::error_code ec;
  // The error_code overloads report an unreadable directory instead of throwing, and the loop
  // stops at the first error.
  for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code kind;
    if (it->is_directory(kind)) names.push_back(it->path().filename().string());
  }
  // A read error after some names were collected keeps the partial list.
  if (ec && names.empty()) return {};
  std::sort(names.begin(), names.end());
  std::vector<std::string> items;
  // "[..]" is offered unless the directory resolves to the root.
  if (fs::weakly_canonical(fs::absolute(directory, ec), ec) != fs::path("/")) items.push_back("[..]");
  for (const std::string& n : names) items.push_back("[" + n + "]");
  return items;
}

std::vector<std::string> MatchingFileNames(const std::string& directory, const std::string& patterns) {
  std::vector<std::string> list;
  // Splits the list at blanks and semicolons, skipping empty pieces: "*.BMP; *.GIF " gives "*.BMP"
  // and "*.GIF".
  for (std::size_t i = 0; i < patterns.size();) {
    while (i < patterns.size() && (patterns[i] == ' ' || patterns[i] == ';')) ++i;
    std::size_t end = patterns.find_first_of(" ;", i);
    if (end == std::string::npos) end = patterns.size();
    if (end > i) list.push_back(patterns.substr(i, end - i));
    i = end;
  }
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code kind;
    if (!it->is_regular_file(kind)) continue;
    std::string name = it->path().filename().string();
    for (const std::string& p : list) {
      // FNM_CASEFOLD ignores case, and FNM_PERIOD keeps a leading dot from matching a wildcard, so
      // dot files match only a pattern that starts with a dot. The break adds a file once even
      // when several patterns match it.
      if (fnmatch(p.c_str(), name.c_str(), FNM_CASEFOLD | FNM_PERIOD) == 0) {
        names.push_back(name);
        break;
      }
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string ListItemName(const std::string& item) {
  if (item.size() >= 2 && item.front() == '[' && item.back() == ']') return item.substr(1, item.size() - 2);
  return item;
}

std::string NewNameExtension(const std::string& name, unsigned saveFlags) {
  const SaveFormat* format = SaveFormatOfFlags(static_cast<std::uint16_t>(saveFlags));
  std::string ext = format ? format->extension : ".BMP";
  bool capitals = std::any_of(name.begin(), name.end(), [](unsigned char c) { return std::isupper(c); });
  if (!capitals) {
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  }
  return ext;
}

std::string PathInDirectory(const std::string& directory, const std::string& name) {
  if (!name.empty() && name[0] == '/') return name;
  if (directory.empty() || directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

std::string FreeSpaceLine(const std::string& directory) {
  VolumeInfo volume;
  long long free = FreeBytes(directory);
  if (free < 0 || !FindVolume(directory, volume)) return "";
  return "Drive " + volume.root + " has " + std::to_string(free) + " bytes free";
}
