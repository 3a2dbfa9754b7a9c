/*
 * Copies an in-memory BMP into a new PackedDib block: the file's info header and colour table are
 * copied as they stand, followed by exactly the pixel rows found at the file's pixel offset, and
 * the header is then rewritten with biSizeImage set to the rows' size. Every size is checked in 64
 * bits against the file and MemLimit before anything is allocated, and any failed check returns 0.
 */
#include "imaging/bmp_bytes.h"

#include <cstring>

#include "imaging/packed_dib.h"
#include "platform/core/byte_order.h"
#include "platform/core/memory.h"

MemHandle PackedDibFromBmpBytes(std::span<const std::uint8_t> file) {
  constexpr std::size_t kFileHeader = 14;
  if (file.size() < kFileHeader + kInfoHeaderSize || file[0] != 'B' || file[1] != 'M') return 0;
  const std::uint32_t bitsOffset = GetU32LE(file.data() + 10);
  std::span<const std::uint8_t> infoBytes = file.subspan(kFileHeader);
  BitmapInfoHeader h = ReadInfoHeader(infoBytes);
  if (h.biSize != kInfoHeaderSize || h.biCompression != BI_RGB || h.biWidth <= 0 ||
      h.biHeight <= 0 || h.biPlanes != 1)
    return 0;
  if (h.biBitCount != 1 && h.biBitCount != 4 && h.biBitCount != 8 && h.biBitCount != 24) return 0;
  // A table may not claim more entries than the depth can index: at 8 bits biClrUsed may be at
  // most 256, at 1 bit at most 2.
  if (h.biBitCount != 24 && h.biClrUsed > (1u << h.biBitCount)) return 0;

  const std::uint64_t table = PaletteSize(h);
  const std::uint64_t rows = DibRowStride(h.biWidth, h.biBitCount) * std::uint64_t(h.biHeight);
  if (kFileHeader + kInfoHeaderSize + table > file.size()) return 0;
  // The subtraction file.size() - bitsOffset cannot wrap, because an offset past the end is
  // rejected earlier in the same condition.
  if (bitsOffset < kFileHeader + kInfoHeaderSize + table || bitsOffset > file.size() ||
      rows > file.size() - bitsOffset)
    return 0;
  const std::uint64_t total = kInfoHeaderSize + table + rows;
  // The rows must fit the 32-bit biSizeImage that is written below.
  if (total > MemLimit() || rows > 0xFFFFFFFFu) return 0;

  MemHandle dib = MemAlloc(static_cast<std::size_t>(total));
  if (!dib) return 0;
  std::span<std::uint8_t> out = MemLock(dib);
  std::memcpy(out.data(), infoBytes.data(), kInfoHeaderSize + table);
  std::memcpy(out.data() + kInfoHeaderSize + table, file.data() + bitsOffset, rows);
  // The block holds exactly the rows, whatever size the file's header claimed.
  h.biSizeImage = static_cast<std::uint32_t>(rows);
  WriteInfoHeader(out, h);
  return dib;
}
