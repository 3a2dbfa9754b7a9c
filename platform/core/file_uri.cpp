/*
 * Builds file: URIs and reads modification times through stat, which follows symbolic links.
 */
#include "platform/core/file_uri.h"

#include <sys/stat.h>

#include "platform/core/file_io.h"

long long FileModifiedTime(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return -1;
  return static_cast<long long>(st.st_mtime);
}

std::string PercentEncodePath(const std::string& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    // A space becomes %20 and byte 0xC3 becomes %C3, while '/' is kept as a separator.
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~' || c == '/') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string FileUri(const std::string& path) { return "file://" + PercentEncodePath(FileFullName(path)); }
