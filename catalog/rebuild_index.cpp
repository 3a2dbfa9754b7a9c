#include "catalog/rebuild_index.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "catalog/catalog_files.h"
#include "catalog/catalog_io.h"
#include "catalog/catalog_lock.h"
#include "catalog/catalog_registry.h"
#include "catalog/volumes.h"
#include "platform/core/byte_order.h"
#include "platform/core/drawing_hooks.h"
#include "platform/core/drives.h"
#include "platform/core/file_lock.h"
#include "platform/core/memory.h"
#include "shell/help_topics.h"
#include "shell/messages.h"
#include "shell/startup_settings.h"

namespace {

// A work file: removed when the rebuild does not get as far as renaming it. It is locked
// while the rebuild works on it, so that the leftover removal of another catalog in the same
// folder (catalog_files.h) tells it from the work file of a killed rebuild.
struct WorkFile {
  FileHandle fd = kNoFile;
  std::string path;
  FileLock inUse;
  bool keep = false;
  ~WorkFile() {
    FileClose(fd);
    if (!keep && !path.empty()) FileDelete(path);
  }
};

}  // namespace

int RebuildCatalogFiles() {
  ScopedWaitCursor wait;
  // Rule 6 of catalog_files.h: from reading the old index to the last rename. The lock is
  // on the old data file; waiters find the new one in place when it is released.
  CatalogLock lock(CatalogPath);
  if (lock.busy()) return 0;
  if (!OpenCatalogFiles()) {
    WarningBeep();
    ReportError("Cannot Open Catalog");
    return 0;
  }
  const std::string dataPath = CatalogPath, indexPath = IndexPath;
  std::string folder = DirectoryPart(dataPath);
  if (folder.empty()) folder = ".";

  std::vector<std::uint8_t> oldIndex;
  const long long dataLength = FileLength(CatalogDataFile());
  if (!ReadWholeFile(indexPath, oldIndex) || dataLength < 0) {
    CloseCatalogFiles(0, 0);
    WarningBeep();
    ReportError("Cannot Open Catalog");
    return 0;
  }
  if (FreeSpaceAfter(folder, oldIndex.size() + static_cast<std::uint64_t>(dataLength)) <= 0) {
    ReportError("Insufficient Disk Work Space");
    CloseCatalogFiles(0, 0);
    return 0;
  }

  WorkFile shc, shi;
  shc.fd = MakeTempFileIn(folder, "SHC", shc.path);
  if (shc.fd >= 0) shc.inUse.Take(shc.path, 0, false);
  if (shc.fd < 0) {
    ReportError("Cannot open work file A:%s", (folder + "/SHC").c_str());
    CloseCatalogFiles(0, 1);
    return 0;
  }
  shi.fd = MakeTempFileIn(folder, "SHI", shi.path);
  if (shi.fd >= 0) shi.inUse.Take(shi.path, 0, false);
  if (shi.fd < 0) {
    ReportError("Cannot open work file B:%s", (folder + "/SHI").c_str());
    CloseCatalogFiles(0, 1);
    return 0;
  }
  // The rebuilt files keep the permissions of the files they replace.
  struct stat st;
  if (::stat(dataPath.c_str(), &st) == 0) ::fchmod(shc.fd, st.st_mode & 07777);
  if (::stat(indexPath.c_str(), &st) == 0) ::fchmod(shi.fd, st.st_mode & 07777);

  ScopedMem record(MemAlloc(kRecordBlockSize));
  if (!record.get()) {
    ReportError("Out of Memory");
    CloseCatalogFiles(0, 0);
    return 0;
  }
  std::uint8_t* rec = MemLock(record.get()).data();
  const FileHandle data = CatalogDataFile();
  std::uint32_t newOffset = 0;
  std::string lastKey;
  for (std::size_t at = 0; at + kIndexEntrySize <= oldIndex.size(); at += kIndexEntrySize) {
    UnpackIndexEntry(oldIndex.data() + at, CurrentEntry);
    if (CurrentEntry.offset == kNoSlot || IsBlankKey(CurrentEntry.key)) continue;
    std::fill(rec, rec + kRecordBlockSize, 0);
    if (FileSeek(data, CurrentEntry.offset, 0) < 0 ||
        FileRead(data, rec, kRecordFixedSize) != static_cast<long long>(kRecordFixedSize))
      continue;
    // Only a record that starts with its entry's name, and each name once.
    if (rec[0] == ' ' || CompareNoCase(reinterpret_cast<const char*>(rec), CurrentEntry.key, 13) != 0) continue;
    if (!lastKey.empty() && CompareNoCase(lastKey.c_str(), CurrentEntry.key) == 0) continue;
    std::uint16_t desc = GetU16LE(rec + kRecDescLength);
    if (desc > kMaxDescription || FileRead(data, rec + kRecordFixedSize, desc) != desc) continue;
    ScopedMem thumb(ReadThumbnail(record.get(), data));
    std::uint16_t thumbLength = GetU16LE(rec + kRecThumbLength);
    if (thumbLength && !thumb.get()) continue;

    const std::size_t fixed = kRecordFixedSize + desc;
    long long used = CatalogWrite(shc.fd, rec, fixed);
    if (used == static_cast<long long>(fixed) && thumbLength) {
      long long t = CatalogWrite(shc.fd, MemLock(thumb.get()).data(), thumbLength);
      used = t < 0 ? -1 : used + t;
    }
    if (used != static_cast<long long>(fixed + thumbLength)) {
      ReportError("Error writing Catalog");
      CloseCatalogFiles(0, 0);
      return 0;
    }
    IndexEntry e = CurrentEntry;
    std::copy(rec, rec + 13, reinterpret_cast<std::uint8_t*>(e.key));
    e.key[12] = 0;
    e.offset = newOffset;
    e.slotSize = e.usedLength = static_cast<std::uint32_t>(used);
    std::uint8_t packed[kIndexEntrySize];
    PackIndexEntry(e, packed);
    if (CatalogWrite(shi.fd, packed, sizeof packed) != static_cast<long long>(sizeof packed)) {
      ReportError("Error writing Catalog");
      CloseCatalogFiles(0, 0);
      return 0;
    }
    newOffset += static_cast<std::uint32_t>(used);
    lastKey = CurrentEntry.key;
  }
  CloseCatalogFiles(0, 0);

  // Both work files complete on disk, then into place: "<data>.new", "<index>.new", then the
  // catalog's own names. Once "<index>.new" exists the rebuild is committed.
  if (!CatalogSync(shc.fd) || !CatalogSync(shi.fd)) {
    ReportError("Insufficient disk space");
    return 0;
  }
  FileClose(shc.fd);
  FileClose(shi.fd);
  shc.fd = shi.fd = kNoFile;
  const std::string pendingData = PendingDataPath(dataPath), pendingIndex = PendingIndexPath(indexPath);
  if (!CatalogRename(shc.path, pendingData)) {
    ReportError("Cannot open Catalog output");
    return 0;
  }
  shc.path = pendingData;
  if (!CatalogRename(shi.path, pendingIndex)) {
    ReportError("Cannot open Catalog Index output");
    return 0;
  }
  shc.keep = shi.keep = true;
  SyncFolderOf(dataPath);
  if (!CatalogRename(pendingData, dataPath)) {
    ReportError("Cannot open Catalog output");
    CloseCatalogFiles(0, 1);
    return 0;
  }
  if (!CatalogRename(pendingIndex, indexPath)) {
    ReportError("Cannot open Catalog Index output");
    CloseCatalogFiles(0, 1);
    return 0;
  }
  SyncFolderOf(dataPath);
  // The next operation loads the new index.
  CloseCatalogFiles(0, 1);
  return 1;
}

int RebuildIndex(WindowHandle owner) {
  if (ErrMsgHelp(owner, 5008, MB_SHOW_CANCEL | MB_ICON_STOP, HelpFilePath.c_str(), "Rebuild Catalog Index",
                 "Are you ready to rebuild the index\nfor catalog: '%s'?", CurrentCatalogTitle.c_str()) ==
      IDCANCEL_RESULT)
    return 0;
  return RebuildCatalogFiles();
}
