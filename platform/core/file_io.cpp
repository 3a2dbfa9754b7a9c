/*
 * Wraps POSIX descriptors in calls that retry on EINTR and loop until a whole transfer is done,
 * and builds the whole-file helpers and OutputFile on them. OutputFile writes a temporary file
 * beside the target. keep() then calls fsync, close, rename and an fsync of the folder, while the
 * destructor removes whatever was not kept. The expected order is construct, check ok(), write or
 * flush, then keep().
 */
#include "platform/core/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace {
// Mode bits of a file the program makes (less what the user's umask takes away).
constexpr mode_t kNewFileMode = 0644;

FileHandle OpenWith(const std::string& path, int flags) {
  int fd;
  do {
    // The mode takes effect only with O_CREAT. O_CLOEXEC keeps the descriptor out of child
    // processes.
    fd = ::open(path.c_str(), flags | O_CLOEXEC, kNewFileMode);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? kNoFile : fd;
}
}  // namespace

FileHandle FileOpenRead(const std::string& path) {
  FileHandle f = OpenWith(path, O_RDONLY);
  struct stat st;
  // Opening a directory read-only succeeds on Linux, so fstat rejects it afterwards.
  if (f != kNoFile && (::fstat(f, &st) != 0 || S_ISDIR(st.st_mode))) {
    ::close(f);
    return kNoFile;
  }
  return f;
}
FileHandle FileOpenReadWrite(const std::string& path) { return OpenWith(path, O_RDWR); }
FileHandle FileCreate(const std::string& path) { return OpenWith(path, O_RDWR | O_CREAT | O_TRUNC); }

void FileClose(FileHandle file) {
  if (file != kNoFile) ::close(file);
}

long long FileRead(FileHandle file, void* buffer, std::size_t count) {
  if (file == kNoFile) return -1;
  auto* p = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    ssize_t n = ::read(file, p + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    // The count can be short at end of file. An error after some bytes still returns -1.
    if (n == 0) break;
    done += std::size_t(n);
  }
  return static_cast<long long>(done);
}

long long FileWrite(FileHandle file, const void* buffer, std::size_t count) {
  if (file == kNoFile) return -1;
  auto* p = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    ssize_t n = ::write(file, p + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    done += std::size_t(n);
  }
  return static_cast<long long>(done);
}

long long FileSeek(FileHandle file, long long offset, int whence) {
  if (file == kNoFile) return -1;
  // Any whence other than 0 or 1 means from the end.
  int w = whence == 0 ? SEEK_SET : whence == 1 ? SEEK_CUR : SEEK_END;
  off_t r = ::lseek(file, static_cast<off_t>(offset), w);
  return r < 0 ? -1 : static_cast<long long>(r);
}

long long FileTell(FileHandle file) { return FileSeek(file, 0, 1); }

long long FileLength(FileHandle file) {
  struct stat st;
  if (file == kNoFile || ::fstat(file, &st) != 0) return -1;
  return static_cast<long long>(st.st_size);
}

bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FileDelete(const std::string& path) { return ::unlink(path.c_str()) == 0; }

std::string FileFullName(const std::string& path) {
  std::error_code ec;
  auto p = std::filesystem::absolute(path, ec);
  if (ec) return path;
  return p.lexically_normal().string();
}

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& out) {
  out.clear();
  ScopedFile f(FileOpenRead(path));
  if (!f.ok()) return false;
  long long len = FileLength(f.get());
  if (len < 0) return false;
  out.resize(static_cast<std::size_t>(len));
  long long n = FileRead(f.get(), out.data(), out.size());
  if (n < 0) return false;
  // Shrinking to the bytes read handles a file that got shorter; one that grew is read only to its
  // old length.
  out.resize(static_cast<std::size_t>(n));
  return true;
}

bool WriteWholeFile(const std::string& path, std::span<const std::uint8_t> data) {
  // Truncates the target in place, so a short write leaves a partial file.
  ScopedFile f(FileCreate(path));
  if (!f.ok()) return false;
  return FileWrite(f.get(), data.data(), data.size()) == static_cast<long long>(data.size());
}

namespace {
constexpr const char* kSaveTempPrefix = ".kavelund-save-";

void SyncFolder(const std::string& path) {
  // The fsync on the folder makes the rename itself durable.
  int fd = ::open(std::filesystem::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}
}  // namespace

OutputFile::OutputFile(const std::string& path) : path_(path) {
  struct stat st;
  bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {  // a device, pipe or the like: written where it is
    file_ = FileCreate(path);
    return;
  }
  if (exists && ::access(path.c_str(), W_OK) != 0) return;  // a file the user may not change
  struct stat link;
  // Resolving the link makes the rename replace its target and keep the link.
  if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    std::error_code ec;
    std::filesystem::path target = std::filesystem::canonical(path, ec);
    if (!ec) path_ = target.string();
  }
  std::filesystem::path folder = std::filesystem::path(path_).parent_path();
  // The same folder keeps the rename within one file system.
  std::string tmpl = (folder.empty() ? std::string(".") : folder.string()) + "/" + kSaveTempPrefix + "XXXXXX";
  int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
  if (fd < 0) {
    // A folder that takes no new file: only the file itself can be written.
    if (errno == EACCES || errno == EPERM || errno == EROFS) {
      file_ = FileCreate(path_);
      // Removed if not kept, because truncation has already destroyed the old content.
      removeUnlessKept_ = file_ != kNoFile;
    }
    return;
  }
  // The mode of the file it replaces, or what a new file would get (the temporary file is
  // made for the owner alone).
  mode_t mode = st.st_mode & 07777;
  if (!exists) {
    // umask can be read only by setting it. Example: a mask of 077 gives 0644 & ~077 = 0600.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = kNewFileMode & ~mask;
  }
  ::fchmod(fd, mode);
  temp_ = tmpl;
  file_ = fd;
}

OutputFile::~OutputFile() {
  if (file_ != kNoFile) FileClose(file_);
  if (kept_) return;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  else if (removeUnlessKept_) ::unlink(path_.c_str());
}

bool OutputFile::keep() {
  if (file_ == kNoFile) return false;
  kept_ = true;
  if (temp_.empty()) return true;  // written in place
  // The close result counts too, since some file systems report write errors only there.
  bool ok = ::fsync(file_) == 0;
  ok = ::close(file_) == 0 && ok;
  // Cleared so the destructor and a second keep() skip the closed descriptor.
  file_ = kNoFile;
  ok = ok && ::rename(temp_.c_str(), path_.c_str()) == 0;
  if (!ok) {
    ::unlink(temp_.c_str());
    return false;
  }
  SyncFolder(path_);
  return true;
}

bool OutputFile::write(const void* data, std::size_t count) {
  return FileWrite(file_, data, count) == static_cast<long long>(count);
}

bool OutputFile::flush(std::vector<std::uint8_t>& buffer) {
  // The buffer is emptied even when the write fails.
  bool written = write(buffer.data(), buffer.size());
  buffer.clear();
  return written;
}
