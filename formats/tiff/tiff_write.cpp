// The TIFF writer: one kind of file, whatever the depth of the image.
//
//   offset  size       content (all little-endian)
//   0       2          "II"
//   2       2          42
//   4       4          8: position of the directory
//   8       2          10 entries
//   10      120        entries (tag, type, count, value), in this order:
//                      254 NewSubfileType LONG 1 0;  256 ImageWidth SHORT 1 W;
//                      257 ImageLength SHORT 1 H;   258 BitsPerSample SHORT 3 -> 134;
//                      259 Compression SHORT 1 1;   262 Photometric SHORT 1 2 (RGB);
//                      273 StripOffsets LONG 1 140; 277 SamplesPerPixel SHORT 1 3;
//                      278 RowsPerStrip LONG 1 H;   279 StripByteCounts LONG 1 W*3*H
//   130     4          0: no further directory
//   134     6          8, 8, 8
//   140     W*3*H      rows top first, pixels red, green, blue, rows not padded
#include <algorithm>
#include <cstring>
#include <vector>

#include "formats/tiff/tiff_format.h"
#include "formats/tiff/tiff_reader.h"
#include "imaging/packed_dib.h"
#include "platform/core/byte_order.h"
#include "platform/core/memory.h"
#include "shell/image_state.h"
#include "shell/messages.h"

namespace {

// These sums give the fixed layout in the file comment. The first entry is at 8 + 2 = 10. The
// next-directory word is at 10 + 10 × 12 = 130. The BitsPerSample array is at 134, and the pixels
// start at 134 + 3 × 2 = 140.
constexpr std::uint16_t kEntries = 10;
constexpr std::uint32_t kDirectoryPos = kTiffHeaderSize;
constexpr std::uint32_t kFirstEntryPos = kDirectoryPos + kTiffDirectoryCountSize;
constexpr std::uint32_t kNextIfdPos = kFirstEntryPos + kEntries * kTiffEntrySize;
constexpr std::uint32_t kNoNextIfd = 0;
constexpr std::uint32_t kBitsPerSamplePos = kNextIfdPos + kTiffNextIfdSize;
constexpr std::uint16_t kBitsPerRgbSample = 8;
// BitsPerSample has three values, which is more than an entry's four-byte value field holds. Its
// entry therefore stores this array's position instead of the values.
constexpr std::uint32_t kPixelsPos = kBitsPerSamplePos + kRgbSamples * sizeof kBitsPerRgbSample;

// Writes one 12-byte entry. The value is always written as 32 bits, so for a SHORT the number sits
// in the first two bytes, where little-endian readers look, and the upper two bytes are zero.
void PutEntry(std::uint8_t* p, std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value) {
  PutU16LE(p, tag);
  PutU16LE(p + kTiffEntryTypePos, type);
  PutU32LE(p + kTiffEntryCountPos, count);
  PutU32LE(p + kTiffEntryValuePos, value);
}

}  // namespace

