/*
 * Finds which volume holds a path and what kind it is by merging the mount table in
 * /proc/self/mountinfo with volumes declared in a settings section. Both lists are rebuilt on
 * every FindVolume and ListVolumes call, so nothing is cached and new mounts are seen at once. A
 * mount's type comes from its file system name and the sysfs removable flag of its block device,
 * and its label from the by-label device links. A declared volume carries its type and label from
 * its setting.
 */
#include "platform/core/drives.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/settings.h"

namespace fs = std::filesystem;

namespace {

// The cast to unsigned char matters because tolower is undefined for the negative values that
// bytes above 127 take in a signed char.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Only spaces and tabs are stripped; an empty or all-blank string gives an empty string.
std::string Trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  std::size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// Absolute, normalised, symbolic links of the existing part resolved; no trailing '/'.
std::string Canonical(const std::string& path) {
  // An empty path means the current directory. If making it absolute fails, the input comes back
  // unchanged; if resolving links fails, it is only normalised lexically.
  std::error_code ec;
  fs::path p = fs::absolute(path.empty() ? "." : path, ec);
  if (ec) return path;
  fs::path c = fs::weakly_canonical(p, ec);
  std::string s = (ec ? p.lexically_normal() : c).string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// Depth of root inside path (its length) when root contains path, else -1.
long Contains(const std::string& root, const std::string& path) {
  // A longer containing root ranks deeper: for /media/usb/a.txt, "/" gives 1 and "/media/usb"
  // gives 10. The '/' test after the prefix keeps /media/usb2 out of /media/usb.
  if (root == "/") return 1;
  if (path == root) return static_cast<long>(root.size());
  if (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/')
    return static_cast<long>(root.size());
  return -1;
}

bool IsNetworkFs(const std::string& type) {
  static const char* const kNet[] = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "9p",
                                     "ceph", "glusterfs", "davfs", "fuse.sshfs", "fuse.rclone",
                                     "fuse.curlftpfs", "fuse.glusterfs", "fuse.s3fs", "fuse.davfs2",
                                     "lustre", "gfs2", "ocfs2"};
  for (const char* n : kNet)
    if (type == n) return true;
  return false;
}

bool IsPseudoFs(const std::string& type) {
  // Only ListVolumes uses this list, so FindVolume still resolves a path under /proc to its proc
  // mount.
  static const char* const kPseudo[] = {"proc", "sysfs", "devtmpfs", "devpts", "cgroup", "cgroup2",
                                        "securityfs", "pstore", "bpf", "debugfs", "tracefs", "mqueue",
                                        "hugetlbfs", "configfs", "fusectl", "autofs", "binfmt_misc",
                                        "rpc_pipefs", "nsfs", "efivarfs", "selinuxfs"};
  for (const char* n : kPseudo)
    if (type == n) return true;
  return false;
}

std::string ReadFirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return Trim(line);
}

bool DeviceIsRemovable(const std::string& deviceNumber) {
  if (deviceNumber.empty()) return false;
  std::error_code ec;
  // The major:minor link resolves to the device's sysfs directory. A partition's directory holds a
  // "partition" file and sits inside its disk's directory, so the disk's flag is read. Any failure
  // counts as not removable.
  fs::path dev = fs::canonical("/sys/dev/block/" + deviceNumber, ec);
  if (ec) return false;
  if (fs::exists(dev / "partition", ec)) dev = dev.parent_path();
  return ReadFirstLine((dev / "removable").string()) == "1";
}

std::string LabelOfDevice(const std::string& device) {
  // Sources such as server:/export have no label. Links are compared by resolved target, so a
  // device named through another link still matches.
  if (device.empty() || device[0] != '/') return {};
  std::error_code ec;
  fs::path target = fs::canonical(device, ec);
  if (ec) return {};
  fs::directory_iterator it("/dev/disk/by-label", ec);
  if (ec) return {};
  for (const auto& entry : it) {
    std::error_code ec2;
    fs::path t = fs::canonical(entry.path(), ec2);
    if (!ec2 && t == target) return UnescapeMountText(entry.path().filename().string());
  }
  return {};
}

void Classify(VolumeInfo& v) {
  // Network types are tested first, so a network mount is remote even when its device number
  // reports removable.
  if (IsNetworkFs(v.fsType)) v.type = DRIVE_REMOTE;
  else if (v.fsType == "iso9660" || v.fsType == "udf" || DeviceIsRemovable(v.deviceNumber)) v.type = DRIVE_REMOVABLE;
  else v.type = DRIVE_FIXED;
}

std::vector<VolumeInfo> MountTable() {
  std::vector<VolumeInfo> out;
  std::ifstream in("/proc/self/mountinfo");
  std::string line;
  while (std::getline(in, line)) {
    VolumeInfo v;
    if (ParseMountInfoLine(line, v)) out.push_back(v);
  }
  return out;
}

std::vector<VolumeInfo> DeclaredVolumes() {
  std::vector<VolumeInfo> out;
  for (const std::string& key : ProfileKeys("Kavelund")) {
    std::string k = Lower(key);
    // Keys match case-insensitively as "volume" plus one or more digits: Volume12 and VOLUME3
    // pass, but Volume and Volume1a do not.
    if (k.size() <= 6 || k.compare(0, 6, "volume") != 0) continue;
    if (!std::all_of(k.begin() + 6, k.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
    std::string value = ProfileGetString("Kavelund", key, "");
    std::size_t c1 = value.find(',');
    if (c1 == std::string::npos) continue;
    std::size_t c2 = value.find(',', c1 + 1);
    std::string dir = Trim(value.substr(0, c1));
    // The type runs from the first comma to the second, or to the end. The label takes everything
    // after the second comma, commas included. Example: " /mnt/a , Network" gives /mnt/a, network
    // and an empty label.
    std::string type = Lower(Trim(value.substr(c1 + 1, c2 == std::string::npos ? std::string::npos : c2 - c1 - 1)));
    if (dir.empty()) continue;
    VolumeInfo v;
    v.declared = true;
    v.root = Canonical(dir);
    v.label = c2 == std::string::npos ? "" : Trim(value.substr(c2 + 1));
    // Any other type word, an empty one included, means fixed.
    v.type = type == "removable" ? DRIVE_REMOVABLE : type == "network" ? DRIVE_REMOTE : DRIVE_FIXED;
    out.push_back(v);
  }
  return out;
}

}  // namespace

std::string UnescapeMountText(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto hex = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    // Both escapes need four characters from the backslash, as i + 3 < size checks; "\x41" and
    // "\101" both give byte 0x41. A lone backslash is copied.
    if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' && hex(text[i + 2]) >= 0 && hex(text[i + 3]) >= 0) {
      out += static_cast<char>(hex(text[i + 2]) * 16 + hex(text[i + 3]));
      i += 3;
    } else if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '3' &&
               text[i + 2] >= '0' && text[i + 2] <= '7' && text[i + 3] >= '0' && text[i + 3] <= '7') {
      // A first digit of 0 to 3 keeps the value within a byte: 3*64 + 7*8 + 7 = 255.
      out += static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0'));
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool ParseMountInfoLine(const std::string& line, VolumeInfo& out) {
  // id parent major:minor root mount-point options [optional fields...] - fstype source super
  std::istringstream in(line);
  std::vector<std::string> f;
  std::string w;
  while (in >> w) f.push_back(w);
  auto dash = std::find(f.begin(), f.end(), "-");
  // Example: "25 1 8:1 / /media/usb rw - vfat /dev/sdb1 rw" gives deviceNumber 8:1, root
  // /media/usb, fsType vfat and device /dev/sdb1.
  if (f.size() < 6 || dash == f.end() || dash - f.begin() < 6 || f.end() - dash < 3) return false;
  // Reset first, so nothing from an earlier parse survives, even on false.
  out = VolumeInfo{};
  out.deviceNumber = f[2];
  out.root = UnescapeMountText(f[4]);
  out.fsType = *(dash + 1);
  out.device = UnescapeMountText(*(dash + 2));
  return !out.root.empty() && out.root[0] == '/';
}

bool FindVolume(const std::string& path, VolumeInfo& out) {
  out = VolumeInfo{};
  std::string p = Canonical(path);
  long best = -1;
  bool found = false;
  for (const VolumeInfo& v : DeclaredVolumes()) {
    long d = Contains(v.root, p);
    if (d > best) {
      best = d;
      out = v;
      found = true;
    }
  }
  VolumeInfo mount;
  long bestMount = -1;
  for (const VolumeInfo& v : MountTable()) {
    long d = Contains(v.root, p);
    if (d >= bestMount) {  // later mounts on the same point hide earlier ones
      bestMount = d;
      mount = v;
    }
  }
  // A mount wins only when strictly deeper, so a declared volume wins a tie. The sysfs and label
  // lookups run only for the winner.
  if (bestMount > best) {
    out = mount;
    Classify(out);
    out.label = LabelOfDevice(out.device);
    found = true;
  }
  if (!found) out.type = DRIVE_NONE;
  return found;
}

std::vector<VolumeInfo> ListVolumes() {
  // Declared entries are never replaced. A point mounted twice is listed once, with its last
  // entry, and a mount on a declared directory is listed beside it.
  std::vector<VolumeInfo> out = DeclaredVolumes();
  for (VolumeInfo v : MountTable()) {
    if (IsPseudoFs(v.fsType)) continue;
    auto same = std::find_if(out.begin(), out.end(), [&](const VolumeInfo& o) { return !o.declared && o.root == v.root; });
    Classify(v);
    v.label = LabelOfDevice(v.device);
    if (same != out.end()) *same = v;  // the last mount on a point is the visible one
    else out.push_back(v);
  }
  return out;
}

int DriveTypeOf(const std::string& path) {
  VolumeInfo v;
  return FindVolume(path, v) ? v.type : DRIVE_NONE;
}

long long FreeBytes(const std::string& path) {
  struct statvfs st;
  if (::statvfs(Canonical(path).c_str(), &st) != 0) return -1;
  // f_bavail counts blocks open to unprivileged users, in units of f_frsize.
  return static_cast<long long>(st.f_bavail) * static_cast<long long>(st.f_frsize);
}

long long FreeSpaceAfterBlocks(std::uint64_t freeBlocks, std::uint64_t blockSize, std::uint64_t count) {
  if (blockSize == 0) return -static_cast<long long>(count);
  // Example: 10 free blocks of 4096 bytes and count 5000 need 2 blocks, leaving 8 blocks, which is
  // 32768. Count 0 leaves all 40960.
  const std::uint64_t needed = count / blockSize + (count % blockSize ? 1 : 0);
  const long long diff = static_cast<long long>(freeBlocks) - static_cast<long long>(needed);
  return diff * static_cast<long long>(blockSize);
}

long long FreeSpaceAfterPath(const std::string& path, std::uint64_t count) {
  struct statvfs st;
  if (::statvfs(Canonical(path).c_str(), &st) != 0) return -1;
  return FreeSpaceAfterBlocks(st.f_bavail, st.f_frsize, count);
}

int MakeTempFileIn(const std::string& dir, const std::string& prefix, std::string& path) {
  std::string tmpl = (dir.empty() ? std::string(".") : dir);
  if (tmpl.back() != '/') tmpl += '/';
  tmpl += prefix + "XXXXXX";
  // mkstemp rewrites XXXXXX in place, so it needs a writable, NUL-terminated copy; path is set
  // only on success.
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) return -1;
  path = name.data();
  return fd;
}
