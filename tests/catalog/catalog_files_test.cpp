#include <gtest/gtest.h>

#include <cstring>

#include "catalog/catalog_files.h"
#include "catalog/catalog_io.h"
#include "platform/core/byte_order.h"
#include "platform/core/file_io.h"
#include "platform/core/memory.h"
#include "tests/catalog/catalog_fixture.h"

namespace {

std::vector<std::uint8_t> Concat(std::initializer_list<std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

std::string Key(const IndexEntry& e) { return e.key; }

TEST_F(CatalogTest, RecordAndIndexEntryHaveTheFileLayout) {
  TestRecord r;
  r.name = "Cat.gif";
  r.width = 640;
  r.height = 480;
  r.bits = 8;
  r.format = "GIF87a";
  r.primaryPath = "/home/me/pics";
  r.primaryVolume = "DATA";
  r.backupPath = "PICS";
  r.backupVolume = "BACKUP1";
  r.title = "A cat";
  r.keywords = "CAT PET";
  r.size = "12345";
  r.date = "12-31-1991";
  r.time = "23:59:58";
  r.description = "Sleeping";
  r.thumbBytes = 100;
  ASSERT_EQ(PutRecord(r), 1);

  std::vector<std::uint8_t> data = DataBytes();
  ASSERT_EQ(data.size(), 374u + 8 + 100);
  auto text = [&](std::size_t off) { return std::string(reinterpret_cast<const char*>(data.data() + off)); };
  // The name keeps its case in the data file; the key is upper case.
  EXPECT_EQ(text(0), "Cat.gif");
  EXPECT_EQ(data[13], 0);
  EXPECT_EQ(GetU16LE(&data[14]), 480);
  EXPECT_EQ(GetU16LE(&data[16]), 640);
  EXPECT_EQ(GetU16LE(&data[18]), 8);
  EXPECT_EQ(data[20], 0);
  EXPECT_EQ(text(25), "/home/me/pics");
  EXPECT_EQ(text(90), "DATA");
  EXPECT_EQ(text(102), "PICS");
  EXPECT_EQ(text(167), "BACKUP1");
  EXPECT_EQ(text(179), "A cat");
  EXPECT_EQ(text(239), "CAT PET");
  EXPECT_EQ(text(327), "GIF87a");
  EXPECT_EQ(text(335), "12345");
  EXPECT_EQ(text(343), "12-31-1991");
  EXPECT_EQ(text(354), "23:59:58");
  EXPECT_EQ(GetU16LE(&data[367]), 100);
  EXPECT_EQ(GetU16LE(&data[369]), 8);
  EXPECT_EQ(text(373), "Sleeping");
  std::vector<std::uint8_t> thumb(data.begin() + 382, data.end());
  EXPECT_EQ(thumb, TestThumbnail("Cat.gif", 100));

  std::vector<std::uint8_t> index = IndexBytes();
  ASSERT_EQ(index.size(), 32u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(index.data())), "CAT.GIF");
  EXPECT_EQ(index[13], 0);
  EXPECT_EQ(GetU32LE(&index[14]), 0u);
  EXPECT_EQ(GetU32LE(&index[18]), 482u);
  EXPECT_EQ(GetU32LE(&index[22]), 482u);
  EXPECT_TRUE(Holds("CAT.GIF", r));
  EXPECT_TRUE(Holds("cat.GIF", r));
}

TEST_F(CatalogTest, MissingFilesAreCreatedAndEmptyIndexGivesEmptyCatalog) {
  ASSERT_EQ(OpenCatalogFiles(), 1);
  CloseCatalogFiles(0, 0);
  EXPECT_TRUE(FileExists(dataPath_));
  EXPECT_TRUE(FileExists(indexPath_));
  EXPECT_EQ(IndexWord(kIndexEntryCount), 0);
  // A data file with records but no index file: an empty catalog, records untouched.
  CloseCatalogFiles(0, 1);
  std::vector<std::uint8_t> data = RawRecord("A.BMP", "", 0);
  WriteData(data);
  FileDelete(indexPath_);
  Reload();
  EXPECT_EQ(IndexWord(kIndexEntryCount), 0);
  EXPECT_EQ(DataBytes(), data);
  std::string name = "a.bmp";
  ScopedMem rec(ReadCatalogRecord(name));
  ASSERT_NE(rec.get(), 0u);
  EXPECT_EQ(name, "A.BMP");  // not catalogued: upper-cased in place
  EXPECT_EQ(CurrentEntry.usedLength, 0u);
  EXPECT_STREQ(CurrentEntry.key, "A.BMP");
  CloseCatalogFiles(0, 0);
}

TEST_F(CatalogTest, LoadSortsUpperCasesAndFreesStaleEntries) {
  std::vector<std::uint8_t> a = RawRecord("Zeta.bmp", "z", 0), b = RawRecord("alpha.gif", "", 3),
                            c = RawRecord("Mid.pcx", "mm", 0);
  std::uint32_t oa = 0, ob = static_cast<std::uint32_t>(a.size()), oc = ob + static_cast<std::uint32_t>(b.size());
  WriteData(Concat({a, b, c}));
  std::vector<std::uint8_t> stale = RawEntry("gone.tif", oc, static_cast<std::uint32_t>(c.size()), 10);
  stale[13] = 1;  // excluded byte: cleared by the load
  WriteIndex(Concat({RawEntry("zeta.bmp", oa, 380, 375), RawEntry("Mid.PCX", oc, 376, 376), stale,
                     RawEntry("ALPHA.GIF", ob, 377, 377), RawEntry("past.end", 99999, 400, 400)}));
  Reload();
  std::vector<IndexEntry> e = Entries();
  ASSERT_EQ(e.size(), 5u);
  // Free entries (blank keys) first, in file order; then the names in order.
  EXPECT_EQ(Key(e[0]), "            ");
  EXPECT_EQ(e[0].offset, kNoSlot);
  EXPECT_EQ(e[0].slotSize, c.size());  // sizes stay as read
  EXPECT_EQ(e[0].excluded, 0);
  EXPECT_EQ(Key(e[1]), "            ");
  EXPECT_EQ(e[1].offset, kNoSlot);
  EXPECT_EQ(Key(e[2]), "ALPHA.GIF");
  EXPECT_EQ(Key(e[3]), "MID.PCX");
  EXPECT_EQ(Key(e[4]), "ZETA.BMP");
  EXPECT_EQ(IndexWord(kIndexActiveCount), 3);
  EXPECT_EQ(IndexWord(kIndexSelectedCount), 5);
  EXPECT_EQ(IndexWord(kIndexSearchActive), 0);
  // Written back sorted and repaired.
  std::vector<std::uint8_t> index = IndexBytes();
  ASSERT_EQ(index.size(), 5u * 32);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&index[64])), "ALPHA.GIF");
  EXPECT_EQ(GetU32LE(&index[14]), kNoSlot);
  // A later record does not take a free entry that owns no space: it is appended.
  TestRecord r;
  r.name = "new.bmp";
  std::size_t before = DataBytes().size();
  ASSERT_EQ(PutRecord(r), 1);
  EXPECT_EQ(DataBytes().size(), before + 374);
  EXPECT_EQ(IndexWord(kIndexEntryCount), 6);
}

