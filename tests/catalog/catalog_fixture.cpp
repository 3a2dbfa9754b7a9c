/*
 * Helpers that drive the catalog only through its own calls, plus raw byte builders for hand-made
 * files. PutRecord follows the program's path: ReadCatalogRecord yields a record block, the text
 * fields and numbers are filled in, and WriteCatalogRecord stores it with a description and a
 * synthetic thumbnail. GetRecord reads a record back, closing the files on each path, and Holds
 * compares that result with the described fields. CatalogTest points the catalog at a fresh
 * temporary folder per test, and Reload closes and reopens it so the index is loaded again from
 * disk.
 */
#include "tests/catalog/catalog_fixture.h"

#include <filesystem>

#include "catalog/catalog_check.h"
#include "catalog/catalog_io.h"
#include "platform/core/byte_order.h"
#include "platform/core/file_io.h"
#include "platform/core/memory.h"
#include "tests/support/reference_tools.h"

std::vector<std::uint8_t> TestThumbnail(const std::string& name, std::size_t length) {
  std::vector<std::uint8_t> t(length);
  // Folds the name's bytes into a 32-bit seed, then steps a linear congruential sequence, taking
  // bits 16 to 23 of each state as one byte.
  std::uint32_t h = 2166136261u;
  for (char c : name) h = (h ^ static_cast<std::uint8_t>(c)) * 16777619u;
  for (std::size_t i = 0; i < length; ++i) {
    // The length is added at every step, so the same name at 100 and at 50 bytes differs from the
    // first byte on.
    h = h * 1103515245u + 12345u + static_cast<std::uint32_t>(length);
    t[i] = static_cast<std::uint8_t>(h >> 16);
  }
  return t;
}

int PutRecord(const TestRecord& r) {
  std::string name = r.name;
  // Works on a copy because ReadCatalogRecord may rewrite the name in place, upper-casing it when
  // it is not catalogued.
  ScopedMem rec(ReadCatalogRecord(name));
  if (!rec.get()) return 0;
  std::uint8_t* p = MemLock(rec.get()).data();
  // The && chain stops at the first field that does not fit; such fields are refused rather than
  // cut, and the result is 0, the same value a refused write returns.
  bool ok = StoreRecordText(p, kRecName, r.name) && StoreRecordText(p, kRecTitle, r.title) &&
            StoreRecordText(p, kRecKeywords, r.keywords) && StoreRecordText(p, kRecFormat, r.format) &&
            StoreRecordText(p, kRecPrimaryPath, r.primaryPath) &&
            StoreRecordText(p, kRecPrimaryVolume, r.primaryVolume) &&
            StoreRecordText(p, kRecBackupPath, r.backupPath) &&
            StoreRecordText(p, kRecBackupVolume, r.backupVolume) &&
            StoreRecordText(p, kRecFileSize, r.size) && StoreRecordText(p, kRecFileDate, r.date) &&
            StoreRecordText(p, kRecFileTime, r.time);
  if (!ok) {
    CloseCatalogFiles(0, 0);
    return 0;
  }
  // Width, height and bit depth are stored as 16-bit little-endian words at their fixed offsets.
  PutU16LE(p + kRecWidth, r.width);
  PutU16LE(p + kRecHeight, r.height);
  PutU16LE(p + kRecBitsPerPixel, r.bits);
  ScopedMem thumb;
  // With zero thumbnail bytes the handle stays empty and is passed to the write as no thumbnail.
  if (r.thumbBytes) {
    thumb.reset(MemAlloc(r.thumbBytes));
    std::vector<std::uint8_t> t = TestThumbnail(r.name, r.thumbBytes);
    std::copy(t.begin(), t.end(), MemLock(thumb.get()).begin());
  }
  return WriteCatalogRecord(r.description.c_str(), thumb.get(), rec.get());
}

bool GetRecord(const std::string& name, StoredRecord& out) {
  std::string n = name;
  ScopedMem rec(ReadCatalogRecord(n));
  // A used length of 0 marks a name that is not catalogued, even though a blank record block was
  // returned.
  if (!rec.get() || CurrentEntry.usedLength == 0) {
    CloseCatalogFiles(0, 0);
    return false;
  }
  const std::uint8_t* p = MemLock(rec.get()).data();
  std::uint16_t desc = GetU16LE(p + kRecDescLength);
  // Keeps the fixed part plus the description text. With "short" that is 374 + 5 bytes.
  out.fixed.assign(p, p + kRecordFixedSize + desc);
  out.title = GetRecordText(p, kRecTitle);
  out.keywords = GetRecordText(p, kRecKeywords);
  out.format = GetRecordText(p, kRecFormat);
  out.description = std::string(reinterpret_cast<const char*>(p + kRecDescription), desc);
  out.thumb.clear();
  if (GetU16LE(p + kRecThumbLength)) {
    // The thumbnail is read from the open data file, so the files are closed only after it has
    // been copied out.
    ScopedMem t(ReadThumbnail(rec.get(), CatalogDataFile()));
    if (!t.get()) {
      CloseCatalogFiles(0, 0);
      return false;
    }
    auto s = MemLock(t.get());
    out.thumb.assign(s.begin(), s.end());
  }
  CloseCatalogFiles(0, 0);
  return true;
}

