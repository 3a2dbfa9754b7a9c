// Files, opened per operation and closed on every path.
//
// A FileHandle is a POSIX descriptor; kNoFile (-1) means "none" and is what the open calls
// return on failure. Reads and writes transfer all that was asked unless the file ends or an
// error occurs; they return the count transferred, or -1 on error. Paths are native POSIX.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

using FileHandle = int;
constexpr FileHandle kNoFile = -1;

FileHandle FileOpenRead(const std::string& path);
FileHandle FileOpenReadWrite(const std::string& path);
FileHandle FileCreate(const std::string& path);  // create, or truncate an existing file
void FileClose(FileHandle file);

long long FileRead(FileHandle file, void* buffer, std::size_t count);
long long FileWrite(FileHandle file, const void* buffer, std::size_t count);
// whence: 0 from the start, 1 from the current position, 2 from the end. New position or -1.
long long FileSeek(FileHandle file, long long offset, int whence);
long long FileTell(FileHandle file);
long long FileLength(FileHandle file);  // size in bytes, position unchanged; -1 on error

bool FileExists(const std::string& path);      // a regular file is there
bool FileDelete(const std::string& path);
std::string FileFullName(const std::string& path);  // absolute, normalised; path itself on failure

// Whole-file helpers for small files and tests; false / empty on failure.
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& out);
bool WriteWholeFile(const std::string& path, std::span<const std::uint8_t> data);

// The file a writer makes. The bytes go to a new temporary file in the target's folder,
// and keep() renames it over the target: until then a file already at the target stays as
// it was, so a writer that fails part-way (a full disk, a read error, a bug) leaves neither
// a half-written file nor a damaged original, and the temporary file is removed when the
// object goes away. A target that is a symbolic link is replaced where the link points. A
// device or other special file named as the target is written directly and never
// unlinked; so is a file in a folder where no new file can be made (its old bytes are then
// gone once the writer starts).
class OutputFile {
 public:
  explicit OutputFile(const std::string& path);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  bool ok() const { return file_ != kNoFile; }
  FileHandle get() const { return file_; }
  // Writes all of data; false on a short write or an error.
  bool write(const void* data, std::size_t count);
  // Writes the buffered bytes and empties the buffer; false when they were not all written.
  bool flush(std::vector<std::uint8_t>& buffer);
  // The file as written so far becomes the target (the writer finished, or stopped on
  // purpose): flushed to disk and renamed into place. False when that failed; the target is
  // then as it was before and the temporary file is gone.
  bool keep();

 private:
  std::string path_;  // the target
  std::string temp_;  // the file written, when it is not the target itself
  FileHandle file_ = kNoFile;
  bool removeUnlessKept_ = false;  // a regular file written in place
  bool kept_ = false;
};

// Closes its file when the scope ends, on every path.
class ScopedFile {
 public:
  explicit ScopedFile(FileHandle f = kNoFile) : f_(f) {}
  ~ScopedFile() { FileClose(f_); }
  ScopedFile(const ScopedFile&) = delete;
  ScopedFile& operator=(const ScopedFile&) = delete;
  FileHandle get() const { return f_; }
  bool ok() const { return f_ != kNoFile; }
  void close() { FileClose(f_); f_ = kNoFile; }
 private:
  FileHandle f_;
};
