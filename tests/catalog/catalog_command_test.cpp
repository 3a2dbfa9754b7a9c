// kavelund-cli catalog ..., run as a user would run it, on a catalog made by the tests.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <filesystem>

#include "catalog/catalog_files.h"
#include "platform/core/byte_order.h"
#include "platform/core/file_io.h"
#include "platform/core/memory.h"
#include "platform/core/settings.h"
#include "tests/catalog/catalog_fixture.h"
#include "tests/support/reference_tools.h"
#include "tests/support/temp_dir.h"

namespace {

// The command-line program in the build directory; the fixture skips every test when it is absent.
const std::string kCli = std::string(KV_BINARY_DIR) + "/kavelund-cli";

// Output and exit code of a command.
std::pair<std::string, int> Cli(const std::string& args) {
  std::string out;
  // stderr joins stdout. args reach the shell unquoted, so callers quote wildcards themselves, as
  // in 'GR*'.
  FILE* p = popen((ShellQuote(kCli) + " catalog " + args + " 2>&1").c_str(), "r");
  if (!p) return {"", -1};
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int status = pclose(p);
  // Exit code, or -1 when the program did not exit normally, as when popen fails above.
  return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// Output and exit code of a shell command.
std::pair<std::string, int> Shell(const std::string& command) {
  std::string out;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return {"", -1};
  char buf[4096];
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  int status = pclose(p);
  return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

class CatalogCommandTest : public CatalogTest {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kCli)) GTEST_SKIP() << "kavelund-cli not built";
    CatalogTest::SetUp();
    const char* old = std::getenv("KAVELUND_INI");
    hadOld_ = old != nullptr;
    if (old) old_ = old;
    setenv("KAVELUND_INI", (dir_ + "/win.ini").c_str(), 1);
    // Catalog1 "Default" on Other.cat with *.bmp is the default. Catalog2 "Holidays" on the
    // fixture's own data file with *.gif receives the records below.
    ProfileWriteString("Kavelund", "Catalogs", std::string("2"));
    ProfileWriteString("Kavelund", "Catalog1", "Default," + dir_ + "/Other.cat,*.bmp");
    ProfileWriteString("Kavelund", "Catalog2", "Holidays," + dataPath_ + ",*.gif");
    ProfileWriteString("Kavelund", "Default Catalog", std::string("Catalog1"));
    // Beach.gif has a backup volume and a date and Hill.bmp has neither, which the searches below
    // rely on.
    TestRecord a{.name = "Beach.gif", .title = "At the beach", .keywords = "SEA SAND", .description = "Sunny",
                 .thumbBytes = 0, .width = 800, .height = 600, .format = "GIF89a", .backupPath = "PICS",
                 .backupVolume = "BACKUP1", .date = "07-04-1992"};
    TestRecord b{.name = "Hill.bmp", .keywords = "GRASS", .width = 100, .height = 80, .bits = 4, .format = "BMP"};
    // A thumbnail that is a small DIB header.
    ASSERT_EQ(PutRecord(b), 1);
    ASSERT_EQ(PutRecord(a), 1);
    // A 40-byte header plus 16 bytes: size 40, width 32, height 24, and 8 bits per pixel at offset
    // 14. show reports this as 56 bytes, 32 x 24, 8 bits.
    std::vector<std::uint8_t> dib(40 + 16);
    PutU32LE(&dib[0], 40);
    PutU32LE(&dib[4], 32);
    PutU32LE(&dib[8], 24);
    PutU16LE(&dib[14], 8);
    std::string name = "Beach.gif";
    // The thumbnail is added by rewriting the stored record with it.
    ScopedMem rec(ReadCatalogRecord(name));
    ScopedMem thumb(MemAlloc(dib.size()));
    std::copy(dib.begin(), dib.end(), MemLock(thumb.get()).begin());
    ASSERT_EQ(WriteCatalogRecord(nullptr, thumb.get(), rec.get()), 1);
    // Closes the catalog so the separate kavelund-cli process reads the files as written.
    CloseCatalogFiles(0, 1);
  }
  void TearDown() override {
    if (hadOld_) setenv("KAVELUND_INI", old_.c_str(), 1);
    else unsetenv("KAVELUND_INI");
    CatalogTest::TearDown();
  }
  std::string old_;
  bool hadOld_ = false;
};

