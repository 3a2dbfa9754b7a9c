// Rebuild Index: compacts the current catalog.
//
// Every live record is copied, in index order, into a new data file, each in a slot of
// exactly its size, and a new index without free entries is written beside it; free space,
// stale entries (whose slot no longer starts with their name), duplicates and unreadable
// records are dropped. The work files ("SHC..." for data, "SHI..." for the index) are made in
// the catalog's own folder, so that the finished files can be renamed into place: they are
// flushed, renamed to "<data>.new" and "<index>.new", then over the catalog files. A crash
// between those renames is finished by the next OpenCatalogFiles (catalog_files.h), so the
// catalog on disk is always either the old one or the rebuilt one.
#pragma once
#include "platform/core/handles.h"

// Asks "Rebuild Catalog Index" first (OK/Cancel); then rebuilds. 1 when the catalog was
// rebuilt, 0 when the user cancelled or it failed (with its message; the catalog unchanged).
int RebuildIndex(WindowHandle owner);

// The rebuild without the question (the command line and tests).
int RebuildCatalogFiles();
