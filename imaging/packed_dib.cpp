/*
 * Reads and writes the 40-byte little-endian header field by field and derives the sizes that
 * locate the rest of a block: row stride, colour count, colour-table bytes and pixel offset.
 * DibInfo and DibBitsOffset combine these on a locked block. NewDibHeader checks the stride-based
 * pixel size before it allocates and writes a header. The colour-entry setters write into the span
 * that DibColourTable returns.
 */
#include "imaging/packed_dib.h"

#include <algorithm>
#include <cstring>

#include "platform/core/byte_order.h"
#include "platform/core/memory.h"

BitmapInfoHeader ReadInfoHeader(std::span<const std::uint8_t> b) {
  BitmapInfoHeader h{};
  // The value-initialised header holds the defaults 40 and 1, so these two are cleared to leave an
  // all-zero header.
  if (b.size() < kInfoHeaderSize) {
    h.biSize = 0;
    h.biPlanes = 0;
    return h;
  }
  const std::uint8_t* p = b.data();
  h.biSize = GetU32LE(p);
  // The signed fields take the same 32 bits as two's complement, so a stored 0xFFFFFFFF reads as
  // -1.
  h.biWidth = static_cast<std::int32_t>(GetU32LE(p + 4));
  h.biHeight = static_cast<std::int32_t>(GetU32LE(p + 8));
  h.biPlanes = GetU16LE(p + 12);
  h.biBitCount = GetU16LE(p + 14);
  h.biCompression = GetU32LE(p + 16);
  h.biSizeImage = GetU32LE(p + 20);
  h.biXPelsPerMeter = static_cast<std::int32_t>(GetU32LE(p + 24));
  h.biYPelsPerMeter = static_cast<std::int32_t>(GetU32LE(p + 28));
  h.biClrUsed = GetU32LE(p + 32);
  h.biClrImportant = GetU32LE(p + 36);
  return h;
}

void WriteInfoHeader(std::span<std::uint8_t> b, const BitmapInfoHeader& h) {
  if (b.size() < kInfoHeaderSize) return;
  std::uint8_t* p = b.data();
  PutU32LE(p, h.biSize);
  PutU32LE(p + 4, static_cast<std::uint32_t>(h.biWidth));
  PutU32LE(p + 8, static_cast<std::uint32_t>(h.biHeight));
  PutU16LE(p + 12, h.biPlanes);
  PutU16LE(p + 14, h.biBitCount);
  PutU32LE(p + 16, h.biCompression);
  PutU32LE(p + 20, h.biSizeImage);
  PutU32LE(p + 24, static_cast<std::uint32_t>(h.biXPelsPerMeter));
  PutU32LE(p + 28, static_cast<std::uint32_t>(h.biYPelsPerMeter));
  PutU32LE(p + 32, h.biClrUsed);
  PutU32LE(p + 36, h.biClrImportant);
}

std::uint64_t DibRowStride(std::int64_t width, int bitCount) {
  // Width 3 at 24 bits gives (72 + 31) / 32 = 3 words, which is 12 bytes. Width 5 at 1 bit still
  // takes one word of 4 bytes.
  if (width <= 0 || bitCount <= 0) return 0;
  return ((static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(bitCount) + 31) / 32) * 4;
}

