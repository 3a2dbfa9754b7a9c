// Small BMP files made byte by byte for reader and writer tests.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/byte_order.h"
#include "platform/core/file_io.h"

struct BmpFixture {
  int width = 4;
  int height = 2;
  int bits = 8;
  std::uint32_t compression = 0;
  std::uint32_t sizeImage = 0;        // written as given (0 allowed)
  std::uint32_t clrUsed = 0;          // written as given
  std::vector<std::uint8_t> palette;  // 4-byte entries (3-byte entries written for core)
  std::vector<std::uint8_t> pixels;   // what follows the table (plus any gap)
  bool fileHeader = true;             // false: headerless DIB
  bool core = false;                  // 12-byte header
  std::uint32_t gap = 0;              // bytes between the table and the pixels (bfOffBits)
  bool zeroOffBits = false;           // bfOffBits 0: "right after the colour table"
  std::uint32_t headerSize = 0;       // nonzero: write this size field instead; a header of more
                                      // than 40 bytes is padded to that size, masks at 40
  std::vector<std::uint32_t> masks;   // red, green, blue: inside a longer header, else after it
};

inline std::vector<std::uint8_t> BuildBmp(const BmpFixture& f) {
  ByteWriter w;
  std::uint32_t entries = f.core ? 3 : 4;
  std::uint32_t tableBytes = std::uint32_t(f.palette.size() / 4) * entries;
  std::uint32_t hdr = f.core ? 12 : std::max<std::uint32_t>(40, f.headerSize);
  const bool masksInHeader = hdr > 40;
  if (!masksInHeader) hdr += std::uint32_t(f.masks.size()) * 4;
  std::uint32_t off = 14 + hdr + tableBytes + f.gap;
  if (f.fileHeader) {
    w.u8('B'); w.u8('M');
    w.u32le(off + std::uint32_t(f.pixels.size()));
    w.u16le(0); w.u16le(0);
    w.u32le(f.zeroOffBits ? 0 : off);
  }
  if (f.core) {
    w.u32le(12);
    w.u16le(std::uint16_t(f.width)); w.u16le(std::uint16_t(f.height));
    w.u16le(1); w.u16le(std::uint16_t(f.bits));
  } else {
    w.u32le(f.headerSize ? f.headerSize : 40);
    w.u32le(std::uint32_t(f.width)); w.u32le(std::uint32_t(f.height));
    w.u16le(1); w.u16le(std::uint16_t(f.bits));
    w.u32le(f.compression); w.u32le(f.sizeImage);
    w.u32le(2835); w.u32le(2835);
    w.u32le(f.clrUsed); w.u32le(f.clrUsed);
    for (std::uint32_t m : f.masks) w.u32le(m);
    if (masksInHeader)
      for (std::uint32_t i = 40 + std::uint32_t(f.masks.size()) * 4; i < hdr; ++i) w.u8(0);
  }
  for (std::size_t i = 0; i + 3 < f.palette.size(); i += 4) {
    w.u8(f.palette[i]); w.u8(f.palette[i + 1]); w.u8(f.palette[i + 2]);
    if (!f.core) w.u8(f.palette[i + 3]);
  }
  for (std::uint32_t i = 0; i < f.gap; ++i) w.u8(0xEE);
  w.bytes(f.pixels);
  return w.data();
}

// A palette of n entries whose blue, green, red bytes differ per entry: i, 2i+1, 255-i.
inline std::vector<std::uint8_t> TestPalette(int n) {
  std::vector<std::uint8_t> p;
  for (int i = 0; i < n; ++i) {
    p.push_back(std::uint8_t(i));
    p.push_back(std::uint8_t(2 * i + 1));
    p.push_back(std::uint8_t(255 - i));
    p.push_back(0);
  }
  return p;
}

inline bool WriteFixture(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  return WriteWholeFile(path, bytes);
}
