/*
 * Support code for the TIFF tests. It gives each test a file path in one temporary folder shared
 * by the whole run, and it writes a byte buffer to such a file and loads it through LoadTiffFile.
 * It also finds a whole line in the diagnostics log, and it encodes LZW streams (Clear, codes,
 * EOI) whose code-table growth can be made wrong on purpose.
 */
#include "tests/formats/tiff/tiff_test_util.h"

#include <map>
#include <sstream>

#include "tests/support/reference_tools.h"
#include "tests/support/temp_dir.h"

std::string TiffTempPath(const std::string& name) {
  // One folder for the whole test program, removed when it ends.
  static const TempDir dir("tiff");
  return dir / name;
}

MemHandle LoadTiffBytes(const std::vector<std::uint8_t>& bytes, const std::string& name) {
  std::string path = TiffTempPath(name);
  // A failed write returns 0 before LoadTiffFile runs, so the previous image state is not cleared.
  if (!WriteWholeFile(path, bytes)) return 0;
  return LoadTiffFile(path);
}

bool LogHasLine(const std::string& line) {
  std::istringstream in(TechInfoText());
  std::string l;
  while (std::getline(in, l)) {
    // Drops a trailing '\r' so that log lines ending in "\r\n" compare equal to the bare text.
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (l == line) return true;
  }
  return false;
}

std::vector<std::uint8_t> LzwEncode(const std::vector<std::uint8_t>& data, LzwStyle style) {
  BitPacker out;
  std::map<std::pair<int, int>, int> dict;
  // Codes 256 and 257 are Clear and EOI, so the first free table entry is 258 and codes start 9
  // bits wide.
  int width = 9, next = 258;
  out.Put(256, width);
  const bool late = style == LzwStyle::kLateSwitch;
  // Runs after each table entry is counted. For example, with kTiff, once next reaches 512 the
  // width becomes 10; with kLateSwitch this happens at 513. At 4094 the encoder sends Clear
  // instead, except with kNoClear, where width stays capped at 12.
  auto grow = [&] {
    if (next >= 4094 && style != LzwStyle::kNoClear) {
      out.Put(256, width);
      dict.clear();
      next = 258;
      width = 9;
    } else if (width < 12 && next == (1 << width) + (late ? 1 : 0)) {
      ++width;
    }
  };
  int w = -1;
  for (std::uint8_t c : data) {
    if (w < 0) { w = c; continue; }
    auto it = dict.find({w, c});
    if (it != dict.end()) { w = it->second; continue; }
    out.Put(std::uint32_t(w), width);
    // Under kNoClear, next keeps counting past 4095 but no entry is stored, so later codes only
    // reuse the full table.
    if (next < 4096) dict[{w, c}] = next;
    ++next;
    grow();
    w = c;
  }
  // Counts an entry for the last code too, so the width of EOI follows the same rule as the width
  // after any earlier code.
  if (w >= 0) {
    out.Put(std::uint32_t(w), width);
    ++next;
    grow();
  }
  out.Put(257, width);
  return out.bytes;
}
