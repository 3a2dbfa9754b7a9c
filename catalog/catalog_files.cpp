#include "catalog/catalog_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "catalog/catalog_io.h"
#include "catalog/catalog_lock.h"
#include "catalog/record_write_plan.h"
#include "platform/core/file_lock.h"
#include "platform/core/byte_order.h"
#include "platform/core/memory.h"
#include "shell/messages.h"
#include "shell/startup_settings.h"

std::string CatalogPath;
std::string IndexPath;
MemHandle IndexBlock = 0;
IndexEntry CurrentEntry;

namespace {

// The descriptors of the operation in progress, and whether each file has been opened by
// its full path before (then it is reopened by that path rather than looked up afresh).
FileHandle gData = kNoFile;
FileHandle gIndex = kNoFile;
bool gDataKnown = false;
bool gIndexKnown = false;
// The two files as they stood when the loaded index last matched them (rule 6).
FileIdentity gLoadedData, gLoadedIndex;

void NoteFilesAsLoaded() {
  gLoadedData = FileIdentityOf(CatalogPath);
  gLoadedIndex = FileIdentityOf(IndexPath);
}

// True when another process may have changed the catalog since the index was loaded.
bool ChangedSinceLoad() {
  return !(FileIdentityOf(CatalogPath) == gLoadedData && FileIdentityOf(IndexPath) == gLoadedIndex);
}

void FreeIndexBlock() {
  MemFree(IndexBlock);
  IndexBlock = 0;
}

int EntryCount() { return IndexWord(kIndexEntryCount); }

std::uint8_t* EntryBytes(int pos) {
  return MemLock(IndexBlock).data() + kIndexHeaderSize + static_cast<std::size_t>(pos) * kIndexEntrySize;
}

// Opens path for reading and writing; creates it when it does not exist (never truncates an
// existing file); falls back to reading only (writes then fail cleanly).
FileHandle OpenOrCreate(const std::string& path) {
  FileHandle f = FileOpenReadWrite(path);
  if (f != kNoFile) return f;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd >= 0) return fd;
  return FileOpenRead(path);
}

// The entries of the loaded index as they are written to the index file.
std::vector<std::uint8_t> IndexFileBytes() {
  std::vector<std::uint8_t> bytes;
  if (!IndexBlock) return bytes;
  std::size_t n = static_cast<std::size_t>(EntryCount()) * kIndexEntrySize;
  const std::uint8_t* p = MemLock(IndexBlock).data() + kIndexHeaderSize;
  bytes.assign(p, p + n);
  return bytes;
}

// Replaces the index file with the loaded index. The open index descriptor refers to the
// replaced file afterwards, so it is reopened by path.
bool WriteIndexFile() {
  std::vector<std::uint8_t> bytes = IndexFileBytes();
  if (!ReplaceFileAtomically(IndexPath, bytes)) return false;
  if (gIndex != kNoFile) {
    FileClose(gIndex);
    gIndex = OpenOrCreate(IndexPath);
  }
  return true;
}

// Reads up to count bytes at offset; the number read (0 on error).
std::size_t ReadAt(FileHandle f, std::uint64_t offset, void* buffer, std::size_t count) {
  if (offset > 0x7FFFFFFFFFFFull) return 0;
  ssize_t n;
  do {
    n = ::pread(f, buffer, count, static_cast<off_t>(offset));
  } while (n < 0 && errno == EINTR);
  return n < 0 ? 0 : static_cast<std::size_t>(n);
}

void CloseBoth() {
  FileClose(gData);
  FileClose(gIndex);
  gData = kNoFile;
  gIndex = kNoFile;
}

// A slot that starts with the free marker (twelve spaces and a NUL).
bool SlotIsBlank(const char* slotName) {
  char blank[13];
  SetBlankKey(blank);
  return std::memcmp(slotName, blank, sizeof blank) == 0;
}