TEST_F(CatalogTest, FindIndexEntryPositions) {
  struct Case {
    std::vector<std::string> keys;
    std::string name;
    int expected;
  } cases[] = {
      {{}, "A", -1},
      {{"B"}, "A", -1},
      {{"B"}, "b", 0},
      {{"B"}, "C", -2},
      {{"B", "D"}, "C", -2},
      {{"B", "D"}, "E", -3},
      {{"B", "D"}, "d", 1},
      {{"            ", "B", "D", "F", "H"}, "A", -2},
      {{"            ", "B", "D", "F", "H"}, "h", 4},
      {{"            ", "B", "D", "F", "H"}, "G", -5},
      {{"            ", "B", "D", "F", "H"}, "Z", -6},
      {{"            ", "            ", "B", "D", "F", "H", "J"}, "E", -5},
      {{"            ", "            ", "B", "D", "F", "H", "J"}, "D", 3},
      {{"            ", "            ", "B", "D", "F", "H", "J"}, "B", 2},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> data, index;
    for (const std::string& k : c.keys) {
      std::vector<std::uint8_t> rec = RawRecord(k, "", 0);
      index = Concat({index, RawEntry(k, static_cast<std::uint32_t>(data.size()), 374, 374)});
      data = Concat({data, rec});
    }
    CloseCatalogFiles(0, 1);
    WriteData(data);
    WriteIndex(index);
    Reload();
    EXPECT_EQ(FindIndexEntry(c.name), c.expected) << c.name << " among " << c.keys.size();
  }
}

