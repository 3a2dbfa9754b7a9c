/*
 * Splits off the file name at the last "/", backslash or colon: "C:\PICS\A.BMP" gives "A.BMP".
 */
#include "shell/path_names.h"

std::string FileNamePart(const std::string& path) {
  std::size_t cut = path.find_last_of("/\\:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}
