// Reading BMP and DIB files.
//
// File layout (little-endian). A headerless DIB file has no file header: every offset below
// is 14 less.
//
//   offset  field        width
//   0       bfType       u16   "BM"; anything else means a headerless DIB
//   2       bfSize       u32   not read
//   6       bfReserved1  u16   not read
//   8       bfReserved2  u16   not read
//   10      bfOffBits    u32   offset of the pixel data from the file's start; 0 = right
//                              after the colour table
//   14      bitmap header      40-byte info header, or the 12-byte core header:
//                              u32 size = 12, u16 width, u16 height, u16 planes, u16 bits
//   14+hdr  colour table       n entries of blue, green, red, reserved (40-byte header)
//                              or of blue, green, red (core header)
//   bfOffBits pixel data       rows bottom-up, each padded to 4 bytes, or an RLE 8 / RLE 4
//                              stream of biSizeImage bytes
#include <algorithm>
#include <cstring>

#include "formats/bmp/bmp_format.h"
#include "formats/bmp/huge_transfer.h"
#include "imaging/packed_dib.h"
#include "platform/core/byte_order.h"
#include "platform/core/memory.h"
#include "shell/image_state.h"
#include "shell/messages.h"

namespace {

constexpr std::uint32_t kFileHeaderSize = 14;

bool SupportedDepth(unsigned bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 24; }

// Which combinations of depth and compression the header pass accepts. 16 and 32 bits (plain
// or with bit-field masks) get through so that the load can name the format before it is
// refused for lack of a palette.
bool AcceptedLayout(const BitmapInfoHeader& h) {
  if (h.biWidth <= 0 || h.biHeight <= 0) return false;  // top-down (negative) rows are not kept
  switch (h.biCompression) {
    case BI_RGB: return SupportedDepth(h.biBitCount) || h.biBitCount == 16 || h.biBitCount == 32;
    case BI_RLE8: return h.biBitCount == 8;
    case BI_RLE4: return h.biBitCount == 4;
    case 3: return h.biBitCount == 16 || h.biBitCount == 32;  // bit fields
    default: return false;
  }
}

const char* ReadFormatName(std::uint32_t compression) {
  if (compression == BI_RGB) return " BMP";
  if (compression == BI_RLE8) return " RLE8";
  return " RLE4";
}

}  // namespace

