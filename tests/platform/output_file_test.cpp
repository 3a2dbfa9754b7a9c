#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/core/file_io.h"
#include "tests/support/reference_tools.h"
#include "tests/support/temp_dir.h"

// A writer that stops without keep() leaves no file; keep() leaves exactly what was written.
TEST(OutputFile, RemovedUnlessKept) {
  const TempDir temp("outfile");
  const std::string& dir = temp.path();
  ASSERT_FALSE(dir.empty());
  std::string dropped = dir + "/dropped.bin", kept = dir + "/kept.bin";
  {
    OutputFile file(dropped);
    ASSERT_TRUE(file.ok());
    ASSERT_TRUE(file.write("abc", 3));
  }
  EXPECT_FALSE(std::filesystem::exists(dropped));
  {
    OutputFile file(kept);
    std::vector<std::uint8_t> buffer = {1, 2, 3, 4};
    ASSERT_TRUE(file.flush(buffer));
    EXPECT_TRUE(buffer.empty());
    file.keep();
  }
  std::vector<std::uint8_t> back;
  ASSERT_TRUE(ReadWholeFile(kept, back));
  EXPECT_EQ(back, (std::vector<std::uint8_t>{1, 2, 3, 4}));
}

// A failed write to a device must not unlink the device node.
TEST(OutputFile, NeverRemovesASpecialFile) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  {
    OutputFile file("/dev/full");
    ASSERT_TRUE(file.ok());
    EXPECT_FALSE(file.write("abc", 3));
  }
  EXPECT_TRUE(std::filesystem::exists("/dev/full"));
}
