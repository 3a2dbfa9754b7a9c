/*
 * Runs the catalog build without a window. It lists the files of a directory that match a pattern
 * list, then hands them to BuildCatalogFiles with three callbacks: Load loads each image's pixels,
 * Catalogue catalogues it, and Report prints one tab-separated line per file. Warnings are
 * switched off and StatusContinue is set before the build starts. The summary line and the exit
 * status come from the counts the build returns.
 */
#include "cli/catalog_build.h"

#include <cstdio>

#include "catalog/auto_catalog.h"
#include "catalog/build_catalog.h"
#include "catalog/catalog_registry.h"
#include "formats/load_pipeline.h"
#include "shell/file_lists.h"
#include "shell/image_state.h"
#include "shell/messages.h"

namespace {
int Load(void*) {
  // Maps the load result to the callback's convention: 1 when loaded, -1 when cancelled, and 0 for
  // any other outcome.
  switch (LoadImagePixels(0)) {
    case LoadResult::Ok: return 1;
    case LoadResult::Cancelled: return -1;
    default: return 0;
  }
}

int Catalogue(void*) { return CatalogCurrentImageAutomatically(kAutoThumbnailFrame); }

const char* ResultWord(BuildFileResult result) {
  switch (result) {
    case BuildFileResult::Updated: return "updated";
    case BuildFileResult::Catalogued: return "catalogued";
    case BuildFileResult::Failed: return "failed";
    case BuildFileResult::Stopped: return "stopped";
    case BuildFileResult::Cancelled: return "cancelled";
  }
  return "?";
}

// Prints the result word, the name and, only when it is non-empty, the message. Flushing after
// each line means output piped to another program arrives file by file rather than all at the end.
bool Report(void*, const std::string& name, BuildFileResult result, const std::string& message) {
  if (message.empty()) std::printf("%s\t%s\n", ResultWord(result), name.c_str());
  else std::printf("%s\t%s\t%s\n", ResultWord(result), name.c_str(), message.c_str());
  std::fflush(stdout);
  return true;
}
}  // namespace

int RunCatalogBuild(const CliArgs& args) {
  const std::string& directory = args.operands[0];
  std::string patterns = args.Get("--pattern", ExtensionList);
  // An explicit empty --pattern ends up as "*.*", just as an empty ExtensionList default does.
  if (patterns.empty()) patterns = "*.*";
  BuildListing listing = ListBuildFiles(PathInDirectory(directory, patterns));
  DisplayWarnings = 0;
  StatusContinue = 1;
  BuildSteps steps;
  steps.load = Load;
  steps.catalogue = Catalogue;
  steps.done = Report;
  BuildSummary s = BuildCatalogFiles(listing.directory, listing.files, false, steps);
  // The file count is the listing's size, so it can exceed the three counts shown when files end
  // stopped or cancelled.
  std::printf("%d files: %d catalogued, %d updated, %d failed\n", int(listing.files.size()),
              s.catalogued, s.updated, s.failed);
  // Only failed files decide the exit status; stopped or cancelled files leave it 0.
  return s.failed > 0 ? 1 : 0;
}
