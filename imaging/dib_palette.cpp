// Logical palettes from DIB headers: the colour table's entries, or the colour cube of a
// 24-bit image.
#include "imaging/dib_palette.h"

#include <algorithm>
#include <new>
#include <vector>

#include "imaging/packed_dib.h"
#include "platform/core/byte_order.h"
#include "platform/core/drawing.h"
#include "platform/core/memory.h"
#include "shell/messages.h"

PaletteHandle CreateBIPalette(std::span<const std::uint8_t> header) {
  if (header.empty()) {
    ReportError("CreateBIPalette: lpbi = NULL");
    return 0;
  }
  // With fewer than 4 bytes there is no biSize to read, so size stays 0 and fails the check below.
  std::uint32_t size = header.size() >= 4 ? GetU32LE(header.data()) : 0;
  if (size != kInfoHeaderSize || header.size() < kInfoHeaderSize) {
    ReportError("CreateBIPalette: biSize = %lu", static_cast<unsigned long>(size));
    return 0;
  }
  BitmapInfoHeader h = ReadInfoHeader(header);
  const std::size_t n = DibNumColors(h);
  std::vector<std::uint8_t> block;  // the logical-palette block handed to the drawing model
  if (n > 0) {
    try {
      block.assign(8 + 4 * n, 0);
    } catch (const std::bad_alloc&) {
      ReportError("CreateBIPalette: LocalAlloc error!");
      return 0;
    }
    // The block is a u16 version 0x300, a u16 entry count, then one 4-byte entry per colour.
    PutU16LE(block.data(), 0x300);
    PutU16LE(block.data() + 2, std::uint16_t(n));
    // Entries missing from a short span stay black.
    std::size_t present = std::min(n, (header.size() - kInfoHeaderSize) / 4);
    for (std::size_t i = 0; i < present; ++i) {
      const std::uint8_t* e = header.data() + kInfoHeaderSize + 4 * i;
      std::uint8_t* p = block.data() + 4 + 4 * i;
      // The DIB table stores blue, green, red, reserved; each entry is written as red, green, blue
      // and a zero flag byte.
      p[0] = e[2];
      p[1] = e[1];
      p[2] = e[0];
      p[3] = 0;
    }
  } else if (h.biBitCount == 24) {
    try {
      block.assign(8 + 1024, 0);
    } catch (const std::bad_alloc&) {
      ReportError("CreateBIPalette: LocalAlloc 256 error!");
      return 0;
    }
    PutU16LE(block.data(), 0x300);
    PutU16LE(block.data() + 2, 256);
    for (int i = 0; i < 256; ++i) {
      std::uint8_t* p = block.data() + 4 + 4 * i;
      // A cube of 8 red, 8 green and 4 blue levels makes 256 entries; for example i = 77 gives red
      // 160, green 32 and blue 64.
      p[0] = std::uint8_t(32 * (i % 8));
      p[1] = std::uint8_t(32 * ((i / 8) % 8));
      p[2] = std::uint8_t(64 * (i / 64));
      p[3] = PC_NOCOLLAPSE;
    }
  } else {
    // Headers with no colour table that are not 24-bit get no palette.
    return 0;
  }
  return CreateLogPalette(block);
}

PaletteHandle CreateDibPalette(MemHandle dib) {
  if (!dib) return 0;
  auto block = MemLock(dib);
  PaletteHandle p = CreateBIPalette(block.empty() ? std::span<const std::uint8_t>() : block);
  MemUnlock(dib);
  return p;
}

PaletteHandle CopyPalette(PaletteHandle palette) {
  int count = PaletteEntryCount(palette);
  // A palette with no entries, or one whose entry count cannot be read, gives 0 instead of an
  // empty copy.
  if (count <= 0) return 0;
  std::vector<PaletteEntry> entries(static_cast<std::size_t>(count));
  GetPaletteEntries(palette, 0, entries);
  return CreatePaletteFromEntries(entries);
}
