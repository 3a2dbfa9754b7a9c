// Small PackedDib fixtures for the drawing-model and image-model tests.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "imaging/packed_dib.h"
#include "platform/core/drawing.h"
#include "platform/core/memory.h"
#include "tests/support/dib_pixels.h"

// A PackedDib block of w x h pixels at `bits` (1, 4, 8, 24). `table` holds the colour
// entries (red, green, blue); `value(x, y)` gives the pixel at top-down (x, y): an index, or
// 0xRRGGBB for 24 bits.
inline std::vector<std::uint8_t> MakeDibBytes(int w, int h, int bits,
                                              const std::vector<PaletteEntry>& table,
                                              const std::function<std::uint32_t(int, int)>& value,
                                              std::uint32_t clrUsed = 0) {
  BitmapInfoHeader hd;
  hd.biWidth = w;
  hd.biHeight = h;
  hd.biBitCount = std::uint16_t(bits);
  hd.biClrUsed = clrUsed;
  const std::size_t stride = std::size_t(DibRowStride(w, bits));
  hd.biSizeImage = std::uint32_t(stride * std::size_t(h));
  const std::size_t entries = DibNumColors(hd);
  std::vector<std::uint8_t> dib(40 + 4 * entries + stride * std::size_t(h), 0);
  WriteInfoHeader(dib, hd);
  for (std::size_t i = 0; i < entries && i < table.size(); ++i) {
    dib[40 + 4 * i] = table[i].blue;
    dib[40 + 4 * i + 1] = table[i].green;
    dib[40 + 4 * i + 2] = table[i].red;
  }
  std::uint8_t* bitsStart = dib.data() + 40 + 4 * entries;
  for (int y = 0; y < h; ++y) {
    std::uint8_t* row = bitsStart + std::size_t(h - 1 - y) * stride;  // bottom-up
    for (int x = 0; x < w; ++x) {
      std::uint32_t v = value(x, y);
      switch (bits) {
        case 24:
          row[3 * x] = std::uint8_t(v);
          row[3 * x + 1] = std::uint8_t(v >> 8);
          row[3 * x + 2] = std::uint8_t(v >> 16);
          break;
        case 8: row[x] = std::uint8_t(v); break;
        case 4: row[x / 2] |= std::uint8_t((v & 15) << ((x & 1) ? 0 : 4)); break;
        default: row[x / 8] |= std::uint8_t((v & 1) << (7 - (x & 7))); break;
      }
    }
  }
  return dib;
}

inline MemHandle ToBlock(const std::vector<std::uint8_t>& bytes) {
  MemHandle h = MemAlloc(bytes.size());
  auto s = MemLock(h);
  std::copy(bytes.begin(), bytes.end(), s.begin());
  return h;
}

// 16 distinct colours that are not the standard ones.
inline std::vector<PaletteEntry> SixteenOddColors() {
  std::vector<PaletteEntry> t;
  for (int i = 0; i < 16; ++i)
    t.push_back(PaletteEntry{std::uint8_t(10 + i * 15), std::uint8_t(200 - i * 9),
                             std::uint8_t((i * 37) & 0xFF), 0});
  return t;
}
