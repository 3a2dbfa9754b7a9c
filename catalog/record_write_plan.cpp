#include "catalog/record_write_plan.h"

#include <algorithm>
#include <cstring>

namespace {

// The last offset + length an entry's 32-bit fields can describe (kNoSlot is taken).
constexpr std::uint64_t kLargestDataEnd = 0xFFFFFFFEull;

IndexEdit Edit(IndexEdit::Op op, int pos, const IndexEntry& entry) {
  IndexEdit e;
  e.op = op;
  e.pos = pos;
  e.entry = entry;
  return e;
}

// A new name: the best free slot, or a new slot at the end of the data file.
void PlanNewRecord(RecordWritePlan& plan, std::span<const IndexEntry> index, int insertAt,
                   std::uint32_t needed, std::uint32_t dataEnd) {
  plan.newRecord = true;
  plan.entry = IndexEntry{};
  const int f = FindFreeSlotIn(index, needed);
  // Free entries sort before every name, so the free entry lies before the insertion point.
  if (f >= 0 && f < insertAt) {
    plan.entry.offset = index[f].offset;
    plan.entry.slotSize = index[f].slotSize;
    plan.pos = insertAt - 1;
    plan.edits.push_back(Edit(IndexEdit::Op::Remove, f, IndexEntry{}));
    plan.edits.push_back(Edit(IndexEdit::Op::Insert, plan.pos, IndexEntry{}));
    return;
  }
  if (index.size() >= kMaxIndexEntries) {
    plan.problem = WritePlanProblem::IndexFull;
    return;
  }
  plan.entry.offset = dataEnd;
  plan.pos = insertAt;
  plan.edits.push_back(Edit(IndexEdit::Op::Insert, plan.pos, IndexEntry{}));
}

// A catalogued name: in place, or moved out of a slot it outgrew.
void PlanRewrite(RecordWritePlan& plan, std::span<const IndexEntry> index, int pos, std::uint32_t needed,
                 std::uint32_t dataEnd) {
  plan.pos = pos;
  plan.entry = index[pos];
  IndexEntry& entry = plan.entry;
  if (entry.offset == kNoSlot) {
    entry.offset = dataEnd;
    entry.slotSize = 0;
    plan.edits.push_back(Edit(IndexEdit::Op::Set, pos, IndexEntry{}));
    return;
  }
  // A slot of unknown size (0, written by other programs) is taken to end with the record
  // last written into it: writing more in place could overwrite the next slot.
  const std::uint32_t extent = entry.slotSize ? entry.slotSize : entry.usedLength;
  if (extent >= needed) {
    plan.inPlace = true;
    plan.edits.push_back(Edit(IndexEdit::Op::Set, pos, IndexEntry{}));
    return;
  }
  plan.freeAfter = entry.offset;
  const int f = FindFreeSlotIn(index, needed);
  if (f >= 0) {
    // The free entry trades places: it owns the old slot, the record takes its slot.
    IndexEntry freed = index[f];
    freed.offset = entry.offset;
    freed.slotSize = extent;
    freed.usedLength = 0;
    entry.offset = index[f].offset;
    entry.slotSize = index[f].slotSize;
    entry.usedLength = 0;
    plan.edits.push_back(Edit(IndexEdit::Op::Set, f, freed));
    plan.edits.push_back(Edit(IndexEdit::Op::Set, pos, IndexEntry{}));
    return;
  }
  if (index.size() >= kMaxIndexEntries) {
    plan.problem = WritePlanProblem::IndexFull;
    return;
  }
  IndexEntry freed = entry;
  SetBlankKey(freed.key);
  freed.slotSize = extent;
  plan.pos = pos + 1;
  entry.offset = dataEnd;
  entry.slotSize = 0;
  plan.edits.push_back(Edit(IndexEdit::Op::Insert, 0, freed));
  plan.edits.push_back(Edit(IndexEdit::Op::Set, plan.pos, IndexEntry{}));
}

}  // namespace

int FindFreeSlotIn(std::span<const IndexEntry> index, std::uint32_t needed) {
  int best = -1;
  std::uint32_t bestSize = 0;
  for (std::size_t i = 0; i < index.size() && IsBlankKey(index[i].key); ++i) {
    const IndexEntry& e = index[i];
    if (e.offset == kNoSlot || e.slotSize < needed) continue;
    if (best < 0 || e.slotSize < bestSize) {
      best = static_cast<int>(i);
      bestSize = e.slotSize;
    }
  }
  return best;
}

RecordWritePlan PlanRecordWrite(std::span<const IndexEntry> index, const std::string& name,
                                std::uint32_t needed, std::uint32_t dataEnd) {
  RecordWritePlan plan;
  // Every plan may append (a new slot, or the safety copy of an in-place rewrite).
  if (static_cast<std::uint64_t>(dataEnd) + needed > kLargestDataEnd) {
    plan.problem = WritePlanProblem::DataFileFull;
    return plan;
  }
  const int found = SearchSortedKeys(name.c_str(), static_cast<int>(index.size()),
                                     [&](int i) { return index[static_cast<std::size_t>(i)].key; });
  if (found < 0) PlanNewRecord(plan, index, -(found + 1), needed, dataEnd);
  else PlanRewrite(plan, index, found, needed, dataEnd);
  if (plan.problem != WritePlanProblem::None) return plan;

  plan.target = plan.entry.offset;
  std::memset(plan.entry.key, 0, sizeof plan.entry.key);
  std::memcpy(plan.entry.key, name.data(), std::min(name.size(), kMaxNameLength));
  UpperCase(plan.entry.key, kMaxNameLength);
  plan.entry.usedLength = needed;
  if (plan.entry.slotSize == 0) plan.entry.slotSize = needed;
  // The last edit places the record's own entry: it carries the final value.
  plan.edits.back().entry = plan.entry;
  return plan;
}

bool ApplyIndexEdits(std::vector<IndexEntry>& entries, std::span<const IndexEdit> edits) {
  std::vector<IndexEntry> out = entries;
  for (const IndexEdit& e : edits) {
    const std::size_t pos = static_cast<std::size_t>(e.pos);
    switch (e.op) {
      case IndexEdit::Op::Insert:
        if (e.pos < 0 || pos > out.size()) return false;
        out.insert(out.begin() + e.pos, e.entry);
        break;
      case IndexEdit::Op::Remove:
        if (e.pos < 0 || pos >= out.size()) return false;
        out.erase(out.begin() + e.pos);
        break;
      case IndexEdit::Op::Set:
        if (e.pos < 0 || pos >= out.size()) return false;
        out[pos] = e.entry;
        break;
    }
  }
  entries = std::move(out);
  return true;
}
