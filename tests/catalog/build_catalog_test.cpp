// Build Catalog without the dialog: locations of catalogued files brought up to date in
// place, the build loop's stops and skips, automatic cataloguing of real files, and the
// kavelund-cli catalog build command.
#include "catalog/build_catalog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "catalog/auto_catalog.h"
#include "catalog/catalog_files.h"
#include "catalog/catalog_record.h"
#include "catalog/volumes.h"
#include "formats/load_pipeline.h"
#include "imaging/packed_dib.h"
#include "platform/core/byte_order.h"
#include "platform/core/file_io.h"
#include "platform/core/settings.h"
#include "shell/image_state.h"
#include "shell/messages.h"
#include "tests/catalog/catalog_fixture.h"
#include "tests/support/reference_tools.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a private win.ini through KAVELUND_INI, whose earlier value TearDown puts back.
// It also gets a disk directory, a floppy directory registered as removable Volume1 labelled
// PHOTOS1, no loaded image and no warnings.
class BuildCatalogTest : public CatalogTest {
 protected:
  void SetUp() override {
    CatalogTest::SetUp();
    // Made canonical, so paths built from dir_ hold no symlinks or dot parts and compare equal to
    // stored paths.
    dir_ = fs::canonical(dir_).string();
    const char* old = std::getenv("KAVELUND_INI");
    hadIni_ = old != nullptr;
    if (old) oldIni_ = old;
    setenv("KAVELUND_INI", (dir_ + "/win.ini").c_str(), 1);
    fs::create_directories(dir_ + "/disk");
    fs::create_directories(dir_ + "/floppy/PICS");
    ProfileWriteString("Kavelund", "Volume1", dir_ + "/floppy,removable,PHOTOS1");
    ClearImage();
    DisplayWarnings = 0;
  }
  void TearDown() override {
    ClearImage();
    if (hadIni_) setenv("KAVELUND_INI", oldIni_.c_str(), 1);
    else unsetenv("KAVELUND_INI");
    CatalogTest::TearDown();
  }
  std::string oldIni_;
  bool hadIni_ = false;
};

// Only the primary path and volume change; title, keywords, description, thumbnail size and
// picture data stay as they were.
TEST_F(BuildCatalogTest, CataloguedFilesGetTheirNewLocationAndKeepEverythingElse) {
  TestRecord r{.name = "A.BMP", .title = "Harbour", .keywords = "sea boats", .description = "At dawn.",
               .thumbBytes = 900, .width = 64, .height = 48, .bits = 24,
               .primaryPath = "/old/place", .primaryVolume = "OLD"};
  ASSERT_EQ(PutRecord(r), 1);
  WriteBmp(dir_ + "/disk/A.BMP", 4, 4, 1, 2, 3);
  ASSERT_EQ(UpdateCatalogLocation(dir_ + "/disk", "A.BMP"), 1);
  TestRecord expected = r;
  expected.primaryPath = dir_ + "/disk";
  expected.primaryVolume = DriveVolumeLabel(dir_ + "/disk");
  // Reads the catalog back from its files, so the check covers what was written.
  Reload();
  EXPECT_TRUE(Holds("A.BMP", expected));
  EXPECT_EQ(UpdateCatalogLocation(dir_ + "/disk", "NEW.BMP"), 0);  // not catalogued
}

// A file found under PHOTOS1 gets the volume's label and a backup path relative to its root
// ("PICS"). A.BMP still exists at its primary path, so that is kept. B.BMP's primary directory
// does not exist, so its primary path is emptied.
TEST_F(BuildCatalogTest, BuiltFromAFloppyAFileGainsABackupAndKeepsItsPrimaryWhileItIsThere) {
  WriteBmp(dir_ + "/disk/A.BMP", 4, 4, 1, 2, 3);
  WriteBmp(dir_ + "/floppy/PICS/A.BMP", 4, 4, 1, 2, 3);
  WriteBmp(dir_ + "/floppy/PICS/B.BMP", 4, 4, 1, 2, 3);
  TestRecord a{.name = "A.BMP", .title = "kept", .thumbBytes = 300, .primaryPath = dir_ + "/disk"};
  TestRecord b{.name = "B.BMP", .title = "moved", .thumbBytes = 300, .primaryPath = dir_ + "/gone"};
  ASSERT_EQ(PutRecord(a), 1);
  ASSERT_EQ(PutRecord(b), 1);
  ASSERT_EQ(UpdateCatalogLocation(dir_ + "/floppy/PICS", "A.BMP"), 1);
  ASSERT_EQ(UpdateCatalogLocation(dir_ + "/floppy/PICS", "B.BMP"), 1);
  a.backupPath = b.backupPath = "PICS";
  a.backupVolume = b.backupVolume = "PHOTOS1";
  b.primaryPath.clear();  // the file is no longer where the record said
  Reload();
  EXPECT_TRUE(Holds("A.BMP", a));
  EXPECT_TRUE(Holds("B.BMP", b));
}