// A stale entry whose slot was marked free (an uncatalog stopped between marking the slot
// and writing the index) keeps that slot as a free entry, unless the slot overlaps another
// entry's or lies past the data file's end; other stale entries own no space.
void ReclaimBlankSlots(std::vector<IndexEntry>& entries, const std::vector<bool>& reclaimed,
                       long long dataLength) {
  auto extent = [](const IndexEntry& e) { return e.slotSize ? e.slotSize : e.usedLength; };
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!reclaimed[i]) continue;
    IndexEntry& e = entries[i];
    const std::uint64_t start = e.offset, end = start + extent(e);
    bool sound = extent(e) > 0 && end <= static_cast<std::uint64_t>(dataLength);
    for (std::size_t j = 0; sound && j < entries.size(); ++j) {
      const IndexEntry& o = entries[j];
      if (j == i || o.offset == kNoSlot || (reclaimed[j] && j > i)) continue;
      const std::uint64_t oStart = o.offset, oEnd = oStart + std::max<std::uint32_t>(extent(o), 1);
      sound = oEnd <= start || oStart >= end;
    }
    if (sound) e.slotSize = extent(e);
    else e.offset = kNoSlot;
    e.usedLength = 0;
  }
}

// Loads the index file into a new IndexBlock (steps 3 to 5 of the open). mayRepair: the
// catalog lock is held, so what the load repaired may be written back.
int LoadIndex(bool mayRepair) {
  long long length = FileLength(gIndex);
  long long dataLength = FileLength(gData);
  if (length < 0 || dataLength < 0) return 0;

  // A data file that holds something else is not taken for a catalog: records would be
  // appended to it.
  std::uint8_t head[kRecordFixedSize] = {};
  std::size_t got = ReadAt(gData, 0, head, sizeof head);
  if (dataLength > 0 && !LooksLikeRecordStart(head, got)) {
    ReportError("%s is not a catalog file", CatalogPath.c_str());
    return 0;
  }

  std::size_t inFile = static_cast<std::size_t>(length) / kIndexEntrySize;
  std::size_t count = std::min(inFile, kMaxIndexEntries);
  std::vector<std::uint8_t> file(count * kIndexEntrySize);
  // An index that cannot be read is not loaded (loading it empty would write it back empty).
  if (!file.empty() && ReadAt(gIndex, 0, file.data(), file.size()) != file.size()) return 0;

  IndexBlock = MemAlloc(kIndexHeaderSize + (count + 1) * kIndexEntrySize);
  if (!IndexBlock) return 0;

  std::vector<IndexEntry> loaded(count);
  std::vector<bool> reclaimed(count, false);
  for (std::size_t i = 0; i < count; ++i) {
    IndexEntry& e = loaded[i];
    UnpackIndexEntry(file.data() + i * kIndexEntrySize, e);
    UpperCase(e.key, 12);
    e.excluded = 0;
    char slotName[15] = {};
    ReadAt(gData, e.offset, slotName, 14);
    // An empty key names no file: it is freed like a stale one.
    if (e.offset == kNoSlot || e.key[0] == '\0' || CompareNoCase(slotName, e.key, 14) != 0) {
      reclaimed[i] = e.offset != kNoSlot && !IsBlankKey(e.key) && SlotIsBlank(slotName);
      SetBlankKey(e.key);
      if (!reclaimed[i]) e.offset = kNoSlot;
    }
  }
  ReclaimBlankSlots(loaded, reclaimed, dataLength);

  int entries = 0, active = 0;
  for (const IndexEntry& e : loaded) {
    // After the entries already placed whose key is not greater (equal keys keep file order).
    int lo = 0, hi = entries;
    while (lo < hi) {
      int mid = (lo + hi) / 2;
      IndexEntry m;
      UnpackIndexEntry(EntryBytes(mid), m);
      if (CompareNoCase(m.key, e.key) > 0) hi = mid;
      else lo = mid + 1;
    }
    std::uint8_t* at = EntryBytes(lo);
    std::memmove(at + kIndexEntrySize, at, static_cast<std::size_t>(entries - lo) * kIndexEntrySize);
    PackIndexEntry(e, at);
    ++entries;
    if (!IsBlankKey(e.key)) ++active;
  }
  SetIndexWord(kIndexEntryCount, static_cast<std::uint16_t>(entries));
  SetIndexWord(kIndexActiveCount, static_cast<std::uint16_t>(active));
  SetIndexWord(kIndexSelectedCount, static_cast<std::uint16_t>(entries));
  SetIndexWord(kIndexSearchActive, 0);
  SetIndexWord(kIndexFirstSlide, 0);

  if (inFile > kMaxIndexEntries) {
    ReportError("%s holds more than %zu entries; only the first %zu are used", IndexPath.c_str(),
                kMaxIndexEntries, kMaxIndexEntries);
    return 1;  // the index file is left as it is
  }
  // Write back what the load repaired; an index that needed nothing is left alone. Only
  // under the lock: another process may be between writing the data file and the index,
  // and its half-done change would look stale here (rule 6).
  std::vector<std::uint8_t> repaired = IndexFileBytes();
  if (mayRepair && (repaired.size() != static_cast<std::size_t>(length) ||
                    !std::equal(repaired.begin(), repaired.end(), file.begin()))) {
    WriteIndexFile();
  }
  return 1;
}

