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
//                              u32 size = 12, u16 width, u16 height, u16 planes, u16 bits,
//                              or a longer header that starts as the 40-byte one: 52 and 56
//                              bytes (then red, green, blue, alpha masks at 40), 108 (version
//                              4: colour space follows) and 124 (version 5: rendering intent
//                              and profile follow)
//   14+hdr  bit-field masks    u32 red, green, blue masks, only after a 40-byte header with
//                              compression 3 (bit fields)
//   14+hdr  colour table       n entries of blue, green, red, reserved (40-byte header)
//                              or of blue, green, red (core header)
//   bfOffBits pixel data       rows bottom-up (top-down when the height is negative), each
//                              padded to 4 bytes, or an RLE 8 / RLE 4 stream of biSizeImage
//                              bytes
//
// 16- and 32-bit pixels are little-endian words whose red, green and blue bits the masks
// pick out (5-5-5 and 8-8-8 without bit fields); they become 24-bit rows, each channel
// widened to 8 bits by repeating its bits, any alpha dropped. Top-down rows are turned
// bottom-up. Everything else is read into the block as it stands in the file.
#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "formats/bmp/bmp_format.h"
#include "formats/bmp/huge_transfer.h"
#include "formats/partial_picture.h"
#include "imaging/packed_dib.h"
#include "platform/core/byte_order.h"
#include "platform/core/memory.h"
#include "shell/image_state.h"
#include "shell/messages.h"

namespace {

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kV2HeaderSize = 52;   // 40 bytes + red, green, blue masks
constexpr std::uint32_t kV3HeaderSize = 56;   // + alpha mask
constexpr std::uint32_t kV4HeaderSize = 108;  // + colour space, end points, gamma
constexpr std::uint32_t kV5HeaderSize = 124;  // + intent, profile
constexpr std::uint32_t kMaskOffset = 40;     // where the masks sit in headers of 52 bytes on
constexpr std::uint32_t kMaskBytes = 12;      // red, green, blue
constexpr std::uint32_t BI_BITFIELDS = 3;
constexpr std::uint32_t kMask555[3] = {0x7C00, 0x03E0, 0x001F};
constexpr std::uint32_t kMask888[3] = {0xFF0000, 0x00FF00, 0x0000FF};

bool SupportedDepth(unsigned bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 24; }
bool DeepDepth(unsigned bits) { return bits == 16 || bits == 32; }

bool InfoHeaderSize(std::uint32_t size) {
  return size == kInfoHeaderSize || size == kV2HeaderSize || size == kV3HeaderSize || size == kV4HeaderSize ||
         size == kV5HeaderSize;
}

// Which combinations of depth and compression the reader accepts (height already made
// positive). Run-length streams cannot be top-down.
bool AcceptedLayout(const BitmapInfoHeader& h, bool topDown) {
  if (h.biWidth <= 0 || h.biHeight <= 0) return false;
  switch (h.biCompression) {
    case BI_RGB: return SupportedDepth(h.biBitCount) || DeepDepth(h.biBitCount);
    case BI_RLE8: return h.biBitCount == 8 && !topDown;
    case BI_RLE4: return h.biBitCount == 4 && !topDown;
    case BI_BITFIELDS: return DeepDepth(h.biBitCount);
    default: return false;
  }
}

const char* ReadFormatName(std::uint32_t compression) {
  if (compression == BI_RGB) return " BMP";
  if (compression == BI_RLE8) return " RLE8";
  return " RLE4";
}

// How the file's rows differ from the block's.
struct BmpLayout {
  bool convert = false;  // rows are rewritten: top-down, or 16/32-bit pixels
  bool topDown = false;
  int fileBits = 0;
  std::uint32_t masks[3] = {};  // red, green, blue (16 and 32 bits)
  std::uint64_t fileStride = 0;
};

// One channel of a 16/32-bit pixel: where its bits sit and how many there are.
struct Channel {
  int shift = 0;
  int width = 0;
};

Channel ChannelOf(std::uint32_t mask) {
  Channel c;
  if (mask == 0) return c;
  c.shift = std::countr_zero(mask);
  c.width = std::countr_one(mask >> c.shift);
  return c;
}

// The channel's value widened (bits repeated) or narrowed (low bits dropped) to 8 bits.
std::uint8_t ChannelValue(std::uint32_t pixel, const Channel& c) {
  if (c.width == 0) return 0;
  const std::uint32_t v = std::uint32_t((std::uint64_t(pixel) >> c.shift) & ((std::uint64_t(1) << c.width) - 1));
  if (c.width >= 8) return std::uint8_t(v >> (c.width - 8));
  std::uint32_t r = 0;
  int filled = 0;
  while (filled < 8) {
    r = (r << c.width) | v;
    filled += c.width;
  }
  return std::uint8_t(r >> (filled - 8));
}

// Reads the headers and colour table; the block's header describes the picture as it will be
// held (16/32-bit pictures as 24-bit ones without a table, rows bottom-up).
MemHandle ReadBmpLayout(FileHandle file, BmpLayout* layout) {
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
  std::uint8_t raw[kV5HeaderSize] = {};
  long long got = FileRead(file, raw, sizeof raw);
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
  } else if (InfoHeaderSize(headerSize)) {
    if (got < static_cast<long long>(headerSize)) return 0;
    h = ReadInfoHeader(raw);
    h.biSize = kInfoHeaderSize;
    // A colour count beyond 16 bits does not describe a table this program can hold.
    if (h.biClrUsed > 0xFFFF) return 0;
    n = DibNumColors(h);
  } else {
    return 0;
  }
  if (FileSeek(file, headerPos + headerSize, 0) < 0) return 0;
  if (h.biHeight < 0) {
    if (h.biHeight == std::numeric_limits<std::int32_t>::min()) return 0;
    layout->topDown = true;
    h.biHeight = -h.biHeight;
  }
  if (!AcceptedLayout(h, layout->topDown)) return 0;
  // A palette image must have a table; biClrUsed is set to the table's real length so that
  // every later reader of the block sees the same count.
  if (n == 0 && SupportedDepth(h.biBitCount) && h.biBitCount != 24) return 0;