TEST_F(CatalogTest, BestFitReusesTheSmallestFreeSlotThatHoldsTheRecord) {
  // Five records of known lengths, then free three of them.
  const std::size_t lengths[] = {600, 500, 450, 500, 700};
  const char* names[] = {"A.BMP", "B.BMP", "C.BMP", "D.BMP", "E.BMP"};
  for (int i = 0; i < 5; ++i) {
    TestRecord r;
    r.name = names[i];
    r.thumbBytes = lengths[i] - 374;
    ASSERT_EQ(PutRecord(r), 1);
  }
  std::uint32_t offsetOf[5];
  for (int i = 0; i < 5; ++i) offsetOf[i] = GetIndexEntry(FindIndexEntry(names[i])).offset;
  for (const char* n : {"D.BMP", "B.BMP", "C.BMP"}) {
    std::string name = n;
    ScopedMem rec(ReadCatalogRecord(name));
    ASSERT_GE(UncatalogCurrent(), 0);
    CloseCatalogFiles(0, 0);
  }
  // Free run: C (450) at 0, B (500) at 1, D (500) at 2.
  ASSERT_EQ(IndexWord(kIndexEntryCount), 5);
  EXPECT_EQ(IndexWord(kIndexActiveCount), 2);
  EXPECT_EQ(GetIndexEntry(0).offset, offsetOf[2]);
  struct Step {
    std::size_t length;
    std::uint32_t expectedOffset;  // kNoSlot: appended
  } steps[] = {{500, offsetOf[1]}, {480, offsetOf[3]}, {451, kNoSlot}, {450, offsetOf[2]}};  // 500, 450: exact fits
  int k = 0;
  for (const Step& s : steps) {
    TestRecord r;
    r.name = "N" + std::to_string(k++) + ".BMP";
    r.thumbBytes = s.length - 374;
    std::size_t end = DataBytes().size();
    ASSERT_EQ(PutRecord(r), 1);
    IndexEntry e = GetIndexEntry(FindIndexEntry(r.name));
    EXPECT_EQ(e.offset, s.expectedOffset == kNoSlot ? end : s.expectedOffset) << r.name;
    EXPECT_EQ(e.usedLength, s.length);
    // A reused slot is never split: the record keeps the whole slot.
    EXPECT_EQ(e.slotSize, s.expectedOffset == kNoSlot ? s.length : (s.expectedOffset == offsetOf[2] ? 450u : 500u));
    EXPECT_TRUE(Holds(r.name, r));
  }
  EXPECT_EQ(IndexWord(kIndexEntryCount), 6);  // one new entry: the appended record
  EXPECT_EQ(IndexWord(kIndexActiveCount), 6);
  for (const char* n : {"A.BMP", "E.BMP"}) {
    TestRecord r;
    r.name = n;
    r.thumbBytes = (n[0] == 'A' ? 600 : 700) - 374;
    EXPECT_TRUE(Holds(n, r));
  }
}

