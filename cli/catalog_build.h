// kavelund-cli catalog [SELECT] build DIR [--pattern LIST]: Build Catalog with Auto Update,
// without a window. Its options are in the catalog command's table (catalog_command.cpp).
#pragma once
#include "cli/cli_options.h"

// Builds the files of DIR matching the pattern list (default: the catalog's own patterns)
// into the current catalog: one line per file ("updated", "catalogued" or "failed" and what
// was said), then a summary. Returns 1 when any file failed, else 0.
int RunCatalogBuild(const CliArgs& args);
