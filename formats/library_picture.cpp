/*
 * Makes the header and block that library-decoded pictures are written into, finds where each row
 * lies in a locked block, and logs library messages. A reader calls MakeLibraryPictureHeader,
 * grows the header into a PackedDib with MakeLibraryPictureDib, then locks it and takes its rows
 * from LockPictureRows. The table decides the depth: empty gives 24 bits, otherwise 8, or the 1 or
 * 4 that packedBits asks for.
 */
#include "formats/library_picture.h"

#include <algorithm>
#include <string>

#include "platform/core/memory.h"
#include "shell/messages.h"

MemHandle MakeLibraryPictureHeader(std::uint32_t width, std::uint32_t height, std::span<const TableColour> table,
                                   int packedBits) {
  if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu || table.size() > 256) return 0;
  // A packed depth needs a table of at most 2^packedBits entries: with packedBits 4, 16 colours
  // pass and 17 return 0.
  if (packedBits != 0 && (table.empty() || (packedBits != 1 && packedBits != 4) || table.size() > (1u << packedBits)))
    return 0;
  const int bits = table.empty() ? 24 : packedBits ? packedBits : 8;
  if (DibRowStride(width, bits) * height > MemLimit()) return 0;
  const NewDibHeaderResult made = NewDibHeader(width, height, bits, static_cast<std::uint32_t>(table.size()), 0);
  if (!made.header) return 0;
  // The libraries' colours keep a reserved byte of 0.
  std::uint8_t* entry = DibColourTable(MemLock(made.header)).data();
  for (const TableColour& c : table) {
    entry[0] = c.blue;
    entry[1] = c.green;
    entry[2] = c.red;
    entry += 4;
  }
  return made.header;
}

MemHandle MakeLibraryPictureDib(MemHandle header) {
  BitmapInfoHeader bi;
  if (!DibInfo(header, &bi)) return 0;
  ScopedMem dib(CopyDibHeader(header));
  if (!dib.get()) return 0;
  // The block holds header, colour table and rows in that order, so its size is the sum of the
  // three.
  const std::uint64_t total = std::uint64_t(bi.biSize) + PaletteSize(bi) + bi.biSizeImage;
  if (total > MemLimit() || !MemReAlloc(dib.get(), static_cast<std::size_t>(total))) return 0;
  return dib.release();
}

bool LockPictureRows(std::span<std::uint8_t> block, PictureRows* rows) {
  const BitmapInfoHeader bi = ReadInfoHeader(block);
  const std::uint32_t offset = DibBitsOffset(block);
  // A positive height means rows stored bottom-up, which FromTop relies on when it counts from the
  // last stored row.
  if (offset == 0 || bi.biWidth <= 0 || bi.biHeight <= 0 || bi.biCompression != BI_RGB) return false;
  const std::uint64_t stride = DibRowStride(bi.biWidth, bi.biBitCount);
  // All rows must lie inside the block.
  if (std::uint64_t(offset) + stride * std::uint64_t(bi.biHeight) > block.size()) return false;
  rows->bits = block.data() + offset;
  rows->stride = stride;
  rows->height = static_cast<std::uint32_t>(bi.biHeight);
  rows->width = static_cast<std::uint32_t>(bi.biWidth);
  rows->bitCount = bi.biBitCount;
  return true;
}

void LibraryNote(const char* library, const char* text) {
  // One line per note: the library's own line breaks would split it.
  std::string line(text);
  std::replace(line.begin(), line.end(), '\n', ' ');
  TechInfoPrintf("%s: %s\r\n", library, line.c_str());
}
