// Moving and copying an image file with the current catalog in step (the work behind the
// main window's Move/Copy command once the user has chosen the target; the dialog and the
// cursor are in shell/ui/file_commands.cpp).
//
// Nothing is lost on the way:
//   - within one file system a move of a file to a new name is a rename, which never
//     replaces a file that is there;
//   - otherwise the file is copied into a temporary file in the target's directory, flushed
//     to disk and renamed into place, so an existing target is replaced only by a complete
//     copy, and a failed copy leaves the target as it was (the temporary file is removed);
//   - a copy can be cancelled from its progress box, leaving things as they were;
//   - a move deletes the source only after the copy is in place; when the rename meant for a
//     move finds the two paths on different file systems (EXDEV), it copies instead;
//   - a disk without room for the copy is reported before anything is written;
//   - a file whose record cannot take its new name or directory is refused before it is
//     touched.
#pragma once
#include <string>

#include "platform/core/handles.h"

// Renames a file, also into another directory of the same file system. Never replaces a
// file at newPath. 1 on success, 0 on failure with errno set (EXDEV: the paths lie on
// different file systems; EEXIST: newPath is taken).
int RenameFile(const std::string& oldPath, const std::string& newPath);

// Whether path can be moved or copied: a regular file that can be opened for reading. A
// path that cannot be opened gives false silently; a directory, device, pipe or socket is
// reported ("%s is not a regular file").
bool CanMoveCopySource(const std::string& path);

// The target chosen in the file dialog.
struct MoveCopyChoice {
  std::string target;     // full path
  int dialogResult = -1;  // -1: the target did not exist; 1: an existing target may be replaced
  bool copy = false;      // "Copy Only"
};

enum class MoveCopyOutcome {
  Refused,  // nothing done: same file, a directory or special file as target, a record that
            // cannot take the change (each reported)
  Failed,   // the file operation failed (reported) or was cancelled; source kept, target as
            // before
  Renamed,  // moved by a rename
  Moved,    // copied, then the source deleted
  Copied,   // copied (also a move whose source could not be deleted afterwards: reported)
};

// Moves or copies the file at path to choice.target and updates the current catalog. After
// a move path names the file at its new place.
MoveCopyOutcome MoveCopyTo(WindowHandle owner, std::string& path, const MoveCopyChoice& choice);

// Copies the file at source into target through a temporary file in target's directory:
// mode bits and modification time kept, data flushed, then renamed into place (replacing a
// file there only when overwrite is set). copy selects the failure message ("Copy Failed" or
// "Move failed"). The STATUS box shows its progress, and its Cancel stops it (no message).
// True when the complete copy is in place; false after reporting, with the target untouched
// and no temporary file left.
bool CopyIntoPlace(WindowHandle owner, const std::string& source, const std::string& target, bool overwrite,
                   bool copy);
