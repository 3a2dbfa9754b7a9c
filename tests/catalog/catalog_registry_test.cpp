/*
 * Tests the catalog registry: numbered settings entries of the form "title,path,patterns" under
 * the "Kavelund" section, plus the "Catalogs" count, the default catalog and the globals
 * describing the current catalog. The fixture points KAVELUND_INI at a settings file inside a
 * fresh temporary folder, so every test starts with an empty registry, and it restores the
 * environment, the working directory and closed catalog files afterwards. Register writes the
 * entries directly instead of going through CreateCatalog, so select, create, rename, delete and
 * options saving are tested against known contents.
 */
#include "catalog/catalog_registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "catalog/catalog_files.h"
#include "platform/core/file_io.h"
#include "platform/core/settings.h"
#include "shell/change_directory.h"
#include "shell/image_state.h"
#include "tests/support/reference_tools.h"

namespace {

namespace fs = std::filesystem;

class RegistryTest : public ::testing::Test {
 protected:
  // The earlier KAVELUND_INI value, and whether it existed at all, are kept so TearDown can
  // restore it or unset it. The working directory is saved because selecting a catalog changes it.
  void SetUp() override {
    dir_ = MakeTempDir("registry");
    const char* old = std::getenv("KAVELUND_INI");
    hadOld_ = old != nullptr;
    if (old) old_ = old;
    setenv("KAVELUND_INI", (dir_ + "/win.ini").c_str(), 1);
    cwd_ = CurrentDirectory();
  }
  void TearDown() override {
    // Files are closed and the directory restored before remove_all, since the current directory
    // may lie inside dir_.
    CloseCatalogFiles(0, 1);
    ChangeDirectory(cwd_);
    if (hadOld_) setenv("KAVELUND_INI", old_.c_str(), 1);
    else unsetenv("KAVELUND_INI");
    fs::remove_all(dir_);
  }
  // Registers n catalogs with the given titles, each in its own file in dir_.
  void Register(const std::vector<std::string>& titles) {
    // Entries are numbered from 1: {"One","Two"} writes c1.cat and c2.cat with "*.bmp". Entries
    // above n from an earlier call are not removed, only the count is lowered.
    int n = 0;
    for (const std::string& t : titles) {
      ++n;
      ProfileWriteString("Kavelund", CatalogKey(n), t + "," + dir_ + "/c" + std::to_string(n) + ".cat,*.bmp");
    }
    ProfileWriteString("Kavelund", "Catalogs", std::to_string(n));
    CatalogCount = n;
    CurrentCatalogNumber = 1;
  }
  std::string Value(const std::string& key) { return ProfileGetString("Kavelund", key, "<none>"); }
  std::string dir_, old_, cwd_;
  bool hadOld_ = false;
};

TEST_F(RegistryTest, StartupChoiceBecomesCurrentAndComboListsTheEntries) {
  // With no settings file yet, a single "Default" catalog is set up with Kavelund.cat/.CIX in
  // dir_.
  StartupSettings s = ReadStartupSettings("", dir_);
  ApplyStartupCatalog(s);
  EXPECT_EQ(CatalogCount, 1);
  EXPECT_EQ(CurrentCatalogTitle, "Default");
  EXPECT_EQ(CatalogPath, dir_ + "/Kavelund.cat");
  EXPECT_EQ(IndexPath, dir_ + "/Kavelund.CIX");
  std::vector<CatalogComboItem> items = CatalogComboItems();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].title, "Default");
  EXPECT_EQ(CatalogComboSelection(items), 0);
  // The default catalog's files are made on first use.
  ASSERT_EQ(OpenCatalogFiles(), 1);
  CloseCatalogFiles(0, 0);
  EXPECT_TRUE(FileExists(dir_ + "/Kavelund.cat"));
}

