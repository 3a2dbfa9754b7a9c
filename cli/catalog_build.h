// kavelund-cli catalog [SELECT] build DIR [--pattern LIST]: Build Catalog with Auto Update,
// without a window.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

// Builds the files of DIR matching the pattern list (default: the catalog's own patterns)
// into the current catalog: one line per file ("updated", "catalogued" or "failed" and what
// was said), then a summary. Returns 1 when any file failed, else 0.
int RunCatalogBuild(const std::vector<std::string>& args, std::size_t at);
