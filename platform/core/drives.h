// Drives and volumes on Linux.
//
// The "drive" of a path is the mounted volume that holds it: the longest mount point in
// /proc/self/mountinfo that contains the path (symbolic links resolved; for a path that does
// not exist yet, its nearest existing parent). Its type is
//   DRIVE_REMOVABLE  the block device, or the disk it is a partition of, has
//                    /sys/dev/block/<major:minor>/removable set to 1 (USB sticks, SD
//                    cards, optical discs, floppies), or its file system is iso9660/udf;
//   DRIVE_REMOTE     a network file system (nfs, cifs/smb, sshfs, 9p, ceph, ...);
//   DRIVE_FIXED      anything else that is mounted.
// Its label is the file system label as the system knows it: the name of the link in
// /dev/disk/by-label that points at the volume's device; no link gives an empty label.
//
// Declared volumes. The "Kavelund" section of the settings store may declare volumes that
// the mount table cannot describe (media mounted by hand, disk images, tests that need a
// removable disk without root):
//   Volume1=/media/floppy,removable,PHOTOS1
//   Volume2=/srv/share,network,
// Keys "Volume" followed by a number, any numbers in any order. The value is the directory,
// a comma, the type ("removable", "fixed" or "network"), a comma, the label (may be empty).
// A declared volume is a volume of its own: a path inside its directory belongs to it, even
// when a mount point lies deeper than the directory (the deepest of both wins; a declared
// volume wins a tie).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int DRIVE_NONE = 0;       // not mounted / no such path
constexpr int DRIVE_REMOVABLE = 2;
constexpr int DRIVE_FIXED = 3;
constexpr int DRIVE_REMOTE = 4;

struct VolumeInfo {
  std::string root;    // mount point or declared directory, absolute, no trailing '/' except "/"
  std::string device;  // mount source ("/dev/sdb1", "server:/export"); "" for declared volumes
  std::string fsType;  // file system type from the mount table; "" for declared volumes
  int type = DRIVE_NONE;
  std::string label;   // "" when the volume has no label
  bool declared = false;
  std::string deviceNumber;  // "major:minor" from the mount table; "" for declared volumes
};

// The volume holding path. False (and type DRIVE_NONE) when no volume could be found.
bool FindVolume(const std::string& path, VolumeInfo& out);

// Every mounted and declared volume whose type is not DRIVE_NONE, declared ones first. Pseudo
// file systems (proc, sysfs, cgroup, devpts, ...) are left out.
std::vector<VolumeInfo> ListVolumes();

// The type of the volume holding path (DRIVE_NONE when none).
int DriveTypeOf(const std::string& path);

// Bytes free for an unprivileged writer on the volume holding path, -1 on failure.
long long FreeBytes(const std::string& path);

// Bytes that stay free on the volume holding path after count bytes are written there:
// free blocks minus the blocks count needs (rounded up), times the block size. Negative when
// the data does not fit. Calculated in 64 bits: today's disks overflow 32.
long long FreeSpaceAfterPath(const std::string& path, std::uint64_t count);
// The same from a block size and a number of free blocks (the arithmetic alone).
long long FreeSpaceAfterBlocks(std::uint64_t freeBlocks, std::uint64_t blockSize, std::uint64_t count);

// A new empty file in dir named prefix + six random characters, made with mkstemp (mode 0600,
// opened for reading and writing). Returns the descriptor and sets path; -1 on failure.
int MakeTempFileIn(const std::string& dir, const std::string& prefix, std::string& path);

// Turns "\x20"-style escapes (as in /dev/disk/by-label names) and "\040"-style octal escapes
// (as in mountinfo fields) back into bytes. Exposed for tests.
std::string UnescapeMountText(const std::string& text);

// Parses one line of /proc/self/mountinfo into root (mount point), device and fsType.
// False for a line that is not one. Exposed for tests.
bool ParseMountInfoLine(const std::string& line, VolumeInfo& out);
