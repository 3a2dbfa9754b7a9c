// The current catalog's files and its in-memory index; the record operations every other
// catalog feature uses (open and load, search, read, write, uncatalog, close).
//
// One catalog is current at a time. Its data file and index file are opened at the start of
// an operation (OpenCatalogFiles) and closed at its end (CloseCatalogFiles), so no file stays
// open while the user works and removable media may change between operations; the loaded
// index stays in memory until the catalog changes.
//
// Safety rules. A failure or crash at any moment leaves a catalog that loads with every
// record it held before the operation (or after it), and processes sharing the catalog
// never undo each other's changes. The lines that keep a rule cite it ("rule 3").
//   1. A record's bytes are written to the data file and flushed before any index that
//      refers to them is written.
//   2. The index file is only ever replaced whole: a new file, flushed, renamed over the old
//      one (catalog_io.h).
//   3. A record is never overwritten in the only place it is stored: a rewrite in place
//      first puts a copy at the end of the data file and points the index file there.
//   4. A slot a record moves out of is marked free only once the index file no longer
//      refers to it as the record's.
//   5. An operation that fails leaves the loaded index as the index file holds it.
//   6. Every read-modify-write holds the catalog lock (catalog_lock.h) from reading the
//      index to its last rename, and works from an index that matches the files on disk:
//      the index is reloaded when the size, times or inode of either file changed since it
//      was loaded. Repairs made by a load are written back only under the lock.
//   7. An index is never loaded from, nor written over, a mismatched pair of files: an
//      interrupted rebuild is finished first, and the catalog does not open while it
//      cannot be.
//
// Recovery when a catalog is loaded under the lock: an interrupted rebuild is finished
// (rule 7); our own leftovers in the catalog's folder are removed (a killed rebuild's work
// files, a killed index write's temporary index); a stale entry whose slot was already
// marked free (an uncatalog killed before its index write) becomes a free entry keeping its
// slot instead of a free entry owning no space.
#pragma once
#include <cstdint>
#include <string>

#include "catalog/catalog_record.h"
#include "platform/core/file_io.h"
#include "platform/core/handles.h"

// Full paths of the current catalog's files (the index path is the data path with ".CIX").
extern std::string CatalogPath;
extern std::string IndexPath;

// The loaded index: a 12-byte header of six 16-bit words, then EntryCount entries of 32
// bytes in the on-disk layout. 0 when no index is loaded.
extern MemHandle IndexBlock;
constexpr int kIndexSearchActive = 1;   // 1 after a search, 0 after Show All and every load
constexpr int kIndexActiveCount = 2;    // non-blank entries
constexpr int kIndexEntryCount = 3;     // all entries
constexpr int kIndexSelectedCount = 4;  // entries selected by the last search
constexpr int kIndexFirstSlide = 5;     // entry shown in the first slide
std::uint16_t IndexWord(int word);      // 0 when no index is loaded
void SetIndexWord(int word, std::uint16_t value);
// Entry at position pos (0 <= pos < EntryCount); an all-zero entry outside that range.
IndexEntry GetIndexEntry(int pos);
void SetIndexEntry(int pos, const IndexEntry& entry);  // ignored outside the range

// The entry of the record last read, written or uncatalogued. After ReadCatalogRecord its
// usedLength is nonzero exactly when the file is catalogued.
extern IndexEntry CurrentEntry;

// The data file while an operation has it open (kNoFile otherwise).
FileHandle CatalogDataFile();

// Opens (creating when missing) both files and loads the index when none is loaded or the
// files changed on disk since it was (a search's marks are kept by name). The load
// upper-cases keys, sorts them, turns entries whose slot no longer starts with their name
// into free entries owning no space (or their slot, when it is marked free), and writes the
// repaired index back. 1 on success, 0 on failure ("Cannot create catalog file: %s" when the
// data file can be neither opened nor created; "%s is not a catalog file" when the data
// file holds something else; "Catalog is in use by another program" when the user gave up
// waiting for the lock; "Cannot finish the interrupted rebuild of %s").
int OpenCatalogFiles();

// Closes both files. release != 0 also forgets them and frees the index (the next open
// reloads it); record != 0 is freed too.
void CloseCatalogFiles(MemHandle record, int release);

// Position of the entry whose key equals name (case-insensitive), or -(p + 1) where p is the
// position the name would be inserted at; -1 when no index is loaded or it is empty.
int FindIndexEntry(const std::string& name);

// Inserts a copy of entry at pos (0 <= pos <= EntryCount). 0 when the index cannot grow
// ("Out of Memory") or is full (2047 entries, "The catalog is full (at most 2047 entries)").
int InsertIndexEntry(int pos, const IndexEntry& entry);

// The free entry with the smallest slot size that holds needed bytes (the first of equals),
// or -1.
int FindFreeSlot(std::uint32_t needed);

// Reads the record of name into a new 1574-byte record block (the caller frees it), loading
// the index first when needed, and sets CurrentEntry. A name that is not catalogued gives a
// zeroed block, CurrentEntry all zero with the upper-cased name as key, and name upper-cased
// in place. 0 on failure ("Error reading Catalog" when the record is short or does not carry
// the name). Leaves the files open, the data file just past the description.
MemHandle ReadCatalogRecord(std::string& name);

// The record's thumbnail read from the current position of file into a new block of the
// record's thumbnail length; 0 when it has none, memory is short or the read is short.
MemHandle ReadThumbnail(MemHandle record, FileHandle file);

// Writes the record block (fixed fields filled by the caller) with its description and
// thumbnail (0 for none). description: the text to store (at most 1199 characters), or
// nullptr to keep the description the record holds. The record's file name must not be
// empty. New records take the best-fitting free slot or go to the end of the data file; a
// record that outgrew its slot moves the same way and frees the old slot; others are
// rewritten in place (the choice: PlanRecordWrite, record_write_plan.h). The slot is chosen
// under the catalog lock from the index as it is on disk then. Closes the files. 1 on
// success, 0 on failure (the catalog on disk and the loaded index are then as before).
int WriteCatalogRecord(const char* description, MemHandle thumbnail, MemHandle record);

// Frees the record of CurrentEntry: its entry becomes a free entry at position 0 and its slot
// is marked free in the data file. The freed entry's former position, or a negative value
// ("Internal err, %s not found") when the name is not in the index (as it is on disk: the
// lock is taken and a changed index reloaded first). Leaves the files open.
int UncatalogCurrent();

// Stores text in a record field, or reports that it does not fit, naming the field and its
// limit ("File name ... is too long for the catalog: at most 12 characters"). Never cuts.
bool StoreRecordText(std::uint8_t* record, RecordField field, const std::string& text);

// 1 when a file named name exists in directory (directory + '/' + name), else 0.
// (The file name of a path: FileNamePart in shell/path_names.h.)
int FileExistsIn(const std::string& directory, const std::string& name);

// Makes a catalog current by its data file path: sets CatalogPath and IndexPath (".CIX") and
// discards the loaded index.
void SetCatalogPaths(const std::string& dataPath);

// Finishes or discards a rebuild that a crash interrupted between its two renames (see
// rebuild_index.h). Called by OpenCatalogFiles before it opens anything. False when a
// committed rebuild could not be finished (its pending index is still there).
bool CompleteInterruptedRebuild(const std::string& dataPath, const std::string& indexPath);
// Names of the finished work files a rebuild renames into place.
std::string PendingDataPath(const std::string& dataPath);
std::string PendingIndexPath(const std::string& indexPath);