// What a search marked, by name, to carry over a reload of the index.
struct SearchMarks {
  bool active = false;
  std::uint16_t firstSlide = 0;
  std::map<std::string, std::uint8_t> excluded;
};

SearchMarks SaveSearchMarks() {
  SearchMarks m;
  m.active = IndexWord(kIndexSearchActive) != 0;
  m.firstSlide = IndexWord(kIndexFirstSlide);
  if (!m.active) return m;
  for (int i = 0; i < EntryCount(); ++i) {
    IndexEntry e = GetIndexEntry(i);
    if (!IsBlankKey(e.key)) m.excluded[e.key] = e.excluded;
  }
  return m;
}

// After a reload: names the search saw keep their mark, names it never saw are left out of
// its selection.
void RestoreSearchMarks(const SearchMarks& m) {
  const int count = EntryCount();
  if (m.firstSlide < count) SetIndexWord(kIndexFirstSlide, m.firstSlide);
  if (!m.active) return;
  int selected = 0;
  for (int i = 0; i < count; ++i) {
    IndexEntry e = GetIndexEntry(i);
    if (IsBlankKey(e.key)) continue;
    auto it = m.excluded.find(e.key);
    e.excluded = it == m.excluded.end() ? 1 : it->second;
    if (!e.excluded) ++selected;
    SetIndexEntry(i, e);
  }
  SetIndexWord(kIndexSearchActive, 1);
  SetIndexWord(kIndexSelectedCount, static_cast<std::uint16_t>(selected));
}

// The loaded index as entries, and back.
std::vector<IndexEntry> LoadedEntries() {
  std::vector<IndexEntry> entries(static_cast<std::size_t>(EntryCount()));
  for (std::size_t i = 0; i < entries.size(); ++i) UnpackIndexEntry(EntryBytes(static_cast<int>(i)), entries[i]);
  return entries;
}

bool StoreEntries(const std::vector<IndexEntry>& entries) {
  std::size_t need = kIndexHeaderSize + (entries.size() + 1) * kIndexEntrySize;
  if (MemSize(IndexBlock) < need && !MemReAlloc(IndexBlock, need)) return false;
  for (std::size_t i = 0; i < entries.size(); ++i) PackIndexEntry(entries[i], EntryBytes(static_cast<int>(i)));
  SetIndexWord(kIndexEntryCount, static_cast<std::uint16_t>(entries.size()));
  return true;
}

