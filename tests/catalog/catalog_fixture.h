// Helpers for catalog tests: a catalog in a fresh folder, records made from a few fields,
// and raw access to the files.
#pragma once
#include <gtest/gtest.h>

// Tests describe records with designated initializers naming only the fields that matter.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <cstdint>
#include <string>
#include <vector>

#include "catalog/catalog_files.h"
#include "catalog/catalog_record.h"

// A record's content as the tests describe it.
struct TestRecord {
  std::string name;
  std::string title;
  std::string keywords;
  std::string description;
  std::size_t thumbBytes = 0;  // synthetic thumbnail of this many bytes (0 = none)
  std::uint16_t width = 0, height = 0, bits = 8;
  std::string format = "BMP";
  std::string primaryPath, primaryVolume, backupPath, backupVolume;
  std::string size, date, time;
};

// Deterministic thumbnail bytes for a record (depend on name and length).
std::vector<std::uint8_t> TestThumbnail(const std::string& name, std::size_t length);

// Writes the record into the current catalog the way the program does (read, fill, write).
// Returns WriteCatalogRecord's result.
int PutRecord(const TestRecord& r);

// What the current catalog holds for name: false when it is not catalogued or unreadable.
struct StoredRecord {
  std::vector<std::uint8_t> fixed;  // 374 + description bytes
  std::vector<std::uint8_t> thumb;
  std::string title, keywords, description, format;
};
bool GetRecord(const std::string& name, StoredRecord& out);
// True when the stored record carries exactly r's fields, description and thumbnail.
::testing::AssertionResult Holds(const std::string& name, const TestRecord& r);

// True when the consistency check finds nothing wrong with the files on disk (the first
// finding otherwise).
::testing::AssertionResult CatalogFilesPass(const std::string& dataPath, const std::string& indexPath);

class CatalogTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Forgets the loaded index and loads the catalog afresh from its files.
  void Reload();
  std::vector<std::uint8_t> DataBytes() const;
  std::vector<std::uint8_t> IndexBytes() const;
  void WriteData(const std::vector<std::uint8_t>& bytes) const;
  void WriteIndex(const std::vector<std::uint8_t>& bytes) const;
  std::vector<IndexEntry> Entries() const;  // the loaded index
  std::string dir_;
  std::string dataPath_, indexPath_;
};

// Raw record bytes for hand-made catalogs: the fixed part with name, description length and
// thumbnail length set, description text and thumbnail bytes appended.
std::vector<std::uint8_t> RawRecord(const std::string& name, const std::string& description,
                                    std::size_t thumbBytes);
// A 24-bit BMP file of w x h pixels of one colour (for the tests that catalogue real files).
void WriteBmp(const std::string& path, int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b);

// Raw index entry.
std::vector<std::uint8_t> RawEntry(const std::string& key, std::uint32_t offset, std::uint32_t slot,
                                   std::uint32_t used);