// Build steps that record what happened, with scripted load and catalogue results.
struct Script {
  // Results are used in call order, and a call past the end of its list gets 1. A load of -1 acts
  // as Cancel in the progress box.
  std::vector<int> loads;       // per load call: 1, 0 or -1
  std::vector<int> catalogues;  // per catalogue call
  std::vector<std::string> seen;
  std::size_t load = 0, catalogue = 0;
};
int ScriptLoad(void* c) {
  auto* s = static_cast<Script*>(c);
  int r = s->load < s->loads.size() ? s->loads[s->load] : 1;
  ++s->load;
  // Like a real load, a refusal reports its error, and the build loop passes that text on as the
  // file's message.
  if (r == 0) ReportError("Unrecognized or invalid file:%s!", CurrentFileName.c_str());
  return r;
}
int ScriptCatalogue(void* c) {
  auto* s = static_cast<Script*>(c);
  int r = s->catalogue < s->catalogues.size() ? s->catalogues[s->catalogue] : 1;
  ++s->catalogue;
  return r;
}
bool ScriptDone(void* c, const std::string& name, BuildFileResult result, const std::string& message) {
  // The result indexes these words, so they must follow BuildFileResult's order.
  static const char* words[] = {"updated", "catalogued", "failed", "stopped", "cancelled"};
  static_cast<Script*>(c)->seen.push_back(name + " " + words[int(result)] + (message.empty() ? "" : " " + message));
  return true;
}
BuildSteps Steps(Script& s) {
  BuildSteps steps;
  steps.context = &s;
  steps.load = ScriptLoad;
  steps.catalogue = ScriptCatalogue;
  steps.done = ScriptDone;
  return steps;
}

TEST_F(BuildCatalogTest, RefusedFilesAreSkippedAndLoggedUnlessStopOnError) {
  const std::vector<std::string> names = {"[SUB]", "A.BMP", "B.BMP", "C.BMP"};
  int errorsShown = 0;
  MessagePresenter counting;
  // The lambda captures nothing, so it reaches the counter through this static pointer.
  static int* shown;
  shown = &errorsShown;
  counting.reportError = [](const std::string&) { ++*shown; };
  const MessagePresenter* previous = SetMessagePresenter(&counting);

  // The directory item counts as built but is never loaded. The loads fall to A.BMP (1), B.BMP (0)
  // and C.BMP (1), giving built 4, catalogued 2 and failed 1, and the done step sees only the
  // three files.
  Script skip{.loads = {1, 0, 1}};
  TechInfoClear();
  BuildSummary s = BuildCatalogFiles(dir_ + "/disk", names, false, Steps(skip));
  EXPECT_FALSE(s.stopped);
  EXPECT_EQ(s.built, 4);
  EXPECT_EQ(s.catalogued, 2);
  EXPECT_EQ(s.failed, 1);
  EXPECT_EQ(errorsShown, 0);  // nobody is asked
  ASSERT_EQ(skip.seen.size(), 3u);
  EXPECT_EQ(skip.seen[1], "B.BMP failed Unrecognized or invalid file:" + dir_ + "/disk/B.BMP!");
  EXPECT_NE(TechInfoText().find("Build: B.BMP: Unrecognized or invalid file:"), std::string::npos);

  // With stop on error, B.BMP's refusal goes to the presenter and ends the loop after two loads.
  Script stop{.loads = {1, 0, 1}};
  s = BuildCatalogFiles(dir_ + "/disk", names, true, Steps(stop));
  EXPECT_TRUE(s.stopped);
  EXPECT_EQ(s.built, 2);  // the directory item and A.BMP: B.BMP stays to be built
  EXPECT_EQ(errorsShown, 1);  // shown as usual
  EXPECT_EQ(stop.load, 2u);

  // Cancel in the Catalog Image dialog stops; Cancel in the progress box too.
  Script cancel{.catalogues = {1, 0}};
  // With catalogue results 1 then 0, A.BMP is catalogued and B.BMP's refusal stops the build.
  s = BuildCatalogFiles(dir_ + "/disk", names, false, Steps(cancel));
  EXPECT_TRUE(s.stopped);
  EXPECT_EQ(s.catalogued, 1);
  Script cancelLoad{.loads = {-1}};
  // A first load of -1 stops at A.BMP, so only the directory item counts as built.
  s = BuildCatalogFiles(dir_ + "/disk", names, false, Steps(cancelLoad));
  EXPECT_TRUE(s.stopped);
  EXPECT_EQ(s.built, 1);
  SetMessagePresenter(previous);
}