  const bool deep = DeepDepth(h.biBitCount);
  layout->fileBits = h.biBitCount;
  layout->fileStride = DibRowStride(h.biWidth, h.biBitCount);
  layout->convert = deep || layout->topDown;
  if (deep) {
    const std::uint32_t* defaults = h.biBitCount == 16 ? kMask555 : kMask888;
    std::copy(defaults, defaults + 3, layout->masks);
    if (h.biCompression == BI_BITFIELDS) {
      std::uint8_t masks[kMaskBytes];
      if (headerSize >= kV2HeaderSize) {
        std::memcpy(masks, raw + kMaskOffset, kMaskBytes);
      } else if (FileRead(file, masks, kMaskBytes) != kMaskBytes) {
        return 0;
      }
      for (int i = 0; i < 3; ++i) layout->masks[i] = GetU32LE(masks + 4 * i);
    }
    // The picture is held as 24 bits; a table in the file is skipped.
    if (FileSeek(file, FileTell(file) + std::int64_t(n) * 4, 0) < 0) return 0;
    h.biBitCount = 24;
    h.biCompression = BI_RGB;
    h.biClrImportant = 0;
    n = 0;
  }
  h.biClrUsed = n;

  std::uint64_t fullSize = DibRowStride(h.biWidth, h.biBitCount) * std::uint64_t(h.biHeight);
  // The rows could never be held, compressed or not.
  if (fullSize > 0xFFFFFFFFu || layout->fileStride * std::uint64_t(h.biHeight) > 0xFFFFFFFFu) return 0;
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

// Reads the rows one by one into the block's bottom-up rows, turning 16/32-bit pixels into
// 24-bit ones. Returns false on cancel or when a row buffer cannot be had.
bool ConvertRows(FileHandle file, const BmpLayout& layout, const BitmapInfoHeader& h, std::uint8_t* bits) {
  const std::uint32_t height = std::uint32_t(h.biHeight);
  const std::uint32_t width = std::uint32_t(h.biWidth);
  const std::uint64_t stride = DibRowStride(h.biWidth, h.biBitCount);
  if (layout.fileStride > MemLimit()) return false;
  std::vector<std::uint8_t> row;
  try {
    row.resize(static_cast<std::size_t>(layout.fileStride));
  } catch (const std::bad_alloc&) {
    return false;
  }
  const Channel red = ChannelOf(layout.masks[0]), green = ChannelOf(layout.masks[1]),
                blue = ChannelOf(layout.masks[2]);
  for (std::uint32_t r = 0; r < height; ++r) {
    long long got = FileRead(file, row.data(), row.size());
    if (got < 0) got = 0;
    const bool whole = std::uint64_t(got) == row.size();
    std::fill(row.begin() + got, row.end(), std::uint8_t(0));
    std::uint8_t* dst = bits + std::size_t(layout.topDown ? height - 1 - r : r) * stride;
    if (layout.fileBits == 16 || layout.fileBits == 32) {
      const std::size_t bytes = std::size_t(layout.fileBits / 8);
      for (std::uint32_t x = 0; x < width; ++x) {
        const std::uint8_t* p = row.data() + std::size_t(x) * bytes;
        const std::uint32_t pixel = bytes == 2 ? GetU16LE(p) : GetU32LE(p);
        dst[3 * x] = ChannelValue(pixel, blue);
        dst[3 * x + 1] = ChannelValue(pixel, green);
        dst[3 * x + 2] = ChannelValue(pixel, red);
      }
    } else {
      std::memcpy(dst, row.data(), static_cast<std::size_t>(stride));
    }
    if (!whole) {
      NotePartialPicture("BmpReadDib", r, height, "the file ends");
      break;
    }
    if (!StatusProgress(r + 1, height)) return false;
  }
  return true;
}

}  // namespace

