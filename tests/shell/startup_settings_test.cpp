/*
 * Tests how the shell reads its start-up inputs. These are the command-line arguments naming an
 * image and a catalog title, the comma-separated catalog entries of the settings file, and the
 * Kavelund section that ReadStartupSettings reads or seeds. The fixture points KAVELUND_INI at a
 * fresh file in SetUp and restores it in TearDown, so ReadStartupSettings and ProfileGetString see
 * only that file. WriteIni replaces the file before each read.
 */
#include "shell/startup_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/core/settings.h"
#include "shell/messages.h"
#include "tests/support/reference_tools.h"

TEST(ParseCommandLine, FileAndCatalogTitle) {
  struct Case {
    std::vector<std::string> args;
    std::string file, title;
  };
  // The first argument is split at commas into a file and a title; anything after a second comma
  // is dropped. A second argument supplies the title only when the first had no comma at all, and
  // a leading comma in it is skipped. Spaces inside the file name are kept.
  const Case cases[] = {
      {{}, "", ""},
      {{"/pics/cat.gif,Holidays"}, "/pics/cat.gif", "Holidays"},
      {{",Holidays"}, "", "Holidays"},
      {{"/pics/cat.gif"}, "/pics/cat.gif", ""},
      {{"/pics/cat.gif,Holidays,extra"}, "/pics/cat.gif", "Holidays"},
      {{"/pics/cat.gif", "Holidays"}, "/pics/cat.gif", "Holidays"},
      {{"/pics/cat.gif", ",Holidays"}, "/pics/cat.gif", "Holidays"},
      {{"/pics/cat.gif,", "Ignored"}, "/pics/cat.gif", ""},
      {{"/my pics/cat.gif"}, "/my pics/cat.gif", ""},
  };
  for (const Case& c : cases) {
    CommandLineArgs a = ParseCommandLine(c.args);
    // where labels a failing row by its first argument.
    std::string where = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(a.imageFile, c.file) << where;
    EXPECT_EQ(a.catalogTitle, c.title) << where;
  }
}

TEST(SplitCatalogEntry, FieldsAndDelimiters) {
  struct Case {
    std::string entry, title, path, patterns;
  };
  // The title ends at the first comma. The path ends at the next comma or blank, and the patterns
  // run to the next comma, keeping their inner blanks. Missing fields come back empty.
  const Case cases[] = {
      {"Holidays,/pics/hol.cat,*.GIF; *.BMP", "Holidays", "/pics/hol.cat", "*.GIF; *.BMP"},
      {"Holidays,/pics/hol.cat", "Holidays", "/pics/hol.cat", ""},
      {"Holidays,/pics/hol.cat *.GIF,more", "Holidays", "/pics/hol.cat", "*.GIF"},
      {"Holidays", "Holidays", "", ""},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    CatalogEntryFields f = SplitCatalogEntry(c.entry);
    EXPECT_EQ(f.title, c.title) << c.entry;
    EXPECT_EQ(f.path, c.path) << c.entry;
    EXPECT_EQ(f.patterns, c.patterns) << c.entry;
  }
}

// Only the character after "Catalog" counts. "Catalog12" yields 1 from its '1', and a missing or
// non-digit character also gives 1.
TEST(DefaultCatalogNumber, EighthCharacter) {
  EXPECT_EQ(DefaultCatalogNumber("Catalog1"), 1);
  EXPECT_EQ(DefaultCatalogNumber("Catalog7"), 7);
  EXPECT_EQ(DefaultCatalogNumber("Catalog12"), 1);
  EXPECT_EQ(DefaultCatalogNumber("Catalog"), 1);
  EXPECT_EQ(DefaultCatalogNumber("CatalogX"), 1);
}

// A dot in a directory name is not an extension, so ".CIX" is appended. DirectoryPart keeps "/"
// for a root file and gives "" for a bare name.
TEST(PathParts, ExtensionAndDirectory) {
  EXPECT_EQ(ReplaceExtension("/a/Kavelund.cat", ".CIX"), "/a/Kavelund.CIX");
  EXPECT_EQ(ReplaceExtension("/a.b/noext", ".CIX"), "/a.b/noext.CIX");
  EXPECT_EQ(DirectoryPart("/a/b/Kavelund.cat"), "/a/b");
  EXPECT_EQ(DirectoryPart("/Kavelund.cat"), "/");
  EXPECT_EQ(DirectoryPart("Kavelund.cat"), "");
}

