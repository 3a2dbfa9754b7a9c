/*
 * Checks a catalog's data and index files against each other without changing them, and reports
 * each inconsistency as a line of text in problems. It first picks the pair an open would use,
 * taking the pending files of an interrupted rebuild when they exist. It then reads the whole
 * index and walks its entries, checking key termination, order and duplicates. For each named
 * entry it reads the record's fixed part from the data file to compare the name and lengths.
 * Finally it sorts the occupied slots by offset to find overlaps. It returns false only when a
 * file cannot be opened or read; problems found in readable files still return true.
 */
#include "catalog/catalog_check.h"

#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "catalog/catalog_files.h"
#include "catalog/catalog_record.h"
#include "platform/core/byte_order.h"
#include "platform/core/file_io.h"

namespace {
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Formats into a 512-byte buffer; longer output is cut short.
std::string Format(const char* fmt, ...) {
  char buf[512];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, args);
  va_end(args);
  return buf;
}

// The key as printable text.
std::string Shown(const char* key) {
  // At most 12 characters, ending at a NUL. A byte outside printable ASCII is shown as \xNN: 0x07
  // gives "\x07".
  std::string s;
  for (std::size_t i = 0; i < 12 && key[i]; ++i) {
    unsigned char c = static_cast<unsigned char>(key[i]);
    if (c >= 0x20 && c < 0x7F) s += static_cast<char>(c);
    else s += Format("\\x%02X", c);
  }
  return s;
}
}  // namespace

bool CheckCatalogFiles(const std::string& dataPathOnDisk, const std::string& indexPathOnDisk,
                       std::vector<std::string>& problems, std::string* state) {
  problems.clear();
  if (state) state->clear();
  // The pair an open would use: a committed rebuild's pending files take the place of the
  // files they are about to replace.
  std::string dataPath = dataPathOnDisk, indexPath = indexPathOnDisk;
  // The pending data file is used only together with a pending index.
  if (FileExists(PendingIndexPath(indexPathOnDisk))) {
    indexPath = PendingIndexPath(indexPathOnDisk);
    if (FileExists(PendingDataPath(dataPathOnDisk))) dataPath = PendingDataPath(dataPathOnDisk);
    if (state) *state = kInterruptedRebuildState;
  }
  ScopedFile data(FileOpenRead(dataPath));
  if (!data.ok()) {
    problems.push_back("cannot open the data file " + dataPath);
    return false;
  }
  std::vector<std::uint8_t> index;
  if (!ReadWholeFile(indexPath, index)) {
    problems.push_back("cannot read the index file " + indexPath);
    return false;
  }
  const long long dataLength = FileLength(data.get());
  // A trailing partial entry is reported, then dropped by the division.
  if (index.size() % kIndexEntrySize)
    problems.push_back(Format("index length %zu is not a multiple of 32 bytes", index.size()));
  std::size_t count = index.size() / kIndexEntrySize;
  // Entries past the limit are not checked.
  if (count > kMaxIndexEntries) {
    problems.push_back(Format("index holds %zu entries, more than %zu", count, kMaxIndexEntries));
    count = kMaxIndexEntries;
  }
  struct Slot {
    std::uint32_t offset, size;
    std::size_t entry;
  };
  std::vector<Slot> slots;
  for (std::size_t i = 0; i < count; ++i) {
    IndexEntry e;
    UnpackIndexEntry(index.data() + i * kIndexEntrySize, e);
    const std::uint8_t* raw = index.data() + i * kIndexEntrySize;
    const std::string name = Shown(e.key);
    // Each key needs a NUL within the entry's first 13 bytes.
    if (std::find(raw, raw + 13, 0) == raw + 13) problems.push_back(Format("entry %zu: key has no end", i));
    if (i > 0) {
      IndexEntry prev;
      UnpackIndexEntry(index.data() + (i - 1) * kIndexEntrySize, prev);
      // Order is compared case-insensitively; blank keys may repeat.
      int c = CompareNoCase(prev.key, e.key);
      if (c > 0) problems.push_back(Format("entry %zu (%s): out of order", i, name.c_str()));
      if (c == 0 && !IsBlankKey(e.key)) problems.push_back(Format("entry %zu (%s): name listed twice", i, name.c_str()));
    }
    // Entries with no slot skip the slot and record checks.
    if (e.offset == kNoSlot) continue;
    if (e.usedLength > e.slotSize && e.slotSize != 0)
      problems.push_back(Format("entry %zu (%s): used length %u larger than its slot %u", i, name.c_str(), e.usedLength, e.slotSize));
    // A slot size of 0 makes the used length the extent; a zero extent is left out of the overlap
    // check.
    std::uint32_t extent = e.slotSize ? e.slotSize : e.usedLength;
    if (extent) slots.push_back({e.offset, extent, i});
    // Blank keys occupy slots but have no record to compare.
    if (IsBlankKey(e.key)) continue;
    std::uint8_t rec[kRecordFixedSize] = {};
    // The buffer is zero-filled, so a short read leaves zeros after the bytes read.
    ssize_t got = ::pread(data.get(), rec, sizeof rec, static_cast<off_t>(e.offset));
    // Fewer than 14 bytes, or a failed read (-1), cannot hold the name that is compared next.
    if (got < 14) {
      problems.push_back(Format("entry %zu (%s): stale, slot at %u lies past the end of the data file", i, name.c_str(), e.offset));
      continue;
    }
    // The record's first 14 bytes must match the key, ignoring case.
    if (CompareNoCase(reinterpret_cast<const char*>(rec), e.key, 14) != 0) {
      char stored[14] = {};
      // Only 13 bytes are copied, so the text stays terminated.
      std::copy(rec, rec + 13, stored);
      problems.push_back(Format("entry %zu (%s): stale, the record at %u does not start with its name (holds \"%s\")",
                                i, name.c_str(), e.offset, Shown(stored).c_str()));
      continue;
    }
    if (got < static_cast<ssize_t>(kRecordFixedSize)) {
      problems.push_back(Format("entry %zu (%s): record at %u cut short by the end of the data file", i, name.c_str(), e.offset));
      continue;
    }
    std::uint16_t desc = GetU16LE(rec + kRecDescLength);
    if (desc > kMaxDescription)
      problems.push_back(Format("entry %zu (%s): description length %u is over %zu", i, name.c_str(), desc, kMaxDescription));
    std::uint32_t length = RecordLength(rec);
    if (length != e.usedLength)
      problems.push_back(Format("entry %zu (%s): record length %u differs from used length %u", i, name.c_str(), length, e.usedLength));
    if (static_cast<long long>(e.offset) + length > dataLength)
      problems.push_back(Format("entry %zu (%s): record runs past the end of the data file", i, name.c_str()));
  }
  std::sort(slots.begin(), slots.end(), [](const Slot& a, const Slot& b) { return a.offset < b.offset; });
  for (std::size_t i = 1; i < slots.size(); ++i) {
    const Slot& a = slots[i - 1];
    const Slot& b = slots[i];
    // Widened to 64 bits so that offset + size cannot wrap. A slot at 100 of 50 bytes overlaps one
    // that starts at 140.
    if (static_cast<std::uint64_t>(a.offset) + a.size > b.offset)
      problems.push_back(Format("entries %zu and %zu: slots at %u (%u bytes) and %u overlap", a.entry, b.entry, a.offset, a.size, b.offset));
  }
  return true;
}
