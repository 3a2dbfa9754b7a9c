#include "platform/core/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace {
FileHandle OpenWith(const std::string& path, int flags) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? kNoFile : fd;
}
}  // namespace

FileHandle FileOpenRead(const std::string& path) {
  FileHandle f = OpenWith(path, O_RDONLY);
  struct stat st;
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
  out.resize(static_cast<std::size_t>(n));
  return true;
}

bool WriteWholeFile(const std::string& path, std::span<const std::uint8_t> data) {
  ScopedFile f(FileCreate(path));
  if (!f.ok()) return false;
  return FileWrite(f.get(), data.data(), data.size()) == static_cast<long long>(data.size());
}

OutputFile::OutputFile(const std::string& path) : path_(path), file_(FileCreate(path)) {}

OutputFile::~OutputFile() {
  if (file_ == kNoFile) return;
  FileClose(file_);
  if (!keep_ && FileExists(path_)) FileDelete(path_);
}

bool OutputFile::write(const void* data, std::size_t count) {
  return FileWrite(file_, data, count) == static_cast<long long>(count);
}

bool OutputFile::flush(std::vector<std::uint8_t>& buffer) {
  bool written = write(buffer.data(), buffer.size());
  buffer.clear();
  return written;
}
