/*
 * Moves or copies one image file and keeps the current catalog's records in step. MoveCopyTo
 * checks the source and target, then asks FollowMoveCopy with false whether the records can
 * follow; DoesNotFit refuses before anything is touched. A move to a free name on the same file
 * system is tried as a rename; otherwise CopyIntoPlace copies through a temporary file, and a move
 * then deletes the source. FollowMoveCopy is called a second time, with true, only after the file
 * is in place and only when the first call returned Done.
 */
#include "shell/move_copy_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "catalog/catalog_io.h"
#include "catalog/volumes.h"
#include "platform/core/drives.h"
#include "platform/core/file_io.h"
#include "shell/catalog_locations.h"
#include "shell/help_topics.h"
#include "shell/messages.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kHelpSamePath = 5003;
constexpr std::uint32_t kHelpMoveFailed = 5004;
constexpr std::uint32_t kHelpNoSpace = 5009;
constexpr const char* kTempPrefix = ".kavelund-copy-";
constexpr int kStatusFirstLine = 111;

std::string DirectoryOf(const std::string& path) { return fs::path(path).parent_path().string(); }
std::string NameOf(const std::string& path) { return fs::path(path).filename().string(); }

void CopyFailed(WindowHandle owner, bool copy) {
  ErrMsgHelp(owner, kHelpMoveFailed, 0, HelpFilePath.c_str(), MsgText(), copy ? "Copy Failed" : "Move failed");
}

// Device and inode together identify a file, so a target reached through another path or a hard
// link to the source is caught.
bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The target must be a new name or a regular file other than the source itself.
bool TargetAcceptable(WindowHandle owner, const std::string& path, const struct stat& source, const std::string& target) {
  struct stat st;
  // lstat judges a symbolic link at the target as the link itself: it is neither a directory nor a
  // regular file, so it is refused below.
  bool exists = ::lstat(target.c_str(), &st) == 0;
  if (target == path || (exists && SameFile(st, source))) {
    ErrMsgHelp(owner, kHelpSamePath, 0, HelpFilePath.c_str(), MsgText(), "Must be different path/filename than:%s",
               target.c_str());
    return false;
  }
  if (exists && S_ISDIR(st.st_mode)) {
    ErrMsgHelp(owner, kHelpSamePath, 0, HelpFilePath.c_str(), MsgText(),
               "%s is a directory: type a file name to move or copy to", target.c_str());
    return false;
  }
  if (exists && !S_ISREG(st.st_mode)) {
    ErrMsgHelp(owner, kHelpSamePath, 0, HelpFilePath.c_str(), MsgText(),
               "%s is not a regular file: it cannot be replaced", target.c_str());
    return false;
  }
  struct stat dir;
  // The target's directory must already exist and be a directory; nothing here creates it.
  if (::stat(DirectoryOf(target).c_str(), &dir) != 0 || !S_ISDIR(dir.st_mode)) {
    ReportError("Cannot open output path %s", target.c_str());
    return false;
  }
  return true;
}

}  // namespace

int RenameFile(const std::string& oldPath, const std::string& newPath) {
  // RENAME_NOREPLACE makes the kernel refuse an existing newPath with EEXIST in the same step as
  // the rename.
  if (::renameat2(AT_FDCWD, oldPath.c_str(), AT_FDCWD, newPath.c_str(), RENAME_NOREPLACE) == 0) return 1;
  // Only EINVAL and ENOSYS, the answers of a kernel or file system without the flag, lead to the
  // fallback; EEXIST, EXDEV and any other error return 0 with errno as set.
  if (errno != EINVAL && errno != ENOSYS) return 0;
  // A file system without RENAME_NOREPLACE: a hard link fails when the name is taken.
  if (::link(oldPath.c_str(), newPath.c_str()) != 0) return 0;
  // After link the file has both names; if the old one cannot be removed, the new one is removed
  // again so the file is left as it was, and errno keeps the first unlink's error.
  if (::unlink(oldPath.c_str()) != 0) {
    int saved = errno;
    ::unlink(newPath.c_str());
    errno = saved;
    return 0;
  }
  return 1;
}

bool CanMoveCopySource(const std::string& path) {
  struct stat st;
  // stat follows symbolic links, so a link to a regular file is accepted; a failing stat gives
  // false without a message.
  if (::stat(path.c_str(), &st) != 0) return false;
  if (!S_ISREG(st.st_mode)) {
    ReportError("%s is not a regular file", path.c_str());
    return false;
  }
  ScopedFile f(FileOpenRead(path));
  return f.ok();
}

