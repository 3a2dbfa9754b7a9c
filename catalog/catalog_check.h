// Consistency check of a catalog's files as they are on disk (before a load repairs them):
// for the command line's "catalog check" and for tests.
#pragma once
#include <string>
#include <vector>

// Problems found, one line each, "" list when the catalog is sound:
//   the index length is not a multiple of 32 bytes, or holds more than 2047 entries;
//   entries out of order, a name listed twice (keys in lower case are not reported: the
//   load upper-cases them, and a rebuild writes names as they are stored);
//   stale entries: the slot does not start with the entry's name (or lies past the end of
//   the data file); records whose stored length differs from the entry's used length, whose
//   description is longer than 1199 characters or that run past the data file's end;
//   used lengths larger than their slot; slots that overlap.
// A rebuild interrupted between its renames (rebuild_index.h) is not damage: the files
// checked are then the pair the next open puts in place, and state says
// "interrupted rebuild, finished at next open" (otherwise it is left empty).
// false when a file cannot be read (problems then holds the reason).
bool CheckCatalogFiles(const std::string& dataPath, const std::string& indexPath,
                       std::vector<std::string>& problems, std::string* state = nullptr);

// The state line of a catalog whose rebuild was interrupted between its renames.
inline constexpr const char* kInterruptedRebuildState = "interrupted rebuild, finished at next open";