TEST_F(CatalogCommandTest, ListShowAndSearch) {
  // Each line holds number, title, path and pattern separated by tabs, with "(default)" on the
  // default catalog.
  auto [list, rc] = Cli("list");
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(list, "1\tDefault\t" + dir_ + "/Other.cat\t*.bmp\t(default)\n2\tHolidays\t" + dataPath_ + "\t*.gif\n");

  // Catalog and record names match regardless of case.
  auto [show, rc2] = Cli("--catalog holidays show BEACH.GIF");
  EXPECT_EQ(rc2, 0) << show;
  for (const char* line : {"Name:           Beach.gif\n", "Title:          At the beach\n", "Format:         GIF89a\n",
                           "Size:           800 x 600, 8 bits per pixel\n", "Backup volume:  BACKUP1\n",
                           "Description:    Sunny\n", "Thumbnail:      56 bytes, 32 x 24, 8 bits\n"})
    EXPECT_NE(show.find(line), std::string::npos) << line << show;

  // Hill.bmp's 4 bits make the 16 colours @C=16 matches. Beach.gif's width 800 passes @W>640 and
  // its date 07-04-1992 passes @D>12-31-1991. No record is a GIF without backup. No criteria list
  // every record in name order, upper-cased.
  struct Case {
    const char* args;
    const char* output;
  } cases[] = {
      {"--keywords SEA", "BEACH.GIF\n"},
      {"--keywords 'GR*'", "HILL.BMP\n"},
      {"--special '@W>640'", "BEACH.GIF\n"},
      {"--special '@C=16'", "HILL.BMP\n"},
      {"--special '@D>12-31-1991'", "BEACH.GIF\n"},
      {"--backup yes", "BEACH.GIF\n"},
      {"--backup no", "HILL.BMP\n"},
      {"--format 'GIF*' --backup no", ""},
      {"", "BEACH.GIF\nHILL.BMP\n"},
  };
  for (const Case& c : cases) {
    auto [out, code] = Cli(std::string("--catalog Holidays search ") + c.args);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(out, c.output) << c.args;
  }
  // An unknown catalog or record gives a non-zero exit code.
  EXPECT_NE(Cli("--catalog Nowhere records").second, 0);
  EXPECT_NE(Cli("--catalog Holidays show NONE.GIF").second, 0);
}

// A rebuild stopped between its renames: check names that state instead of reporting the
// stale entries of the old index, and the next command that opens the catalog finishes it.
TEST_F(CatalogCommandTest, CheckNamesAnInterruptedRebuild) {
  ASSERT_EQ(Cli("--catalog Holidays uncatalog beach.gif").second, 0);  // space for the rebuild to take back
  CloseCatalogFiles(0, 1);
  // The old index is saved and a rebuild run. Its new index is then moved to the pending path and
  // the old one put back, leaving the state of a rebuild stopped between its renames.
  const std::vector<std::uint8_t> oldIndex = IndexBytes();
  ASSERT_EQ(Cli("--file " + dataPath_ + " rebuild").second, 0);
  std::filesystem::rename(indexPath_, PendingIndexPath(indexPath_));
  WriteIndex(oldIndex);
  auto [report, code] = Cli("--file " + dataPath_ + " check");
  EXPECT_EQ(code, 0) << report;
  EXPECT_EQ(report, "interrupted rebuild, finished at next open\nno problems\n");
  // records opens the catalog, which finishes the rebuild; Beach.gif is gone from it, so HILL.BMP
  // comes first.
  EXPECT_EQ(Cli("--file " + dataPath_ + " records").first.substr(0, 9), "HILL.BMP\t");
  auto [after, code2] = Cli("--file " + dataPath_ + " check");
  EXPECT_EQ(code2, 0) << after;
  EXPECT_EQ(after, "no problems\n");
  EXPECT_FALSE(std::filesystem::exists(PendingIndexPath(indexPath_)));
}

TEST_F(CatalogCommandTest, UncatalogCheckAndRebuild) {
  auto [ok, rc] = Cli("--file " + dataPath_ + " check");
  EXPECT_EQ(rc, 0) << ok;
  EXPECT_EQ(ok, "no problems\n");
  EXPECT_EQ(Cli("--catalog Holidays uncatalog hill.bmp").second, 0);
  EXPECT_EQ(Cli("--catalog Holidays records").first.find("HILL"), std::string::npos);

  // Damage: an entry pointing into the middle of a record, overlapping it.
  std::vector<std::uint8_t> index = IndexBytes();
  // Offset 10 lies inside Beach.gif's record, so the entry is stale, and its 400-byte slot
  // overlaps that record.
  std::vector<std::uint8_t> bad = RawEntry("ZED.BMP", 10, 400, 400);
  index.insert(index.end(), bad.begin(), bad.end());
  WriteIndex(index);
  auto [report, code] = Cli("--file " + dataPath_ + " check");
  // Any finding gives exit code 1.
  EXPECT_EQ(code, 1);
  EXPECT_NE(report.find("(ZED.BMP): stale, the record at 10 does not start with its name"), std::string::npos) << report;
  EXPECT_NE(report.find("overlap"), std::string::npos) << report;

  EXPECT_EQ(Cli("--file " + dataPath_ + " rebuild").second, 0);
  auto [after, code2] = Cli("--file " + dataPath_ + " check");
  EXPECT_EQ(code2, 0) << after;
  // After the rebuild only BEACH.GIF is left; the line count below confirms a single record.
  EXPECT_EQ(Cli("--file " + dataPath_ + " records").first.substr(0, 10), "BEACH.GIF\t");
  std::size_t records = 0;
  for (char c : Cli("--file " + dataPath_ + " records").first) records += c == '\n';
  EXPECT_EQ(records, 1u);
}