TEST_F(RegistryTest, SelectByNumberSetsPathsAndDirectory) {
  Register({"One", "Two"});
  fs::create_directories(dir_ + "/sub");
  // Entry 2 is overwritten to point into sub. The directory comparison uses canonical because dir_
  // may reach the folder through a symlink.
  ProfileWriteString("Kavelund", "Catalog2", "Two," + dir_ + "/sub/two.cat,*.gif; *.pcx");
  ASSERT_TRUE(SelectCatalogNumber(2));
  EXPECT_EQ(CurrentCatalogNumber, 2);
  EXPECT_EQ(CurrentCatalogTitle, "Two");
  EXPECT_EQ(CatalogPath, dir_ + "/sub/two.cat");
  EXPECT_EQ(IndexPath, dir_ + "/sub/two.CIX");
  EXPECT_EQ(ExtensionList, "*.gif; *.pcx");
  EXPECT_EQ(fs::path(CurrentDirectory()), fs::canonical(dir_ + "/sub"));
  // A number above CatalogCount fails and leaves the current catalog unchanged.
  EXPECT_FALSE(SelectCatalogNumber(3));
  EXPECT_EQ(CurrentCatalogNumber, 2);
  // An entry that cannot be read is left out of the combo; the others keep their numbers.
  Register({"One", "Two", "Three"});
  // nullopt removes the key. The combo then holds entries 1 and 3, and current catalog 3 is at
  // index 1.
  ProfileWriteString("Kavelund", "Catalog2", std::nullopt);
  CurrentCatalogNumber = 3;
  std::vector<CatalogComboItem> items = CatalogComboItems();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1].number, 3);
  EXPECT_EQ(CatalogComboSelection(items), 1);
}

TEST_F(RegistryTest, TitlesCollideByPrefix) {
  Register({"Artwork", "Holidays"});
  int number = 0;
  // "Art" is a prefix of "Artwork" and "holi" is a case-insensitive prefix of "Holidays". No
  // refused create changes the count.
  EXPECT_EQ(CreateCatalog("Art", dir_ + "/art.cat", "*.bmp", number), RegistryResult::TitleTaken);
  EXPECT_EQ(CreateCatalog("holi", dir_ + "/h.cat", "*.bmp", number), RegistryResult::TitleTaken);
  EXPECT_EQ(CreateCatalog("Photos", dir_ + "/p.cat", "*.bmp,*.gif", number), RegistryResult::CommaInPatterns);
  EXPECT_EQ(CreateCatalog("Photos", dir_ + "/my photos.cat", "*.bmp", number), RegistryResult::BadPath);
  EXPECT_EQ(CreateCatalog("A,B", dir_ + "/p.cat", "*.bmp", number), RegistryResult::BadTitle);
  EXPECT_EQ(CatalogCount, 2);
  EXPECT_EQ(Value("Catalogs"), "2");
  // Renaming a title to another case of itself is allowed; to a prefix of another title not.
  EXPECT_EQ(RenameCatalog(1, "ARTWORK", "*.gif"), RegistryResult::Done);
  EXPECT_EQ(Value("Catalog1"), "ARTWORK," + dir_ + "/c1.cat,*.gif");
  // "Art" now collides with "ARTWORK". Failed renames leave Catalog2 as it was.
  EXPECT_EQ(RenameCatalog(2, "Art", "*.gif"), RegistryResult::TitleTaken);
  EXPECT_EQ(RenameCatalog(2, "Trips", "*.gif,x"), RegistryResult::CommaInPatterns);
  EXPECT_EQ(Value("Catalog2"), "Holidays," + dir_ + "/c2.cat,*.bmp");
  EXPECT_STREQ(RegistryMessage(RegistryResult::TitleTaken), "Another catalog has this name\nTry another name");
  EXPECT_STREQ(RegistryMessage(RegistryResult::CommaInPatterns), "Extension list cannot have ','!");
}

TEST_F(RegistryTest, CreateWritesTheLowerCaseKeyAndKeepsWholePatterns) {
  Register({"One"});
  // The extension is replaced: "photos.txt" becomes "photos.CAT".
  std::string path = NewCatalogPath(dir_ + "/", "photos.txt");
  EXPECT_EQ(path, dir_ + "/photos.CAT");
  int number = 0;
  const std::string builtIn = "*.BMP; *.DIB; *.RLE; *.GIF; *.PCX; *.TIF; *.LBM; *.CE; *.TGA; *.iff ";
  ASSERT_EQ(CreateCatalog("Photos", path, builtIn, number), RegistryResult::Done);
  EXPECT_EQ(number, 2);
  EXPECT_EQ(CatalogCount, 2);
  EXPECT_EQ(Value("Catalogs"), "2");
  // The whole list, "*.TGA; *.iff" included (the settings file drops the trailing space).
  EXPECT_EQ(Value("Catalog2"), "Photos," + path + "," + builtIn.substr(0, builtIn.size() - 1));
  // The key created by CreateCatalog is listed last and in lower case.
  EXPECT_EQ(ProfileKeys("Kavelund").back(), "catalog2");
}

