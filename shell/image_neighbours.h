// The images around the current one in its folder, for the next / previous image commands.
#pragma once
#include <string>

// The file `step` places after (step > 0) or before (step < 0) `path` among the files of its
// folder that match the pattern list, in the order the file dialog lists them; "" when there
// is none that way (no wrapping around) or the folder cannot be read. When `path` itself is
// gone or does not match, the neighbours are counted from where it would stand.
std::string NeighbourImage(const std::string& path, const std::string& patterns, int step);
