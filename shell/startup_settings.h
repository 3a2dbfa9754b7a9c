// Start-up: the command line and the settings the program reads (and seeds) when it starts.
//
// The "Kavelund" section of the settings store holds the keys read here:
//   Extensions        program-wide file patterns; written as "extensions" with string 1
//                     when missing or empty
//   Catalogs          number of registered catalogs; written as "1" when missing or 0
//   Default Catalog   key name of the catalog opened at start-up; "Catalog1" written when
//                     missing or empty. Its eighth character is the catalog number.
//   Catalog<N>        "title,path,patterns"; when the default catalog's entry is missing or
//                     empty, "Default,<start-up directory>/Kavelund.cat,<patterns>" is written
//                     as Catalog1 and becomes the current catalog (number 1)
//   Display Warnings  on when the value starts with "Y" or "y" (default "Yes"); an empty value is
//                     rewritten as "Yes" and leaves the option off for this run
//   Default Directory made current at the end of start-up when not empty; never written
#pragma once
#include <string>
#include <vector>

// What the command line names: an image file, optionally a catalog title.
struct CommandLineArgs {
  std::string imageFile;
  std::string catalogTitle;
};

// Parses the program's arguments. The first argument is the image file up to its first
// comma; the text after that comma, up to the next comma, is the catalog title. A first
// argument that starts with a comma gives only a catalog title. When the first argument has
// no comma, a second argument (up to its first comma, a leading comma skipped) is the title,
// so "kavelund cat.gif Holidays" works as the blank-separated form does. A blank inside one
// argument (a quoted path) stays part of the file name.
CommandLineArgs ParseCommandLine(const std::vector<std::string>& args);

// The three fields of a catalog entry: title up to the first comma; path, the next token
// delimited by blanks or commas; patterns, the next token up to a comma. Missing fields are
// empty.
struct CatalogEntryFields {
  std::string title;
  std::string path;
  std::string patterns;
};
CatalogEntryFields SplitCatalogEntry(const std::string& entry);

// The catalog number a "Default Catalog" value names: its eighth character as a digit
// ("Catalog1" gives 1, "Catalog12" gives 1). A value without a digit 1-9 there gives 1.
int DefaultCatalogNumber(const std::string& keyName);

// Whether a stored "Display Warnings" value turns the option on: it begins with Y or y
// ("Yes", "yes", "Y"). Start-up and the Options dialog both read it this way.
bool DisplayWarningsValueOn(const std::string& value);

// path with its extension (the text after the last '.' of the last path component)
// replaced by ext, or ext appended when it has none. ext includes the dot.
std::string ReplaceExtension(const std::string& path, const std::string& ext);

// The directory part of a path: the text before its last '/'; "/" for a file in the root;
// "" when the path has no directory part.
std::string DirectoryPart(const std::string& path);

// Everything start-up decides from the settings.
struct StartupSettings {
  std::string extensionList;
  int catalogCount = 1;
  int currentCatalogNumber = 1;
  std::string currentCatalogTitle;
  std::string catalogPath;
  std::string indexPath;
  int catalogNotFound = 1;        // a title was given and no catalog has it
  std::string catalogDirectory;   // make current first (the default catalog's folder), or ""
  int displayWarnings = 1;
  std::string defaultDirectory;   // make current last, or ""
};

// Reads the start-up keys from the settings store, writing the defaults described above.
// commandLineTitle is the catalog title from the command line ("" for none);
// startupDirectory is the directory current when the program started, where a default
// catalog "Kavelund.cat" is registered when there is none.
StartupSettings ReadStartupSettings(const std::string& commandLineTitle,
                                    const std::string& startupDirectory);
