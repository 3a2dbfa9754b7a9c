/*
 * Turns a file's stat data into the texts a catalog record keeps: a decimal byte count, plus the
 * local date (MM-DD-YYYY) and time (HH:MM:SS), both taken from the modification time.
 */
#include "catalog/file_stamp.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>

#include "catalog/catalog_record.h"

namespace {
std::tm LocalTime(long long seconds) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}
}  // namespace

std::string FileDateText(long long seconds) {
  std::tm tm = LocalTime(seconds);
  char text[32];
  // tm_mon counts from 0 and tm_year from 1900, hence the +1 and +1900.
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900);
  return text;
}

std::string FileTimeText(long long seconds) {
  std::tm tm = LocalTime(seconds);
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  return text;
}

bool ReadFileStamp(const std::string& path, FileStamp& out) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  std::string size = std::to_string(static_cast<unsigned long long>(st.st_size));
  // A size whose digits would not fit the field (its width less one) becomes empty rather than a
  // cut-off number.
  out.size = size.size() <= kRecFileSize.width - 1u ? size : std::string();
  out.date = FileDateText(st.st_mtime);
  out.time = FileTimeText(st.st_mtime);
  return true;
}
