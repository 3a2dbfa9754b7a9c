#include "platform/core/file_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

namespace {

// Set once the kernel has refused an open-file-description lock: classic locks from then on.
bool gClassicLocks = false;

// Tries once to lock the whole file. 1 locked, 0 held by another, -1 error.
int TryLock(int fd) {
  struct flock fl = {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 0;  // to the end of the file, however long it grows
  for (;;) {
    int r = ::fcntl(fd, gClassicLocks ? F_SETLK : F_OFD_SETLK, &fl);
    if (r == 0) return 1;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EACCES) return 0;
    if (errno == EINVAL && !gClassicLocks) {
      gClassicLocks = true;
      continue;
    }
    return -1;
  }
}

// True when path still names the file open on fd (not removed, not replaced by a rename).
bool StillNamed(int fd, const std::string& path) {
  struct stat open = {}, named = {};
  if (::fstat(fd, &open) != 0 || ::stat(path.c_str(), &named) != 0) return false;
  return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

std::int64_t Nanoseconds(const struct timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

}  // namespace

LockOutcome FileLock::Take(const std::string& path, int waitMs, bool create) {
  Release();
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(waitMs, 0));
  // Short pauses first (most holders are done within a millisecond or two), longer ones later.
  std::chrono::microseconds pause(200);
  for (;;) {
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0644);
    if (fd < 0) return LockOutcome::NotLockable;
    int r = TryLock(fd);
    if (r < 0) {
      ::close(fd);
      return LockOutcome::NotLockable;
    }
    if (r > 0 && StillNamed(fd, path)) {
      fd_ = fd;
      return LockOutcome::Locked;
    }
    ::close(fd);  // drops the lock on a file that was replaced while we waited for it
    if (r > 0) continue;
    if (Clock::now() >= deadline) return LockOutcome::Busy;
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::microseconds(5000));
  }
}

void FileLock::Release() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
}

FileIdentity FileIdentityOf(const std::string& path) {
  FileIdentity id;
  struct stat st = {};
  if (::stat(path.c_str(), &st) != 0) return id;
  id.device = st.st_dev;
  id.inode = st.st_ino;
  id.size = st.st_size;
  id.modifiedNs = Nanoseconds(st.st_mtim);
  id.changedNs = Nanoseconds(st.st_ctim);
  return id;
}
