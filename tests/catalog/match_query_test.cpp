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
