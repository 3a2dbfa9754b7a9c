// What writing one record does to the catalog, decided before anything is written.
//
// PlanRecordWrite looks only at the loaded index, the record's name and length and the end
// of the data file; it touches no file. WriteCatalogRecord (catalog_files.cpp) then carries
// the plan out in the order the safety rules of catalog_files.h demand. Keeping the choice
// apart from the writing lets the choice be tested case by case from a table of indexes.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "catalog/catalog_record.h"

// One change to the index, applied in the order given.
struct IndexEdit {
  enum class Op : std::uint8_t {
    Insert,  // entry goes in at pos; the entries from pos on move one place up
    Remove,  // the entry at pos goes; the entries after it move one place down
    Set,     // the entry at pos becomes entry
  };
  Op op = Op::Set;
  int pos = 0;
  IndexEntry entry;
};

enum class WritePlanProblem : std::uint8_t {
  None,
  DataFileFull,  // the record would end past the largest offset an entry can hold
  IndexFull,     // the record needs one more entry and the index has kMaxIndexEntries
};

struct RecordWritePlan {
  WritePlanProblem problem = WritePlanProblem::None;
  std::vector<IndexEdit> edits;  // turn the loaded index into the index to store
  int pos = -1;                  // position of the record's entry once the edits are made
  IndexEntry entry;              // the record's entry as it is stored
  std::uint32_t target = kNoSlot;     // where the record's bytes go
  bool inPlace = false;               // target is the slot that holds the only copy now
  std::uint32_t freeAfter = kNoSlot;  // the slot the record leaves, marked free at the end
  bool newRecord = false;             // the name was not catalogued (one more active entry)
};

// The plan for writing a record of `needed` bytes named name into a catalog whose loaded
// index is `index` and whose data file is dataEnd bytes long:
//   - a new name takes the free entry with the smallest slot that holds the record (that
//     free entry is removed and the new one inserted in name order), or is appended at the
//     end of the data file with a new entry;
//   - a catalogued record that still fits its slot (a slot size of 0, written by other
//     programs, counts as the used length) is rewritten in place;
//   - one that outgrew its slot moves to the best free slot, whose entry then owns the old
//     slot, or to the end of the data file with a new free entry (position 0) for the old
//     slot; the old slot is freeAfter;
//   - an entry that owns no space gets the end of the data file.
// The stored entry has the upper-cased name as key, `needed` as used length and, for a new
// slot, `needed` as slot size.
RecordWritePlan PlanRecordWrite(std::span<const IndexEntry> index, const std::string& name,
                                std::uint32_t needed, std::uint32_t dataEnd);

// Applies the edits to entries. False (entries unchanged) when an edit's position is out of
// range.
bool ApplyIndexEdits(std::vector<IndexEntry>& entries, std::span<const IndexEdit> edits);

// The free entry with the smallest slot that holds needed bytes (the first of equals), or
// -1. Free entries sort first, so the scan stops at the first named entry.
int FindFreeSlotIn(std::span<const IndexEntry> index, std::uint32_t needed);

// Binary search of count sorted keys (keyAt(i) the NUL-terminated key at i) for name,
// compared without regard to case: the position of an equal key, or -(p + 1) where p is the
// position name would be inserted at; -1 when count is 0.
template <class KeyAt>
int SearchSortedKeys(const char* name, int count, KeyAt keyAt) {
  if (count == 0) return -1;
  int lo = 0, hi = count - 1;
  while (hi - lo + 1 >= 3) {
    int mid = lo + (hi - lo) / 2;
    int c = CompareNoCase(name, keyAt(mid));
    if (c < 0) hi = mid;
    else if (c == 0) return mid;
    else lo = mid;
  }
  for (int i = lo; i <= hi; ++i) {
    int c = CompareNoCase(name, keyAt(i));
    if (c < 0) return -(i + 1);
    if (c == 0) return i;
  }
  return -(hi + 2);
}
