// The catalog's file writes, and the safe replacement of whole catalog files.
//
// Every write, flush and rename that changes a catalog goes through these calls. They count
// as "steps", and a test can make a chosen step fail (SetCatalogFault), so tests can cut an
// operation short at every point and check that the catalog on disk is still whole: a failed
// write stores only the first half of its bytes (as a disk that fills up would), a failed
// flush or rename does nothing. Without a fault set they are plain POSIX calls.
//
// Whole-file replacement (the index after every change, both files after a rebuild) writes a
// complete new file next to the old one, flushes it to disk and renames it over the old one:
// a crash leaves the old file or the new one, never a mixture.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/core/file_io.h"

// Writes count bytes at the current position. Count written, or -1 (after a partial write
// when a fault hits).
long long CatalogWrite(FileHandle file, const void* buffer, std::size_t count);
// Writes count bytes at offset. True when all were written.
bool CatalogWriteAt(FileHandle file, std::uint64_t offset, const void* buffer, std::size_t count);
// Flushes the file's data to the disk.
bool CatalogSync(FileHandle file);
bool CatalogRename(const std::string& from, const std::string& to);

// Replaces the file at path by bytes: temporary file in the same folder, flush, rename, flush
// of the folder. The file keeps its permission bits. False (old file untouched, temporary
// file removed) on failure.
bool ReplaceFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes);

// Flushes the folder that holds path, so a rename in it is on disk.
void SyncFolderOf(const std::string& path);

// Test hook: the nth step from now fails (1 = the next one); 0 turns faults off. Steps are
// counted whether or not a fault is set.
void SetCatalogFault(long nth);
long CatalogStepCount();  // steps made since the last SetCatalogFault call

// Test hook: false makes flushes to disk no-ops (they still count as steps). Tests that only
// stop the process, never the machine, need no flushes and run much faster without them.
void SetCatalogDurable(bool durable);

// A batch of record writes (a Build Catalog run): while one is open, flushes to the disk are
// put off; EndCatalogBatch flushes the data file, the index file and their folder once. A
// machine that stops in the middle of a batch may lose records the batch wrote (the next
// load frees index entries whose slot does not start with their record), never records
// written before the batch began. Batches nest; only the outermost End flushes.
void BeginCatalogBatch();
void EndCatalogBatch(const std::string& dataPath, const std::string& indexPath);
