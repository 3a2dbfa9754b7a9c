// Moving a file to the desktop's trash (see platform/core/trash.h for which trash).
#pragma once
#include <string>

// Moves the file at path into its trash directory ("files"), with the "info" record the
// desktop's file managers read to restore it. True when the file is in the trash; false
// (the file untouched) when it could not be moved there.
bool MoveFileToTrash(const std::string& path);