// Returns 1 when the file is written and kept, and 0 for a missing DIB, any refused image, or any
// failed open or write.
int TiffWrite(const std::string& fileName, MemHandle dib) {
  if (!dib) return 0;
  SetFormatName("TIFF");
  StatusShowFormat(dib);
  BitmapInfoHeader bi;
  if (!DibInfo(dib, &bi)) return 0;
  auto block = MemLock(dib);
  const int bitCount = bi.biBitCount;
  const std::uint32_t bitsOffset = DibBitsOffset(block);
  // Uncompressed 1, 4, 8 or 24 bits; the sizes must fit the file's SHORT and LONG fields.
  if (bi.biCompression != BI_RGB || (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24) ||
      bi.biWidth <= 0 || bi.biHeight <= 0 || bi.biWidth > int(kTiffShortMax) || bi.biHeight > int(kTiffShortMax) ||
      bitsOffset == 0) {
    return 0;
  }
  const std::uint32_t W = static_cast<std::uint32_t>(bi.biWidth);
  const std::uint32_t H = static_cast<std::uint32_t>(bi.biHeight);
  const std::uint64_t stride = DibRowStride(W, bitCount);
  const std::uint64_t pixelBytes = std::uint64_t(W) * kRgbSamples * H;
  // Refuses output whose size would exceed the 32-bit offsets and byte counts, and DIB blocks too
  // short to hold every row. For example, with W = H = 65535 the pixels need 65535 × 3 × 65535 =
  // 12,884,508,675 bytes, which is over 0xFFFFFFFF, so the image is refused.
  if (pixelBytes + kPixelsPos > 0xFFFFFFFFull || block.size() < bitsOffset + stride * H) return 0;

  // Indexed pixels take their colours from the image's own colour table.
  std::uint8_t palette[256 * 3] = {};
  // DIB colour-table entries are blue, green, red, reserved, so they are reversed into red, green,
  // blue. Entries past 256 or past the end of the block stay zero, so an index without a stored
  // colour writes black.
  if (bitCount != 24) {
    const std::uint32_t entries = std::min<std::uint32_t>(DibNumColors(bi), 256);
    for (std::uint32_t i = 0; i < entries && bi.biSize + 4 * i + 3 <= block.size(); ++i) {
      const std::uint8_t* e = block.data() + bi.biSize + 4 * i;
      palette[i * 3] = e[2];
      palette[i * 3 + 1] = e[1];
      palette[i * 3 + 2] = e[0];
    }
  }

  // The file is opened only after every check has passed, so a refused image never creates it.
  OutputFile file(fileName);
  if (!file.ok()) return 0;

  // Everything before the pixels (140 bytes) is built zero-filled in memory and written in one
  // call.
  std::uint8_t head[kPixelsPos] = {};
  PutU16LE(head, INTELTIFF);
  PutU16LE(head + kTiffVersionPos, kTiffVersion);
  PutU32LE(head + kTiffFirstIfdPos, kDirectoryPos);
  PutU16LE(head + kDirectoryPos, kEntries);
  struct Entry {
    TiffTag tag;
    std::uint16_t type;
    std::uint32_t count;
    std::uint32_t value;
  };
  // The entries are listed in ascending tag order (254 to 279), which TIFF requires of a
  // directory.
  const Entry entries[kEntries] = {
      {kTagNewSubfileType, TIFFLONG, 1, 0},
      {kTagImageWidth, TIFFSHORT, 1, W},
      {kTagImageLength, TIFFSHORT, 1, H},
      {kTagBitsPerSample, TIFFSHORT, kRgbSamples, kBitsPerSamplePos},
      {kTagCompression, TIFFSHORT, 1, kCompressionNone},
      {kTagPhotometric, TIFFSHORT, 1, kPhotometricRgb},
      {kTagStripOffsets, TIFFLONG, 1, kPixelsPos},
      {kTagSamplesPerPixel, TIFFSHORT, 1, kRgbSamples},
      {kTagRowsPerStrip, TIFFLONG, 1, H},
      {kTagStripByteCounts, TIFFLONG, 1, static_cast<std::uint32_t>(pixelBytes)},
  };
  for (std::uint32_t i = 0; i < kEntries; ++i) {
    const Entry& entry = entries[i];
    PutEntry(head + kFirstEntryPos + i * kTiffEntrySize, entry.tag, entry.type, entry.count, entry.value);
  }
  PutU32LE(head + kNextIfdPos, kNoNextIfd);
  for (std::uint32_t i = 0; i < kRgbSamples; ++i)
    PutU16LE(head + kBitsPerSamplePos + i * sizeof kBitsPerRgbSample, kBitsPerRgbSample);
  if (!file.write(head, sizeof head)) return 0;

  std::vector<std::uint8_t> row(std::size_t(W) * kRgbSamples);
  for (std::uint32_t j = 0; j < H; ++j) {
    // DIB rows are stored bottom row first, so output row j reads DIB row H-1-j. For example, with
    // H = 3, output row 0 reads DIB row 2.
    const std::uint8_t* src = block.data() + bitsOffset + std::size_t(H - 1 - j) * stride;
    std::uint8_t* out = row.data();
    for (std::uint32_t x = 0; x < W; ++x, out += 3) {
      // 24-bit DIB pixels are blue, green, red; they are swapped into TIFF's red, green, blue.
      if (bitCount == 24) {
        out[0] = src[x * 3 + 2];
        out[1] = src[x * 3 + 1];
        out[2] = src[x * 3];
        continue;
      }
      // With at most 8 bits per pixel the index is below 256, so index × 3 + 3 never passes the
      // 768-byte palette.
      const std::uint32_t index = PackedIndex(src, int(bitCount), x);
      std::memcpy(out, palette + index * 3, 3);
    }
    if (!file.write(row.data(), row.size())) return 0;
    StatusProgress(j, H);
  }
  return file.keep() ? 1 : 0;
}
