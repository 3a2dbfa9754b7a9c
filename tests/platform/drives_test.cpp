/*
 * Tests volume helpers: parsing mount-info lines and their escaped text, free space left after
 * storing a number of bytes rounded up to whole blocks, finding the mounted or settings-declared
 * volume that holds a path, and creating temporary files in a chosen folder. Checks on the live
 * system use /proc, whose free block count is zero and does not change. Declared volumes are read
 * from the settings file named by KAVELUND_INI, which the test points into a temporary directory
 * and restores afterwards.
 */
#include "platform/core/drives.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/core/settings.h"
#include "tests/support/reference_tools.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(Drives, ParsesMountInfoLines) {
  VolumeInfo v;
  // The line follows the /proc/self/mountinfo field order; the mount point's \040 is an
  // octal-escaped space.
  ASSERT_TRUE(ParseMountInfoLine(
      "36 35 98:0 /mnt1 /media/my\\040stick rw,noatime master:1 - vfat /dev/sdb1 rw,errors=continue", v));
  EXPECT_EQ(v.root, "/media/my stick");
  EXPECT_EQ(v.fsType, "vfat");
  EXPECT_EQ(v.device, "/dev/sdb1");
  EXPECT_EQ(v.deviceNumber, "98:0");
  ASSERT_TRUE(ParseMountInfoLine("28 1 254:0 / / rw,relatime - ext4 /dev/vda rw", v));
  EXPECT_EQ(v.root, "/");
  // Refused: empty text, one word, no "-" separator, and a mount point that is not absolute.
  for (const char* bad : {"", "garbage", "1 2 3:4 / / rw", "1 2 3:4 / relative rw - ext4 /dev/x rw"})
    EXPECT_FALSE(ParseMountInfoLine(bad, v)) << bad;
  EXPECT_EQ(UnescapeMountText("MY\\x20DISK"), "MY DISK");
  // Octal \134 becomes a backslash; the incomplete \x2 is kept as written.
  EXPECT_EQ(UnescapeMountText("a\\134b\\x2"), "a\\b\\x2");
}

TEST(Drives, FreeSpaceArithmetic) {
  // 1000 free blocks of 2048 bytes.
  EXPECT_EQ(FreeSpaceAfterBlocks(1000, 2048, 0), 2048000);
  EXPECT_EQ(FreeSpaceAfterBlocks(1000, 2048, 1), 2048000 - 2048);
  EXPECT_EQ(FreeSpaceAfterBlocks(1000, 2048, 2049), 2048000 - 2 * 2048);
  EXPECT_EQ(FreeSpaceAfterBlocks(1000, 2048, 2048000), 0);
  EXPECT_EQ(FreeSpaceAfterBlocks(1000, 2048, 2048001), -2048);
  // Far beyond 32 bits: a 16 TB disk with 4 KB blocks.
  EXPECT_EQ(FreeSpaceAfterBlocks(4ull << 30, 4096, 4096), ((4ll << 30) - 1) * 4096);
  // The reading from a real volume, on one whose numbers never move: /proc has no free
  // blocks at all, so whatever other programs write elsewhere, one byte needs one block
  // more than there is.
  struct statvfs st;
  ASSERT_EQ(::statvfs("/proc", &st), 0);
  ASSERT_EQ(st.f_bavail, 0u);
  const long long block = static_cast<long long>(st.f_frsize);
  ASSERT_GT(block, 0);
  EXPECT_EQ(FreeBytes("/proc"), 0);
  EXPECT_EQ(FreeSpaceAfterPath("/proc", 0), 0);
  EXPECT_EQ(FreeSpaceAfterPath("/proc", 1), -block);
  // block + 1 bytes need two blocks, giving -2 * block; a path on no volume gives -1.
  EXPECT_EQ(FreeSpaceAfterPath("/proc/self", static_cast<std::uint64_t>(block) + 1), -2 * block);
  EXPECT_EQ(FreeSpaceAfterPath("/no/such/volume/anywhere", 1), -1);
}

