// The file facts a catalog record keeps as text: size, modification date and time.
#pragma once
#include <string>

struct FileStamp {
  std::string size;  // bytes, decimal ("%lu"); "" for 10,000,000 bytes or more (see below)
  std::string date;  // local modification date, "MM-DD-YYYY"
  std::string time;  // local modification time, "HH:MM:SS"
};

// The stamp of the file at path. False (out unchanged) when it cannot be read or is not a
// regular file. The record's size field holds 7 digits: the size of a file of 10,000,000
// bytes or more cannot be recorded, and its size text is empty (unknown) rather than a
// wrong number; its date and time are given as for any file.
bool ReadFileStamp(const std::string& path, FileStamp& out);

// The date and time texts of a time_t in local time.
std::string FileDateText(long long seconds);
std::string FileTimeText(long long seconds);
