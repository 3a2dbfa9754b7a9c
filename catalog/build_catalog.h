// Build Catalog without the dialog: the files of one directory brought into the current
// catalog. A file already catalogued gets its location (directory and volume label) brought
// up to date in its record; title, keywords, description and thumbnail stay. A new file is
// loaded and catalogued by the caller's step: the Catalog Image dialog in the window program
// (by hand, or automatically), the automatic cataloguer in kavelund-cli.
//
// With stopOnError the messages of loading and cataloguing are shown as usual and the first
// file that fails stops the build (the files not yet built stay to be built). Without it no
// message is shown: a file that fails is skipped, and what was said about it is kept and, at
// the end, written to the TechInfoLog as "Build: NAME: message".
#pragma once
#include <string>
#include <vector>

enum class BuildFileResult {
  Updated,     // catalogued already: its location was brought up to date
  Catalogued,  // new: loaded and catalogued
  Failed,      // could not be loaded, read or written (see the message)
  Stopped,     // the cataloguing step asked to stop (Cancel in the Catalog Image dialog)
  Cancelled,   // Cancel in the progress box
};

// The steps that differ between the window and the command line.
struct BuildSteps {
  void* context = nullptr;
  // Loads CurrentFileName as the current image. 1 on success, 0 on failure, -1 when the
  // user cancelled the load.
  int (*load)(void* context) = nullptr;
  // Catalogues the loaded image (CurrentFileName). Nonzero to go on, 0 to stop the build.
  int (*catalogue)(void* context) = nullptr;
  // After each file: its name, what happened and, for a failure, what was said. Return false
  // to stop the build.
  bool (*done)(void* context, const std::string& name, BuildFileResult result,
               const std::string& message) = nullptr;
};

struct BuildSummary {
  int updated = 0;
  int catalogued = 0;
  int failed = 0;
  int built = 0;         // names handled before the build ended (all of them unless stopped)
  bool stopped = false;  // ended before the last name
};

// Builds names (plain file names in directory, an absolute directory) in order. Names of
// directories or drives (items beginning with "[") are passed over. The image is cleared
// after each new file.
BuildSummary BuildCatalogFiles(const std::string& directory, const std::vector<std::string>& names,
                               bool stopOnError, const BuildSteps& steps);

// The location update of a catalogued name found in directory: on a removable volume the
// backup path and volume become the directory (stored relative to the volume root) and its
// label, and the primary location is emptied when the file is no longer there; otherwise the
// primary path and volume become the directory and its label. 1 when the record was
// rewritten, 0 when name is not catalogued, -1 on failure (told).
int UpdateCatalogLocation(const std::string& directory, const std::string& name);

// The Build File Name text: 1 when it holds "*" or "?".
int HasWildcards(const std::string& text);

// The files a pattern list names, in the order the dialog lists them: the directory part
// made absolute (the current directory when there is none) and the sorted names matching
// any pattern.
struct BuildListing {
  std::string directory;
  std::string patterns;
  std::vector<std::string> files;
};
BuildListing ListBuildFiles(const std::string& text);
