/*
 * Finds the trash directory on the same file system as a file and moves the file into it by a
 * rename, with a .trashinfo record beside it. TrashDirectoryFor chooses the home trash when the
 * file shares its device, else $topdir/.Trash/$uid or $topdir/.Trash-$uid. MoveFileToTrash makes
 * the files and info directories, claims a free name by creating the record exclusively, then
 * renames the file without replacing anything. The record is written and synced before the rename,
 * and it is removed again whenever the rename does not happen.
 */
#include "platform/core/trash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "platform/core/file_uri.h"

namespace {

namespace fs = std::filesystem;

// A relative or empty XDG_DATA_HOME is ignored in favour of HOME; "" when neither gives an
// absolute path.
std::string HomeTrash() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && data[0] == '/') return std::string(data) + "/Trash";
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') return {};
  return std::string(home) + "/.local/share/Trash";
}

// The path itself when it exists, else its nearest existing parent ("" when none does).
std::string NearestExisting(std::string path) {
  struct stat st;
  while (!path.empty()) {
    if (::lstat(path.c_str(), &st) == 0) return path;
    // The parent of "/" is "/" itself, which ends the climb; a relative name like "a" has parent
    // "", which ends the loop.
    std::string parent = fs::path(path).parent_path().string();
    if (parent == path) return {};
    path = parent;
  }
  return {};
}

bool DeviceOf(const std::string& path, dev_t& dev) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  dev = st.st_dev;
  return true;
}

// A trash directory we can put files into: it is a directory of ours that we can write, or
// it does not exist yet and the directory it would be made in is writable.
bool UsableTrash(const std::string& trash, bool mustBeOwn) {
  // lstat, so a symbolic link standing at the trash path is not a directory and is refused.
  struct stat st;
  if (::lstat(trash.c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode)) return false;
    if (mustBeOwn && st.st_uid != ::getuid()) return false;
    return ::access(trash.c_str(), W_OK | X_OK) == 0;
  }
  // Nothing exists yet: MakeDirectories will create every missing level from the nearest existing
  // ancestor, so that ancestor must be writable.
  std::string parent = NearestExisting(trash);
  if (parent.empty() || ::stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return ::access(parent.c_str(), W_OK | X_OK) == 0;
}

// The top directory of the file system holding dir: the highest directory above it on the
// same device.
std::string TopDirectory(const std::string& dir, dev_t dev) {
  // E.g. dir /mnt/usb/photos with /mnt/usb mounted: the parent /mnt is on another device, so
  // /mnt/usb is returned.
  fs::path top = dir;
  for (;;) {
    fs::path parent = top.parent_path();
    dev_t d;
    if (parent == top || !DeviceOf(parent.string(), d) || d != dev) return top.string();
    top = parent;
  }
}

// Makes dir and its missing parents with mode 0700.
bool MakeDirectories(const std::string& dir) {
  struct stat st;
  if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  std::string parent = fs::path(dir).parent_path().string();
  if (parent != dir && !MakeDirectories(parent)) return false;
  // EEXIST covers a directory made by someone else between the stat and the mkdir.
  return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

void SyncDirectory(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}


// The n-th name tried for a file in the trash: the name itself, then "stem.2.ext", ...
std::string TrashName(const std::string& name, int n) {
  // E.g. "photo.bmp", n=3 gives "photo.3.bmp"; ".hidden" gives ".hidden.3"; "a.tar.gz" gives
  // "a.tar.3.gz" (only the last dot counts).
  if (n == 1) return name;
  std::string::size_type dot = name.rfind('.');
  if (dot == 0 || dot == std::string::npos) return name + "." + std::to_string(n);
  return name.substr(0, dot) + "." + std::to_string(n) + name.substr(dot);
}

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write of 0 bytes is taken as failure so the loop cannot spin.
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::string TrashDirectoryFor(const std::string& path) {
  std::error_code ec;
  fs::path absolute = fs::absolute(path, ec);
  if (ec) return {};
  // Only the parent is canonicalized, so a symbolic link is trashed from where the link lives, not
  // from its target.
  std::string dir = fs::weakly_canonical(absolute.parent_path(), ec).string();
  if (ec) return {};
  dev_t fileDev;
  if (!DeviceOf(dir, fileDev)) return {};

  const std::string home = HomeTrash();
  dev_t homeDev;
  // The home trash may not exist yet, so its device is read from its nearest existing ancestor.
  std::string homeBase = home.empty() ? std::string() : NearestExisting(home);
  // On the home device only the home trash is considered; if unusable there is no trash, not a
  // top-directory one.
  if (!homeBase.empty() && DeviceOf(homeBase, homeDev) && homeDev == fileDev)
    return UsableTrash(home, false) ? home : std::string();

  const std::string top = TopDirectory(dir, fileDev);
  // For "/" the prefix is empty so the paths become "/.Trash", not "//.Trash".
  const std::string prefix = top == "/" ? std::string() : top;
  const std::string uid = std::to_string(::getuid());
  struct stat st;
  const std::string shared = prefix + "/.Trash";
  // The shared .Trash counts only as a real directory (lstat) with the sticky bit; otherwise the
  // per-user .Trash-$uid is used.
  if (::lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)) {
    if (UsableTrash(shared + "/" + uid, true)) return shared + "/" + uid;
  }
  const std::string own = prefix + "/.Trash-" + uid;
  return UsableTrash(own, true) ? own : std::string();
}

bool MoveFileToTrash(const std::string& path) {
  std::error_code ec;
  // lexically_normal removes "." and ".." without following symbolic links.
  const fs::path absolute = fs::absolute(path, ec).lexically_normal();
  if (ec) return false;
  struct stat st;
  if (::lstat(absolute.c_str(), &st) != 0) return false;
  const std::string trash = TrashDirectoryFor(absolute.string());
  if (trash.empty()) return false;
  const std::string files = trash + "/files", info = trash + "/info";
  if (!MakeDirectories(files) || !MakeDirectories(info)) return false;

  char date[32];
  std::time_t now = std::time(nullptr);
  struct tm local;
  ::localtime_r(&now, &local);
  std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
  const std::string record =
      "[Trash Info]\nPath=" + PercentEncodePath(absolute.string()) + "\nDeletionDate=" + date + "\n";

  const std::string name = absolute.filename().string();
  for (int n = 1; n < 10000; ++n) {
    const std::string trashed = TrashName(name, n);
    const std::string infoPath = info + "/" + trashed + ".trashinfo";
    // O_EXCL makes creating the record the atomic claim on the name; EEXIST moves on to the next
    // name.
    int fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    bool written = WriteAll(fd, record) && ::fsync(fd) == 0;
    ::close(fd);
    // RENAME_NOREPLACE keeps an existing file of that name in files from being overwritten.
    if (written &&
        ::renameat2(AT_FDCWD, absolute.c_str(), AT_FDCWD, (files + "/" + trashed).c_str(), RENAME_NOREPLACE) == 0) {
      SyncDirectory(info);
      SyncDirectory(files);
      SyncDirectory(absolute.parent_path().string());
      return true;
    }
    // Only when the rename found the name taken is the next name tried; any other failure drops
    // the record and gives up.
    const bool taken = written && errno == EEXIST;  // a file of that name without its record
    ::unlink(infoPath.c_str());
    if (!taken) return false;
  }
  return false;
}