::testing::AssertionResult Holds(const std::string& name, const TestRecord& r) {
  StoredRecord s;
  if (!GetRecord(name, s)) return ::testing::AssertionFailure() << name << " is not readable";
  if (s.title != r.title) return ::testing::AssertionFailure() << name << " title '" << s.title << "' not '" << r.title << "'";
  if (s.keywords != r.keywords) return ::testing::AssertionFailure() << name << " keywords differ";
  if (s.description != r.description)
    return ::testing::AssertionFailure() << name << " description '" << s.description << "' not '" << r.description << "'";
  // TestThumbnail with length 0 gives an empty vector, which matches the cleared thumb of a record
  // without a thumbnail.
  if (s.thumb != TestThumbnail(r.name, r.thumbBytes))
    return ::testing::AssertionFailure() << name << " thumbnail differs (" << s.thumb.size() << " bytes)";
  return ::testing::AssertionSuccess();
}

void CatalogTest::SetUp() {
  dir_ = MakeTempDir("catalog");
  dataPath_ = dir_ + "/Test.cat";
  indexPath_ = dir_ + "/Test.CIX";
  SetCatalogPaths(dataPath_);
  SetCatalogFault(0);
  SetCatalogDurable(false);
}

// Restores the fault and durability settings for later tests, drops the loaded catalog, and
// removes the folder with errors ignored.
void CatalogTest::TearDown() {
  SetCatalogFault(0);
  SetCatalogDurable(true);
  CloseCatalogFiles(0, 1);
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

void CatalogTest::Reload() {
  // Closing with a second argument of 1 forgets the loaded index. Opening then loads, sorts and
  // repairs it from the files.
  CloseCatalogFiles(0, 1);
  SetCatalogPaths(dataPath_);
  // A failed ASSERT here returns only from Reload, and the test continues past it.
  ASSERT_EQ(OpenCatalogFiles(), 1);
  CloseCatalogFiles(0, 0);
}

std::vector<std::uint8_t> CatalogTest::DataBytes() const {
  std::vector<std::uint8_t> b;
  ReadWholeFile(dataPath_, b);
  return b;
}
std::vector<std::uint8_t> CatalogTest::IndexBytes() const {
  std::vector<std::uint8_t> b;
  ReadWholeFile(indexPath_, b);
  return b;
}
void CatalogTest::WriteData(const std::vector<std::uint8_t>& bytes) const { ASSERT_TRUE(WriteWholeFile(dataPath_, bytes)); }
void CatalogTest::WriteIndex(const std::vector<std::uint8_t>& bytes) const { ASSERT_TRUE(WriteWholeFile(indexPath_, bytes)); }

std::vector<IndexEntry> CatalogTest::Entries() const {
  std::vector<IndexEntry> out;
  for (int i = 0; i < IndexWord(kIndexEntryCount); ++i) out.push_back(GetIndexEntry(i));
  return out;
}

std::vector<std::uint8_t> RawRecord(const std::string& name, const std::string& description, std::size_t thumbBytes) {
  // The block starts zeroed, so every unset text field is empty. Its length is the fixed part,
  // then the description, then the thumbnail: "Zeta.bmp" with "z" and no thumbnail gives 375
  // bytes.
  std::vector<std::uint8_t> r(kRecordFixedSize + description.size(), 0);
  std::copy(name.begin(), name.end(), r.begin());
  PutU16LE(r.data() + kRecDescLength, static_cast<std::uint16_t>(description.size()));
  PutU16LE(r.data() + kRecThumbLength, static_cast<std::uint16_t>(thumbBytes));
  std::copy(description.begin(), description.end(), r.begin() + kRecDescription);
  std::vector<std::uint8_t> t = TestThumbnail(name, thumbBytes);
  r.insert(r.end(), t.begin(), t.end());
  return r;
}

std::vector<std::uint8_t> RawEntry(const std::string& key, std::uint32_t offset, std::uint32_t slot, std::uint32_t used) {
  std::vector<std::uint8_t> e(kIndexEntrySize, 0);
  std::copy(key.begin(), key.end(), e.begin());
  // Bytes 14, 18 and 22 hold offset, slot size and used length. Byte 13 (the excluded flag) stays
  // 0.
  PutU32LE(e.data() + 14, offset);
  PutU32LE(e.data() + 18, slot);
  PutU32LE(e.data() + 22, used);
  return e;
}

::testing::AssertionResult CatalogFilesPass(const std::string& dataPath, const std::string& indexPath) {
  std::vector<std::string> problems;
  if (!CheckCatalogFiles(dataPath, indexPath, problems))
    return ::testing::AssertionFailure() << (problems.empty() ? "unreadable" : problems.front());
  if (!problems.empty()) return ::testing::AssertionFailure() << problems.front() << " (" << problems.size() << " findings)";
  return ::testing::AssertionSuccess();
}

void WriteBmp(const std::string& path, int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  // BMP rows are padded to a multiple of 4 bytes: w = 5 gives 15 bytes, stored as 20.
  std::size_t stride = (std::size_t(w) * 3 + 3) / 4 * 4;
  std::vector<std::uint8_t> f(54 + stride * std::size_t(h), 0);
  f[0] = 'B';
  f[1] = 'M';
  PutU32LE(f.data() + 2, std::uint32_t(f.size()));
  PutU32LE(f.data() + 10, 54);
  PutU32LE(f.data() + 14, 40);
  PutU32LE(f.data() + 18, std::uint32_t(w));
  PutU32LE(f.data() + 22, std::uint32_t(h));
  PutU16LE(f.data() + 26, 1);
  PutU16LE(f.data() + 28, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = f.data() + 54 + std::size_t(y) * stride + std::size_t(x) * 3;
      // Pixels are written in blue, green, red byte order, after the 54-byte file and info
      // headers.
      p[0] = b;
      p[1] = g;
      p[2] = r;
    }
  WriteWholeFile(path, f);
}
