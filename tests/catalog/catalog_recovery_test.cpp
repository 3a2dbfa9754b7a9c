// What a catalog's next open does after a process was killed in the middle of its work:
// leftovers removed, slots marked free reclaimed, an unfinished rebuild finished (and never
// an index loaded from a mismatched pair), and what catalog check says meanwhile.
#include <gtest/gtest.h>

#include <filesystem>

#include "catalog/catalog_check.h"
#include "catalog/catalog_files.h"
#include "catalog/catalog_io.h"
#include "catalog/rebuild_index.h"
#include "platform/core/byte_order.h"
#include "platform/core/file_io.h"
#include "platform/core/file_lock.h"
#include "platform/core/memory.h"
#include "tests/catalog/catalog_fixture.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> Concat(std::initializer_list<std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST_F(CatalogTest, OpenRemovesOurOwnLeftoversOnly) {
  TestRecord a{.name = "A.BMP", .description = "kept", .thumbBytes = 50};
  ASSERT_EQ(PutRecord(a), 1);
  CloseCatalogFiles(0, 1);
  const std::vector<std::uint8_t> junk(4096, 0x5A);
  const std::vector<std::string> leftovers = {"SHCa1B2c3", "SHIa1B2c3", "Test.CIX.Qw3rTy"};
  const std::vector<std::string> others = {"SHC.txt", "SHCLONGNAME1", "Other.CIX.Qw3rTy", "Test.CIX.new2", "notes"};
  for (const std::string& n : leftovers) ASSERT_TRUE(WriteWholeFile(dir_ + "/" + n, junk));
  for (const std::string& n : others) ASSERT_TRUE(WriteWholeFile(dir_ + "/" + n, junk));
  // The work file of a rebuild running on another catalog of this folder: locked, kept.
  ASSERT_TRUE(WriteWholeFile(dir_ + "/SHCbusy01", junk));
  FileLock running;
  ASSERT_EQ(running.Take(dir_ + "/SHCbusy01", 0, false), LockOutcome::Locked);

  Reload();
  for (const std::string& n : leftovers) EXPECT_FALSE(fs::exists(dir_ + "/" + n)) << n;
  for (const std::string& n : others) EXPECT_TRUE(fs::exists(dir_ + "/" + n)) << n;
  EXPECT_TRUE(fs::exists(dir_ + "/SHCbusy01"));
  EXPECT_TRUE(Holds("A.BMP", a));
}

// An uncatalog killed after marking its slot free but before writing the index leaves an
// entry whose slot is blank: the open gives the slot to a free entry, unless that slot is
// not wholly its own.
TEST_F(CatalogTest, OpenReclaimsSlotsMarkedFree) {
  const std::vector<std::uint8_t> a = RawRecord("A.BMP", "alpha", 40);
  std::vector<std::uint8_t> blank = RawRecord("B.BMP", "beta beta", 60);
  std::fill(blank.begin(), blank.begin() + 12, ' ');
  blank[12] = 0;
  const std::uint32_t la = static_cast<std::uint32_t>(a.size()), lb = static_cast<std::uint32_t>(blank.size());
  struct Case {
    const char* what;
    std::vector<std::uint8_t> index;
    bool reclaimed;
  };
  const Case cases[] = {
      {"slot of its own", Concat({RawEntry("A.BMP", 0, la, la), RawEntry("B.BMP", la, lb, lb)}), true},
      {"slot size 0: the used length", Concat({RawEntry("A.BMP", 0, la, la), RawEntry("B.BMP", la, 0, lb)}), true},
      {"slot past the data file's end", Concat({RawEntry("A.BMP", 0, la, la), RawEntry("B.BMP", la, lb + 1, lb)}), false},
      {"slot overlapping a live record",
       Concat({RawEntry("A.BMP", 0, la + 8, la), RawEntry("B.BMP", la, lb, lb)}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CloseCatalogFiles(0, 1);
    WriteData(Concat({a, blank}));
    WriteIndex(c.index);
    Reload();
    EXPECT_EQ(IndexWord(kIndexActiveCount), 1);
    std::vector<IndexEntry> e = Entries();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_TRUE(IsBlankKey(e[0].key));
    EXPECT_EQ(e[0].offset, c.reclaimed ? la : kNoSlot);
    EXPECT_TRUE(CatalogFilesPass(dataPath_, indexPath_));
    // A record of that size takes the reclaimed slot instead of growing the data file.
    const std::size_t before = DataBytes().size();
    TestRecord n{.name = "N.BMP", .description = "gamma!!!!", .thumbBytes = 60};
    ASSERT_EQ(PutRecord(n), 1);
    EXPECT_EQ(DataBytes().size(), c.reclaimed ? before : before + lb);
    Reload();
    EXPECT_TRUE(Holds("N.BMP", n));
    StoredRecord s;
    EXPECT_TRUE(GetRecord("A.BMP", s));
    EXPECT_TRUE(CatalogFilesPass(dataPath_, indexPath_));
  }
}

// A rebuild whose last rename failed leaves the new data file with the old index and the
// new index pending. An open whose own rename of it fails too must not load that pair (and
// write back an index of stale entries): it refuses, and the next open finishes the rebuild.
TEST_F(CatalogTest, MismatchedPairIsNeverLoaded) {
  std::vector<TestRecord> records;
  for (int i = 0; i < 6; ++i) {
    records.push_back({.name = "R" + std::to_string(i) + ".BMP", .description = std::string(30 + 50 * i, 'x'),
                       .thumbBytes = static_cast<std::size_t>(100 + 20 * i)});
    ASSERT_EQ(PutRecord(records.back()), 1);
  }
  std::string first = "R0.BMP";
  ScopedMem rec(ReadCatalogRecord(first));
  ASSERT_GE(UncatalogCurrent(), 0);  // free space: the rebuild moves every later record
  CloseCatalogFiles(0, 1);
  records.erase(records.begin());
  const std::vector<std::uint8_t> oldIndex = IndexBytes();
  ASSERT_EQ(RebuildCatalogFiles(), 1);
  fs::rename(indexPath_, PendingIndexPath(indexPath_));
  WriteIndex(oldIndex);

  std::vector<std::string> problems;
  std::string state;
  ASSERT_TRUE(CheckCatalogFiles(dataPath_, indexPath_, problems, &state));
  EXPECT_EQ(state, "interrupted rebuild, finished at next open");
  EXPECT_TRUE(problems.empty()) << problems.front();

  SetCatalogPaths(dataPath_);
  SetCatalogFault(1);  // the open's rename of the pending index
  EXPECT_EQ(OpenCatalogFiles(), 0);
  SetCatalogFault(0);
  EXPECT_EQ(IndexBytes(), oldIndex);
  EXPECT_TRUE(FileExists(PendingIndexPath(indexPath_)));

  Reload();
  EXPECT_FALSE(FileExists(PendingIndexPath(indexPath_)));
  for (const TestRecord& r : records) EXPECT_TRUE(Holds(r.name, r)) << r.name;
  ASSERT_TRUE(CheckCatalogFiles(dataPath_, indexPath_, problems, &state));
  EXPECT_EQ(state, "");
  EXPECT_TRUE(problems.empty());
}

}  // namespace
