// Which trash a deleted file goes to.
#include "platform/core/trash.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/support/reference_tools.h"

namespace {

namespace fs = std::filesystem;

// The temporary folder is canonicalized so that the paths expected below are in the same resolved
// form the trash functions report. Each test starts with a.gif, which holds "GIF".
class TrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::canonical(MakeTempDir("trash")).string();
    const char* old = std::getenv("XDG_DATA_HOME");
    had_ = old != nullptr;
    if (old) old_ = old;
    std::ofstream(dir_ + "/a.gif") << "GIF";
  }
  void TearDown() override {
    if (had_) setenv("XDG_DATA_HOME", old_.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
    fs::remove_all(dir_);
  }
  std::string dir_, old_;
  bool had_ = false;
};

TEST_F(TrashTest, HomeTrashForFilesOnItsFileSystem) {
  setenv("XDG_DATA_HOME", (dir_ + "/data").c_str(), 1);
  // The file is on the same file system as XDG_DATA_HOME, so its trash is $XDG_DATA_HOME/Trash.
  EXPECT_EQ(TrashDirectoryFor(dir_ + "/a.gif"), dir_ + "/data/Trash");
  // A home trash that cannot be made leaves the file without a trash (no other trash is
  // used for a file on the home trash's own file system).
  std::ofstream(dir_ + "/file") << "x";
  // dir_/file is a regular file, so no folder can be made below it.
  setenv("XDG_DATA_HOME", (dir_ + "/file/data").c_str(), 1);
  EXPECT_EQ(TrashDirectoryFor(dir_ + "/a.gif"), "");
}

std::string Read(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(TrashTest, MoveWritesInfoRecordAndNeverReplaces) {
  setenv("XDG_DATA_HOME", (dir_ + "/data").c_str(), 1);  // made on first use
  fs::create_directories(dir_ + "/my pics");
  std::ofstream(dir_ + "/my pics/a.gif") << "first";
  ASSERT_TRUE(MoveFileToTrash(dir_ + "/my pics/a.gif"));
  EXPECT_FALSE(fs::exists(dir_ + "/my pics/a.gif"));
  EXPECT_EQ(Read(dir_ + "/data/Trash/files/a.gif"), "first");
  std::string info = Read(dir_ + "/data/Trash/info/a.gif.trashinfo");
  // rfind at position 0 tests for a prefix. The space in "my pics" is written as %20 in Path.
  EXPECT_EQ(info.rfind("[Trash Info]\nPath=" + dir_ + "/my%20pics/a.gif\nDeletionDate=", 0), 0u) << info;
  // Exactly 20 characters follow "DeletionDate=".
  EXPECT_EQ(info.size(), std::string("[Trash Info]\nPath=" + dir_ + "/my%20pics/a.gif\nDeletionDate=").size() + 20);
  // A second file of that name takes the next free name; the first stays as it is.
  std::ofstream(dir_ + "/my pics/a.gif") << "second";
  ASSERT_TRUE(MoveFileToTrash(dir_ + "/my pics/a.gif"));
  EXPECT_EQ(Read(dir_ + "/data/Trash/files/a.gif"), "first");
  // The clash is resolved by putting ".2" before the extension, and the info record takes the same
  // name.
  EXPECT_EQ(Read(dir_ + "/data/Trash/files/a.2.gif"), "second");
  EXPECT_TRUE(fs::exists(dir_ + "/data/Trash/info/a.2.gif.trashinfo"));
  // The trash folder is created with owner-only permissions, 0700.
  EXPECT_EQ(fs::status(dir_ + "/data/Trash").permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(TrashTest, NoTrashLeavesFileWhereItWas) {
  std::ofstream(dir_ + "/file") << "x";
  setenv("XDG_DATA_HOME", (dir_ + "/file/data").c_str(), 1);
  std::string cwd = fs::current_path().string();
  // The working directory is dir_ during the move, so files or info folders made relative to it
  // would show up in dir_. The checks below rule that out.
  fs::current_path(dir_);
  EXPECT_FALSE(MoveFileToTrash(dir_ + "/a.gif"));
  // The working directory is restored before any assertion can end the test early.
  fs::current_path(cwd);
  EXPECT_EQ(Read(dir_ + "/a.gif"), "GIF");
  EXPECT_FALSE(fs::exists(dir_ + "/files"));
  EXPECT_FALSE(fs::exists(dir_ + "/info"));
  // A file that does not exist is also refused.
  EXPECT_FALSE(MoveFileToTrash(dir_ + "/missing.gif"));
}

// The test runs only when /dev/shm exists, is writable, and is on a different device from the
// temporary folder.
TEST_F(TrashTest, OtherFileSystemsUseTheirTopDirectoryTrash) {
  struct stat a, b;
  if (::stat(dir_.c_str(), &a) != 0 || ::stat("/dev/shm", &b) != 0 || a.st_dev == b.st_dev ||
      ::access("/dev/shm", W_OK) != 0)
    GTEST_SKIP() << "no second file system";
  setenv("XDG_DATA_HOME", (dir_ + "/data").c_str(), 1);
  // /dev/shm is the top directory of its own file system.
  std::string top = "/dev/shm";
  struct stat shared;
  std::string expected = top + "/.Trash-" + std::to_string(::getuid());
  // lstat is used so that a symbolic link named .Trash does not count. Only a real directory with
  // the sticky bit selects .Trash/<uid>; otherwise .Trash-<uid> is expected.
  if (::lstat((top + "/.Trash").c_str(), &shared) == 0 && S_ISDIR(shared.st_mode) && (shared.st_mode & S_ISVTX))
    expected = top + "/.Trash/" + std::to_string(::getuid());
  // The file need not exist for its trash to be chosen.
  EXPECT_EQ(TrashDirectoryFor(top + "/no-such-file.gif"), expected);
}

}  // namespace