// Leftovers of our own work that a killed process could not remove, found in the catalog's
// folder: a rebuild's work files ("SHC" or "SHI" and six characters; only those no running
// rebuild holds locked) and temporary index files ("<index>." and six characters, made only
// under the catalog lock, which the caller holds).
void RemoveLeftoverWorkFiles() {
  const std::string folder = DirectoryPart(IndexPath).empty() ? std::string(".") : DirectoryPart(IndexPath);
  const std::string indexName = IndexPath.substr(IndexPath.rfind('/') + 1);
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> doomed;
  while (const dirent* d = ::readdir(dir)) {
    const std::string name = d->d_name;
    const bool work = name.size() == 9 && (name.starts_with("SHC") || name.starts_with("SHI"));
    const bool tempIndex = name.size() == indexName.size() + 7 && name.starts_with(indexName + ".") &&
                           name.substr(indexName.size() + 1) != "new";
    if (!work && !tempIndex) continue;
    const std::string path = folder + "/" + name;
    if (!FileExists(path)) continue;  // regular files only
    if (work) {
      FileLock probe;
      if (probe.Take(path, 0, false) != LockOutcome::Locked) continue;  // a rebuild is using it
    }
    doomed.push_back(path);
  }
  ::closedir(dir);
  for (const std::string& path : doomed) FileDelete(path);
}

// Marks the slot at offset free in the data file: twelve spaces and a NUL.
bool BlankSlot(std::uint32_t offset) {
  char blank[13];
  SetBlankKey(blank);
  return CatalogWriteAt(gData, offset, blank, 13);
}

}  // namespace

std::uint16_t IndexWord(int word) {
  auto block = MemLock(IndexBlock);
  if (word < 0 || word > 5 || block.size() < kIndexHeaderSize) return 0;
  return GetU16LE(block.data() + 2 * word);
}

void SetIndexWord(int word, std::uint16_t value) {
  auto block = MemLock(IndexBlock);
  if (word < 0 || word > 5 || block.size() < kIndexHeaderSize) return;
  PutU16LE(block.data() + 2 * word, value);
}

IndexEntry GetIndexEntry(int pos) {
  IndexEntry e;
  if (pos >= 0 && pos < EntryCount()) UnpackIndexEntry(EntryBytes(pos), e);
  return e;
}

void SetIndexEntry(int pos, const IndexEntry& entry) {
  if (pos >= 0 && pos < EntryCount()) PackIndexEntry(entry, EntryBytes(pos));
}

FileHandle CatalogDataFile() { return gData; }

std::string PendingDataPath(const std::string& dataPath) { return dataPath + ".new"; }
std::string PendingIndexPath(const std::string& indexPath) { return indexPath + ".new"; }

bool CompleteInterruptedRebuild(const std::string& dataPath, const std::string& indexPath) {
  // A rebuild renames its finished data file to PendingDataPath, then its finished index to
  // PendingIndexPath, then the data file into place, then the index. A pending index means
  // both new files were complete: finish the renames. A pending data file alone means the
  // rebuild stopped before it was committed: the old files are whole, drop it.
  if (dataPath.empty() || indexPath.empty()) return true;
  std::string pendingIndex = PendingIndexPath(indexPath), pendingData = PendingDataPath(dataPath);
  if (FileExists(pendingIndex)) {
    if (FileExists(pendingData) && !CatalogRename(pendingData, dataPath)) return false;
    if (!CatalogRename(pendingIndex, indexPath)) return false;
    SyncFolderOf(indexPath);
  } else if (FileExists(pendingData)) {
    FileDelete(pendingData);
  }
  return true;
}

void SetCatalogPaths(const std::string& dataPath) {
  CloseCatalogFiles(0, 1);
  CatalogPath = dataPath;
  IndexPath = ReplaceExtension(dataPath, ".CIX");
}

