/*
 * Tests for the INI-style settings store. Each fixture test points the store at its own file
 * through KAVELUND_INI, writes the file's text directly, calls the Profile read and write
 * functions, and compares the file's text byte for byte. The expected texts set out the store's
 * rules: section and key names match without regard to case, and the first of any duplicates
 * counts. Writes keep comments, line order and other sections. Unset values give the caller's
 * default. A file is replaced through a rename that keeps its mode bits, and nothing else is left
 * in the folder.
 */
#include "platform/core/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/reference_tools.h"

namespace {

namespace fs = std::filesystem;

// Points the store at a file of its own for the length of a test; restores the environment.
class SettingsFile : public ::testing::Test {
 protected:
  // SetUp records whether KAVELUND_INI was set, not just its value, so TearDown can tell an unset
  // variable from an empty one and restore the environment exactly.
  void SetUp() override {
    dir_ = MakeTempDir("settings");
    path_ = dir_ + "/win.ini";
    const char* old = std::getenv("KAVELUND_INI");
    hadOld_ = old != nullptr;
    if (old) old_ = old;
    setenv("KAVELUND_INI", path_.c_str(), 1);
  }
  void TearDown() override {
    if (hadOld_) setenv("KAVELUND_INI", old_.c_str(), 1);
    else unsetenv("KAVELUND_INI");
    // The error_code overload keeps a failed cleanup from throwing out of TearDown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Each call truncates and rewrites the whole file, and binary mode stops any newline
  // translation, so the expected strings compare byte for byte.
  void Write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
  std::string Read() {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string dir_, path_, old_;
  bool hadOld_ = false;
};

TEST_F(SettingsFile, NamesMatchWithoutRegardToCase) {
  // Spaces around the key and the value are dropped on read: " Catalog2 " comes back as
  // "Catalog2".
  Write("[kavelund]\nCatalogs=3\nDefault Catalog = Catalog2 \n");
  EXPECT_EQ(ProfileGetInt("Kavelund", "catalogs", 0), 3);
  EXPECT_EQ(ProfileGetString("KAVELUND", "default catalog", "x"), "Catalog2");
  // Writing through another spelling changes the existing line, keeping its spelling.
  ASSERT_TRUE(ProfileWriteString("Kavelund", "CATALOGS", std::string("4")));
  // The write changed only the value. The section's spelling, the key's spelling and the spaces on
  // the other line all stay as they were.
  EXPECT_EQ(Read(), "[kavelund]\nCatalogs=4\nDefault Catalog = Catalog2 \n");
}

// No file exists yet here, because SetUp only sets the path.
TEST_F(SettingsFile, MissingFileSectionOrKeyGivesDefaults) {
  EXPECT_EQ(ProfileGetString("Kavelund", "Extensions", "*.bmp"), "*.bmp");
  EXPECT_EQ(ProfileGetInt("Kavelund", "Catalogs", 7), 7);
  EXPECT_TRUE(ProfileKeys("Kavelund").empty());
  Write("[windows]\ndevice=PDF\n");
  // A file that holds only another section still gives the default for every key of this one.
  EXPECT_EQ(ProfileGetString("Kavelund", "device", "none"), "none");
  EXPECT_EQ(ProfileGetString("windows", "Device", "none"), "PDF");
}

TEST_F(SettingsFile, IntegerValues) {
  struct Case {
    const char* value;
    int expected;
  } cases[] = {{"12", 12}, {"-5", -5}, {"+8", 8}, {"12abc", 12}, {"abc", 99}, {"", 99}, {"-", 99},
               {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1}};
  // Each case rewrites the file. A leading sign is accepted and parsing stops at the first
  // non-digit, so "12abc" gives 12. No digits at all gives the default 99, and values out of range
  // are clamped to the int limits.
  for (const auto& c : cases) {
    Write(std::string("[Kavelund]\nN=") + c.value + "\n");
    EXPECT_EQ(ProfileGetInt("Kavelund", "N", 99), c.expected) << "value '" << c.value << "'";
  }
}

TEST_F(SettingsFile, WritesKeepCommentsOrderAndOtherSections) {
  const std::string original =
      "; settings made by hand\n"
      "[windows]\n"
      "device=PDF,pdf,FILE:\n"
      "\n"
      "[Kavelund]\n"
      "# a comment inside\n"
      "Extensions=*.bmp;*.gif\n"
      "odd line without equals\n"
      "Catalogs=1\n"
      "\n"
      "[devices]\n"
      "PDF=pdf,FILE:\n";
  Write(original);
  // A new key goes after the section's last key line, Catalogs=1, and before the blank line that
  // ends the section.
  ASSERT_TRUE(ProfileWriteString("Kavelund", "Catalog1", std::string("Default,/tmp/Kavelund.cat,*.bmp")));
  ASSERT_TRUE(ProfileWriteString("Kavelund", "Catalogs", std::string("2")));
  EXPECT_EQ(Read(),
            "; settings made by hand\n"
            "[windows]\n"
            "device=PDF,pdf,FILE:\n"
            "\n"
            "[Kavelund]\n"
            "# a comment inside\n"
            "Extensions=*.bmp;*.gif\n"
            "odd line without equals\n"
            "Catalogs=2\n"
            "Catalog1=Default,/tmp/Kavelund.cat,*.bmp\n"
            "\n"
            "[devices]\n"
            "PDF=pdf,FILE:\n");
  // Keys come in file order with their file spelling. Comment lines and lines without '=' are not
  // keys.
  std::vector<std::string> keys = ProfileKeys("kavelund");
  EXPECT_EQ(keys, (std::vector<std::string>{"Extensions", "Catalogs", "Catalog1"}));

  // A null value removes the key and nothing else; removing a missing key changes nothing.
  ASSERT_TRUE(ProfileWriteString("Kavelund", "catalog1", std::nullopt));
  // Removing a key that does not exist still reports success and leaves the file unchanged.
  ASSERT_TRUE(ProfileWriteString("Kavelund", "Catalog9", std::nullopt));
  ASSERT_TRUE(ProfileWriteString("Kavelund", "Catalogs", std::string("1")));
  // After the removal and the restored count, the text equals the original byte for byte.
  EXPECT_EQ(Read(), original);
}

TEST_F(SettingsFile, NewSectionAndFirstKeyInNewFolder) {
  // None of these folders exist yet, so the first write has to create them.
  path_ = dir_ + "/deeper/kavelund/win.ini";
  setenv("KAVELUND_INI", path_.c_str(), 1);
  ASSERT_TRUE(ProfileWriteString("Kavelund", "Catalogs", std::string("1")));
  ASSERT_TRUE(ProfileWriteString("windows", "device", std::string("PDF")));
  // The first section of a new file has no blank line before it, and each later section is
  // preceded by one.
  EXPECT_EQ(Read(), "[Kavelund]\nCatalogs=1\n\n[windows]\ndevice=PDF\n");
  // First of duplicate keys and sections counts.
  Write("[A]\nk=1\nK=2\n[a]\nk=3\n");
  // Lookup of "a" stops at "[A]", and within it "k=1" wins over its case-duplicate "K=2".
  EXPECT_EQ(ProfileGetString("a", "k", ""), "1");
  EXPECT_EQ(ProfileKeys("A"), std::vector<std::string>{"k"});
  // Only the first section matching "a", the "[A]" block with both of its keys, is removed.
  ASSERT_TRUE(ProfileDeleteSection("a"));
  EXPECT_EQ(Read(), "[a]\nk=3\n");
}

TEST_F(SettingsFile, WriteReplacesAtomicallyAndLeavesNoTemporaryFile) {
  Write("[Kavelund]\nA=1\n");
  // Mode 0640 is set beforehand so the check below can show that the replacement keeps it.
  fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  struct stat st1;
  ASSERT_EQ(::stat(path_.c_str(), &st1), 0);
  ASSERT_TRUE(ProfileWriteString("Kavelund", "B", std::string("2")));
  struct stat st2;
  ASSERT_EQ(::stat(path_.c_str(), &st2), 0);
  // Rename gives a new inode: the old file was never rewritten in place.
  EXPECT_NE(st1.st_ino, st2.st_ino);
  EXPECT_EQ(st2.st_mode & 0777, 0640u);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
  // Only the settings file remains, so the temporary file was renamed into place.
  EXPECT_EQ(names, std::vector<std::string>{"win.ini"});
  // Line breaks would make a second entry: refused, file untouched.
  EXPECT_FALSE(ProfileWriteString("Kavelund", "C", std::string("x\n[evil]\ny=1")));
  // The refused write left the file exactly as the previous write made it.
  EXPECT_EQ(Read(), "[Kavelund]\nA=1\nB=2\n");
}

TEST_F(SettingsFile, FailedRenameLeavesNoTemporaryFile) {
  // The settings path names a folder: the new text is written but cannot replace it.
  fs::create_directory(path_);
  EXPECT_FALSE(ProfileWriteString("Kavelund", "A", std::string("2")));
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
  // The temporary file written before the failed rename has been removed, and the folder standing
  // at the path is untouched.
  EXPECT_EQ(names, std::vector<std::string>{"win.ini"});
  EXPECT_TRUE(fs::is_directory(path_));
}

// No fixture here, so both variables are saved and restored by hand. The path comes from
// KAVELUND_INI first, then from XDG_CONFIG_HOME, then from HOME.
TEST(SettingsPath, EnvironmentChoosesTheFile) {
  const char* oldIni = std::getenv("KAVELUND_INI");
  const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
  // The values are copied into strings because the pointers getenv returned may not survive later
  // setenv or unsetenv calls.
  std::string savedIni = oldIni ? oldIni : "", savedXdg = oldXdg ? oldXdg : "";
  setenv("KAVELUND_INI", "/x/my.ini", 1);
  setenv("XDG_CONFIG_HOME", "/cfg", 1);
  EXPECT_EQ(SettingsFilePath(), "/x/my.ini");
  unsetenv("KAVELUND_INI");
  EXPECT_EQ(SettingsFilePath(), "/cfg/kavelund/win.ini");
  unsetenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  // The HOME rule is checked only when HOME is set and not empty.
  if (home && *home) {
    EXPECT_EQ(SettingsFilePath(), std::string(home) + "/.config/kavelund/win.ini");
  }
  // A variable that was unset at the start stays unset, since the test already removed both.
  if (oldIni) setenv("KAVELUND_INI", savedIni.c_str(), 1);
  if (oldXdg) setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
}

}  // namespace
