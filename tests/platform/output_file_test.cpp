#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/core/file_io.h"
#include "tests/support/reference_tools.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes Read(const std::string& path) {
  Bytes b;
  ReadWholeFile(path, b);
  return b;
}

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class OutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = MakeTempDir("outfile"); }
  void TearDown() override { fs::remove_all(dir_); }
  std::string dir_;
};

// A writer that stops without keep() leaves no file; keep() leaves exactly what was written.
TEST_F(OutputFileTest, RemovedUnlessKept) {
  std::string dropped = dir_ + "/dropped.bin", kept = dir_ + "/kept.bin";
  {
    OutputFile file(dropped);
    ASSERT_TRUE(file.ok());
    ASSERT_TRUE(file.write("abc", 3));
  }
  EXPECT_EQ(Names(dir_), std::vector<std::string>{});
  {
    OutputFile file(kept);
    Bytes buffer = {1, 2, 3, 4};
    ASSERT_TRUE(file.flush(buffer));
    EXPECT_TRUE(buffer.empty());
    EXPECT_TRUE(file.keep());
  }
  EXPECT_EQ(Read(kept), (Bytes{1, 2, 3, 4}));
  EXPECT_EQ(Names(dir_), std::vector<std::string>{"kept.bin"});
}

// An existing file stays as it was until keep(): a writer that fails half-way leaves it
// whole, one that finishes replaces it with its mode bits; through a symbolic link the
// file it points to is replaced and the link stays.
TEST_F(OutputFileTest, AnExistingFileIsReplacedOnlyByAFinishedOne) {
  const std::string target = dir_ + "/picture.bmp", link = dir_ + "/link.bmp";
  ASSERT_TRUE(WriteWholeFile(target, Bytes{9, 9, 9}));
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  fs::create_symlink("picture.bmp", link);
  {
    OutputFile file(target);
    ASSERT_TRUE(file.ok());
    ASSERT_TRUE(file.write("new", 3));
    EXPECT_EQ(Read(target), (Bytes{9, 9, 9}));  // not yet
  }
  EXPECT_EQ(Read(target), (Bytes{9, 9, 9}));
  EXPECT_EQ(Names(dir_), (std::vector<std::string>{"link.bmp", "picture.bmp"}));
  {
    OutputFile file(link);
    ASSERT_TRUE(file.write("new", 3));
    EXPECT_TRUE(file.keep());
  }
  EXPECT_EQ(Read(target), (Bytes{'n', 'e', 'w'}));
  EXPECT_TRUE(fs::is_symlink(link));
  struct stat st;
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Names(dir_), (std::vector<std::string>{"link.bmp", "picture.bmp"}));
}

// A failed write to a device must not unlink the device node.
TEST(OutputFile, NeverRemovesASpecialFile) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  {
    OutputFile file("/dev/full");
    ASSERT_TRUE(file.ok());
    EXPECT_FALSE(file.write("abc", 3));
  }
  EXPECT_TRUE(fs::exists("/dev/full"));
}

}  // namespace