MemHandle BmpReadInfo(FileHandle file) {
  BmpLayout layout;
  return ReadBmpLayout(file, &layout);
}

MemHandle BmpReadDibFromFile(FileHandle file) {
  BmpLayout layout;
  ScopedMem dib(ReadBmpLayout(file, &layout));
  if (!dib.get()) return 0;
  BitmapInfoHeader h;
  if (!DibInfo(dib.get(), &h) || !SupportedDepth(h.biBitCount)) return 0;
  StatusShowFormat(dib.get());

  std::uint64_t bitsOffset = std::uint64_t(h.biSize) + PaletteSize(h);
  std::uint64_t total = bitsOffset + h.biSizeImage;
  if (total > MemLimit() || !MemReAlloc(dib.get(), static_cast<std::size_t>(total))) return 0;
  std::uint8_t* bits = MemLock(dib.get()).data() + bitsOffset;
  if (layout.convert) {
    if (!ConvertRows(file, layout, h, bits)) return 0;
    return dib.release();
  }
  // A file cut short leaves the rest of the block zero, and says where the rows end.
  const long long length = FileLength(file), pos = FileTell(file);
  if (h.biCompression == BI_RGB && length >= 0 && pos >= 0 && length - pos < static_cast<long long>(h.biSizeImage)) {
    const std::uint64_t stride = DibRowStride(h.biWidth, h.biBitCount);
    const std::uint64_t have = length > pos ? std::uint64_t(length - pos) : 0;
    NotePartialPicture("BmpReadDib", std::uint32_t(have / stride), std::uint32_t(h.biHeight), "the file ends");
  }
  ReadHuge(file, bits, h.biSizeImage);
  return dib.release();
}

MemHandle BmpReadDib(const std::string& fileName) {
  ScopedFile file(FileOpenRead(fileName));
  if (!file.ok()) return 0;
  return BmpReadDibFromFile(file.get());
}