bool CopyIntoPlace(WindowHandle owner, const std::string& source, const std::string& target, bool overwrite,
                   bool copy) {
  FileHandle in = FileOpenRead(source);
  struct stat st;
  // The source's stat supplies the size for the space check and the mode bits for the copy.
  if (in == kNoFile || ::fstat(in, &st) != 0) {
    FileClose(in);
    CopyFailed(owner, copy);
    return false;
  }
  std::string temp;
  // The temporary file lies in the target's directory, so the final rename stays within one file
  // system and puts the complete copy in place in one step.
  FileHandle out = MakeTempFileIn(DirectoryOf(target), kTempPrefix, temp);
  if (out == kNoFile) {
    FileClose(in);
    ReportError("Cannot open output path %s", target.c_str());
    return false;
  }
  // Room for the whole file, asked before a byte is written.
  if (FreeSpaceAfter(DirectoryOf(target), static_cast<std::uint64_t>(st.st_size)) < 0) {
    FileClose(in);
    FileClose(out);
    ::unlink(temp.c_str());
    ErrMsgHelp(owner, kHelpNoSpace, 0, HelpFilePath.c_str(), MsgText(), "Insufficient disk space to create %s",
               target.c_str());
    return false;
  }
  ::fchmod(out, st.st_mode & 07777);
  // The STATUS box shows the progress; its Cancel stops the copy.
  OpenStatusBox(owner);
  StatusSetText(kStatusFirstLine, (copy ? "Copying " : "Moving ") + NameOf(source));
  bool ok = CopyFileContents(in, out, StatusProgress) == 1;  // closes both files
  // Cancel sets StatusContinue to 0, so a failed copy with it at 0 counts as cancelled and gets no
  // message; it is read while the box is still open.
  const bool cancelled = !ok && !StatusContinue;
  CloseStatusBox();
  // With overwrite, std::rename replaces an existing target; without it RenameFile refuses a file
  // that appeared at the target meanwhile, and the copy fails instead of replacing it.
  if (ok) ok = overwrite ? std::rename(temp.c_str(), target.c_str()) == 0 : RenameFile(temp, target) == 1;
  // Every failure after the temporary file exists removes it, leaving the target directory as it
  // was.
  if (!ok) {
    ::unlink(temp.c_str());
    if (!cancelled) CopyFailed(owner, copy);
    return false;
  }
  SyncFolderOf(target);
  return true;
}

MoveCopyOutcome MoveCopyTo(WindowHandle owner, std::string& path, const MoveCopyChoice& choice) {
  // Both paths are turned into full names so the text comparison in TargetAcceptable and the
  // directory parts given to LocationOf use the same form.
  const std::string source = FileFullName(path);
  const std::string target = FileFullName(choice.target);
  struct stat sourceStat;
  if (::stat(source.c_str(), &sourceStat) != 0) {
    CopyFailed(owner, choice.copy);
    return MoveCopyOutcome::Failed;
  }
  if (!TargetAcceptable(owner, source, sourceStat, target)) return MoveCopyOutcome::Refused;

  MoveCopyRecords records;
  records.sourceName = NameOf(source);
  records.targetName = NameOf(target);
  records.source = LocationOf(DirectoryOf(source));
  records.target = LocationOf(DirectoryOf(target));
  records.move = !choice.copy;
  CatalogFollow plan = FollowMoveCopy(records, false);
  if (plan == CatalogFollow::DoesNotFit) return MoveCopyOutcome::Refused;

  MoveCopyOutcome outcome = MoveCopyOutcome::Failed;
  struct stat st;
  // An existing target keeps a move off the rename path, so a replacement always goes through
  // CopyIntoPlace's complete copy.
  const bool targetExists = ::lstat(target.c_str(), &st) == 0;
  struct stat targetDir;
  // The target may not exist yet, so its directory's device is compared with the source's.
  const bool sameFileSystem =
      ::stat(DirectoryOf(target).c_str(), &targetDir) == 0 && targetDir.st_dev == sourceStat.st_dev;
  bool copyNeeded = true;
  if (!choice.copy && !targetExists && sameFileSystem) {
    // An EXDEV from the rename falls through to copying; any other rename error ends the move as
    // Failed.
    if (RenameFile(source, target)) {
      SyncFolderOf(target);
      SyncFolderOf(source);
      outcome = MoveCopyOutcome::Renamed;
      copyNeeded = false;
    } else if (errno != EXDEV) {
      CopyFailed(owner, false);
      return MoveCopyOutcome::Failed;
    }
  }
  if (copyNeeded) {
    // dialogResult above 0 means the user agreed to replace an existing target; -1 keeps the
    // no-replace rename.
    if (!CopyIntoPlace(owner, source, target, choice.dialogResult > 0, choice.copy)) return MoveCopyOutcome::Failed;
    outcome = MoveCopyOutcome::Copied;
    if (!choice.copy) {
      if (FileDelete(source)) {
        SyncFolderOf(source);
        outcome = MoveCopyOutcome::Moved;
      } else {
        ReportError("%s was copied to %s but cannot be deleted", source.c_str(), target.c_str());
        // With move cleared the records handed to the second FollowMoveCopy call describe a copy.
        records.move = false;  // the file is in both places now
      }
    }
  }
  // Renamed and Moved point path at the target; Copied leaves the caller on the source.
  if (outcome != MoveCopyOutcome::Copied) path = target;
  // The records are changed only when the first call returned Done.
  if (plan == CatalogFollow::Done) FollowMoveCopy(records, true);
  return outcome;
}