MemHandle BmpReadInfo(FileHandle file) {
  long long start = FileTell(file);
  if (start < 0) return 0;

  std::uint8_t fileHeader[kFileHeaderSize];
  if (FileRead(file, fileHeader, kFileHeaderSize) != kFileHeaderSize) return 0;
  std::uint32_t offBits = 0;
  long long headerPos = start + kFileHeaderSize;
  if (fileHeader[0] != 'B' || fileHeader[1] != 'M') {
    headerPos = start;
    if (FileSeek(file, start, 0) < 0) return 0;
  } else {
    offBits = GetU32LE(fileHeader + 10);
  }

  // A core-header file may be shorter than a 40-byte header, so only the size field and the
  // header it announces have to be there.
  std::uint8_t raw[kInfoHeaderSize] = {};
  long long got = FileRead(file, raw, kInfoHeaderSize);
  if (got < 4) return 0;
  std::uint32_t headerSize = GetU32LE(raw);
  BitmapInfoHeader h;
  std::uint32_t n = 0;
  if (headerSize == kCoreHeaderSize) {
    if (got < kCoreHeaderSize) return 0;
    n = DibNumColors(std::span<const std::uint8_t>(raw, kCoreHeaderSize));
    h.biSize = kInfoHeaderSize;
    h.biWidth = GetU16LE(raw + 4);
    h.biHeight = GetU16LE(raw + 6);
    h.biPlanes = GetU16LE(raw + 8);
    h.biBitCount = GetU16LE(raw + 10);
    h.biClrUsed = h.biClrImportant = n;
    if (FileSeek(file, headerPos + kCoreHeaderSize, 0) < 0) return 0;
  } else if (headerSize == kInfoHeaderSize) {
    if (got < kInfoHeaderSize) return 0;
    h = ReadInfoHeader(raw);
    // A colour count beyond 16 bits does not describe a table this program can hold.
    if (h.biClrUsed > 0xFFFF) return 0;
    n = DibNumColors(h);
  } else {
    return 0;
  }
  if (!AcceptedLayout(h)) return 0;
  // A palette image must have a table; biClrUsed is set to the table's real length so that
  // every later reader of the block sees the same count.
  if (n == 0 && SupportedDepth(h.biBitCount) && h.biBitCount != 24) return 0;
  h.biClrUsed = n;

  std::uint64_t fullSize = DibRowStride(h.biWidth, h.biBitCount) * std::uint64_t(h.biHeight);
  if (fullSize > 0xFFFFFFFFu) return 0;  // the rows could never be held, compressed or not
  if (h.biCompression == BI_RGB) {
    // Uncompressed rows always occupy stride x height bytes in memory, whatever the header
    // claims, so that no later reader of the block runs past its end.
    h.biSizeImage = static_cast<std::uint32_t>(fullSize);
  }

  ScopedMem block(MemAlloc(kInfoHeaderSize + std::size_t(n) * 4));
  if (!block.get()) return 0;
  auto bytes = MemLock(block.get());
  std::uint8_t* table = bytes.data() + kInfoHeaderSize;
  if (n > 0) {
    if (headerSize == kCoreHeaderSize) {
      if (FileRead(file, table, std::size_t(n) * 3) != static_cast<long long>(n) * 3) return 0;
      // Widen 3-byte entries to 4 in place, last first, so no entry is overwritten unread.
      for (std::uint32_t i = n; i-- > 0;) {
        std::uint8_t b = table[i * 3], g = table[i * 3 + 1], r = table[i * 3 + 2];
        table[i * 4] = b;
        table[i * 4 + 1] = g;
        table[i * 4 + 2] = r;
        table[i * 4 + 3] = 0;
      }
    } else if (FileRead(file, table, std::size_t(n) * 4) != static_cast<long long>(n) * 4) {
      return 0;
    }
  }
  if (offBits != 0 && FileSeek(file, start + offBits, 0) < 0) return 0;

  // A compressed stream cannot be longer than what is left of the file; a stream without a
  // size is the rest of the file (an RLE stream may be longer than the rows it encodes).
  if (h.biCompression != BI_RGB) {
    long long length = FileLength(file), pos = FileTell(file);
    if (length < 0 || pos < 0) return 0;
    long long left = length > pos ? std::min(length - pos, 0xFFFFFFFFll) : 0;
    if (h.biSizeImage == 0 || left < static_cast<long long>(h.biSizeImage))
      h.biSizeImage = static_cast<std::uint32_t>(left);
    // A size of 0 would read as "stride x height" later; a file with no stream left gets
    // two zero bytes, an end of line, which leaves every pixel at index 0.
    if (h.biSizeImage < 2) h.biSizeImage = 2;
  }
  WriteInfoHeader(bytes, h);
  SetFormatName(ReadFormatName(h.biCompression));
  return block.release();
}

MemHandle BmpReadDibFromFile(FileHandle file) {
  ScopedMem dib(BmpReadInfo(file));
  if (!dib.get()) return 0;
  BitmapInfoHeader h;
  if (!DibInfo(dib.get(), &h) || !SupportedDepth(h.biBitCount)) return 0;
  StatusShowFormat(dib.get());

  std::uint64_t bitsOffset = std::uint64_t(h.biSize) + PaletteSize(h);
  std::uint64_t total = bitsOffset + h.biSizeImage;
  if (total > MemLimit() || !MemReAlloc(dib.get(), static_cast<std::size_t>(total))) return 0;
  // A short read is not an error: the rest of the block stays zero.
  ReadHuge(file, MemLock(dib.get()).data() + bitsOffset, h.biSizeImage);
  return dib.release();
}

MemHandle BmpReadDib(const std::string& fileName) {
  ScopedFile file(FileOpenRead(fileName));
  if (!file.ok()) return 0;
  return BmpReadDibFromFile(file.get());
}