static std::uint16_t ColorsForBits(unsigned bits) {
  switch (bits) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

std::uint16_t DibNumColors(const BitmapInfoHeader& h) {
  // Only the low 16 bits count: a biClrUsed of 0x10001 gives 1.
  if (h.biClrUsed != 0) return static_cast<std::uint16_t>(h.biClrUsed & 0xFFFF);
  return ColorsForBits(h.biBitCount);
}

std::uint16_t DibNumColors(std::span<const std::uint8_t> header) {
  if (header.size() < 4) return 0;
  std::uint32_t size = GetU32LE(header.data());
  if (size == kCoreHeaderSize) {
    if (header.size() < kCoreHeaderSize) return 0;
    // Offset 10 of a core header holds the bit count, after bcSize and the u16 width, height and
    // planes. A core header has no colours-used field, so the depth alone decides the count.
    return ColorsForBits(GetU16LE(header.data() + 10));
  }
  return DibNumColors(ReadInfoHeader(header));
}

std::uint32_t PaletteSize(const BitmapInfoHeader& h) { return std::uint32_t(DibNumColors(h)) * 4; }

std::uint32_t PaletteSize(std::span<const std::uint8_t> header) {
  // An 8-bit core header's table takes 256 x 3 = 768 bytes; with a 40-byte header the same depth
  // takes 1024.
  if (header.size() >= 4 && GetU32LE(header.data()) == kCoreHeaderSize)
    return std::uint32_t(DibNumColors(header)) * 3;
  return std::uint32_t(DibNumColors(header)) * 4;
}

const char* ColorCountText(int bitCount) {
  switch (bitCount) {
    case 1: return "2";
    case 4: return "16";
    case 8: return "256";
    default: return ">256";
  }
}

int DibInfo(MemHandle dib, BitmapInfoHeader* header) {
  if (!dib || !header) return 0;
  auto block = MemLock(dib);
  // The core path is taken only for blocks shorter than 40 bytes. A longer block is read with the
  // 40-byte layout whatever its size field says, and a size field of 12 there skips the filling
  // below.
  if (block.size() < kInfoHeaderSize) {
    // A core header is only 12 bytes; anything shorter than that holds no header at all.
    if (block.size() >= kCoreHeaderSize && GetU32LE(block.data()) == kCoreHeaderSize) {
      std::uint8_t tmp[kInfoHeaderSize] = {};
      std::memcpy(tmp, block.data(), kCoreHeaderSize);
      *header = ReadInfoHeader(tmp);
      return 1;
    }
    return 0;
  }
  *header = ReadInfoHeader(block);
  MemUnlock(dib);
  if (header->biSize != kCoreHeaderSize) {
    if (header->biSizeImage == 0) {
      // A negative height counts as 0. Width 3 at 24 bits and height 2 give 12 x 2 = 24. The
      // product is cut to 32 bits.
      std::uint64_t h = header->biHeight < 0 ? 0 : std::uint64_t(header->biHeight);
      header->biSizeImage = static_cast<std::uint32_t>(DibRowStride(header->biWidth, header->biBitCount) * h);
    }
    if (header->biClrUsed == 0) header->biClrUsed = DibNumColors(*header);
  }
  return 1;
}

std::uint32_t DibBitsOffset(std::span<const std::uint8_t> dib) {
  if (dib.size() < 4) return 0;
  // The sum is taken in 64 bits so that a huge biSize cannot wrap. A 40-byte header with 256
  // entries puts the pixels at 1064.
  std::uint64_t off = std::uint64_t(GetU32LE(dib.data())) + PaletteSize(dib);
  if (off > dib.size()) return 0;
  return static_cast<std::uint32_t>(off);
}

MemHandle CopyDibHeader(MemHandle dib) {
  if (!dib) return 0;
  auto src = MemLock(dib);
  // The new block always has the 40-byte layout with 4 bytes per entry. A shorter source copies
  // only its own bytes.
  std::size_t n = std::size_t(kInfoHeaderSize) + std::size_t(DibNumColors(src)) * 4;
  MemHandle h = MemAlloc(n);
  if (!h) return 0;
  auto dst = MemLock(h);
  std::memcpy(dst.data(), src.data(), std::min(n, src.size()));
  return h;
}

MemHandle CopyGlobalBlock(MemHandle block) {
  if (!block) return 0;
  std::size_t n = MemSize(block);
  MemHandle h = MemAlloc(n);
  if (!h) return 0;
  auto src = MemLock(block);
  auto dst = MemLock(h);
  if (n) std::memcpy(dst.data(), src.data(), n);
  return h;
}

NewDibHeaderResult NewDibHeader(std::uint32_t width, std::uint32_t height, int bits, std::uint32_t colours,
                                std::uint32_t important) {
  NewDibHeaderResult made;
  // For 1000 x 1000 at 24 bits, the stride is 3000 and sizeImage is 3 000 000.
  const std::uint64_t sizeImage = DibRowStride(width, bits) * height;
  if (width > 0x7FFFFFFFu || height > 0x7FFFFFFFu || colours > 256 || sizeImage > 0xFFFFFFFFu) {
    made.fault = DibHeaderFault::kTooLarge;
    return made;
  }
  made.header = MemAlloc(kInfoHeaderSize + 4 * std::size_t(colours));
  if (!made.header) {
    made.fault = DibHeaderFault::kNoMemory;
    return made;
  }
  BitmapInfoHeader bi;
  bi.biWidth = static_cast<std::int32_t>(width);
  bi.biHeight = static_cast<std::int32_t>(height);
  bi.biBitCount = static_cast<std::uint16_t>(bits);
  bi.biSizeImage = static_cast<std::uint32_t>(sizeImage);
  bi.biClrUsed = colours;
  bi.biClrImportant = important;
  WriteInfoHeader(MemLock(made.header), bi);
  return made;
}

std::span<std::uint8_t> DibColourTable(std::span<std::uint8_t> dib) {
  // For a PackedDib the span runs on through the pixel data, so callers must bound it by the entry
  // count.
  return dib.size() < kInfoHeaderSize ? std::span<std::uint8_t>() : dib.subspan(kInfoHeaderSize);
}

std::span<const std::uint8_t> DibColourTable(std::span<const std::uint8_t> dib) {
  return dib.size() < kInfoHeaderSize ? std::span<const std::uint8_t>() : dib.subspan(kInfoHeaderSize);
}

void SetColourEntry(std::span<std::uint8_t> table, std::size_t i, std::uint8_t red, std::uint8_t green,
                    std::uint8_t blue) {
  // A 10-byte table holds two whole entries, so i = 2 is skipped. Entry i fills bytes 4i to 4i +
  // 3.
  if (i >= table.size() / 4) return;
  std::uint8_t* e = table.data() + 4 * i;
  e[0] = blue;
  e[1] = green;
  e[2] = red;
  e[3] = kReaderEntryReserved;
}

void SetBlackAndWhiteEntries(std::span<std::uint8_t> table) {
  SetColourEntry(table, 0, 0, 0, 0);
  SetColourEntry(table, 1, 0xFF, 0xFF, 0xFF);
}