// Export, read back by Python's json and csv modules: every record with every field, the
// catalog's Latin-1 text as UTF-8, separators, quotes and line breaks kept, and in JSON the
// thumbnail's bytes.
TEST_F(CatalogCommandTest, ExportRoundTrip) {
  // Quotes, commas, a semicolon, a newline, a tab and a Latin-1 byte exercise CSV quoting and the
  // UTF-8 conversion; the primary path holds a comma too.
  TestRecord odd{.name = "Odd.pcx", .title = "Say \"cheese\", please", .keywords = "A;B C",
                 .description = "line one\nline two\twith caf\xe9", .width = 7, .height = 9, .bits = 1, .format = "PCX",
                 .primaryPath = "/photos/x,y", .primaryVolume = "DISK 1", .size = "1234", .date = "12-31-1999",
                 .time = "23:59:58"};
  ASSERT_EQ(PutRecord(odd), 1);
  CloseCatalogFiles(0, 1);
  const TempDir temp("export");
  const std::string& dir = temp.path();
  auto [json, rc] = Cli("--catalog Holidays export --json >" + ShellQuote(dir + "/e.json"));
  EXPECT_EQ(rc, 0) << json;
  auto [csv, rc2] = Cli("--catalog Holidays export --csv >" + ShellQuote(dir + "/e.csv"));
  EXPECT_EQ(rc2, 0) << csv;
  // The script checks each JSON thumbnail's length against thumbnail_bytes and drops it. It
  // requires the other fields, as strings, to equal the CSV row, then prints the values and the
  // thumbnail's first 8 bytes in hex.
  const std::string script =
      "import base64, csv, json, sys\n"
      "records = json.load(open(sys.argv[1], encoding='utf-8'))\n"
      "rows = list(csv.DictReader(open(sys.argv[2], encoding='utf-8', newline='')))\n"
      "assert len(rows) == len(records), (rows, records)\n"
      "for r, c in zip(records, rows):\n"
      "  thumb = base64.b64decode(r.pop('thumbnail'))\n"
      "  assert len(thumb) == r['thumbnail_bytes']\n"
      "  assert {k: str(v) for k, v in r.items()} == c, (r, c)\n"
      "  print(ascii(list(r.values())), thumb[:8].hex())\n";
  auto [out, status] = Shell(PillowPython() + " -c " + ShellQuote(script) + " " + ShellQuote(dir + "/e.json") + " " +
                             ShellQuote(dir + "/e.csv"));
  EXPECT_EQ(status, 0) << out;
  // Beach.gif's first thumbnail bytes are the little-endian 40 and 32 written in SetUp. The other
  // records have no thumbnail and print nothing after the space.
  EXPECT_EQ(out,
            "['Beach.gif', 'At the beach', 'SEA SAND', 'GIF89a', 800, 600, 8, '', '07-04-1992', '', '', '', 'PICS', "
            "'BACKUP1', 'Sunny', 56] 2800000020000000\n"
            "['Hill.bmp', '', 'GRASS', 'BMP', 100, 80, 4, '', '', '', '', '', '', '', '', 0] \n"
            "['Odd.pcx', 'Say \"cheese\", please', 'A;B C', 'PCX', 7, 9, 1, '1234', '12-31-1999', '23:59:58', "
            "'/photos/x,y', 'DISK 1', '', '', 'line one\\nline two\\twith caf\\xe9', 0] \n");
}

// One search over every registered catalog, each hit after its catalog's title.
TEST_F(CatalogCommandTest, SearchAllCatalogs) {
  std::string holidays = dataPath_;
  // Sea.tga goes into the Default catalog's file by pointing the catalog paths there, then back at
  // Holidays.
  SetCatalogPaths(dir_ + "/Other.cat");
  ASSERT_EQ(PutRecord(TestRecord{.name = "Sea.tga", .keywords = "SEA", .width = 5, .height = 5, .format = "TGA"}), 1);
  CloseCatalogFiles(0, 1);
  SetCatalogPaths(holidays);
  auto [out, rc] = Cli("search --all-catalogs --keywords SEA");
  EXPECT_EQ(rc, 0) << out;
  // Catalogs come in registration order, and Sea.tga is found even though Default's pattern is
  // *.bmp.
  EXPECT_EQ(out, "Default\tSEA.TGA\nHolidays\tBEACH.GIF\n");
  auto [none, rc2] = Cli("search --all-catalogs --keywords NOTHING");
  EXPECT_EQ(rc2, 0);
  // No hit in any catalog gives empty output and exit code 0.
  EXPECT_EQ(none, "");
}

}  // namespace
