// The in-memory image: a packed device-independent bitmap.
//
// A PackedDib is one memory block: a 40-byte header, the colour table (DibNumColors
// entries of blue, green, red, reserved), then the pixel rows bottom-up, each padded to a
// multiple of 4 bytes (or a BI_RLE8 / BI_RLE4 stream). A DibHeader is the same block
// without the pixel data. All numbers in the block are little-endian.
//
//   offset  field            width
//   0       biSize           u32   always 40 in memory (12 only in files, "core" headers)
//   4       biWidth          i32
//   8       biHeight         i32   positive; rows stored bottom-up
//   12      biPlanes         u16   1
//   14      biBitCount       u16   1, 4, 8 or 24
//   16      biCompression    u32   0 = none, 1 = RLE 8, 2 = RLE 4
//   20      biSizeImage      u32   pixel bytes; may be 0 (then stride x height)
//   24/28   biX/YPelsPerMeter i32  carried
//   32      biClrUsed        u32   colour entries; 0 = as many as the bit count gives
//   36      biClrImportant   u32   carried
//   40      colour table, then pixel data at biSize + PaletteSize
//
// A core header in a file is 12 bytes: bcSize (u32) = 12, then u16 width, height, planes,
// bit count, followed by 3-byte colour entries.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/core/handles.h"

constexpr std::uint32_t BI_RGB = 0;
constexpr std::uint32_t BI_RLE8 = 1;
constexpr std::uint32_t BI_RLE4 = 2;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kCoreHeaderSize = 12;

struct BitmapInfoHeader {
  std::uint32_t biSize = kInfoHeaderSize;
  std::int32_t biWidth = 0;
  std::int32_t biHeight = 0;
  std::uint16_t biPlanes = 1;
  std::uint16_t biBitCount = 0;
  std::uint32_t biCompression = BI_RGB;
  std::uint32_t biSizeImage = 0;
  std::int32_t biXPelsPerMeter = 0;
  std::int32_t biYPelsPerMeter = 0;
  std::uint32_t biClrUsed = 0;
  std::uint32_t biClrImportant = 0;
};

// Reads/writes the 40-byte header at the start of a span (little-endian). A span shorter
// than 40 bytes reads as an all-zero header / is left untouched.
BitmapInfoHeader ReadInfoHeader(std::span<const std::uint8_t> bytes);
void WriteInfoHeader(std::span<std::uint8_t> bytes, const BitmapInfoHeader& h);

// Bytes per uncompressed row: ((width * bits + 31) / 32) * 4, in 64 bits so that no width
// overflows; callers check the result against what they can allocate.
std::uint64_t DibRowStride(std::int64_t width, int bitCount);

// Copies the first 40 bytes of the block into *header; for a 40-byte header fills a zero
// biSizeImage with stride x height and a zero biClrUsed with DibNumColors. The block is not
// changed. Returns 1, or 0 for handle 0 (or a block shorter than a header).
int DibInfo(MemHandle dib, BitmapInfoHeader* header);

// Colour-table entries of a header (40-byte or 12-byte core, told apart by its size field):
// biClrUsed's low 16 bits when nonzero, else 2 / 16 / 256 for 1 / 4 / 8 bits, else 0.
std::uint16_t DibNumColors(std::span<const std::uint8_t> header);
std::uint16_t DibNumColors(const BitmapInfoHeader& header);
// Byte size of the colour table: entries x 3 for a core header, x 4 otherwise.
std::uint32_t PaletteSize(std::span<const std::uint8_t> header);
std::uint32_t PaletteSize(const BitmapInfoHeader& header);

// "2", "16", "256" for 1, 4, 8 bits per pixel and ">256" for any other depth.
const char* ColorCountText(int bitCount);

// New DibHeader block: the header and colour table of a PackedDib; 0 on failure.
MemHandle CopyDibHeader(MemHandle dib);
// New block with the same size and contents; 0 on failure.
MemHandle CopyGlobalBlock(MemHandle block);

// Start of the pixel data inside a locked PackedDib (biSize + PaletteSize), or 0 when the
// block is too short to hold its own header and colour table.
std::uint32_t DibBitsOffset(std::span<const std::uint8_t> dib);

// Why NewDibHeader made no block. Each reader tells its user in its own words.
enum class DibHeaderFault { kNone, kTooLarge, kNoMemory };

struct NewDibHeaderResult {
  MemHandle header = 0;
  DibHeaderFault fault = DibHeaderFault::kNone;
};

// A new DibHeader for width x height pixels of `bits` bits: biSizeImage is stride x height,
// biClrUsed `colours`, biClrImportant `important`, and a zero-filled colour table of
// `colours` entries follows the header. kTooLarge when a side does not fit the header's
// signed 32 bits, the table has more than 256 entries or the pixel bytes do not fit in
// 32 bits; kNoMemory when the block cannot be had.
NewDibHeaderResult NewDibHeader(std::uint32_t width, std::uint32_t height, int bits, std::uint32_t colours,
                                std::uint32_t important);

// The colour table of a locked DibHeader or PackedDib with a 40-byte header: everything
// after the header (empty for a shorter block).
std::span<std::uint8_t> DibColourTable(std::span<std::uint8_t> dib);
std::span<const std::uint8_t> DibColourTable(std::span<const std::uint8_t> dib);

// The reserved byte the format readers put in every colour-table entry they write.
constexpr std::uint8_t kReaderEntryReserved = 1;

// Writes entry i of a colour table as blue, green, red, kReaderEntryReserved; an entry that
// lies beyond the table is not written.
void SetColourEntry(std::span<std::uint8_t> table, std::size_t i, std::uint8_t red, std::uint8_t green,
                    std::uint8_t blue);
// Entry 0 black and entry 1 white: what a two-colour picture shows whatever its file says.
void SetBlackAndWhiteEntries(std::span<std::uint8_t> table);

// Pixel x of an uncompressed row of 1, 4 or 8 bits per pixel; within a byte the leftmost
// pixel sits in the most significant bits.
inline unsigned PackedIndex(const std::uint8_t* row, int bits, std::size_t x) {
  if (bits == 8) return row[x];
  if (bits == 4) return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15u;
  return (row[x >> 3] >> (7 - (x & 7))) & 1u;
}

// Sets pixel x of such a row to v (its low 1, 4 or 8 bits), leaving the other pixels of the
// byte as they are.
inline void SetPackedIndex(std::uint8_t* row, int bits, std::size_t x, unsigned v) {
  if (bits == 8) {
    row[x] = std::uint8_t(v);
  } else if (bits == 4) {
    const unsigned shift = (x & 1) ? 0 : 4;
    std::uint8_t& byte = row[x >> 1];
    byte = std::uint8_t((byte & ~(15u << shift)) | ((v & 15u) << shift));
  } else {
    const std::uint8_t mask = std::uint8_t(0x80u >> (x & 7));
    std::uint8_t& byte = row[x >> 3];
    byte = (v & 1u) ? std::uint8_t(byte | mask) : std::uint8_t(byte & ~mask);
  }
}
