#include "shell/catalog_locations.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "catalog/catalog_files.h"
#include "catalog/catalog_record.h"
#include "catalog/volumes.h"
#include "platform/core/byte_order.h"
#include "platform/core/drives.h"
#include "platform/core/file_io.h"
#include "platform/core/memory.h"
#include "shell/messages.h"

namespace {

std::string WithoutTrailingSlash(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

bool SameName(const std::string& a, const std::string& b) {
  return CompareNoCase(a.c_str(), b.c_str(), 256) == 0 && a.size() == b.size();
}

void ClearLocation(std::uint8_t* record, RecordField path, RecordField volume) {
  SetRecordText(record, path, "");
  SetRecordText(record, volume, "");
}

// A record read from the current catalog with its thumbnail (0 when it has none).
struct LoadedRecord {
  ScopedMem block;
  ScopedMem thumbnail;
  bool catalogued = false;
  std::uint8_t* bytes() { return MemLock(block.get()).data(); }
};

// Reads the record of name (the files are opened when needed and left open). False when the
// catalog cannot be read (reported by the catalog).
bool LoadRecord(const std::string& name, LoadedRecord& out) {
  std::string key = name;
  out.block.reset(ReadCatalogRecord(key));
  if (!out.block.get()) return false;
  out.catalogued = CurrentEntry.usedLength != 0;
  out.thumbnail.reset();
  if (out.catalogued && GetU16LE(out.bytes() + kRecThumbLength) != 0) {
    out.thumbnail.reset(ReadThumbnail(out.block.get(), CatalogDataFile()));
    if (!out.thumbnail.get()) {
      ReportError("Error reading Catalog");
      return false;
    }
  }
  return true;
}

// The fixed part and description of a record, for comparing and copying between blocks.
std::vector<std::uint8_t> RecordText(const std::uint8_t* record) {
  std::size_t desc = std::min<std::size_t>(GetU16LE(record + kRecDescLength), kMaxDescription);
  return std::vector<std::uint8_t>(record, record + kRecordFixedSize + desc);
}

// Writes the record of name as `text` (fixed part and description) with its own thumbnail,
// or uncatalogues it when text holds no location. Re-reads it first so that CurrentEntry and
// the block are the record's own. False on failure (reported).
bool StoreRecord(const std::string& name, const std::vector<std::uint8_t>& text) {
  LoadedRecord r;
  if (!LoadRecord(name, r)) return false;
  if (!r.catalogued) return true;  // gone meanwhile: nothing left to update
  if (!RecordHasLocation(text.data())) return UncatalogCurrent() >= 0;
  if (RecordText(r.bytes()) == text) return true;
  std::copy(text.begin(), text.end(), r.bytes());
  return WriteCatalogRecord(nullptr, r.thumbnail.get(), r.block.get()) == 1;
}

CatalogFollow Finish(CatalogFollow result) {
  CloseCatalogFiles(0, 0);
  return result;
}

}  // namespace

FileLocation LocationOf(const std::string& directory) {
  FileLocation where;
  where.directory = WithoutTrailingSlash(FileFullName(directory));
  where.removable = DriveTypeOf(where.directory) == DRIVE_REMOVABLE;
  where.stored = WithoutTrailingSlash(StoredDirectory(where.directory));
  where.label = DriveVolumeLabel(where.directory);
  return where;
}

bool IsEmptyLocationPath(const std::string& path) { return path.empty() || path[0] == ' '; }

bool RecordHasLocation(const std::uint8_t* record) {
  return !IsEmptyLocationPath(GetRecordText(record, kRecPrimaryPath)) ||
         !IsEmptyLocationPath(GetRecordText(record, kRecBackupPath));
}

bool ForgetLocation(std::uint8_t* record, const FileLocation& where) {
  bool forgot = false;
  if (WithoutTrailingSlash(GetRecordText(record, kRecBackupPath)) == where.stored) {
    ClearLocation(record, kRecBackupPath, kRecBackupVolume);
    forgot = true;
  }
  if (WithoutTrailingSlash(GetRecordText(record, kRecPrimaryPath)) == where.stored) {
    ClearLocation(record, kRecPrimaryPath, kRecPrimaryVolume);
    forgot = true;
  }
  return forgot;
}

bool RecordLocation(std::uint8_t* record, const FileLocation& where, bool move) {
  RecordField path = kRecPrimaryPath, volume = kRecPrimaryVolume;
  if (where.removable) {
    path = kRecBackupPath;
    volume = kRecBackupVolume;
  } else if (!move && !IsEmptyLocationPath(GetRecordText(record, kRecPrimaryPath))) {
    return true;  // a copy leaves the primary location it has
  }
  std::vector<std::uint8_t> before(record, record + kRecordFixedSize);
  if (StoreRecordText(record, path, where.stored) && StoreRecordText(record, volume, where.label)) return true;
  std::copy(before.begin(), before.end(), record);
  return false;
}

CatalogFollow FollowMoveCopy(const MoveCopyRecords& change, bool apply) {
  if (!OpenCatalogFiles()) return Finish(CatalogFollow::Failed);
  LoadedRecord source;
  if (!LoadRecord(change.sourceName, source)) return Finish(CatalogFollow::Failed);
  if (!source.catalogued) return Finish(CatalogFollow::NotCatalogued);

  // The records as they are to be: first all of them in memory, so that a name or directory
  // that does not fit stops the whole change before anything is written.
  std::vector<std::uint8_t> sourceText = RecordText(source.bytes());
  const bool newName = !SameName(change.targetName, change.sourceName);
  if (change.move) ForgetLocation(sourceText.data(), change.source);
  if (!newName && !RecordLocation(sourceText.data(), change.target, change.move))
    return Finish(CatalogFollow::DoesNotFit);

  std::vector<std::uint8_t> targetText;
  bool targetCatalogued = false;
  if (newName) {
    LoadedRecord target;
    if (!LoadRecord(change.targetName, target)) return Finish(CatalogFollow::Failed);
    targetCatalogued = target.catalogued;
    if (targetCatalogued) {
      targetText = RecordText(target.bytes());
    } else {
      // A record of its own: everything of the source's but the name and the locations.
      targetText = RecordText(source.bytes());
      if (!StoreRecordText(targetText.data(), kRecName, change.targetName)) return Finish(CatalogFollow::DoesNotFit);
      ClearLocation(targetText.data(), kRecPrimaryPath, kRecPrimaryVolume);
      ClearLocation(targetText.data(), kRecBackupPath, kRecBackupVolume);
    }
    if (!RecordLocation(targetText.data(), change.target, change.move)) return Finish(CatalogFollow::DoesNotFit);
  }
  if (!apply) return Finish(CatalogFollow::Done);

  // The new place is written first: a failure after it leaves the file findable under both
  // records, never under none.
  if (newName) {
    if (targetCatalogued) {
      if (!StoreRecord(change.targetName, targetText)) return Finish(CatalogFollow::Failed);
    } else {
      ScopedMem block(MemAlloc(kRecordBlockSize));
      if (!block.get()) {
        ReportError("Out of Memory");
        return Finish(CatalogFollow::Failed);
      }
      std::copy(targetText.begin(), targetText.end(), MemLock(block.get()).data());
      if (WriteCatalogRecord(nullptr, source.thumbnail.get(), block.get()) != 1) return Finish(CatalogFollow::Failed);
    }
  }
  if (!StoreRecord(change.sourceName, sourceText)) return Finish(CatalogFollow::Failed);
  return Finish(CatalogFollow::Done);
}

CatalogFollow FollowDelete(const std::string& name, const FileLocation& where) {
  if (!OpenCatalogFiles()) return Finish(CatalogFollow::Failed);
  LoadedRecord record;
  if (!LoadRecord(name, record)) return Finish(CatalogFollow::Failed);
  if (!record.catalogued) return Finish(CatalogFollow::NotCatalogued);
  std::vector<std::uint8_t> text = RecordText(record.bytes());
  if (!ForgetLocation(text.data(), where)) return Finish(CatalogFollow::Done);
  return Finish(StoreRecord(name, text) ? CatalogFollow::Done : CatalogFollow::Failed);
}
