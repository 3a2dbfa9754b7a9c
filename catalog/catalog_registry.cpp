/*
 * Keeps the list of catalogs in the settings file's Kavelund section as entries CatalogN holding
 * "title,path,patterns", and mirrors the current catalog's number, title and extension list in
 * globals. Selecting, renaming, creating and deleting catalogs read and rewrite those entries;
 * CheckEntry and PatternsThatFit keep each stored value within 127 characters with commas only
 * between its three parts. Deleting holds the catalog lock while it removes the catalog's files,
 * then moves later entries down one number so that entries stay numbered 1 to CatalogCount.
 */
#include "catalog/catalog_registry.h"

#include <cctype>

#include "catalog/catalog_files.h"
#include "catalog/catalog_lock.h"
#include "platform/core/file_io.h"
#include "platform/core/settings.h"
#include "shell/change_directory.h"
#include "shell/image_state.h"

// Catalog numbers run from 1 to CatalogCount; ApplyStartupCatalog replaces these starting values.
int CatalogCount = 1;
int CurrentCatalogNumber = 1;
std::string CurrentCatalogTitle;
std::string ExtensionList;

namespace {
constexpr const char* kSection = "Kavelund";
// Values read are cut to this length, and CheckEntry refuses entries that would exceed it.
constexpr std::size_t kMaxValue = 127;

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  if (prefix.size() > text.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

// Same length plus a matching prefix of that length means equal text.
bool EqualNoCase(const std::string& a, const std::string& b) { return a.size() == b.size() && StartsWithNoCase(a, b); }

std::string ReadValue(const std::string& key) { return ProfileGetString(kSection, key, "").substr(0, kMaxValue); }

bool Write(const std::string& key, const std::optional<std::string>& value) {
  return ProfileWriteString(kSection, key, value);
}
}  // namespace

std::string CatalogKey(int n) { return "Catalog" + std::to_string(n); }

bool ReadCatalogEntry(int n, CatalogEntryFields& out) {
  // A missing entry reads back as empty text and gives false.
  std::string value = ReadValue(CatalogKey(n));
  if (value.empty()) return false;
  out = SplitCatalogEntry(value);
  return true;
}

void ApplyStartupCatalog(const StartupSettings& s) {
  CatalogCount = s.catalogCount;
  CurrentCatalogNumber = s.currentCatalogNumber;
  CurrentCatalogTitle = s.currentCatalogTitle;
  ExtensionList = s.extensionList;
  // Setting the paths last also discards any index loaded for the previous catalog.
  SetCatalogPaths(s.catalogPath);
}

bool SelectCatalogNumber(int n) {
  CatalogEntryFields f;
  // A number below 1 or without an entry leaves the current catalog unchanged.
  if (n < 1 || !ReadCatalogEntry(n, f)) return false;
  CurrentCatalogNumber = n;
  CurrentCatalogTitle = f.title;
  ExtensionList = f.patterns;
  SetCatalogPaths(f.path);
  std::string dir = DirectoryPart(f.path);
  // The working directory follows the catalog's folder whenever the path has a directory part.
  if (!dir.empty()) ChangeDirectory(dir);
  return true;
}

std::vector<CatalogComboItem> CatalogComboItems() {
  std::vector<CatalogComboItem> items;
  // Numbers without an entry are skipped, so list position and catalog number can differ: entries
  // 1 and 3 give positions 0 and 1.
  for (int n = 1; n <= CatalogCount; ++n) {
    CatalogEntryFields f;
    if (ReadCatalogEntry(n, f)) items.push_back({n, f.title});
  }
  return items;
}

int CatalogComboSelection(const std::vector<CatalogComboItem>& items) {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].number == CurrentCatalogNumber) return static_cast<int>(i);
  // -1 when the current catalog has no item in the list.
  return -1;
}

