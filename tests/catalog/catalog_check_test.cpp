// The consistency check of a catalog's files finds each kind of damage on its own: a sound
// pair of files made by hand, then one fault at a time, each expected to give exactly the one
// finding it causes.
#include "catalog/catalog_check.h"

#include <gtest/gtest.h>

#include "tests/catalog/catalog_fixture.h"

namespace {

// Joins byte vectors end to end to build whole data and index files.
std::vector<std::uint8_t> Concat(std::initializer_list<std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// One finding per line, for failure messages.
std::string Joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

TEST_F(CatalogTest, CheckReportsEachKindOfDamageOnItsOwn) {
  // A at 0 (374 bytes), B at 374 (386 bytes): 760 bytes of data.
  const std::vector<std::uint8_t> a = RawRecord("A.BMP", "", 0), b = RawRecord("B.BMP", "bb", 10);
  // B's 386 bytes are A's 374 plus its 2-byte description and 10 thumbnail bytes.
  ASSERT_EQ(a.size(), 374u);
  ASSERT_EQ(b.size(), 386u);
  const std::vector<std::uint8_t> sound = Concat({a, b});
  // RawEntry takes name, offset, slot length and used length, as the findings show: (A.BMP, 0,
  // 300, 374) gives used 374 in a slot of 300.
  const std::vector<std::uint8_t> entryA = RawEntry("A.BMP", 0, 374, 374), entryB = RawEntry("B.BMP", 374, 386, 386);
  const std::string blank(12, ' ');  // the key of a free entry
  std::vector<std::uint8_t> manyFree;
  // 2048 free entries plus A and B make 2050, over the limit of 2047.
  for (int i = 0; i < 2048; ++i) manyFree = Concat({manyFree, RawEntry(blank, kNoSlot, 0, 0)});
  const std::vector<std::uint8_t> longDesc = RawRecord("B.BMP", std::string(1200, 'd'), 0);

  // The expected finding is matched as a substring. Five extra bytes make the index 2 × 32 + 5 =
  // 69 bytes. B's record ends at 374 + 386 = 760, past the 755 bytes left after 5 are cut. The
  // long description makes B 374 + 1200 = 1574 bytes.
  struct Case {
    const char* what;
    std::vector<std::uint8_t> data, index;
    const char* finding;  // "" for a sound catalog
  } cases[] = {
      {"sound", sound, Concat({entryA, entryB}), ""},
      {"sound with a free entry", sound, Concat({RawEntry(blank, kNoSlot, 0, 0), RawEntry(blank, kNoSlot, 0, 0), entryA, entryB}), ""},
      {"out of order", sound, Concat({entryB, entryA}), "entry 1 (A.BMP): out of order"},
      {"out of order ignoring case", sound, Concat({RawEntry("b.bmp", 374, 386, 386), entryA}), "out of order"},
      {"listed twice", Concat({a, a}), Concat({entryA, RawEntry("a.bmp", 374, 374, 374)}), "entry 1 (a.bmp): name listed twice"},
      {"used length larger than its slot", sound, Concat({RawEntry("A.BMP", 0, 300, 374), entryB}),
       "entry 0 (A.BMP): used length 374 larger than its slot 300"},
      {"record length differs", sound, Concat({entryA, RawEntry("B.BMP", 374, 400, 390)}),
       "entry 1 (B.BMP): record length 386 differs from used length 390"},
      {"description too long", Concat({a, longDesc}), Concat({entryA, RawEntry("B.BMP", 374, 1574, 1574)}),
       "entry 1 (B.BMP): description length 1200 is over 1199"},
      {"record past the end", std::vector<std::uint8_t>(sound.begin(), sound.end() - 5), Concat({entryA, entryB}),
       "entry 1 (B.BMP): record runs past the end of the data file"},
      {"record cut short", std::vector<std::uint8_t>(sound.begin(), sound.begin() + 374 + 100), Concat({entryA, entryB}),
       "entry 1 (B.BMP): record at 374 cut short"},
      {"stale: another name", sound, Concat({entryA, RawEntry("C.BMP", 374, 386, 386)}),
       "entry 1 (C.BMP): stale, the record at 374 does not start with its name (holds \"B.BMP\")"},
      {"stale: past the end", sound, Concat({entryA, RawEntry("B.BMP", 5000, 386, 386)}),
       "entry 1 (B.BMP): stale, slot at 5000 lies past the end"},
      {"overlapping slots", sound, Concat({RawEntry("A.BMP", 0, 400, 374), entryB}),
       "entries 0 and 1: slots at 0 (400 bytes) and 374 overlap"},
      {"index length", sound, Concat({entryA, entryB, std::vector<std::uint8_t>(5, 0)}),
       "index length 69 is not a multiple of 32 bytes"},
      {"key without end", sound, Concat({entryA, RawEntry("ABCDEFGHIJKLM", kNoSlot, 0, 0), entryB}),
       "entry 1: key has no end"},
      {"too many entries", sound, Concat({manyFree, entryA, entryB}), "index holds 2050 entries, more than 2047"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteData(c.data);
    WriteIndex(c.index);
    std::vector<std::string> problems;
    // The check must succeed for every case; damage shows only as findings.
    ASSERT_TRUE(CheckCatalogFiles(dataPath_, indexPath_, problems));
    if (*c.finding == 0) {
      EXPECT_TRUE(problems.empty()) << Joined(problems);
      continue;
    }
    EXPECT_EQ(problems.size(), 1u) << Joined(problems);
    // EXPECT_EQ does not stop the test, so an empty list is skipped before problems[0] is read.
    if (problems.empty()) continue;
    EXPECT_NE(problems[0].find(c.finding), std::string::npos) << problems[0];
  }
}

// A missing data or index file makes the check return false with one finding. The reused list
// still holds exactly one entry after the second call, so each call starts from an empty list.
TEST_F(CatalogTest, CheckFailsOnFilesItCannotRead) {
  std::vector<std::string> problems;
  EXPECT_FALSE(CheckCatalogFiles(dir_ + "/none.cat", indexPath_, problems));
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("cannot open the data file"), std::string::npos);
  // The data file is now readable, so only the missing index is reported.
  WriteData(RawRecord("A.BMP", "", 0));
  EXPECT_FALSE(CheckCatalogFiles(dataPath_, dir_ + "/none.CIX", problems));
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("cannot read the index file"), std::string::npos);
}

}  // namespace
