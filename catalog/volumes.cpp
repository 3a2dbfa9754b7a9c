/*
 * Finds catalogued files again across volumes and copies files between them. Directories on
 * removable volumes are stored relative to the volume root (StoredDirectory) and made absolute
 * again on whatever root holds the volume (ResolveStoredDirectory); InsertVolume asks the user for
 * the volume, matches labels with EqualNoCase after CutLabel, then checks that the file opens.
 * CopyFileContents copies in pieces through WritePiece and ends with FlushTarget; both read the
 * fault state that SetCopyFault stores in file-scope variables.
 */
#include "catalog/volumes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <filesystem>

#include "catalog/catalog_record.h"
#include "platform/core/memory.h"
#include "shell/help_topics.h"
#include "shell/messages.h"

namespace {

bool EqualNoCase(const std::string& a, const std::string& b) {
  // Strings of different lengths are never equal; otherwise each byte is compared after toupper.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Keeps the first kMaxLabelLength characters; shorter labels are returned unchanged.
std::string CutLabel(const std::string& label) { return label.substr(0, kMaxLabelLength); }

// The removable volume taken to be "in the drive": one carrying the wanted label, else the
// first one mounted. False when no removable volume is mounted.
bool RemovableVolume(const std::string& wanted, VolumeInfo& out) {
  // Remembers the first removable volume as the fallback while the loop keeps looking; a later
  // volume with the wanted label still wins.
  bool any = false;
  for (const VolumeInfo& v : ListVolumes()) {
    if (v.type != DRIVE_REMOVABLE) continue;
    if (EqualNoCase(CutLabel(v.label), wanted)) {
      out = v;
      return true;
    }
    if (!any) {
      out = v;
      any = true;
    }
  }
  return any;
}

CopyFault gCopyFault = CopyFault::None;
std::uint64_t gCopyFaultAt = 0;

// One piece of the copy written at offset `done` of the target; the count written or -1, as
// FileWrite, with the test fault applied.
long long WritePiece(FileHandle target, const std::uint8_t* p, std::size_t n, std::uint64_t done) {
  // Only the write that crosses gCopyFaultAt is affected: with 40000 and 32768-byte pieces, the
  // second piece (done 32768) writes only 7232 bytes.
  if ((gCopyFault == CopyFault::ShortWrite || gCopyFault == CopyFault::NoSpace) && done + n > gCopyFaultAt) {
    std::size_t part = gCopyFaultAt > done ? static_cast<std::size_t>(gCopyFaultAt - done) : 0;
    long long written = part ? FileWrite(target, p, part) : 0;
    if (gCopyFault == CopyFault::ShortWrite) return written;
    errno = ENOSPC;
    return -1;
  }
  return FileWrite(target, p, n);
}

bool FlushTarget(FileHandle target) {
  if (gCopyFault == CopyFault::FailedFlush) {
    errno = EIO;
    return false;
  }
  return ::fsync(target) == 0;
}

}  // namespace

// The fault stays set until SetCopyFault is called again with None.
void SetCopyFault(CopyFault fault, std::uint64_t afterBytes) {
  gCopyFault = fault;
  gCopyFaultAt = afterBytes;
}

std::string DriveVolumeLabel(const std::string& path) {
  VolumeInfo v;
  // Empty when no volume holds the path.
  if (!FindVolume(path, v)) return {};
  return CutLabel(v.label);
}

std::string StoredDirectory(const std::string& directory) {
  VolumeInfo v;
  // Relative paths, paths on no known volume and paths on non-removable volumes are returned
  // unchanged.
  if (directory.empty() || directory[0] != '/' || !FindVolume(directory, v) || v.type != DRIVE_REMOVABLE)
    return directory;
  // Trailing slashes are trimmed so the result can be compared with the root: with root
  // "/media/cam", "/media/cam/PICS/" gives "PICS" and "/media/cam" gives ".".
  std::string canonical = std::filesystem::weakly_canonical(directory).string();
  while (canonical.size() > 1 && canonical.back() == '/') canonical.pop_back();
  if (canonical == v.root) return ".";
  std::string rel = canonical.substr(v.root == "/" ? 1 : v.root.size() + 1);
  return rel.empty() ? std::string(".") : rel;
}

std::string ResolveStoredDirectory(const std::string& stored, const std::string& root) {
  if (!stored.empty() && stored[0] == '/') return stored;
  std::string rel = stored;
  // "A:\PICS" on root "/media/usb" becomes "/media/usb/PICS"; a root of "/" is not doubled into
  // "//".
  if (rel.size() >= 2 && std::isalpha(static_cast<unsigned char>(rel[0])) && rel[1] == ':') rel = rel.substr(2);
  for (char& c : rel)
    if (c == '\\') c = '/';
  while (!rel.empty() && rel[0] == '/') rel.erase(0, 1);
  if (rel == "." || rel.empty()) return root;
  return (root == "/" ? std::string() : root) + "/" + rel;
}

int InsertVolume(WindowHandle owner, const std::string& label, std::string& directory, std::string& name) {
  const std::string stored = directory;
  const bool relative = stored.empty() || stored[0] != '/';
  std::string dir = stored;
  // Fixed and network directories skip the prompts and go straight to opening the file.
  if (relative || DriveTypeOf(stored) == DRIVE_REMOVABLE) {
    if (ErrMsgHelp(owner, 5006, MB_SHOW_CANCEL, HelpFilePath.c_str(), "Insert Disk",
                   "Insert volume '%s' in drive %2s", label.c_str(), stored.c_str()) == IDCANCEL_RESULT)
      return 0;
    VolumeInfo v;
    for (;;) {
      // A relative directory may be on any removable volume; an absolute one must be on the volume
      // holding that path.
      bool mounted = relative ? RemovableVolume(label, v) : FindVolume(stored, v);
      std::string found = mounted ? CutLabel(v.label) : std::string();
      if (mounted && EqualNoCase(found, label)) break;
      int answer = ErrMsgHelp(owner, 5007, MB_SHOW_CANCEL | MB_SHOW_RETRY, HelpFilePath.c_str(),
                              "Incorrect Volume Label", "Need volume:%s\n%s is in drive %2s", label.c_str(),
                              found.c_str(), stored.c_str());
      if (answer == IDCANCEL_RESULT) return 0;
      if (answer != IDNO_RESULT) break;  // OK: go on with the volume that is there
    }
    if (relative) {
      if (v.root.empty()) return 0;  // no removable volume at all
      dir = ResolveStoredDirectory(stored, v.root);
    }
  }
  std::string path = dir;
  // The separator is added only when the directory lacks one.
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  // The file is opened only to check that it can be read.
  ScopedFile f(FileOpenRead(path));
  if (!f.ok()) {
    WarningBeep();
    return 0;
  }
  directory = path;
  name = FileFullName(path);
  return 1;
}

long long FreeSpaceAfter(const std::string& path, std::uint64_t count) { return FreeSpaceAfterPath(path, count); }

int CopyFileContents(FileHandle source, FileHandle target, int (*progress)(std::uint32_t done, std::uint32_t total)) {
  // Returns before ScopedFile takes the handles, so nothing is closed.
  if (source == kNoFile || target == kNoFile) return 0;
  constexpr std::size_t kPiece = 32768;
  ScopedMem buffer(MemAlloc(kPiece));
  if (!buffer.get()) return 0;
  ScopedFile in(source), out(target);
  std::uint8_t* p = MemLock(buffer.get()).data();
  if (FileSeek(source, 0, 0) < 0) return 0;
  const long long length = FileLength(source);
  if (length < 0) return 0;
  int shift = 0;
  while ((static_cast<std::uint64_t>(length) >> shift) > 0xFFFFFFFFu) ++shift;
  std::uint64_t done = 0;
  for (;;) {
    long long n = FileRead(source, p, kPiece);
    if (n < 0) return 0;
    if (n == 0) break;
    // A short write counts as a failure.
    if (WritePiece(target, p, static_cast<std::size_t>(n), done) != n) return 0;
    done += static_cast<std::uint64_t>(n);
    if (progress && !progress(static_cast<std::uint32_t>(done >> shift),
                              static_cast<std::uint32_t>(static_cast<std::uint64_t>(length) >> shift)))
      return 0;
  }
  struct stat st;
  if (::fstat(source, &st) != 0) return 0;
  // The times are copied after every byte is written, since writing would change the target's
  // modification time.
  struct timespec times[2] = {st.st_atim, st.st_mtim};
  if (::futimens(target, times) != 0) return 0;
  // The flush comes last, so success means the data was reported stored.
  return FlushTarget(target) ? 1 : 0;
}
