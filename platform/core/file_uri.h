// What the freedesktop standards record about a file: its file: URI and its
// modification time (the trash's info records, the thumbnails' keys).
#pragma once
#include <string>

// Last modification of a file in whole seconds since 1970 (UTC); -1 when it cannot be read.
long long FileModifiedTime(const std::string& path);

// A path as URIs and the trash's info records carry it: bytes other than letters, digits,
// "-._~" and "/" as %XX.
std::string PercentEncodePath(const std::string& path);
// The file: URI of a path (made absolute first).
std::string FileUri(const std::string& path);
