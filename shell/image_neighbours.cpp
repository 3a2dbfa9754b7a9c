/*
 * Finds the next or previous image by listing the folder's matching files, sorted as
 * MatchingFileNames returns them, and stepping from the current name's position in that list.
 */
#include "shell/image_neighbours.h"

#include <algorithm>
#include <vector>

#include "shell/file_lists.h"

std::string NeighbourImage(const std::string& path, const std::string& patterns, int step) {
  if (path.empty() || step == 0) return {};
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::vector<std::string> names = MatchingFileNames(folder, patterns);
  // Where the current name stands (or would stand) in the sorted list.
  auto at = std::lower_bound(names.begin(), names.end(), name);
  const bool present = at != names.end() && *at == name;
  long long index = at - names.begin();
  // When the name is missing, lower_bound already points at its successor, so that counts as the
  // first forward step. With names a and c and path b, index is 1: step 1 gives c and step -1
  // gives a.
  long long target = step > 0 ? index + (present ? step : step - 1) : index + step;
  if (target < 0 || target >= static_cast<long long>(names.size())) return {};
  const std::string& found = names[static_cast<std::size_t>(target)];
  return slash == std::string::npos ? found : path.substr(0, slash + 1) + found;
}
