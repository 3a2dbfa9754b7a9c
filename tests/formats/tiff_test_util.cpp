/*
 * Same test support as the other TIFF helper file, without the LZW encoder: temporary paths in one
 * folder made on first call and kept in a static, write-then-load, and whole-line log search.
 */
#include "tests/formats/tiff_test_util.h"

#include <sstream>

#include "tests/support/reference_tools.h"

std::string TiffTempPath(const std::string& name) {
  static std::string dir = MakeTempDir("tiff");
  return dir + "/" + name;
}

MemHandle LoadTiffBytes(const std::vector<std::uint8_t>& bytes, const std::string& name) {
  std::string path = TiffTempPath(name);
  if (!WriteWholeFile(path, bytes)) return 0;
  return LoadTiffFile(path);
}

bool LogHasLine(const std::string& line) {
  std::istringstream in(TechInfoText());
  std::string l;
  while (std::getline(in, l)) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (l == line) return true;
  }
  return false;
}