namespace {

// Opens both files (reopening known ones by their full paths) and loads the index when none
// is loaded or the files changed since it was (a search's marks are carried over). locked:
// the caller holds the catalog lock, so an interrupted rebuild may be finished, leftovers
// removed and load repairs written back. mayLoad false: the files are only reopened for an
// index that still matches them; -1 (files closed) when they changed meanwhile, for the
// caller to load them under the lock. A load without the lock could read another process's
// change half done, and the view it gave would then count as matching the files.
int OpenFilesAndIndex(bool locked, bool mayLoad = true) {
  // Rule 7: the pair on disk may be an old index with a new data file until the rebuild's
  // renames are done; nothing is loaded from it, let alone written back.
  if (!CompleteInterruptedRebuild(CatalogPath, IndexPath)) {
    CloseBoth();
    ReportError("Cannot finish the interrupted rebuild of %s", CatalogPath.c_str());
    return 0;
  }

  // Data file: reopen by its full path, or open/create it afresh (the index is then reloaded).
  if (gDataKnown) {
    FileClose(gData);
    gData = FileOpenReadWrite(CatalogPath);
    if (gData == kNoFile) gData = FileOpenRead(CatalogPath);
    if (gData == kNoFile) gDataKnown = false;
  }
  if (!gDataKnown && !mayLoad) {
    CloseBoth();
    return -1;
  }
  if (!gDataKnown) {
    FreeIndexBlock();
    FileClose(gData);
    gData = OpenOrCreate(CatalogPath);
    if (gData == kNoFile) {
      ReportError("Cannot create catalog file: %s", CatalogPath.c_str());
      return 0;
    }
    CatalogPath = FileFullName(CatalogPath);
    gDataKnown = true;
  }

  // Index file.
  bool reopened = false;
  if (gIndexKnown) {
    FileClose(gIndex);
    gIndex = OpenOrCreate(IndexPath);
    reopened = gIndex != kNoFile;
    if (reopened && IndexBlock && !ChangedSinceLoad()) return 1;
  }
  if (!mayLoad) {
    CloseBoth();
    return -1;
  }
  if (!reopened) {
    FileClose(gIndex);
    gIndex = OpenOrCreate(IndexPath);
    if (gIndex == kNoFile) {
      gIndexKnown = false;
      return 0;
    }
    IndexPath = FileFullName(IndexPath);
    gIndexKnown = true;
  }
  const SearchMarks marks = SaveSearchMarks();
  FreeIndexBlock();
  if (locked) RemoveLeftoverWorkFiles();
  if (!LoadIndex(locked)) {
    FreeIndexBlock();
    CloseBoth();
    gDataKnown = gIndexKnown = false;
    return 0;
  }
  RestoreSearchMarks(marks);
  NoteFilesAsLoaded();
  return 1;
}

}  // namespace

int OpenCatalogFiles() {
  if (CatalogPath.empty() || FileFullName(CatalogPath) == FileFullName(IndexPath)) {
    // A data file named "*.CIX" would be its own index.
    ReportError("Cannot create catalog file: %s", CatalogPath.c_str());
    return 0;
  }
  // An index that still matches the files needs no lock to be used; anything else (a first
  // load, another program's change, an unfinished rebuild) is done under the lock (rule 6).
  if (IndexBlock && gDataKnown && gIndexKnown && !ChangedSinceLoad() && !FileExists(PendingIndexPath(IndexPath))) {
    const int opened = OpenFilesAndIndex(false, false);
    if (opened >= 0) return opened;
  }
  CatalogLock lock(CatalogPath);
  if (lock.busy()) {
    CloseBoth();
    return 0;
  }
  return OpenFilesAndIndex(lock.held());
}

void CloseCatalogFiles(MemHandle record, int release) {
  CloseBoth();
  if (release) {
    gDataKnown = gIndexKnown = false;
    FreeIndexBlock();
  }
  if (record) MemFree(record);
}

int FindIndexEntry(const std::string& name) {
  if (!IndexBlock) return -1;
  return SearchSortedKeys(name.c_str(), EntryCount(), [](int i) { return reinterpret_cast<const char*>(EntryBytes(i)); });
}

int InsertIndexEntry(int pos, const IndexEntry& entry) {
  int count = EntryCount();
  if (!IndexBlock || pos < 0 || pos > count) return 0;
  if (static_cast<std::size_t>(count) >= kMaxIndexEntries) {
    ReportError("The catalog is full (at most %zu entries)", kMaxIndexEntries);
    return 0;
  }
  std::size_t need = kIndexHeaderSize + static_cast<std::size_t>(count + 1) * kIndexEntrySize;
  if (MemSize(IndexBlock) < need && !MemReAlloc(IndexBlock, need)) {
    ReportError("Out of Memory");
    return 0;
  }
  std::uint8_t* at = EntryBytes(pos);
  std::memmove(at + kIndexEntrySize, at, static_cast<std::size_t>(count - pos) * kIndexEntrySize);
  PackIndexEntry(entry, at);
  SetIndexWord(kIndexEntryCount, static_cast<std::uint16_t>(count + 1));
  return 1;
}

