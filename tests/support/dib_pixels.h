// Reads pixels back from an uncompressed PackedDib (1, 4, 8 or 24 bits per pixel), for tests.
// Written from the bitmap layout itself, not from the program's own packing code, so a fault
// there cannot hide in the check. Rows are counted from the top; the block stores them
// bottom-up.
#pragma once
#include <cstdint>
#include <span>

#include "imaging/packed_dib.h"
#include "platform/core/handles.h"
#include "platform/core/memory.h"

// Pixel x of one row of packed pixels: a colour-table index below 24 bits, 0xRRGGBB at 24.
inline std::uint32_t RowPixel(const std::uint8_t* row, int bits, int x) {
  switch (bits) {
    case 24: return std::uint32_t(row[3 * x + 2]) << 16 | std::uint32_t(row[3 * x + 1]) << 8 | row[3 * x];
    case 8: return row[x];
    case 4: return (x & 1) ? (row[x / 2] & 15) : (row[x / 2] >> 4);
    default: return (row[x / 8] >> (7 - (x & 7))) & 1;
  }
}

// The value at top-down (x, y) of the DIB's bytes (see RowPixel).
inline std::uint32_t DibPixel(std::span<const std::uint8_t> dib, int x, int y) {
  BitmapInfoHeader h = ReadInfoHeader(dib);
  const std::size_t stride = std::size_t(DibRowStride(h.biWidth, h.biBitCount));
  const std::uint8_t* row = dib.data() + DibBitsOffset(dib) + std::size_t(h.biHeight - 1 - y) * stride;
  return RowPixel(row, h.biBitCount, x);
}

inline std::uint32_t DibPixel(MemHandle dib, int x, int y) {
  std::span<const std::uint8_t> bytes = MemLock(dib);
  return DibPixel(bytes, x, y);
}
