// Volumes of catalogued files: labels, asking for a removable volume, free space, copying.
//
// Where a file lives is stored in its record as a directory and a volume label. On a
// removable volume the directory is stored relative to the volume's root ("PICS/2024", "."
// for the root), so the file is found again wherever the volume is mounted next time; on
// fixed and network volumes it is the absolute path. A directory written by a catalog made
// elsewhere ("A:\PICS") is treated like a relative one: drive letter dropped, backslashes
// read as '/'.
#pragma once
#include <cstdint>
#include <string>

#include "platform/core/drives.h"
#include "platform/core/file_io.h"
#include "platform/core/handles.h"

// The label of the volume holding path, cut to the 11 characters a record's label field
// holds; "" when the volume has none (an empty label matches a record whose label is empty).
std::string DriveVolumeLabel(const std::string& path);

// The directory to store for an absolute directory: relative to the volume root on a
// removable volume, else the directory itself.
std::string StoredDirectory(const std::string& directory);

// The absolute directory a stored directory names on the volume mounted at root (stored
// absolute directories are returned as they are).
std::string ResolveStoredDirectory(const std::string& stored, const std::string& root);

// Makes sure the volume labelled label holds directory/name and opens the file once. A
// relative directory, or one on a removable volume, first asks "Insert Disk" (OK/Cancel,
// "Insert volume '%s' in drive %2s") and then compares the label of the removable volume
// found (one with the wanted label, else the first mounted) with the wanted one, asking
// "Incorrect Volume Label" (OK/Cancel/Retry, "Need volume:%s\n%s is in drive %2s") until they
// agree, the user takes the volume as it is (OK) or gives up (Cancel). On success directory
// becomes the absolute directory + '/' + name, name the file's full path, and the result is
// nonzero; 0 when the user cancels or the file cannot be opened.
int InsertVolume(WindowHandle owner, const std::string& label, std::string& directory, std::string& name);

// Bytes that stay free on the volume holding path after count bytes are written there
// (negative when they do not fit). 64-bit: today's volumes overflow 32 bits.
long long FreeSpaceAfter(const std::string& path, std::uint64_t count);

// Copies source from its start into target in pieces of up to 32 KB, flushes the target and
// gives it the source's modification time. 1 on success, 0 on failure (a short write, a read
// error, a failed flush). Returns 0 at once, closing nothing, when a handle is invalid;
// otherwise closes both files in every outcome. On failure the target holds an unknown part
// of the data: the caller removes it. progress (may be nullptr) is called after each piece
// with the bytes copied and the source's length (both scaled down alike to fit 32 bits, as
// StatusProgress takes them); when it returns 0 the copy stops there and fails.
int CopyFileContents(FileHandle source, FileHandle target,
                     int (*progress)(std::uint32_t done, std::uint32_t total) = nullptr);

// Test hook: makes the copy fail the way a disk does, so tests can check that a failed copy
// loses nothing. CopyFault::None (the default) turns it off.
//   ShortWrite  the write that would take the target past afterBytes stores only the bytes
//               up to afterBytes and reports that count;
//   NoSpace     that write stores the bytes up to afterBytes, then fails with ENOSPC;
//   FailedFlush every byte is written, the final flush fails (EIO).
enum class CopyFault { None, ShortWrite, NoSpace, FailedFlush };
void SetCopyFault(CopyFault fault, std::uint64_t afterBytes = 0);