// Points the settings store at a fresh file for one test.
class StartupSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempDir("startup");
    ini_ = dir_ + "/win.ini";
    const char* old = std::getenv("KAVELUND_INI");
    if (old) oldIni_ = old, hadOld_ = true;
    setenv("KAVELUND_INI", ini_.c_str(), 1);
  }
  void TearDown() override {
    if (hadOld_) setenv("KAVELUND_INI", oldIni_.c_str(), 1);
    else unsetenv("KAVELUND_INI");
    // Removes the whole temporary directory through the shell, settings file included.
    RunCommand("rm -rf '" + dir_ + "'");
  }
  void WriteIni(const std::string& text) { std::ofstream(ini_) << text; }
  std::string Get(const std::string& key) { return ProfileGetString("Kavelund", key, "<missing>"); }

  std::string dir_, ini_, oldIni_;
  bool hadOld_ = false;
};

TEST_F(StartupSettingsTest, EmptySettingsAreSeeded) {
  // With no title and "/start" as the start directory, the empty file is seeded. The seeded values
  // are the extension list from string 1, a count of 1, Catalog1 as default, and a default entry
  // pointing at /start/Kavelund.cat.
  StartupSettings s = ReadStartupSettings("", "/start");
  const std::string list = StringTableText(1);
  // The store keeps values without their trailing blank.
  const std::string stored = list.substr(0, list.find_last_not_of(' ') + 1);
  EXPECT_EQ(Get("extensions"), stored);
  EXPECT_EQ(Get("Catalogs"), "1");
  EXPECT_EQ(Get("Default Catalog"), "Catalog1");
  EXPECT_EQ(Get("Catalog1"), "Default,/start/Kavelund.cat," + stored);
  // Display Warnings and Default Directory are not seeded, so they stay absent from the file.
  EXPECT_EQ(Get("Display Warnings"), "<missing>");
  EXPECT_EQ(Get("Default Directory"), "<missing>");
  // The section is written as one key per line in the file, with the spelling "extensions".
  std::stringstream text;
  text << std::ifstream(ini_).rdbuf();
  EXPECT_NE(text.str().find("extensions="), std::string::npos) << text.str();

  // The returned list keeps its trailing blank, although the stored copy does not.
  EXPECT_EQ(s.extensionList, list);
  EXPECT_EQ(s.catalogCount, 1);
  EXPECT_EQ(s.currentCatalogNumber, 1);
  EXPECT_EQ(s.currentCatalogTitle, "Default");
  EXPECT_EQ(s.catalogPath, "/start/Kavelund.cat");
  // The index path is the catalog path with its extension replaced by .CIX.
  EXPECT_EQ(s.indexPath, "/start/Kavelund.CIX");
  EXPECT_EQ(s.catalogNotFound, 0);
  // With the key absent, warnings default to on.
  EXPECT_EQ(s.displayWarnings, 1);
  EXPECT_EQ(s.catalogDirectory, "");
  EXPECT_EQ(s.defaultDirectory, "");
}

TEST_F(StartupSettingsTest, CommandLineTitleSelectsCatalogIgnoringCase) {
  WriteIni(
      "[Kavelund]\nExtensions=*.BMP\nCatalogs=3\nDefault Catalog=Catalog1\n"
      "Catalog1=Default,/d/k.cat,*.GIF\nCatalog2=Work,/w/work.cat,*.PCX\n"
      "Catalog3=Holidays,/h/hol.cat,*.TIF; *.TGA\n");
  // "holidays" matches the entry titled "Holidays" regardless of case. The title is returned as
  // typed, and the extension list is taken from the catalog entry rather than the Extensions key.
  StartupSettings s = ReadStartupSettings("holidays", "/start");
  EXPECT_EQ(s.catalogNotFound, 0);
  EXPECT_EQ(s.currentCatalogNumber, 3);
  EXPECT_EQ(s.currentCatalogTitle, "holidays");
  EXPECT_EQ(s.catalogPath, "/h/hol.cat");
  EXPECT_EQ(s.indexPath, "/h/hol.CIX");
  EXPECT_EQ(s.extensionList, "*.TIF; *.TGA");
  EXPECT_EQ(s.catalogDirectory, "") << "a catalog chosen by title does not change directory";
}