TEST_F(CatalogTest, RewriteInPlaceGrowAndMove) {
  TestRecord a{.name = "A.BMP", .title = "first", .description = std::string(100, 'a'), .thumbBytes = 50};
  TestRecord b{.name = "B.BMP", .title = "second", .thumbBytes = 10};
  ASSERT_EQ(PutRecord(a), 1);
  ASSERT_EQ(PutRecord(b), 1);
  const std::size_t dataSize = DataBytes().size();

  // Smaller: same slot, slot size kept, used length lowered, data file not grown.
  a.description = "short";
  ASSERT_EQ(PutRecord(a), 1);
  IndexEntry e = GetIndexEntry(FindIndexEntry("A.BMP"));
  EXPECT_EQ(e.offset, 0u);
  EXPECT_EQ(e.slotSize, 374u + 100 + 50);
  EXPECT_EQ(e.usedLength, 374u + 5 + 50);
  EXPECT_EQ(DataBytes().size(), dataSize);
  EXPECT_TRUE(Holds("A.BMP", a));

  // Larger than its slot and no free slot: moves to the end; the old slot becomes a free
  // entry at position 0 and is marked free in the data file.
  a.description = std::string(300, 'x');
  ASSERT_EQ(PutRecord(a), 1);
  e = GetIndexEntry(FindIndexEntry("A.BMP"));
  EXPECT_EQ(e.offset, dataSize);
  EXPECT_EQ(e.slotSize, 374u + 300 + 50);
  IndexEntry freed = GetIndexEntry(0);
  EXPECT_TRUE(IsBlankKey(freed.key));
  EXPECT_EQ(freed.offset, 0u);
  EXPECT_EQ(freed.slotSize, 374u + 100 + 50);
  std::vector<std::uint8_t> data = DataBytes();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.data()), 13), std::string(12, ' ') + '\0');
  EXPECT_EQ(IndexWord(kIndexActiveCount), 2);
  EXPECT_EQ(IndexWord(kIndexEntryCount), 3);
  EXPECT_TRUE(Holds("A.BMP", a));
  EXPECT_TRUE(Holds("B.BMP", b));

  // B grows into the freed slot (it fits): the free entry takes B's old slot instead.
  std::uint32_t bOld = GetIndexEntry(FindIndexEntry("B.BMP")).offset;
  b.description = std::string(120, 'b');
  ASSERT_EQ(PutRecord(b), 1);
  e = GetIndexEntry(FindIndexEntry("B.BMP"));
  EXPECT_EQ(e.offset, 0u);
  EXPECT_EQ(e.slotSize, 374u + 100 + 50);
  freed = GetIndexEntry(0);
  EXPECT_TRUE(IsBlankKey(freed.key));
  EXPECT_EQ(freed.offset, bOld);
  EXPECT_EQ(freed.usedLength, 0u);
  EXPECT_EQ(IndexWord(kIndexEntryCount), 3);
  EXPECT_TRUE(Holds("B.BMP", b));
  EXPECT_TRUE(Holds("A.BMP", a));

  // The same holds after a reload from the files.
  Reload();
  EXPECT_TRUE(Holds("B.BMP", b));
  EXPECT_TRUE(Holds("A.BMP", a));
  EXPECT_EQ(IndexWord(kIndexActiveCount), 2);
}

TEST_F(CatalogTest, UncatalogFreesTheEntryAtTheFront) {
  for (const char* n : {"A.BMP", "B.BMP", "C.BMP"}) {
    TestRecord r{.name = n};
    ASSERT_EQ(PutRecord(r), 1);
  }
  // Writes leave SelectedCount alone (it counts the last search); it stays 0 on the way down.
  EXPECT_EQ(IndexWord(kIndexSelectedCount), 0);
  Reload();
  EXPECT_EQ(IndexWord(kIndexSelectedCount), 3);
  std::string name = "b.bmp";
  ScopedMem rec(ReadCatalogRecord(name));
  ASSERT_NE(CurrentEntry.usedLength, 0u);
  std::uint32_t offset = CurrentEntry.offset;
  EXPECT_EQ(UncatalogCurrent(), 1);
  CloseCatalogFiles(0, 0);
  EXPECT_EQ(IndexWord(kIndexActiveCount), 2);
  EXPECT_EQ(IndexWord(kIndexSelectedCount), 2);
  EXPECT_EQ(IndexWord(kIndexEntryCount), 3);
  IndexEntry e = GetIndexEntry(0);
  EXPECT_TRUE(IsBlankKey(e.key));
  EXPECT_EQ(e.offset, offset);
  EXPECT_EQ(Key(GetIndexEntry(1)), "A.BMP");
  EXPECT_EQ(Key(GetIndexEntry(2)), "C.BMP");
  EXPECT_EQ(DataBytes()[offset], ' ');
  // Uncataloguing a name that is not there changes nothing.
  std::memcpy(CurrentEntry.key, "NONE.BMP", 9);
  EXPECT_LT(UncatalogCurrent(), 0);
  CloseCatalogFiles(0, 0);
  Reload();
  EXPECT_EQ(IndexWord(kIndexActiveCount), 2);
  EXPECT_EQ(FindIndexEntry("B.BMP"), -3);
}