const char* RegistryMessage(RegistryResult r) {
  switch (r) {
    case RegistryResult::TitleTaken: return "Another catalog has this name\nTry another name";
    case RegistryResult::CommaInPatterns: return "Extension list cannot have ','!";
    case RegistryResult::OnlyCatalog: return "You cannot delete the only catalog!";
    case RegistryResult::BadPath: return "The catalog path cannot be stored: no blanks or commas, at most 127 characters in all";
    case RegistryResult::BadTitle: return "A catalog title has at most 29 characters and no comma";
    case RegistryResult::WriteFailed: return "Cannot write the settings file";
    default: return "";
  }
}

bool TitleTaken(const std::string& title) {
  // A prefix match counts: with a catalog titled "Photos 1995", the new title "photos" is reported
  // as taken.
  for (const CatalogComboItem& item : CatalogComboItems())
    if (StartsWithNoCase(item.title, title)) return true;
  return false;
}

namespace {
// Checks a new entry's parts; Done when "title,path,patterns" can be stored and read back.
RegistryResult CheckEntry(const std::string& title, const std::string& path, const std::string& patterns) {
  if (title.empty()) return RegistryResult::EmptyField;
  if (title.size() > kMaxTitleLength || title.find(',') != std::string::npos) return RegistryResult::BadTitle;
  if (patterns.find(',') != std::string::npos) return RegistryResult::CommaInPatterns;
  if (path.empty() || path.find_first_of(" ,\t") != std::string::npos) return RegistryResult::BadPath;
  // A title of 10, a path of 100 and patterns of 16 plus two commas make 128 > 127, so the entry
  // is refused as BadPath.
  if (title.size() + path.size() + patterns.size() + 2 > kMaxValue) return RegistryResult::BadPath;
  return RegistryResult::Done;
}
}  // namespace

std::string PatternsThatFit(const std::string& patterns, const std::string& title, const std::string& path) {
  const std::size_t used = title.size() + path.size() + 2;  // "title,path,"
  // room is 0 when the title, the path and two commas already use all 127 characters.
  const std::size_t room = used < kMaxValue ? kMaxValue - used : 0;
  if (patterns.size() <= room) return patterns;
  // The last separator within the room ends the last whole pattern.
  std::size_t cut = patterns.find_last_of(';', room);
  if (cut == std::string::npos) return {};
  std::string kept = patterns.substr(0, cut);
  while (!kept.empty() && (kept.back() == ' ' || kept.back() == ';')) kept.pop_back();
  return kept;
}

RegistryResult RenameCatalog(int number, const std::string& newTitle, const std::string& patterns) {
  CatalogEntryFields f;
  // A missing entry is reported as EmptyField, like an empty title.
  if (newTitle.empty() || !ReadCatalogEntry(number, f)) return RegistryResult::EmptyField;
  // The catalog's own title, in any case, does not count as taken, so the case of a title can be
  // changed.
  if (TitleTaken(newTitle) && !EqualNoCase(newTitle, f.title)) return RegistryResult::TitleTaken;
  // Patterns are trimmed to whole patterns before the check, so a long list is shortened instead
  // of refused.
  std::string kept = PatternsThatFit(patterns, newTitle, f.path);
  RegistryResult r = CheckEntry(newTitle, f.path, kept);
  if (r != RegistryResult::Done) return r;
  if (!Write(CatalogKey(number), newTitle + "," + f.path + "," + kept)) return RegistryResult::WriteFailed;
  // The current title follows a rename of the current catalog.
  if (number == CurrentCatalogNumber) CurrentCatalogTitle = newTitle;
  return RegistryResult::Done;
}