// A list too long for the entry loses whole patterns from its end, never part of one.
TEST_F(RegistryTest, LongPatternListsAreCutBetweenPatterns) {
  const std::string builtIn = "*.BMP; *.DIB; *.RLE; *.GIF; *.PCX; *.TIF; *.LBM; *.CE; *.TGA; *.iff ";
  const std::string title = "Photos";
  struct Case {
    std::size_t pathLength;
    std::string want;
  } cases[] = {
      {20, builtIn},
      {60, "*.BMP; *.DIB; *.RLE; *.GIF; *.PCX; *.TIF; *.LBM; *.CE"},
      {110, "*.BMP"},
      {118, ""},
  };
  // The budget is 127 = title + path + 2 commas + patterns. For path 60: 6+60+2 = 68 leaves 59, so
  // the list up to "*.CE" (53) fits and adding "; *.TGA" (60) does not. For path 110, 9 are left:
  // "*.BMP" fits but not a second pattern. For path 118, 1 is left and nothing fits.
  for (const Case& c : cases) {
    // The path is '/' plus pathLength-1 characters, exactly pathLength long.
    const std::string path = "/" + std::string(c.pathLength - 1, 'p');
    std::string kept = PatternsThatFit(builtIn, title, path);
    EXPECT_EQ(kept, c.want) << c.pathLength;
    EXPECT_LE(title.size() + path.size() + 2 + kept.size(), 127u);
  }
}

TEST_F(RegistryTest, DeleteRenumbersAndKeepsTheDefaultWhenItExists) {
  struct Case {
    int remove;
    const char* defaultBefore;
    const char* defaultAfter;
  } cases[] = {{2, "Catalog3", "Catalog3"}, {2, "Catalog4", "Catalog1"}, {4, "Catalog2", "Catalog2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remove);
    Register({"One", "Two", "Three", "Four"});
    ProfileWriteString("Kavelund", "Default Catalog", std::string(c.defaultBefore));
    for (int n = 1; n <= 4; ++n) std::ofstream(dir_ + "/c" + std::to_string(n) + ".cat") << "x";
    // Only the removed catalog gets an index file, to show that deletion removes both of its
    // files.
    std::ofstream(dir_ + "/c" + std::to_string(c.remove) + ".CIX") << "x";
    ASSERT_EQ(DeleteCatalog(c.remove), RegistryResult::Done);
    EXPECT_FALSE(FileExists(dir_ + "/c" + std::to_string(c.remove) + ".cat"));
    EXPECT_FALSE(FileExists(dir_ + "/c" + std::to_string(c.remove) + ".CIX"));
    EXPECT_EQ(Value("Catalogs"), "3");
    EXPECT_EQ(Value("Catalog4"), "<none>");
    std::vector<std::string> titles;
    for (int n = 1; n <= 3; ++n) titles.push_back(SplitCatalogEntry(Value(CatalogKey(n))).title);
    std::vector<std::string> expected = {"One", "Two", "Three", "Four"};
    expected.erase(expected.begin() + (c.remove - 1));
    EXPECT_EQ(titles, expected);
    EXPECT_EQ(Value("Default Catalog"), c.defaultAfter);
    EXPECT_EQ(CurrentCatalogNumber, 1);
    EXPECT_EQ(CurrentCatalogTitle, "One");
    // Deletion selects catalog 1, which can change the directory, so it is reset before the next
    // case.
    ChangeDirectory(cwd_);
  }
  Register({"Only"});
  // The last remaining catalog cannot be deleted, and its entry stays.
  EXPECT_EQ(DeleteCatalog(1), RegistryResult::OnlyCatalog);
  EXPECT_EQ(Value("Catalog1"), "Only," + dir_ + "/c1.cat,*.bmp");
}

TEST_F(RegistryTest, OptionsRefuseACommaAfterWritingTheDefault) {
  Register({"One", "Two"});
  ProfileWriteString("Kavelund", "Extensions", std::string("*.bmp"));
  // The default catalog is written before the patterns are checked. The comma refusal therefore
  // keeps "Catalog2" but leaves Extensions and Default Directory untouched.
  EXPECT_EQ(SaveOptions(2, "*.gif, *.pcx", "/tmp", false), RegistryResult::CommaInPatterns);
  EXPECT_EQ(Value("Default Catalog"), "Catalog2");
  EXPECT_EQ(Value("Extensions"), "*.bmp");
  EXPECT_EQ(Value("Default Directory"), "<none>");
  // Set to 1 so the false argument is seen to be both stored as "No" and cleared in the global.
  DisplayWarnings = 1;
  EXPECT_EQ(SaveOptions(1, "*.gif; *.pcx", "/tmp", false), RegistryResult::Done);
  EXPECT_EQ(Value("Extensions"), "*.gif; *.pcx");
  EXPECT_EQ(Value("Default Directory"), "/tmp");
  EXPECT_EQ(Value("Display Warnings"), "No");
  EXPECT_EQ(DisplayWarnings, 0);
}

}  // namespace
