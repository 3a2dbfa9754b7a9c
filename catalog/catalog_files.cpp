#include "catalog/catalog_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "catalog/catalog_io.h"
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

// Loads the index file into a new IndexBlock (steps 3 to 5 of the open).
int LoadIndex() {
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

  int entries = 0, active = 0;
  for (std::size_t i = 0; i < count; ++i) {
    IndexEntry e;
    UnpackIndexEntry(file.data() + i * kIndexEntrySize, e);
    UpperCase(e.key, 12);
    e.excluded = 0;
    char slotName[15] = {};
    ReadAt(gData, e.offset, slotName, 14);
    // An empty key names no file: it is freed like a stale one.
    if (e.offset == kNoSlot || e.key[0] == '\0' || CompareNoCase(slotName, e.key, 14) != 0) {
      SetBlankKey(e.key);
      e.offset = kNoSlot;
    }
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
  // Write back what the load repaired; an index that needed nothing is left alone.
  std::vector<std::uint8_t> repaired = IndexFileBytes();
  if (repaired.size() != static_cast<std::size_t>(length) ||
      !std::equal(repaired.begin(), repaired.end(), file.begin())) {
    WriteIndexFile();
  }
  return 1;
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

void CompleteInterruptedRebuild(const std::string& dataPath, const std::string& indexPath) {
  // A rebuild renames its finished data file to PendingDataPath, then its finished index to
  // PendingIndexPath, then the data file into place, then the index. A pending index means
  // both new files were complete: finish the renames. A pending data file alone means the
  // rebuild stopped before it was committed: the old files are whole, drop it.
  if (dataPath.empty() || indexPath.empty()) return;
  std::string pendingIndex = PendingIndexPath(indexPath), pendingData = PendingDataPath(dataPath);
  if (FileExists(pendingIndex)) {
    if (FileExists(pendingData) && !CatalogRename(pendingData, dataPath)) return;
    CatalogRename(pendingIndex, indexPath);
    SyncFolderOf(indexPath);
  } else if (FileExists(pendingData)) {
    FileDelete(pendingData);
  }
}

void SetCatalogPaths(const std::string& dataPath) {
  CloseCatalogFiles(0, 1);
  CatalogPath = dataPath;
  IndexPath = ReplaceExtension(dataPath, ".CIX");
}

int OpenCatalogFiles() {
  if (CatalogPath.empty() || FileFullName(CatalogPath) == FileFullName(IndexPath)) {
    // A data file named "*.CIX" would be its own index.
    ReportError("Cannot create catalog file: %s", CatalogPath.c_str());
    return 0;
  }
  CompleteInterruptedRebuild(CatalogPath, IndexPath);

  // Data file: reopen by its full path, or open/create it afresh (the index is then reloaded).
  if (gDataKnown) {
    FileClose(gData);
    gData = FileOpenReadWrite(CatalogPath);
    if (gData == kNoFile) gData = FileOpenRead(CatalogPath);
    if (gData == kNoFile) gDataKnown = false;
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
    if (reopened && IndexBlock) return 1;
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
  FreeIndexBlock();
  if (!LoadIndex()) {
    FreeIndexBlock();
    CloseBoth();
    gDataKnown = gIndexKnown = false;
    return 0;
  }
  return 1;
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
  int count = EntryCount();
  if (!IndexBlock || count == 0) return -1;
  auto keyAt = [](int i) { return reinterpret_cast<const char*>(EntryBytes(i)); };
  const char* n = name.c_str();
  int lo = 0, hi = count - 1;
  while (hi - lo + 1 >= 3) {
    int mid = lo + (hi - lo) / 2;
    int c = CompareNoCase(n, keyAt(mid));
    if (c < 0) hi = mid;
    else if (c == 0) return mid;
    else lo = mid;
  }
  for (int i = lo; i <= hi; ++i) {
    int c = CompareNoCase(n, keyAt(i));
    if (c < 0) return -(i + 1);
    if (c == 0) return i;
  }
  return -(hi + 2);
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

int FindFreeSlot(std::uint32_t needed) {
  int best = -1;
  std::uint32_t bestSize = 0;
  int count = EntryCount();
  for (int i = 0; i < count && IsBlankKey(reinterpret_cast<const char*>(EntryBytes(i))); ++i) {
    IndexEntry e;
    UnpackIndexEntry(EntryBytes(i), e);
    if (e.offset == kNoSlot || e.slotSize < needed) continue;
    if (best < 0 || e.slotSize < bestSize) {
      best = i;
      bestSize = e.slotSize;
    }
  }
  return best;
}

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

int WriteCatalogRecord(const char* description, MemHandle thumbnail, MemHandle record) {
  auto block = MemLock(record);
  if (block.size() < kRecordBlockSize) {
    CloseBoth();
    return 0;
  }
  std::uint8_t* rec = block.data();

  // Description and thumbnail lengths into the record.
  std::size_t desc;
  if (description) {
    desc = std::strlen(description);
    if (desc > kMaxDescription) {
      ReportError("A description may have at most %zu characters", kMaxDescription);
      CloseBoth();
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
    CloseBoth();
    return 0;
  }
  PutU16LE(rec + kRecDescLength, static_cast<std::uint16_t>(desc));
  PutU16LE(rec + kRecThumbLength, static_cast<std::uint16_t>(thumb));
  const std::uint32_t needed = static_cast<std::uint32_t>(kRecordFixedSize + desc + thumb);

  rec[12] = 0;
  std::string name = GetRecordText(rec, kRecName);
  if (name.empty() || name[0] == ' ') {
    ReportError("A catalog record needs a file name");
    CloseBoth();
    return 0;
  }
  if (gData == kNoFile || gIndex == kNoFile || !IndexBlock) {
    if (!OpenCatalogFiles()) {
      CloseBoth();
      return 0;
    }
  }

  // The bytes to write: the fixed part, the description and the thumbnail in one piece.
  std::vector<std::uint8_t> bytes(rec, rec + kRecordFixedSize + desc);
  if (thumb) {
    auto t = MemLock(thumbnail);
    bytes.insert(bytes.end(), t.begin(), t.end());
  }
  const long long end = FileLength(gData);
  if (end < 0 || end + static_cast<long long>(needed) > 0xFFFFFFFEll) {
    if (end >= 0) ReportError("The catalog data file is full");
    CloseBoth();
    return 0;
  }

  // The loaded index as it was, to put back when the operation fails.
  std::vector<std::uint8_t> saved(MemLock(IndexBlock).begin(), MemLock(IndexBlock).end());
  auto fail = [&]() {
    if (MemSize(IndexBlock) != saved.size()) MemReAlloc(IndexBlock, saved.size());
    auto b = MemLock(IndexBlock);
    std::copy(saved.begin(), saved.end(), b.begin());
    CloseBoth();
    return 0;
  };

  int pos = FindIndexEntry(name);
  std::uint32_t target;            // where the record goes
  std::uint32_t oldOffset = kNoSlot;  // slot to mark free once the new index is in place
  bool inPlace = false;
  if (pos < 0) {
    int p = -(pos + 1);
    int f = FindFreeSlot(needed);
    CurrentEntry = IndexEntry{};
    if (f >= 0) {
      IndexEntry free = GetIndexEntry(f);
      CurrentEntry.offset = free.offset;
      CurrentEntry.slotSize = free.slotSize;
      std::uint8_t* at = EntryBytes(f);
      std::memmove(at, at + kIndexEntrySize, static_cast<std::size_t>(p - 1 - f) * kIndexEntrySize);
      pos = p - 1;
    } else {
      CurrentEntry.offset = static_cast<std::uint32_t>(end);
      if (!InsertIndexEntry(p, CurrentEntry)) return fail();
      pos = p;
    }
    target = CurrentEntry.offset;
    SetIndexWord(kIndexActiveCount, static_cast<std::uint16_t>(IndexWord(kIndexActiveCount) + 1));
  } else {
    CurrentEntry = GetIndexEntry(pos);
    // A slot of unknown size (0, written by other programs) is taken to end with the record
    // last written into it: writing more in place could overwrite the next slot.
    const std::uint32_t extent = CurrentEntry.slotSize ? CurrentEntry.slotSize : CurrentEntry.usedLength;
    if (CurrentEntry.offset != kNoSlot && extent < needed) {
      int f = FindFreeSlot(needed);
      oldOffset = CurrentEntry.offset;
      if (f >= 0) {
        IndexEntry free = GetIndexEntry(f);
        IndexEntry freed = free;
        freed.offset = CurrentEntry.offset;
        freed.slotSize = extent;
        freed.usedLength = 0;
        SetIndexEntry(f, freed);
        CurrentEntry.offset = free.offset;
        CurrentEntry.slotSize = free.slotSize;
        CurrentEntry.usedLength = 0;
      } else {
        IndexEntry freed = CurrentEntry;
        SetBlankKey(freed.key);
        freed.slotSize = extent;
        if (!InsertIndexEntry(0, freed)) return fail();
        ++pos;
        CurrentEntry.slotSize = 0;
        CurrentEntry.offset = static_cast<std::uint32_t>(end);
      }
    } else if (CurrentEntry.offset == kNoSlot) {
      CurrentEntry.offset = static_cast<std::uint32_t>(end);
      CurrentEntry.slotSize = 0;
    } else {
      inPlace = true;
    }
    target = CurrentEntry.offset;
  }

  // Key and lengths of the entry as it will be stored.
  rec[12] = 0;
  UpperCase(reinterpret_cast<char*>(rec), 12);
  std::memcpy(CurrentEntry.key, rec, 13);
  CurrentEntry.usedLength = needed;
  if (CurrentEntry.slotSize == 0) CurrentEntry.slotSize = needed;

  // For a rewrite in place: the entry naming a copy of the new record at the end of the
  // data file. Once the index file names it, a failure keeps the loaded index in step.
  IndexEntry shadow = CurrentEntry;
  shadow.offset = static_cast<std::uint32_t>(end);
  shadow.slotSize = needed;
  auto keepShadow = [&]() {
    SetIndexEntry(pos, shadow);
    CloseBoth();
    return 0;
  };
  if (inPlace) {
    // The only copy of the record is about to be overwritten: first make a second copy at
    // the end of the data file and let the index point there, so a failure in the middle
    // of the rewrite leaves a whole record to load.
    SetIndexEntry(pos, shadow);
    if (!CatalogWriteAt(gData, static_cast<std::uint64_t>(end), bytes.data(), bytes.size()) ||
        !CatalogSync(gData) || !WriteIndexFile())
      return fail();
  }
  if (!CatalogWriteAt(gData, target, bytes.data(), bytes.size()) || !CatalogSync(gData))
    return inPlace ? keepShadow() : fail();
  SetIndexEntry(pos, CurrentEntry);
  if (!WriteIndexFile()) return inPlace ? keepShadow() : fail();
  // The copy at the end is no longer referred to.
  if (inPlace && ::ftruncate(gData, static_cast<off_t>(end)) == 0) CatalogSync(gData);
  // Only now that no index refers to the old slot as the record's may it be marked free.
  if (oldOffset != kNoSlot && BlankSlot(oldOffset)) CatalogSync(gData);
  CloseBoth();
  return 1;
}

int UncatalogCurrent() {
  if ((!IndexBlock || gData == kNoFile || gIndex == kNoFile) && !OpenCatalogFiles()) return -1;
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
