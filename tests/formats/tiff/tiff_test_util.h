// Helpers for the TIFF tests: loading a file through both passes, and building small TIFF
// files entry by entry in either byte order.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "formats/tiff/tiff_internal.h"
#include "formats/tiff/tiff_reader.h"
#include "platform/core/byte_order.h"
#include "platform/core/file_io.h"
#include "shell/image_state.h"
#include "shell/messages.h"

// Runs the header pass and (when it succeeds) the pixel pass on a file, as the load pipeline
// does, leaving CurrentHeader, CurrentImag and CurrentDib set. Call ClearImage afterwards.
inline MemHandle LoadTiffFile(const std::string& path) {
  ClearImage();
  {
    ScopedFile f(FileOpenRead(path));
    if (!f.ok()) return 0;
    CurrentHeader = TiffReadInfo(f.get());
  }
  if (!CurrentHeader) return 0;
  CurrentDib = TiffReadDib(path);
  return CurrentDib;
}

// Builds a TIFF stream: entries (any tag, type and values) in the order added, values that
// do not fit in 4 bytes placed after the directory, then the strip data blocks.
struct TiffBuilder {
  struct Entry {
    std::uint16_t tag;
    std::uint16_t type;
    std::uint32_t count;
    std::vector<std::uint32_t> values;  // RATIONAL: numerator, denominator pairs
    std::vector<std::uint8_t> raw;      // used instead of values when not empty
  };
  bool motorola = false;
  std::vector<Entry> entries;
  std::vector<std::vector<std::uint8_t>> strips;  // placed after everything else
  std::uint32_t ifdOffset = 8;

  static int Size(std::uint16_t type) {
    switch (type) {
      case 3: case 6: return 2;
      case 4: return 4;
      case 5: return 8;
      default: return 1;
    }
  }
  void Add(std::uint16_t tag, std::uint16_t type, std::vector<std::uint32_t> values) {
    std::uint32_t count = static_cast<std::uint32_t>(type == 5 ? values.size() / 2 : values.size());
    entries.push_back({tag, type, count, std::move(values), {}});
  }
  void AddRaw(std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::vector<std::uint8_t> raw) {
    entries.push_back({tag, type, count, {}, std::move(raw)});
  }
  void Put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) const {
    if (motorola) PutU16BE(out.data() + at, std::uint16_t(v)); else PutU16LE(out.data() + at, std::uint16_t(v));
  }
  void Put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) const {
    if (motorola) PutU32BE(out.data() + at, v); else PutU32LE(out.data() + at, v);
  }
  std::vector<std::uint8_t> Values(const Entry& e) const {
    if (!e.raw.empty()) return e.raw;
    std::vector<std::uint8_t> out(e.values.size() * (e.type == 5 ? 4 : Size(e.type)));
    std::size_t at = 0;
    for (std::uint32_t v : e.values) {
      int s = e.type == 5 ? 4 : Size(e.type);
      if (s == 1) out[at] = std::uint8_t(v);
      else if (s == 2) Put16(out, at, v);
      else Put32(out, at, v);
      at += s;
    }
    return out;
  }
  // Strip offsets and byte counts are filled in when a tag holds the placeholder values
  // kStripOffsetsAuto / kStripCountsAuto (one value per strip).
  static constexpr std::uint32_t kAuto = 0xFFFFFFFE;
  std::vector<std::uint8_t> Build() {
    std::vector<std::uint8_t> out(ifdOffset, 0);
    out[0] = out[1] = motorola ? 'M' : 'I';
    Put16(out, 2, 42);
    Put32(out, 4, ifdOffset);
    std::size_t dirSize = 2 + 12 * entries.size() + 4;
    out.resize(ifdOffset + dirSize, 0);
    std::size_t extra = out.size();
    // Strips go after the out-of-line values; compute their positions first.
    std::size_t valueBytes = 0;
    for (auto& e : entries) {
      std::size_t n = Values(e).size();
      if (n > 4) valueBytes += n + (n & 1);
    }
    std::vector<std::uint32_t> stripPos;
    std::size_t pos = extra + valueBytes;
    for (auto& s : strips) { stripPos.push_back(std::uint32_t(pos)); pos += s.size(); }
    for (auto& e : entries) {
      if (e.values.size() == strips.size() && !strips.empty() && !e.values.empty() && e.values[0] == kAuto) {
        for (std::size_t i = 0; i < strips.size(); ++i)
          e.values[i] = e.tag == 273 ? stripPos[i] : std::uint32_t(strips[i].size());
      }
    }
    Put16(out, ifdOffset, std::uint32_t(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const Entry& e = entries[i];
      std::size_t at = ifdOffset + 2 + 12 * i;
      Put16(out, at, e.tag);
      Put16(out, at + 2, e.type);
      Put32(out, at + 4, e.count);
      std::vector<std::uint8_t> v = Values(e);
      if (v.size() <= 4) {
        std::copy(v.begin(), v.end(), out.begin() + at + 8);
      } else {
        Put32(out, at + 8, std::uint32_t(out.size()));
        out.insert(out.end(), v.begin(), v.end());
        if (v.size() & 1) out.push_back(0);
      }
    }
    for (auto& s : strips) out.insert(out.end(), s.begin(), s.end());
    return out;
  }
};

// Packs codes most significant bit first, as TIFF LZW and modified Huffman store them.
struct BitPacker {
  std::vector<std::uint8_t> bytes;
  std::uint64_t bits = 0;
  void Put(std::uint32_t code, int width) {
    for (int i = width - 1; i >= 0; --i) {
      if (bits % 8 == 0) bytes.push_back(0);
      if ((code >> i) & 1) bytes.back() |= std::uint8_t(0x80 >> (bits % 8));
      ++bits;
    }
  }
};

// How the test encoder treats its code table.
enum class LzwStyle {
  kTiff,        // width grows when the next free entry reaches 2^width; Clear before 4094
  kLateSwitch,  // width grows one entry later (a wrong stream)
  kNoClear,     // never sends Clear: once the table is full, goes on with 12-bit codes
};
// A plain LZW encoder: Clear, the codes, EOI.
std::vector<std::uint8_t> LzwEncode(const std::vector<std::uint8_t>& data, LzwStyle style = LzwStyle::kTiff);

// A fresh temporary file path for a test.
std::string TiffTempPath(const std::string& name);
// Writes bytes to a temporary file and loads it; the log is in TechInfoText().
MemHandle LoadTiffBytes(const std::vector<std::uint8_t>& bytes, const std::string& name = "case.tif");
// True when the diagnostics log holds this line (without its "\r\n").
bool LogHasLine(const std::string& line);