int FindFreeSlot(std::uint32_t needed) { return FindFreeSlotIn(LoadedEntries(), needed); }

MemHandle ReadCatalogRecord(std::string& name) {
  ScopedMem block(MemAlloc(kRecordBlockSize));
  if (!block.get()) return 0;
  if (gIndex == kNoFile || gData == kNoFile || !IndexBlock) {
    if (!OpenCatalogFiles()) return 0;
  }
  int pos = FindIndexEntry(name);
  if (pos < 0) {
    CurrentEntry = IndexEntry{};
    std::memcpy(CurrentEntry.key, name.data(), std::min<std::size_t>(name.size(), 12));
    UpperCase(CurrentEntry.key, 12);
    UpperCase(name.data(), name.size());
    return block.release();
  }
  CurrentEntry = GetIndexEntry(pos);
  std::uint8_t* rec = MemLock(block.get()).data();
  bool ok = FileSeek(gData, CurrentEntry.offset, 0) >= 0 &&
            FileRead(gData, rec, kRecordFixedSize) == static_cast<long long>(kRecordFixedSize);
  ok = ok && CompareNoCase(reinterpret_cast<const char*>(rec), name.c_str(), 13) == 0;
  std::uint16_t desc = ok ? GetU16LE(rec + kRecDescLength) : 0;
  ok = ok && desc <= kMaxDescription;
  ok = ok && FileRead(gData, rec + kRecordFixedSize, desc) == static_cast<long long>(desc);
  if (!ok) {
    ReportError("Error reading Catalog");
    return 0;
  }
  rec[12] = 0;
  rec[kRecDescription + desc] = 0;
  return block.release();
}

MemHandle ReadThumbnail(MemHandle record, FileHandle file) {
  auto rec = MemLock(record);
  if (rec.size() < kRecordFixedSize) return 0;
  std::uint16_t length = GetU16LE(rec.data() + kRecThumbLength);
  if (length == 0) return 0;
  ScopedMem thumb(MemAlloc(length));
  if (!thumb.get()) return 0;
  if (FileRead(file, MemLock(thumb.get()).data(), length) != length) return 0;
  return thumb.release();
}

bool StoreRecordText(std::uint8_t* record, RecordField field, const std::string& text) {
  if (SetRecordText(record, field, text)) return true;
  const char* what = "Text";
  if (field.offset == kRecName.offset) what = "File name";
  else if (field.offset == kRecPrimaryPath.offset || field.offset == kRecBackupPath.offset) what = "Directory";
  else if (field.offset == kRecPrimaryVolume.offset || field.offset == kRecBackupVolume.offset) what = "Volume label";
  else if (field.offset == kRecTitle.offset) what = "Title";
  else if (field.offset == kRecKeywords.offset) what = "Keywords";
  ReportError("%s too long for the catalog: at most %u characters (%s)", what, field.width - 1u, text.c_str());
  return false;
}