RegistryResult DeleteCatalog(int number) {
  // The last remaining catalog is never deleted.
  if (CatalogCount <= 1) return RegistryResult::OnlyCatalog;
  if (number < 1 || number > CatalogCount) return RegistryResult::EmptyField;
  CatalogEntryFields f;
  if (ReadCatalogEntry(number, f) && !f.path.empty()) {
    // Not while another program is writing the catalog: it would recreate what is deleted.
    CatalogLock lock(f.path, false);
    if (lock.busy()) return RegistryResult::InUse;
    // The current catalog's files are closed and its index freed before its files are deleted.
    if (f.path == CatalogPath) CloseCatalogFiles(0, 1);
    FileDelete(ReplaceExtension(f.path, ".CIX"));
    FileDelete(f.path);
  }
  // Later entries move down one number: deleting 2 of 4 copies 3 to 2 and 4 to 3, then removes key
  // 4.
  for (int i = number + 1; i <= CatalogCount; ++i)
    if (!Write(CatalogKey(i - 1), ProfileGetString(kSection, CatalogKey(i), ""))) return RegistryResult::WriteFailed;
  if (!Write(CatalogKey(CatalogCount), std::nullopt)) return RegistryResult::WriteFailed;
  const int oldCount = CatalogCount;
  CatalogCount = oldCount - 1;
  // A default catalog whose number is now past the count falls back to Catalog1.
  int defaultNumber = DefaultCatalogNumber(ProfileGetString(kSection, "Default Catalog", "Catalog1"));
  if (defaultNumber > CatalogCount) Write("Default Catalog", std::string("Catalog1"));
  if (!Write("Catalogs", std::to_string(CatalogCount))) return RegistryResult::WriteFailed;
  // The first catalog becomes current after every delete, whichever one was removed.
  SelectCatalogNumber(1);
  return RegistryResult::Done;
}

std::string NewCatalogPath(const std::string& directory, const std::string& fileName) {
  std::string dir = directory;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  // Trailing slashes are dropped except a lone '/': "/cat/" and "A" give "/cat/A", and "/" and "A"
  // give "/A".
  std::string path = (dir.empty() ? std::string() : dir + (dir == "/" ? "" : "/")) + fileName;
  return ReplaceExtension(FileFullName(path), ".CAT");
}

RegistryResult CreateCatalog(const std::string& title, const std::string& dataPath,
                             const std::string& patterns, int& number) {
  if (title.empty()) return RegistryResult::EmptyField;
  if (TitleTaken(title)) return RegistryResult::TitleTaken;
  std::string kept = PatternsThatFit(patterns, title, dataPath);
  RegistryResult r = CheckEntry(title, dataPath, kept);
  if (r != RegistryResult::Done) return r;
  // The new catalog takes the number after the last one.
  number = CatalogCount + 1;
  if (!Write("catalog" + std::to_string(number), title + "," + dataPath + "," + kept)) return RegistryResult::WriteFailed;
  // The count in memory changes only once the entry is written.
  CatalogCount = number;
  if (!Write("Catalogs", std::to_string(CatalogCount))) return RegistryResult::WriteFailed;
  return RegistryResult::Done;
}

RegistryResult SaveOptions(int defaultNumber, const std::string& extensions,
                           const std::string& defaultDirectory, bool displayWarnings) {
  if (!Write("Default Catalog", "Catalog" + std::to_string(defaultNumber))) return RegistryResult::WriteFailed;
  // Both texts are cut to kMaxOptionsTextLength before they are stored, and the comma check runs
  // on the cut text.
  std::string ext = extensions.substr(0, kMaxOptionsTextLength);
  if (ext.find(',') != std::string::npos) return RegistryResult::CommaInPatterns;
  if (!Write("Extensions", ext)) return RegistryResult::WriteFailed;
  if (!Write("Default Directory", defaultDirectory.substr(0, kMaxOptionsTextLength))) return RegistryResult::WriteFailed;
  // The flag in memory changes before its setting is written, so it holds the new value even when
  // that write fails.
  DisplayWarnings = displayWarnings ? 1 : 0;
  if (!Write("Display Warnings", std::string(displayWarnings ? "Yes" : "No"))) return RegistryResult::WriteFailed;
  return RegistryResult::Done;
}
