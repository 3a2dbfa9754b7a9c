/*
 * Wraps chdir and getcwd in the 1-or-0 and empty-string results the shell uses.
 */
#include "shell/change_directory.h"

#include <unistd.h>

#include <vector>

int ChangeDirectory(const std::string& path) {
  if (path.empty() || path == ".") return 1;
  return ::chdir(path.c_str()) == 0 ? 1 : 0;
}

std::string CurrentDirectory() {
  std::vector<char> buffer(4096);
  // getcwd fails when the path needs more than 4096 bytes, which also gives "".
  if (!::getcwd(buffer.data(), buffer.size())) return {};
  return buffer.data();
}