TEST_F(CatalogTest, FieldsThatDoNotFitAreRefusedNotCut) {
  TestRecord tooLongName{.name = "ThirteenChars"};
  EXPECT_EQ(PutRecord(tooLongName), 0);
  TestRecord longPath{.name = "OK.BMP", .primaryPath = "/" + std::string(64, 'p')};
  EXPECT_EQ(PutRecord(longPath), 0);
  longPath.primaryPath.pop_back();  // 64 characters fit
  EXPECT_EQ(PutRecord(longPath), 1);
  TestRecord longDesc{.name = "D.BMP", .description = std::string(1200, 'd')};
  EXPECT_EQ(PutRecord(longDesc), 0);
  longDesc.description.pop_back();
  EXPECT_EQ(PutRecord(longDesc), 1);
  EXPECT_TRUE(Holds("D.BMP", longDesc));
  Reload();
  EXPECT_EQ(IndexWord(kIndexActiveCount), 2);
}

TEST_F(CatalogTest, LegacyFormatFieldMovesToTheFormatField) {
  std::vector<std::uint8_t> rec(kRecordBlockSize, 0);
  std::memcpy(&rec[20], "PCX", 3);
  EXPECT_TRUE(ConvertLegacyFormat(rec.data()));
  EXPECT_EQ(GetRecordText(rec.data(), kRecFormat), "PCX");
  EXPECT_EQ(rec[20], 0);
  EXPECT_FALSE(ConvertLegacyFormat(rec.data()));
  // A full 5-byte legacy field without a NUL.
  std::memcpy(&rec[20], "GIF87", 5);
  EXPECT_TRUE(ConvertLegacyFormat(rec.data()));
  EXPECT_EQ(GetRecordText(rec.data(), kRecFormat), "GIF8");
}

TEST(CatalogCompare, BlankKeysSortFirstAndCaseIsIgnored) {
  EXPECT_LT(CompareNoCase("            ", "!"), 0);
  EXPECT_LT(CompareNoCase("            ", "\x01"), 0);
  EXPECT_EQ(CompareNoCase("abc.gif", "ABC.GIF"), 0);
  EXPECT_LT(CompareNoCase("ABC", "ABCD"), 0);
  EXPECT_GT(CompareNoCase("b", "A"), 0);
}

}  // namespace

namespace {

// Slots of unknown size (0, as other programs may write them) end with the record written
// into them: a larger rewrite moves the record instead of overwriting the next slot.
TEST_F(CatalogTest, UnknownSlotSizeIsNotOverwrittenPastItsRecord) {
  std::vector<std::uint8_t> a = RawRecord("A.BMP", "aa", 0), b = RawRecord("B.BMP", "bb", 20);
  std::vector<std::uint8_t> data = a;
  data.insert(data.end(), b.begin(), b.end());
  WriteData(data);
  std::vector<std::uint8_t> index = RawEntry("A.BMP", 0, 0, static_cast<std::uint32_t>(a.size()));
  std::vector<std::uint8_t> eb = RawEntry("B.BMP", static_cast<std::uint32_t>(a.size()), 0, static_cast<std::uint32_t>(b.size()));
  index.insert(index.end(), eb.begin(), eb.end());
  WriteIndex(index);
  Reload();
  TestRecord bigger{.name = "A.BMP", .description = std::string(200, 'x'), .thumbBytes = 10};
  ASSERT_EQ(PutRecord(bigger), 1);
  EXPECT_TRUE(Holds("A.BMP", bigger));
  TestRecord bStored{.name = "B.BMP", .description = "bb", .thumbBytes = 20};
  EXPECT_TRUE(Holds("B.BMP", bStored));
  EXPECT_EQ(GetIndexEntry(FindIndexEntry("A.BMP")).offset, data.size());
  // The old slot is free with the size its record had.
  EXPECT_TRUE(IsBlankKey(GetIndexEntry(0).key));
  EXPECT_EQ(GetIndexEntry(0).slotSize, a.size());
  // A data file named like an index would be its own index: refused.
  CloseCatalogFiles(0, 1);
  SetCatalogPaths(dir_ + "/odd.CIX");
  EXPECT_EQ(OpenCatalogFiles(), 0);
  EXPECT_FALSE(FileExists(dir_ + "/odd.CIX"));
}

}  // namespace