TEST_F(StartupSettingsTest, UnknownTitleFallsBackToDefaultCatalog) {
  WriteIni(
      "[Kavelund]\nExtensions=*.BMP\nCatalogs=2\nDefault Catalog=Catalog2\n"
      "Catalog1=Default,/d/k.cat,*.GIF\nCatalog2=Work,/w/work.cat,*.PCX\n");
  // An unknown title sets catalogNotFound and falls back to the entry that Default Catalog names.
  StartupSettings s = ReadStartupSettings("Nowhere", "/start");
  EXPECT_EQ(s.catalogNotFound, 1);
  EXPECT_EQ(s.currentCatalogNumber, 2);
  EXPECT_EQ(s.currentCatalogTitle, "Work");
  EXPECT_EQ(s.catalogPath, "/w/work.cat");
  EXPECT_EQ(s.extensionList, "*.PCX");
  // Unlike a catalog chosen by title, the fallback catalog's directory is returned.
  EXPECT_EQ(s.catalogDirectory, "/w");
}

TEST_F(StartupSettingsTest, DefaultCatalogTakesOnlyOneDigit) {
  WriteIni(
      "[Kavelund]\nExtensions=*.BMP\nCatalogs=12\nDefault Catalog=Catalog12\n"
      "Catalog1=One,/1/one.cat,*.GIF\nCatalog12=Twelve,/12/twelve.cat,*.PCX\n");
  StartupSettings s = ReadStartupSettings("", "/start");
  // The number comes from the eighth character only, so it is 1 while the entry read is
  // Catalog12's.
  EXPECT_EQ(s.currentCatalogNumber, 1);
  EXPECT_EQ(s.currentCatalogTitle, "Twelve") << "the entry read is the one the key names";
  EXPECT_EQ(s.catalogPath, "/12/twelve.cat");
}

TEST_F(StartupSettingsTest, DisplayWarningsValues) {
  struct Case {
    const char* line;  // nullptr: key absent
    int want;
    const char* after;
  };
  // An absent key gives 1 and is not written. "No" gives 0, and "Yes" in either case gives 1. An
  // empty value gives 0 but is rewritten as "Yes".
  const Case cases[] = {
      {nullptr, 1, "<missing>"},
      {"Display Warnings=No", 0, "No"},
      {"Display Warnings=Yes", 1, "Yes"},
      {"display warnings=yes", 1, "yes"},
      {"Display Warnings=", 0, "Yes"},
  };
  for (const Case& c : cases) {
    WriteIni(std::string("[Kavelund]\nCatalogs=1\nCatalog1=D,/d/k.cat,*.GIF\n") +
             (c.line ? std::string(c.line) + "\n" : ""));
    StartupSettings s = ReadStartupSettings("", "/start");
    EXPECT_EQ(s.displayWarnings, c.want) << (c.line ? c.line : "(absent)");
    EXPECT_EQ(Get("Display Warnings"), c.after) << (c.line ? c.line : "(absent)");
  }
}

TEST_F(StartupSettingsTest, MissingDefaultEntryIsRegisteredAsCatalogOne) {
  WriteIni("[Kavelund]\nExtensions=*.BMP\nCatalogs=3\nDefault Catalog=Catalog3\nDefault Directory=/pics\n");
  // Catalogs is 3 but none of the entries exist. Catalog1 is then written from the start directory
  // and the Extensions key, and it becomes current. The trailing slash of "/start/" is not doubled
  // in the path.
  StartupSettings s = ReadStartupSettings("", "/start/");
  EXPECT_EQ(Get("Catalog1"), "Default,/start/Kavelund.cat,*.BMP");
  EXPECT_EQ(Get("Catalogs"), "3") << "a count that is set is not rewritten";
  EXPECT_EQ(s.currentCatalogNumber, 1);
  EXPECT_EQ(s.defaultDirectory, "/pics");
}