namespace {

// The record's description and thumbnail lengths into its fixed part, after the checks
// that need no file: the record's total length, or 0 after the message.
std::uint32_t PrepareRecord(const char* description, MemHandle thumbnail, std::uint8_t* rec) {
  std::size_t desc;
  if (description) {
    desc = std::strlen(description);
    if (desc > kMaxDescription) {
      ReportError("A description may have at most %zu characters", kMaxDescription);
      return 0;
    }
    std::memmove(rec + kRecDescription, description, desc);  // may be the record's own text
  } else {
    desc = GetU16LE(rec + kRecDescLength);
    if (desc > kMaxDescription) desc = kMaxDescription;
  }
  rec[kRecDescription + desc] = 0;
  std::size_t thumb = MemSize(thumbnail);
  if (thumb > 0xFFFF) {
    ReportError("A thumbnail may have at most 65535 bytes");
    return 0;
  }
  PutU16LE(rec + kRecDescLength, static_cast<std::uint16_t>(desc));
  PutU16LE(rec + kRecThumbLength, static_cast<std::uint16_t>(thumb));
  rec[12] = 0;
  std::string name = GetRecordText(rec, kRecName);
  if (name.empty() || name[0] == ' ') {
    ReportError("A catalog record needs a file name");
    return 0;
  }
  return static_cast<std::uint32_t>(kRecordFixedSize + desc + thumb);
}

// Carries out a plan with the files open and the lock held; 1 when done. On failure the
// loaded index is what the index file holds.
int CommitRecordWrite(const RecordWritePlan& plan, const std::vector<std::uint8_t>& bytes, std::uint32_t dataEnd) {
  // The loaded index as it was, to put back when the operation fails (rule 5).
  const std::vector<std::uint8_t> saved(MemLock(IndexBlock).begin(), MemLock(IndexBlock).end());
  // Whatever part of the record reached the data file past its old end (a disk that filled
  // up during the write) is cut off again: no index file refers to it.
  auto fail = [&]() {
    if (MemSize(IndexBlock) != saved.size()) MemReAlloc(IndexBlock, saved.size());
    std::copy(saved.begin(), saved.end(), MemLock(IndexBlock).begin());
    if (FileLength(gData) > static_cast<long long>(dataEnd) && ::ftruncate(gData, static_cast<off_t>(dataEnd)) == 0)
      CatalogSync(gData);
    return 0;
  };
  std::vector<IndexEntry> entries = LoadedEntries();
  if (!ApplyIndexEdits(entries, plan.edits)) return fail();
  if (!StoreEntries(entries)) {
    ReportError("Out of Memory");
    return fail();
  }
  if (plan.newRecord)
    SetIndexWord(kIndexActiveCount, static_cast<std::uint16_t>(IndexWord(kIndexActiveCount) + 1));
  CurrentEntry = plan.entry;

  // For a rewrite in place: the entry naming a copy of the new record at the end of the
  // data file. Once the index file names it, a failure keeps the loaded index in step.
  IndexEntry shadow = plan.entry;
  shadow.offset = dataEnd;
  shadow.slotSize = plan.entry.usedLength;
  auto keepShadow = [&]() {
    SetIndexEntry(plan.pos, shadow);
    return 0;
  };
  if (plan.inPlace) {
    // Rule 3: the only copy of the record is about to be overwritten. First a second copy
    // at the end of the data file, flushed (rule 1), and an index that points there.
    SetIndexEntry(plan.pos, shadow);
    if (!CatalogWriteAt(gData, dataEnd, bytes.data(), bytes.size()) || !CatalogSync(gData) || !WriteIndexFile())
      return fail();
  }
  // Rule 1: the record is on disk before the index that names it.
  if (!CatalogWriteAt(gData, plan.target, bytes.data(), bytes.size()) || !CatalogSync(gData))
    return plan.inPlace ? keepShadow() : fail();
  SetIndexEntry(plan.pos, plan.entry);
  if (!WriteIndexFile()) return plan.inPlace ? keepShadow() : fail();  // rule 2
  // The copy at the end is no longer referred to.
  if (plan.inPlace && ::ftruncate(gData, static_cast<off_t>(dataEnd)) == 0) CatalogSync(gData);
  // Rule 4: only now that no index refers to the old slot as the record's is it marked free.
  if (plan.freeAfter != kNoSlot && BlankSlot(plan.freeAfter)) CatalogSync(gData);
  return 1;
}

}  // namespace

