#include "catalog/match_query.h"

#include <gtest/gtest.h>

#include <vector>

#include "catalog/catalog_record.h"
#include "platform/core/byte_order.h"
#include "tests/catalog/catalog_fixture.h"

namespace {

std::vector<std::uint8_t> Record(std::uint16_t w, std::uint16_t h, std::uint16_t bits, const char* size,
                                 const char* date, const char* backupVolume, const char* primaryPath,
                                 const char* backupPath = "") {
  std::vector<std::uint8_t> r(kRecordBlockSize, 0);
  PutU16LE(&r[kRecWidth], w);
  PutU16LE(&r[kRecHeight], h);
  PutU16LE(&r[kRecBitsPerPixel], bits);
  SetRecordText(r.data(), kRecFileSize, size);
  SetRecordText(r.data(), kRecFileDate, date);
  SetRecordText(r.data(), kRecBackupVolume, backupVolume);
  SetRecordText(r.data(), kRecPrimaryPath, primaryPath);
  SetRecordText(r.data(), kRecBackupPath, backupPath);
  return r;
}

TEST(MatchQuery, WordsAndPatterns) {
  std::vector<std::uint8_t> rec = Record(0, 0, 8, "", "", "", "");
  struct Case {
    const char* query;
    const char* text;
    int expected;
  } cases[] = {
      {"", "anything", 1},
      {"CAT DOG", "my dog sleeps", 1},
      {"CAT DOG", "CATALOG", 0},
      {"CAT*", "CATALOG", 1},
      {"C?T", "COT", 1},
      {"C?T", "CT", 0},
      {"NEW_YORK", "NEW YORK", 1},
      {"NEW_YORK", "NEWXYORK", 0},
      {"GIF*", "GIF89a", 1},
      {"GIF87A", "GIF87a", 1},
      {"GIF87A", "GIF89a", 0},
      {", ; /", "anything", 0},           // separators only: no word, no match
      {"CAT", "dog,cat;bird", 1},         // comma and semicolon separate text words
      {"A/B", "A", 1},                    // slash separates query words
      {"cat", "", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchQuery(c.query, c.text, rec.data()), c.expected) << c.query << " / " << c.text;
}

TEST(MatchQuery, SpecialConditions) {
  std::vector<std::uint8_t> big = Record(800, 600, 24, "123456", "01-15-1992", "BACKUP1", "/pics/b");
  std::vector<std::uint8_t> small = Record(320, 200, 8, "0", "12-31-1991", "", "/pics/a");
  struct Case {
    const char* query;
    int bigMatches, smallMatches;
  } cases[] = {
      {"@W>640 @H>480", 1, 0},
      {"@W<640", 0, 1},
      {"@W=320", 0, 1},
      {"@C=256", 0, 1},
      {"@C=16777216", 1, 0},
      {"@D>12-31-1991", 1, 0},
      {"@D=12-31-1991", 0, 1},
      {"@S#0", 1, 0},
      {"@S>100000", 1, 0},
      {"@B=BACKUP1", 1, 0},
      {"@B=backup1", 1, 0},
      {"@P</pics/a", 1, 0},  // the argument comes first: "<" selects paths sorting after it
      {"@X=1", 0, 0},
      {"@W!5", 0, 0},
      {"@", 0, 0},
      {"BIG", 0, 0},         // plain words never match the text "?"
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchQuery(c.query, "?", big.data()), c.bigMatches) << c.query;
    EXPECT_EQ(MatchQuery(c.query, "?", small.data()), c.smallMatches) << c.query;
  }
  // Without a text word a condition is never tried.
  EXPECT_EQ(MatchQuery("@W>1", "", big.data()), 0);
  // Absurd bit depths do not overflow.
  std::vector<std::uint8_t> odd = Record(1, 1, 65535, "", "", "", "");
  EXPECT_EQ(MatchQuery("@C>1", "?", odd.data()), 1);
}

// Every condition letter with each operator against a record whose every field tells the
// fields apart (width not height, day not month) and a record with no data at all. Equal
// values give '=' and nothing else; missing numbers count as 0, a missing date or text sorts
// before any argument.
TEST(MatchQuery, ConditionTable) {
  std::vector<std::uint8_t> rec = Record(300, 200, 4, "5000", "02-01-1992", "Vol2", "/pics/m");
  std::vector<std::uint8_t> none = Record(0, 0, 0, "", "", "", "");
  struct Case {
    const char* query;
    int recMatches, noneMatches;
  } cases[] = {
      {"@W=300", 1, 0}, {"@W#300", 0, 1}, {"@W<301", 1, 1}, {"@W>299", 1, 0}, {"@W<300", 0, 1}, {"@W>300", 0, 0},
      {"@W=200", 0, 0},
      {"@H=200", 1, 0}, {"@H#200", 0, 1}, {"@H<201", 1, 1}, {"@H>199", 1, 0}, {"@H>250", 0, 0}, {"@H<250", 1, 1},
      {"@H=300", 0, 0}, {"@H=0", 0, 1},
      {"@C=16", 1, 0}, {"@C#16", 0, 1}, {"@C<17", 1, 1}, {"@C>15", 1, 0}, {"@C>16", 0, 0}, {"@C=1", 0, 1},
      {"@S=5000", 1, 0}, {"@S#5000", 0, 1}, {"@S<5001", 1, 1}, {"@S>4999", 1, 0}, {"@S>5000", 0, 0}, {"@S=0", 0, 1},
      // Dates: month first, then day, the year before both.
      {"@D=02-01-1992", 1, 0}, {"@D#02-01-1992", 0, 1},
      {"@D>01-15-1992", 1, 0},   // February after January although 01 < 15
      {"@D<01-15-1992", 0, 1},
      {"@D>01-02-1992", 1, 0},   // day and month swapped: 2 January comes first
      {"@D=01-02-1992", 0, 0},
      {"@D<03-01-1992", 1, 1},   {"@D>12-31-1991", 1, 0}, {"@D<01-01-1993", 1, 1}, {"@D>02-01-1992", 0, 0},
      // Texts: the argument compared with the field, without regard to case.
      {"@B=VOL2", 1, 0}, {"@B=vol2", 1, 0}, {"@B#VOL2", 0, 1}, {"@B<VOL3", 0, 0}, {"@B>VOL1", 0, 1},
      {"@B<VOL1", 1, 0}, {"@B>VOL3", 1, 1}, {"@B=VOL", 0, 0},
      {"@P=/PICS/M", 1, 0}, {"@P#/pics/m", 0, 1}, {"@P</pics/a", 1, 0}, {"@P>/pics/z", 1, 1},
      {"@P=/pics", 0, 0}, {"@P</pics/m/x", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchQuery(c.query, "?", rec.data()), c.recMatches) << c.query;
    EXPECT_EQ(MatchQuery(c.query, "?", none.data()), c.noneMatches) << c.query << " (no data)";
  }
}

TEST(MatchQuery, BackupState) {
  std::vector<std::uint8_t> with = Record(0, 0, 8, "", "", "B1", "", "PICS");
  std::vector<std::uint8_t> blank = Record(0, 0, 8, "", "", "", "", "  X");
  std::vector<std::uint8_t> none = Record(0, 0, 8, "", "", "", "", "");
  for (int state : {0, 1, 2}) {
    EXPECT_EQ(BackupMatches(with.data(), state), state != 0);
    EXPECT_EQ(BackupMatches(blank.data(), state), state != 1);
    EXPECT_EQ(BackupMatches(none.data(), state), state != 1);
  }
}

TEST_F(CatalogTest, SearchMarksTheLoadedIndex) {
  TestRecord a{.name = "A.GIF", .keywords = "CAT PET", .width = 800, .format = "GIF87a"};
  TestRecord b{.name = "B.GIF", .keywords = "DOG", .width = 100, .format = "GIF89a", .backupPath = "PICS"};
  TestRecord c{.name = "C.PCX", .keywords = "CATALOG", .width = 1000, .format = "PCX"};
  for (const TestRecord& r : {a, b, c}) ASSERT_EQ(PutRecord(r), 1);
  Reload();
  auto selected = [] {
    std::string s;
    for (int i = 0; i < IndexWord(kIndexEntryCount); ++i)
      if (!GetIndexEntry(i).excluded) s += GetIndexEntry(i).key[0];
    return s;
  };
  EXPECT_EQ(SearchCatalog("CAT", "", "", 2), 1);
  EXPECT_EQ(selected(), "A");
  EXPECT_EQ(IndexWord(kIndexSearchActive), 1);
  EXPECT_EQ(IndexWord(kIndexSelectedCount), 1);
  EXPECT_EQ(SearchCatalog("", "GIF*", "", 2), 2);
  EXPECT_EQ(selected(), "AB");
  EXPECT_EQ(SearchCatalog("", "", "@W>640", 2), 2);
  EXPECT_EQ(selected(), "AC");
  EXPECT_EQ(SearchCatalog("", "", "", 1), 1);
  EXPECT_EQ(selected(), "B");
  EXPECT_EQ(SearchCatalog("", "", "", 2), 3);
  EXPECT_EQ(selected(), "ABC");
  EXPECT_EQ(SearchCatalog("CAT*", "GIF*", "@W>640", 0), 1);
  EXPECT_EQ(selected(), "A");
}

}  // namespace
