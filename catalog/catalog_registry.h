// The list of catalogs in the "Kavelund" section of the settings store, the current
// catalog, and the decisions of the Select Catalog and Options dialogs (the dialogs
// themselves are in catalog/ui/ and only show what these functions decide).
//
// Keys (section "Kavelund", names without regard to case, every value at most 127
// characters):
//   Catalogs            number of registered catalogs
//   Catalog<N>          "title,path,patterns" for N = 1..Catalogs: title at most 29
//                       characters without a comma; the full path of the data file (".CAT",
//                       no blanks or commas: the entry is split at them); file patterns
//                       separated by ";" (no comma; the program stores at most 59 characters)
//   Default Catalog     "Catalog<N>": the catalog opened at start-up, by its eighth character
//   Extensions          program-wide patterns, the first catalog's list
//   Default Directory   made current at start-up
//   Display Warnings    "Yes" or "No" (only the first letter counts)
// Start-up (shell/startup_settings.h) reads them and hands the result to
// ApplyStartupCatalog.
#pragma once
#include <string>
#include <vector>

#include "shell/startup_settings.h"

extern int CatalogCount;           // entries registered ("Catalogs")
extern int CurrentCatalogNumber;   // N of the current entry
extern std::string CurrentCatalogTitle;
extern std::string ExtensionList;  // the current catalog's patterns

constexpr int kCatalogComboId = 3018;  // the catalog combo box of every catalog dialog
constexpr std::size_t kMaxTitleLength = 29;
constexpr std::size_t kMaxOptionsTextLength = 127;  // Options dialog boxes

// A catalog's pattern list as it can be stored with its title and path: whole when the entry
// has room for it, else cut after the last whole pattern that fits (never inside one).
std::string PatternsThatFit(const std::string& patterns, const std::string& title, const std::string& path);
constexpr std::size_t kMaxCatalogDirectory = 119;

// The key of entry n: "Catalog<n>".
std::string CatalogKey(int n);
// Entry n split into its fields; false when it is missing or empty.
bool ReadCatalogEntry(int n, CatalogEntryFields& out);

// Makes the start-up's choice current: count, number, title, paths and patterns.
void ApplyStartupCatalog(const StartupSettings& s);

// Makes entry n current: title, CatalogPath, IndexPath (".CIX"), ExtensionList; discards the
// loaded index; makes the catalog's directory current. False (nothing changed) when entry n
// cannot be read.
bool SelectCatalogNumber(int n);

// What the catalog combo box lists: entry numbers and titles of the entries 1..CatalogCount
// that can be read, in order, and the item to select (the current catalog; -1 when it is
// not listed).
struct CatalogComboItem {
  int number;
  std::string title;
};
std::vector<CatalogComboItem> CatalogComboItems();
int CatalogComboSelection(const std::vector<CatalogComboItem>& items);

// Outcomes of the dialog decisions below.
enum class RegistryResult {
  Done,
  TitleTaken,       // "Another catalog has this name\nTry another name"
  CommaInPatterns,  // "Extension list cannot have ','!"
  OnlyCatalog,      // "You cannot delete the only catalog!"
  EmptyField,       // a required field is empty
  BadDirectory,     // the directory cannot be made current
  BadPath,          // the path cannot be stored in an entry (blank, comma, too long)
  BadTitle,         // a comma in the title, or more than 29 characters
  WriteFailed,      // the settings file could not be written
  InUse,            // another program kept the catalog's lock (the lock told the user)
};
// The message text the dialogs show for a result ("" for Done and the beep-only results).
const char* RegistryMessage(RegistryResult r);

// True when some listed title begins with title (case-insensitive).
bool TitleTaken(const std::string& title);

// Rename entry number to newTitle with patterns (cut to 59 characters); the path stays.
RegistryResult RenameCatalog(int number, const std::string& newTitle, const std::string& patterns);

// Deletes entry number: its data and index files, the entry (later entries move down one
// number, the last key is removed), "Catalogs"; "Default Catalog" keeps its number when a
// catalog of that number is left, else becomes "Catalog1". Catalog 1 becomes current.
RegistryResult DeleteCatalog(int number);

// The data file a new catalog gets: fileName in directory with the extension ".CAT".
std::string NewCatalogPath(const std::string& directory, const std::string& fileName);
// Registers a new catalog (key "catalog<N+1>", then "Catalogs"): title, full path, patterns
// (cut to 59 characters). The files are created on first use. The caller has asked whether
// an existing file may be used. number receives the new entry's number.
RegistryResult CreateCatalog(const std::string& title, const std::string& dataPath,
                             const std::string& patterns, int& number);

// The Options dialog's OK: "Default Catalog" = "Catalog<defaultNumber>", then (unless the
// extensions hold a comma) "Extensions", "Default Directory" and "Display Warnings".
RegistryResult SaveOptions(int defaultNumber, const std::string& extensions,
                           const std::string& defaultDirectory, bool displayWarnings);