TEST(Drives, MountedVolumeOfAPath) {
  VolumeInfo root;
  ASSERT_TRUE(FindVolume("/", root));
  EXPECT_EQ(root.root, "/");
  EXPECT_NE(root.type, DRIVE_NONE);
  // A path that does not exist yet belongs to the volume of its nearest existing parent.
  VolumeInfo v;
  // The path does not exist, so its nearest existing parent, /proc, decides the volume.
  ASSERT_TRUE(FindVolume("/proc/no/such/file", v));
  EXPECT_EQ(v.root, "/proc");
  EXPECT_EQ(v.fsType, "proc");
}

TEST(Drives, DeclaredVolumesFromSettings) {
  const TempDir temp("declared");
  const std::string& dir = temp.path();
  std::string ini = dir + "/win.ini";
  // The current setting is saved so it can be restored or removed at the end.
  const char* old = std::getenv("KAVELUND_INI");
  std::string saved = old ? old : "";
  setenv("KAVELUND_INI", ini.c_str(), 1);
  fs::create_directories(dir + "/floppy/PICS");
  fs::create_directories(dir + "/share");
  // Values are folder,type,label. The type accepts any case ("Network"), the key may be lower-case
  // with a number, the folder may end in a slash and the label may be empty. "VolumeX" has no
  // number and is not read as a volume.
  ASSERT_TRUE(ProfileWriteString("Kavelund", "Volume1", dir + "/floppy,removable,PHOTOS1"));
  ASSERT_TRUE(ProfileWriteString("Kavelund", "volume7", dir + "/share/,Network,"));
  ASSERT_TRUE(ProfileWriteString("Kavelund", "VolumeX", dir + ",removable,NOTAVOLUME"));

  VolumeInfo v;
  ASSERT_TRUE(FindVolume(dir + "/floppy/PICS/a.gif", v));
  EXPECT_TRUE(v.declared);
  // The declared root is reported in its weakly canonical form.
  EXPECT_EQ(v.root, fs::weakly_canonical(dir + "/floppy").string());
  EXPECT_EQ(v.type, DRIVE_REMOVABLE);
  EXPECT_EQ(v.label, "PHOTOS1");
  EXPECT_EQ(DriveTypeOf(dir + "/share/x"), DRIVE_REMOTE);
  // Outside the declared folders (and "VolumeX" is no volume key): the mounted volume.
  ASSERT_TRUE(FindVolume(dir + "/other", v));
  EXPECT_FALSE(v.declared);

  int removable = 0;
  // Exactly one declared removable volume labelled PHOTOS1 is listed, so the VolumeX entry, with
  // the same type but another label, does not appear.
  for (const VolumeInfo& l : ListVolumes()) removable += l.declared && l.type == DRIVE_REMOVABLE && l.label == "PHOTOS1";
  EXPECT_EQ(removable, 1);

  if (old) setenv("KAVELUND_INI", saved.c_str(), 1);
  else unsetenv("KAVELUND_INI");
}

TEST(Drives, TemporaryFilesInChosenFolder) {
  const TempDir temp("tempfiles");
  const std::string& dir = temp.path();
  std::string a, b;
  int fa = MakeTempFileIn(dir, "SHC", a);
  // A trailing slash on the folder gives the same parent directory and a different name.
  int fb = MakeTempFileIn(dir + "/", "SHC", b);
  ASSERT_GE(fa, 0);
  ASSERT_GE(fb, 0);
  EXPECT_NE(a, b);
  EXPECT_EQ(fs::path(a).parent_path(), fs::path(dir));
  EXPECT_EQ(fs::path(a).filename().string().rfind("SHC", 0), 0u);
  EXPECT_EQ(write(fa, "x", 1), 1);
  close(fa);
  close(fb);
  EXPECT_EQ(fs::file_size(a), 1u);
  std::string c;
  // A folder that does not exist is not created: the call returns -1.
  EXPECT_EQ(MakeTempFileIn(dir + "/missing", "SHI", c), -1);
}

}  // namespace
