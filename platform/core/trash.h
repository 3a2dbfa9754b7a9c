// The desktop's trash (the freedesktop.org Trash layout that file managers use): where a
// deleted file goes so that a slip can be undone from the file manager.
//
// A file goes to the trash directory of the file system that holds it, so that trashing it
// is a rename and never a copy:
//   the home trash, $XDG_DATA_HOME/Trash (default ~/.local/share/Trash), for files on the
//     file system of the home trash;
//   for files on another file system with top directory $topdir (its mount point):
//     $topdir/.Trash/$uid when the administrator made $topdir/.Trash (a real directory, not
//     a symbolic link, with the sticky bit), else $topdir/.Trash-$uid (made on first use).
// A volume where none of these exists or can be made has no trash: a file there can only be
// removed for good.
//
// The move is a rename into "files" with an "info" record beside it that file managers read
// to restore the file. (Done here rather than through the toolkit: Qt 6.4's moveToTrash
// puts the file into "files" under the current directory when the home trash cannot be
// made.)
#pragma once
#include <string>

// The trash directory (the one holding "files" and "info") that the file at path would be
// moved to, whether or not it exists yet; "" when the file's volume has no usable trash.
std::string TrashDirectoryFor(const std::string& path);

// Moves the file at path into its trash: writes info/NAME.trashinfo ("[Trash Info]", the
// percent-encoded absolute path and the deletion date) and renames the file to files/NAME,
// NAME being the file's name or, when that is taken, the name with ".2", ".3" ... before its
// extension. Makes the trash directories (mode 0700) when missing. True when the file is in
// the trash; false (the file where it was, no info record left) otherwise.
bool MoveFileToTrash(const std::string& path);