int WriteCatalogRecord(const char* description, MemHandle thumbnail, MemHandle record) {
  auto block = MemLock(record);
  const std::uint32_t needed = block.size() < kRecordBlockSize ? 0 : PrepareRecord(description, thumbnail, block.data());
  if (needed == 0) {
    CloseBoth();
    return 0;
  }
  std::uint8_t* rec = block.data();

  // Rule 6: the slot is chosen from the index as it is on disk now, under the lock.
  CatalogLock lock(CatalogPath);
  if (lock.busy() || !OpenFilesAndIndex(lock.held())) {
    CloseBoth();
    return 0;
  }
  // The bytes to write: the fixed part, the description and the thumbnail in one piece.
  std::vector<std::uint8_t> bytes(rec, rec + kRecordFixedSize + GetU16LE(rec + kRecDescLength));
  if (thumbnail) {
    auto t = MemLock(thumbnail);
    bytes.insert(bytes.end(), t.begin(), t.end());
  }
  const long long end = FileLength(gData);
  RecordWritePlan plan;
  if (end < 0) plan.problem = WritePlanProblem::DataFileFull;
  else if (end > static_cast<long long>(kNoSlot)) plan.problem = WritePlanProblem::DataFileFull;
  else plan = PlanRecordWrite(LoadedEntries(), GetRecordText(rec, kRecName), needed, static_cast<std::uint32_t>(end));
  int done = 0;
  if (plan.problem == WritePlanProblem::DataFileFull) {
    if (end >= 0) ReportError("The catalog data file is full");
  } else if (plan.problem == WritePlanProblem::IndexFull) {
    ReportError("The catalog is full (at most %zu entries)", kMaxIndexEntries);
  } else {
    UpperCase(reinterpret_cast<char*>(rec), 12);  // the caller's block names the entry's key
    done = CommitRecordWrite(plan, bytes, static_cast<std::uint32_t>(end));
  }
  // The loaded index matches the files again, whatever happened (rule 5).
  NoteFilesAsLoaded();
  CloseBoth();
  return done;
}

int UncatalogCurrent() {
  // Rule 6: the entry is looked up in the index as it is on disk now, under the lock.
  CatalogLock lock(CatalogPath);
  if (lock.busy() || !OpenFilesAndIndex(lock.held())) return -1;
  struct NoteOnExit {
    ~NoteOnExit() { NoteFilesAsLoaded(); }
  } note;
  int pos = FindIndexEntry(CurrentEntry.key);
  if (pos < 0) {
    ReportError("Internal err, %s not found", CurrentEntry.key);
    return pos;
  }
  CurrentEntry = GetIndexEntry(pos);
  const std::uint8_t excluded = CurrentEntry.excluded;
  char oldKey[13];
  std::memcpy(oldKey, CurrentEntry.key, 13);
  SetBlankKey(CurrentEntry.key);

  std::vector<std::uint8_t> saved(MemLock(IndexBlock).begin(), MemLock(IndexBlock).end());
  std::uint8_t* first = EntryBytes(0);
  std::memmove(first + kIndexEntrySize, first, static_cast<std::size_t>(pos) * kIndexEntrySize);
  PackIndexEntry(CurrentEntry, first);

  // The data file first marks the slot free; when the index cannot follow, the slot gets
  // its name back and nothing has changed.
  char slotName[13] = {};
  bool haveSlot = CurrentEntry.offset != kNoSlot && gData != kNoFile;
  if (haveSlot) ReadAt(gData, CurrentEntry.offset, slotName, 13);
  bool ok = !haveSlot || (BlankSlot(CurrentEntry.offset) && CatalogSync(gData));
  ok = ok && WriteIndexFile();
  if (!ok) {
    if (haveSlot && CatalogWriteAt(gData, CurrentEntry.offset, slotName, 13)) CatalogSync(gData);
    std::copy(saved.begin(), saved.end(), MemLock(IndexBlock).begin());
    std::memcpy(CurrentEntry.key, oldKey, 13);
    ReportError("Cannot update catalog");
    return -(pos + 1);
  }
  // Counts never go below zero (SelectedCount is not raised by new records, so it can be 0).
  if (IndexWord(kIndexActiveCount) > 0)
    SetIndexWord(kIndexActiveCount, static_cast<std::uint16_t>(IndexWord(kIndexActiveCount) - 1));
  if (excluded == 0 && IndexWord(kIndexSelectedCount) > 0)
    SetIndexWord(kIndexSelectedCount, static_cast<std::uint16_t>(IndexWord(kIndexSelectedCount) - 1));
  return pos;
}

int FileExistsIn(const std::string& directory, const std::string& name) {
  std::string path = directory;
  if (!path.empty() && path.back() != '/') path += '/';
  return FileExists(path + name) ? 1 : 0;
}