// The record read back holds the file's directory, 64 x 48 at 24 bits, its file size as text and a
// 10-character date.
TEST_F(BuildCatalogTest, AutomaticCataloguingStoresTheImageAndItsThumbnail) {
  WriteBmp(dir_ + "/disk/RED.BMP", 64, 48, 255, 0, 0);
  CurrentFileName = dir_ + "/disk/RED.BMP";
  ASSERT_EQ(LoadImagePixels(0), LoadResult::Ok);
  ASSERT_EQ(CatalogCurrentImageAutomatically(kAutoThumbnailFrame), 1);
  ClearImage();
  Reload();
  StoredRecord got;
  ASSERT_TRUE(GetRecord("RED.BMP", got));
  const std::uint8_t* p = got.fixed.data();
  EXPECT_EQ(GetRecordText(p, kRecPrimaryPath), dir_ + "/disk");
  EXPECT_EQ(GetU16LE(p + kRecWidth), 64);
  EXPECT_EQ(GetU16LE(p + kRecHeight), 48);
  EXPECT_EQ(GetU16LE(p + kRecBitsPerPixel), 24);
  EXPECT_EQ(GetRecordText(p, kRecFileSize), std::to_string(fs::file_size(dir_ + "/disk/RED.BMP")));
  EXPECT_EQ(GetRecordText(p, kRecFileDate).size(), 10u);
  BitmapInfoHeader h = ReadInfoHeader(got.thumb);
  EXPECT_EQ(h.biWidth, 128);  // enlarged to the frame's height, keeping proportions
  EXPECT_EQ(h.biHeight, 96);
  ASSERT_GE(got.thumb.size(), 40u + 3u);
  // A 24-bit DIB has no colour table, so the first pixel follows the 40-byte header in blue,
  // green, red order, making byte 42 red.
  EXPECT_EQ(got.thumb[40 + 2], 255);  // red
  EXPECT_EQ(got.thumb[40 + 1], 0);
}

// run sends stdout and stderr to out.txt and returns the exit code, or -1 when the program did not
// exit normally.
TEST_F(BuildCatalogTest, CommandLineBuildCataloguesNewFilesAndUpdatesKnownOnes) {
  const std::string cli = std::string(KV_BINARY_DIR) + "/kavelund-cli";
  if (!fs::exists(cli)) GTEST_SKIP() << "kavelund-cli not built";
  WriteBmp(dir_ + "/disk/B.BMP", 20, 10, 0, 0, 255);
  WriteBmp(dir_ + "/disk/A.BMP", 20, 10, 0, 255, 0);
  // A BMP signature with only four bytes, which the load refuses. NOTE.TXT does not match *.bmp
  // and never appears.
  WriteWholeFile(dir_ + "/disk/BAD.BMP", std::vector<std::uint8_t>{'B', 'M', 1, 2});
  WriteWholeFile(dir_ + "/disk/NOTE.TXT", std::vector<std::uint8_t>{'x'});
  auto run = [&](std::string& out) {
    std::string cmd = ShellQuote(cli) + " catalog --file " + ShellQuote(dataPath_) + " build " +
                      ShellQuote(dir_ + "/disk") + " --pattern '*.bmp' >" + ShellQuote(dir_ + "/out.txt") + " 2>&1";
    int raw = std::system(cmd.c_str());
    std::ifstream in(dir_ + "/out.txt");
    std::stringstream s;
    s << in.rdbuf();
    out = s.str();
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  };
  std::string out;
  EXPECT_EQ(run(out), 1);  // BAD.BMP failed
  // Files come in name order, one tab-separated line each of state, name and any message, then a
  // total. The exit code is 1 because one file failed.
  EXPECT_EQ(out,
            "catalogued\tA.BMP\n"
            "catalogued\tB.BMP\n"
            "failed\tBAD.BMP\tUnrecognized or invalid file:" + dir_ + "/disk/BAD.BMP!\n"
            "3 files: 2 catalogued, 0 updated, 1 failed\n");
  fs::remove(dir_ + "/disk/BAD.BMP");
  // Both files now have records, so they are reported as updated.
  EXPECT_EQ(run(out), 0);
  EXPECT_EQ(out, "updated\tA.BMP\nupdated\tB.BMP\n2 files: 0 catalogued, 2 updated, 0 failed\n");
  Reload();
  StoredRecord got;
  ASSERT_TRUE(GetRecord("A.BMP", got));
  EXPECT_EQ(ReadInfoHeader(got.thumb).biWidth, 192);  // 20 x 10: enlarged to the frame's height
  EXPECT_EQ(ReadInfoHeader(got.thumb).biHeight, 96);
}

}  // namespace
