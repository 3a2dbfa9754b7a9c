#include "platform/core/trash.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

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
  struct stat st;
  if (::lstat(trash.c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode)) return false;
    if (mustBeOwn && st.st_uid != ::getuid()) return false;
    return ::access(trash.c_str(), W_OK | X_OK) == 0;
  }
  std::string parent = NearestExisting(trash);
  if (parent.empty() || ::stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return ::access(parent.c_str(), W_OK | X_OK) == 0;
}

// The top directory of the file system holding dir: the highest directory above it on the
// same device.
std::string TopDirectory(const std::string& dir, dev_t dev) {
  fs::path top = dir;
  for (;;) {
    fs::path parent = top.parent_path();
    dev_t d;
    if (parent == top || !DeviceOf(parent.string(), d) || d != dev) return top.string();
    top = parent;
  }
}

}  // namespace

std::string TrashDirectoryFor(const std::string& path) {
  std::error_code ec;
  fs::path absolute = fs::absolute(path, ec);
  if (ec) return {};
  std::string dir = fs::weakly_canonical(absolute.parent_path(), ec).string();
  if (ec) return {};
  dev_t fileDev;
  if (!DeviceOf(dir, fileDev)) return {};

  const std::string home = HomeTrash();
  dev_t homeDev;
  std::string homeBase = home.empty() ? std::string() : NearestExisting(home);
  if (!homeBase.empty() && DeviceOf(homeBase, homeDev) && homeDev == fileDev)
    return UsableTrash(home, false) ? home : std::string();

  const std::string top = TopDirectory(dir, fileDev);
  const std::string prefix = top == "/" ? std::string() : top;
  const std::string uid = std::to_string(::getuid());
  struct stat st;
  const std::string shared = prefix + "/.Trash";
  if (::lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)) {
    if (UsableTrash(shared + "/" + uid, true)) return shared + "/" + uid;
  }
  const std::string own = prefix + "/.Trash-" + uid;
  return UsableTrash(own, true) ? own : std::string();
}
