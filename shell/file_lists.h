// What the file dialog lists and shows, without the dialog: splitting a pattern list,
// listing a directory's subdirectories and matching files, turning a list item back into a
// name, resolving the name typed or chosen, and the free-space line.
#pragma once
#include <string>
#include <vector>

// Splits "dir/*.BMP; *.DIB" into the directory (everything before the last "/" ahead of the
// first ";"; "/" for a pattern in the root, "." when there is none) and the pattern part.
void SplitPatternList(const std::string& list, std::string& directory, std::string& patterns);

// The directory list: "[..]" (except at the root) and "[NAME]" for each subdirectory, sorted
// by name. Empty when the directory cannot be read.
std::vector<std::string> DirectoryListItems(const std::string& directory);
// Names of the regular files of the directory matching any pattern of the list (blank- or
// ";"-separated shell patterns, compared without regard to case), each listed once, sorted.
std::vector<std::string> MatchingFileNames(const std::string& directory, const std::string& patterns);

// The name a list item stands for: "[NAME]" gives "NAME" (a directory), anything else itself.
std::string ListItemName(const std::string& item);

// The extension a new plain name gets ("*" + this is the dialog's new pattern): the save
// format's extension of the flags, ".BMP" when they hold none; in lower case for a name typed
// without capitals.
std::string NewNameExtension(const std::string& name, unsigned saveFlags);

// The full path of a name taken relative to the current directory (absolute names as they are).
std::string PathInDirectory(const std::string& directory, const std::string& name);

// "Drive ROOT has N bytes free" for the volume holding the directory (ROOT its mount point);
// "" when the free space cannot be had.
std::string FreeSpaceLine(const std::string& directory);
