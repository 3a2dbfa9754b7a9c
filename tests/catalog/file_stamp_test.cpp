// The size, date and time texts of a file.
#include "catalog/file_stamp.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>

#include "tests/support/reference_tools.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(FileStamp, SizeDateAndTimeToTheSecond) {
  const TempDir temp("stamp");
  const std::string& dir = temp.path();
  const std::string path = dir + "/a.bmp";
  std::ofstream(path) << std::string(1234, 'x');
  std::tm tm{};
  tm.tm_year = 1991 - 1900;
  tm.tm_mon = 11;
  tm.tm_mday = 31;
  tm.tm_hour = 13;
  tm.tm_min = 45;
  tm.tm_sec = 59;  // an odd second: shown as it is
  tm.tm_isdst = -1;
  const std::time_t when = std::mktime(&tm);
  struct timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  FileStamp s;
  ASSERT_TRUE(ReadFileStamp(path, s));
  EXPECT_EQ(s.size, "1234");
  EXPECT_EQ(s.date, "12-31-1991");
  EXPECT_EQ(s.time, "13:45:59");
  EXPECT_FALSE(ReadFileStamp(dir, s));  // a directory
  EXPECT_FALSE(ReadFileStamp(dir + "/missing", s));
  // Ten million bytes need 8 digits, more than the record's size field holds: the size is
  // left unknown (never cut to a wrong number), the date and time are still given.
  std::filesystem::resize_file(path, 9'999'999);
  ASSERT_TRUE(ReadFileStamp(path, s));
  EXPECT_EQ(s.size, "9999999");
  std::filesystem::resize_file(path, 10'000'000);
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  ASSERT_TRUE(ReadFileStamp(path, s));
  EXPECT_EQ(s.size, "");
  EXPECT_EQ(s.time, "13:45:59");
}

}  // namespace
