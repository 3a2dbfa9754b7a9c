// How the current catalog follows a file that is moved, copied or deleted.
//
// A record keeps two locations of its file, each a directory and a volume label: a file on a
// removable volume is recorded in the backup location, on any other volume in the primary
// one. Directories are stored as the volume dictates (catalog/volumes.h: relative to the
// root of a removable volume, absolute elsewhere).
//
//   moved:   the location it left is forgotten and the new one recorded;
//   copied:  the new place is recorded as the backup (removable) or, when the record has no
//            primary location yet, as the primary;
//   under a new name: the new name gets a record of its own (title, keywords, description
//            and thumbnail of the old one) that holds only the new place, unless that name is
//            catalogued already, in which case that record gets the new place;
//   deleted: the location it was in is forgotten.
// A record left with no location is uncatalogued.
#pragma once
#include <cstdint>
#include <string>

// A place a file is at, as a record stores it.
struct FileLocation {
  std::string directory;  // absolute and normalised
  std::string stored;     // the directory as a record stores it
  bool removable = false;
  std::string label;      // the volume's label, "" when it has none
};
// The location of a directory: its volume's type and label, and how a record stores it.
FileLocation LocationOf(const std::string& directory);

// A record's path counts as empty when it is empty or begins with a space.
bool IsEmptyLocationPath(const std::string& path);
// True when the record (at least its 374-byte fixed part) has a primary or backup path.
bool RecordHasLocation(const std::uint8_t* record);

// Forgets a location of the record: the backup and/or the primary location whose path is
// where's stored directory is emptied (path and volume). True when one was.
bool ForgetLocation(std::uint8_t* record, const FileLocation& where);
// Records where in the record: removable -> backup path and volume; otherwise, for a move,
// the primary location; for a copy the primary location only when the record has none. False
// (the record unchanged, the reason reported) when the directory does not fit the field.
bool RecordLocation(std::uint8_t* record, const FileLocation& where, bool move);

enum class CatalogFollow {
  NotCatalogued,  // the file has no record: nothing to do
  Done,           // the records were (or, when checking, can be) updated
  DoesNotFit,     // a name or directory does not fit its field (reported); nothing written
  Failed,         // the catalog could not be read or written (reported)
};

// One move or copy as the catalog sees it.
struct MoveCopyRecords {
  std::string sourceName, targetName;  // file names without directory
  FileLocation source, target;
  bool move = false;
};

// Updates the records of the current catalog after the file went from source to target.
// With apply false nothing is written: it only finds out whether the records can take the
// new name and location, reporting what does not fit, so a move can be refused before the
// file is touched. Closes the catalog files.
CatalogFollow FollowMoveCopy(const MoveCopyRecords& change, bool apply);

// Updates the record of a file that was deleted from directory where.
CatalogFollow FollowDelete(const std::string& name, const FileLocation& where);
