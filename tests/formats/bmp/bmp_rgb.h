// Renders any PackedDib this program keeps (uncompressed, RLE 8, RLE 4) as top-down RGB for
// comparisons with reference decoders. RLE streams are decoded by the platform's decoder;
// pixels the stream leaves unset are colour-table entry 0.
#pragma once
#include <algorithm>
#include <cstring>

#include "imaging/packed_dib.h"
#include "platform/core/memory.h"
#include "platform/core/rle.h"
#include "tests/support/reference_tools.h"

inline bool PackedDibToRgb(MemHandle dib, RgbImage& out) {
  BitmapInfoHeader h;
  if (!DibInfo(dib, &h)) return false;
  if (h.biCompression == BI_RGB) return DibToRgb(dib, out);
  bool rle8 = h.biCompression == BI_RLE8 && h.biBitCount == 8;
  bool rle4 = h.biCompression == BI_RLE4 && h.biBitCount == 4;
  if ((!rle8 && !rle4) || h.biWidth <= 0 || h.biHeight <= 0) return false;
  auto block = MemLock(dib);
  std::uint32_t off = DibBitsOffset(block);
  std::uint64_t size = DibRowStride(h.biWidth, h.biBitCount) * std::uint64_t(h.biHeight);
  if (!off || size > (256u << 20)) return false;
  ScopedMem plain(MemAlloc(off + size));
  if (!plain.get()) return false;
  auto p = MemLock(plain.get());
  std::memcpy(p.data(), block.data(), off);
  h.biCompression = BI_RGB;
  h.biSizeImage = static_cast<std::uint32_t>(size);
  WriteInfoHeader(p, h);
  auto stream = block.subspan(off);
  auto pixels = p.subspan(off);
  if (rle8) DecodeRle8(stream, h.biWidth, h.biHeight, pixels);
  else DecodeRle4(stream, h.biWidth, h.biHeight, pixels);
  return DibToRgb(plain.get(), out);
}
