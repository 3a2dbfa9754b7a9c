// The choice WriteCatalogRecord makes, from a table of indexes: no files involved.
#include <gtest/gtest.h>

#include <sstream>

#include "catalog/record_write_plan.h"

namespace {

// An entry as "KEY@offset/slot/used"; "-" is a free entry, offset "x" owns no space.
IndexEntry E(const std::string& text) {
  IndexEntry e;
  std::string key = text.substr(0, text.find('@'));
  if (key == "-") SetBlankKey(e.key);
  else std::snprintf(e.key, sizeof e.key, "%s", key.c_str());
  unsigned slot = 0, used = 0;
  std::string rest = text.substr(text.find('@') + 1);
  std::string offset = rest.substr(0, rest.find('/'));
  // An "x" offset becomes kNoSlot, an entry owning no space in the data file, and Shown prints it
  // back as "x", so the expected tables read the same way as the inputs.
  e.offset = offset == "x" ? kNoSlot : static_cast<std::uint32_t>(std::stoul(offset));
  // Slot and used length follow the first '/' after the offset: "A.BMP@0/600/500" gives offset 0,
  // slot 600 and used 500.
  std::sscanf(rest.c_str() + rest.find('/') + 1, "%u/%u", &slot, &used);
  e.slotSize = slot;
  e.usedLength = used;
  return e;
}

std::string Shown(const IndexEntry& e) {
  std::ostringstream s;
  s << (IsBlankKey(e.key) ? std::string("-") : std::string(e.key)) << '@';
  if (e.offset == kNoSlot) s << 'x';
  else s << e.offset;
  s << '/' << e.slotSize << '/' << e.usedLength;
  return s.str();
}

std::vector<IndexEntry> Index(std::initializer_list<const char*> entries) {
  std::vector<IndexEntry> out;
  for (const char* e : entries) out.push_back(E(e));
  return out;
}

std::vector<std::string> Shown(const std::vector<IndexEntry>& entries) {
  std::vector<std::string> out;
  for (const IndexEntry& e : entries) out.push_back(Shown(e));
  return out;
}

// needed is the new record's length and dataEnd the current end of the data file; the remaining
// fields are the expected plan.
struct PlanCase {
  const char* what;
  std::vector<IndexEntry> index;
  std::string name;
  std::uint32_t needed, dataEnd;
  // Expected: where the record goes, whether in place, the slot freed afterwards, the new
  // record's count, and the index after the edits.
  std::uint32_t target;
  bool inPlace;
  std::uint32_t freeAfter;
  bool newRecord;
  std::vector<std::string> after;
};

TEST(RecordWritePlan, ChoosesSlotAndIndexEdits) {
  const std::uint32_t none = kNoSlot;
  // Worked example from the third case: M.BMP needs 450 and the free slots are 900, 500, 500 and
  // 300. The 300 slot is too small, and the smallest slots that fit are the two 500s, so the
  // first, at 900, is taken. It keeps its slot size of 500 with 450 used.
  const std::vector<PlanCase> cases = {
      {"new name, empty index: appended", {}, "a.bmp", 400, 0, 0, false, none, true, {"A.BMP@0/400/400"}},
      {"new name, no free slot: appended in name order",
       Index({"B.BMP@0/500/500", "D.BMP@500/450/450"}), "C.BMP", 420, 950, 950, false, none, true,
       {"B.BMP@0/500/500", "C.BMP@950/420/420", "D.BMP@500/450/450"}},
      {"new name takes the smallest free slot that holds it (first of equals), keeping its size",
       Index({"-@0/900/0", "-@900/500/0", "-@1400/500/0", "-@1900/300/0", "Z.BMP@2200/400/400"}), "M.BMP", 450,
       2600, 900, false, none, true,
       {"-@0/900/0", "-@1400/500/0", "-@1900/300/0", "M.BMP@900/500/450", "Z.BMP@2200/400/400"}},
      {"free slots too small, or owning no space, are passed over",
       Index({"-@x/0/0", "-@0/300/0", "Z.BMP@300/400/400"}), "A.BMP", 400, 700, 700, false, none, true,
       {"-@x/0/0", "-@0/300/0", "A.BMP@700/400/400", "Z.BMP@300/400/400"}},
      {"rewrite that fits its slot: in place, slot kept",
       Index({"A.BMP@0/600/500", "B.BMP@600/400/400"}), "a.bmp", 550, 1000, 0, true, none, false,
       {"A.BMP@0/600/550", "B.BMP@600/400/400"}},
      {"slot size 0 (other programs) ends with the used length: a longer record moves to the end",
       Index({"A.BMP@0/0/500", "B.BMP@500/400/400"}), "A.BMP", 501, 900, 900, false, 0, false,
       {"-@0/500/500", "A.BMP@900/501/501", "B.BMP@500/400/400"}},
      {"slot size 0 and a record that still fits: in place, slot becomes the new length",
       Index({"A.BMP@0/0/500"}), "A.BMP", 450, 500, 0, true, none, false, {"A.BMP@0/450/450"}},
      {"outgrown slot, free slot fits: they trade places, the old slot freed afterwards",
       Index({"-@1000/800/0", "A.BMP@0/500/500", "B.BMP@500/500/500"}), "A.BMP", 700, 1800, 1000, false, 0,
       false, {"-@0/500/0", "A.BMP@1000/800/700", "B.BMP@500/500/500"}},
      {"outgrown slot, no free slot: new free entry first, record at the end",
       Index({"A.BMP@0/500/500", "B.BMP@500/500/500"}), "B.BMP", 900, 1000, 1000, false, 500, false,
       {"-@500/500/500", "A.BMP@0/500/500", "B.BMP@1000/900/900"}},
      {"entry owning no space gets the end of the data file",
       Index({"A.BMP@x/0/0"}), "A.BMP", 400, 2000, 2000, false, none, false, {"A.BMP@2000/400/400"}},
  };
  // Each plan's edits are applied to a copy of the index, and the entry at plan.pos must then
  // equal plan.entry, whose offset must be the target.
  for (const PlanCase& c : cases) {
    SCOPED_TRACE(c.what);
    RecordWritePlan plan = PlanRecordWrite(c.index, c.name, c.needed, c.dataEnd);
    ASSERT_EQ(plan.problem, WritePlanProblem::None);
    EXPECT_EQ(plan.target, c.target);
    EXPECT_EQ(plan.inPlace, c.inPlace);
    EXPECT_EQ(plan.freeAfter, c.freeAfter);
    EXPECT_EQ(plan.newRecord, c.newRecord);
    std::vector<IndexEntry> after = c.index;
    ASSERT_TRUE(ApplyIndexEdits(after, plan.edits));
    EXPECT_EQ(Shown(after), c.after);
    ASSERT_GE(plan.pos, 0);
    ASSERT_LT(static_cast<std::size_t>(plan.pos), after.size());
    EXPECT_EQ(Shown(after[static_cast<std::size_t>(plan.pos)]), Shown(plan.entry));
    EXPECT_EQ(plan.entry.offset, plan.target);
  }
}

TEST(RecordWritePlan, RefusesWhatCannotBeStored) {
  // The data file cannot grow past what a 32-bit entry describes, even for an in-place
  // rewrite (its safety copy goes to the end first).
  EXPECT_EQ(PlanRecordWrite(Index({"A.BMP@0/600/500"}), "A.BMP", 500, 0xFFFFFFFEu - 499).problem,
            WritePlanProblem::DataFileFull);
  // The boundary is exact: here the 500-byte copy ends at 0xFFFFFFFE and is accepted, while one
  // byte later (the case above) ends at 0xFFFFFFFF and is refused.
  EXPECT_EQ(PlanRecordWrite(Index({"A.BMP@0/600/500"}), "A.BMP", 500, 0xFFFFFFFEu - 500).problem,
            WritePlanProblem::None);

  // A full index refuses a name that needs a new entry, but not one that reuses a free one
  // nor a rewrite that fits.
  std::vector<IndexEntry> full;
  // Fills the index to kMaxIndexEntries entries of 400 bytes each, packed back to back, with names
  // N0000000.BMP upward in name order.
  for (std::size_t i = 0; i < kMaxIndexEntries; ++i) {
    char key[13];
    // Eight digits plus the letter and the extension make 12 characters, which fit the 13-byte
    // buffer with its terminator.
    std::snprintf(key, sizeof key, "N%07zu.BMP", i);
    full.push_back(E(std::string(key) + "@" + std::to_string(i * 400) + "/400/400"));
  }
  // Because the slots are packed, the data ends just after the last one.
  const std::uint32_t end = kMaxIndexEntries * 400;
  EXPECT_EQ(PlanRecordWrite(full, "ZZ.BMP", 400, end).problem, WritePlanProblem::IndexFull);
  // Growing to 900 outgrows the slot, and the old slot would need a new free entry, so the full
  // index refuses. Shrinking to 300 fits in place and needs no entry.
  EXPECT_EQ(PlanRecordWrite(full, "N0000001.BMP", 900, end).problem, WritePlanProblem::IndexFull);
  EXPECT_EQ(PlanRecordWrite(full, "N0000001.BMP", 300, end).problem, WritePlanProblem::None);
  // Freeing entry 0 leaves a 400-byte slot that a new name can reuse without adding an entry.
  full[0] = E("-@0/400/0");
  EXPECT_EQ(PlanRecordWrite(full, "ZZ.BMP", 400, end).problem, WritePlanProblem::None);
}

// Insert may go at position 0 or 1 in a one-entry index, so 2 is out of range, while Remove and
// Set need position 0, so 1 is out. The good Set placed first must not be applied either.
TEST(RecordWritePlan, ApplyIndexEditsRefusesPositionsOutOfRange) {
  std::vector<IndexEntry> index = Index({"A.BMP@0/1/1"});
  const std::vector<IndexEntry> before = index;
  for (IndexEdit::Op op : {IndexEdit::Op::Insert, IndexEdit::Op::Remove, IndexEdit::Op::Set}) {
    IndexEdit good{IndexEdit::Op::Set, 0, E("B.BMP@5/1/1")};
    IndexEdit bad{op, op == IndexEdit::Op::Insert ? 2 : 1, E("C.BMP@9/1/1")};
    const std::vector<IndexEdit> edits = {good, bad};
    EXPECT_FALSE(ApplyIndexEdits(index, edits));
    EXPECT_EQ(Shown(index), Shown(before));  // nothing applied, not even the good edit
  }
}

}  // namespace
