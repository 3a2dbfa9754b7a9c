/*
 * Accepts only uncompressed 1-, 4-, 8- or 24-bit DIBs within maxSide whose block holds every row.
 * It then points source at the first stored row and records the row stride.
 */
#include "formats/writer_source.h"

#include "platform/core/memory.h"

bool GetWriterSource(MemHandle dib, std::uint32_t maxSide, WriterSource& source) {
  BitmapInfoHeader& bi = source.info;
  if (!DibInfo(dib, &bi)) return false;
  int bits = bi.biBitCount;
  if (bi.biCompression != BI_RGB || (bits != 1 && bits != 4 && bits != 8 && bits != 24) || bi.biWidth <= 0 ||
      bi.biHeight <= 0 || std::uint32_t(bi.biWidth) > maxSide || std::uint32_t(bi.biHeight) > maxSide)
    return false;
  auto block = MemLock(dib);
  std::uint32_t bitsOffset = DibBitsOffset(block);
  std::uint64_t stride = DibRowStride(bi.biWidth, bits);
  // The 64-bit product keeps stride × height from wrapping, so a huge declared size cannot pass
  // the block-size check.
  if (bitsOffset == 0 || block.size() < bitsOffset + stride * std::uint64_t(bi.biHeight)) return false;
  source.rows = block.data() + bitsOffset;
  source.stride = std::size_t(stride);
  return true;
}
