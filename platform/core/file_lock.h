// Files shared by several processes: an advisory lock on a whole file, and the identity of
// a file as it is on disk (to tell whether another process has changed or replaced it).
//
// The lock is a POSIX fcntl record lock on the whole file, so it works on local and network
// file systems alike, and the kernel drops it when its holder dies in any way: no lock file
// is left behind. Open-file-description locks are used where the kernel has them: they
// belong to the FileLock's own descriptor, so closing some other descriptor of the same file
// does not drop them, and a second FileLock of the same process conflicts with the first
// as another process's would. Where they are missing, classic process locks are used; these
// are dropped when the process closes any descriptor of the file.
//
// Writers that replace a file by renaming a new one over it hold the lock on the file they
// replace; Take therefore checks, once locked, that the path still names the locked file,
// and locks the new file when it does not.
#pragma once
#include <cstdint>
#include <string>

enum class LockOutcome : std::uint8_t {
  Locked,       // the lock is held
  Busy,         // another holder kept it for the whole wait
  NotLockable,  // the file cannot be opened for writing (missing, read-only, not permitted)
};

class FileLock {
 public:
  FileLock() = default;
  ~FileLock() { Release(); }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Takes an exclusive lock on the whole file at path, retrying for up to waitMs
  // milliseconds while another holder has it. create: make the file (empty) when missing.
  // A lock already held by this object is released first.
  LockOutcome Take(const std::string& path, int waitMs, bool create);
  // Drops the lock (closing its descriptor); nothing when none is held.
  void Release();
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Which file a path names and how it stood: device, inode, size, and the modification and
// change times in nanoseconds. A file replaced by a rename gets another inode; one written
// in place gets new times (and usually a new size).
struct FileIdentity {
  std::uint64_t device = 0, inode = 0;
  std::int64_t size = -1, modifiedNs = 0, changedNs = 0;
  bool operator==(const FileIdentity&) const = default;
};
// The identity of the file at path; all fields zero and size -1 when there is none.
FileIdentity FileIdentityOf(const std::string& path);
