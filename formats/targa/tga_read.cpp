// Reading Targa files.
//
// File header, 18 bytes, little-endian:
//   offset  size  field
//   0       1     ID length: this many bytes of image ID follow the header
//   1       1     colour map type: 1 = a colour map follows the ID
//   2       1     image type: 1 colour-mapped, 2 true colour, 3 grey, 9, 10 and 11 the same
//                 run-length encoded (others are refused)
//   3       2     first colour map entry: the index of the map's first entry (pixel value v
//                 stands for map entry v - first)
//   5       2     colour map length (entries)
//   7       1     colour map entry size in bits: 15 or 16 (5-5-5), 24 (blue, green, red),
//                 32 (blue, green, red, alpha); other sizes are skipped and read as black
//   8       2     x origin          10  2  y origin (logged)
//   12      2     width             14  2  height
//   16      1     pixel depth: 4 or 8 for colour-mapped types, 8 for grey, 15, 16, 24 or 32
//                 for true colour
//   17      1     descriptor: bit 5 set = top row first, bit 4 set = right column first
// Then the ID, the colour map, and the pixels row after row, each row width pixels (a 4-bit
// picture's row is its (width + 1) / 2 packed bytes).
//
// Run-length packets (types 9 and 10): a header byte; bit 7 set is a run of (header & 0x7F) + 1
// copies of the one pixel value that follows; bit 7 clear is (header & 0x7F) + 1 pixel values.
// A packet may continue from one row into the next.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "formats/colour_sampling.h"
#include "formats/partial_picture.h"
#include "formats/targa/targa_format.h"
#include "imaging/packed_dib.h"
#include "platform/core/byte_order.h"
#include "platform/core/drawing.h"
#include "platform/core/memory.h"
#include "shell/image_state.h"
#include "shell/messages.h"

namespace {

constexpr std::size_t kTgaHeaderSize = 18;
constexpr std::uint8_t kTypeGrey = 3;
constexpr std::uint8_t kTypeGreyEncoded = 11;
constexpr int kGreyLevels = 256;

struct TgaFileHeader {
  std::uint8_t idLength = 0;
  std::uint8_t colourMapType = 0;
  std::uint8_t imageType = 0;
  std::uint16_t mapFirst = 0;
  std::uint16_t mapLength = 0;
  std::uint8_t mapEntrySize = 0;
  std::uint16_t xOrigin = 0, yOrigin = 0;
  std::uint16_t width = 0, height = 0;
  std::uint8_t depth = 0;
  std::uint8_t descriptor = 0;

  bool colourMapped() const { return imageType == 1 || imageType == 9; }
  bool grey() const { return imageType == kTypeGrey || imageType == kTypeGreyEncoded; }
  // Pictures kept as indices into a colour table: colour-mapped and grey ones.
  bool indexed() const { return colourMapped() || grey(); }
  bool encoded() const { return imageType == 9 || imageType == 10 || imageType == kTypeGreyEncoded; }
  bool hasMap() const { return colourMapType == 1; }
  std::size_t mapEntryBytes() const { return (std::size_t(mapEntrySize) + 7) / 8; }
  std::size_t mapBytes() const { return hasMap() ? mapEntryBytes() * mapLength : 0; }
  std::size_t pixelsOffset() const { return kTgaHeaderSize + idLength + mapBytes(); }
  int imageBits() const { return grey() ? 8 : depth <= 8 ? depth : 24; }
  // Grey pictures of 16 bits carry an alpha byte after each grey byte.
  std::size_t valueBytes() const { return colourMapped() ? 1 : (std::size_t(depth) + 7) / 8; }
};

TgaFileHeader ParseHeader(const std::uint8_t* b) {
  TgaFileHeader h;
  h.idLength = b[0];
  h.colourMapType = b[1];
  h.imageType = b[2];
  h.mapFirst = GetU16LE(b + 3);
  h.mapLength = GetU16LE(b + 5);
  h.mapEntrySize = b[7];
  h.xOrigin = GetU16LE(b + 8);
  h.yOrigin = GetU16LE(b + 10);
  h.width = GetU16LE(b + 12);
  h.height = GetU16LE(b + 14);
  h.depth = b[16];
  h.descriptor = b[17];
  return h;
}

bool Acceptable(const TgaFileHeader& h) {
  if (h.imageType != 1 && h.imageType != 2 && !h.grey() && h.imageType != 9 && h.imageType != 10) return false;
  if (h.width == 0 || h.height == 0) return false;
  if (h.grey()) return h.depth == 8 || h.depth == 16;
  if (h.colourMapped()) return h.depth == 4 || h.depth == 8;
  return h.depth == 15 || h.depth == 16 || h.depth == 24 || h.depth == 32;
}

// Entries of the colour table: for colour-mapped pictures the first entry's index plus the
// colour map's length, at most 2^depth (2^depth when there is no map); 256 grey levels for
// grey pictures; true-colour pictures get no table.
int TableEntries(const TgaFileHeader& h) {
  if (h.grey()) return kGreyLevels;
  if (!h.colourMapped()) return 0;
  int full = 1 << h.depth;
  if (!h.hasMap() || h.mapLength == 0) return full;
  return std::min<int>(int(h.mapFirst) + h.mapLength, full);
}

// Map entry i becomes table entry first + i, so that a pixel value indexes the table
// directly; table entries below the first stay black.
void FillColourTable(const TgaFileHeader& h, std::span<const std::uint8_t> file, std::span<std::uint8_t> table, int n) {
  if (h.grey()) {
    for (int i = 0; i < n; ++i) SetColourEntry(table, std::size_t(i), std::uint8_t(i), std::uint8_t(i), std::uint8_t(i));
    return;
  }
  if (!h.hasMap()) return;
  std::size_t size = h.mapEntryBytes();
  std::size_t start = kTgaHeaderSize + h.idLength;
  for (int i = h.mapFirst; i < n; ++i) {
    std::size_t at = start + std::size_t(i - h.mapFirst) * size;
    if (at + size > file.size()) break;
    const std::uint8_t* p = file.data() + at;
    if (size == 2) {
      std::uint16_t v = GetU16LE(p);
      SetColourEntry(table, std::size_t(i), std::uint8_t(((v >> 10) & 0x1F) << 3), std::uint8_t(((v >> 5) & 0x1F) << 3),
               std::uint8_t((v & 0x1F) << 3));
    } else if (size == 3 || size == 4) {
      SetColourEntry(table, std::size_t(i), p[2], p[1], p[0]);
    } else {
      SetColourEntry(table, std::size_t(i), 0, 0, 0);
    }
  }
  if (n == 2) SetBlackAndWhiteEntries(table);
}

// Stores one file pixel value into the DIB at dst, converting true colour as described in
// the file's header comment.
inline void StoreValue(const std::uint8_t* v, std::size_t valueBytes, bool greyAlpha, std::uint8_t* dst) {
  if (greyAlpha) {
    dst[0] = v[0];  // the grey byte; its alpha byte is dropped
    return;
  }
  switch (valueBytes) {
    case 1: dst[0] = v[0]; break;
    case 2: {
      std::uint16_t w = GetU16LE(v);
      dst[0] = std::uint8_t((w & 0x1F) << 3);
      dst[1] = std::uint8_t(((w >> 5) & 0x1F) << 3);
      dst[2] = std::uint8_t(((w >> 10) & 0x1F) << 3);
      break;
    }
    default:
      dst[0] = v[0] & 0xFC;
      dst[1] = v[1] & 0xFC;
      dst[2] = v[2] & 0xFC;
  }
}

// Pixel values of the file, with the pending packet carried from row to row.
struct TgaPixelSource {
  const std::uint8_t* data;
  std::size_t pos;
  std::size_t end;
  std::size_t valueBytes;
  bool encoded;
  bool greyAlpha;  // 16-bit grey: keep the first byte of each value
  std::uint32_t left = 0;  // values left in the pending packet
  bool run = false;
  std::uint8_t runValue[4] = {};

  bool exhausted() const { return left == 0 && pos >= end; }

  // Decodes up to count values into dst (advancing step bytes per value); returns how many.
  std::size_t Read(std::uint8_t* dst, std::size_t count, std::size_t step) {
    std::size_t done = 0;
    if (!encoded) {
      std::size_t avail = std::min(count, (end - pos) / valueBytes);
      const std::uint8_t* src = data + pos;
      if (valueBytes == 1) {
        std::memcpy(dst, src, avail);
      } else if (valueBytes == 3) {
        for (std::size_t i = 0; i < 3 * avail; ++i) dst[i] = src[i] & 0xFC;
      } else {
        for (std::size_t i = 0; i < avail; ++i) StoreValue(src + i * valueBytes, valueBytes, greyAlpha, dst + i * step);
      }
      pos += avail * valueBytes;
      return avail;
    }
    while (done < count) {
      if (left == 0) {
        if (pos >= end) break;
        std::uint8_t header = data[pos++];
        left = (header & 0x7Fu) + 1;
        run = (header & 0x80) != 0;
        if (run) {
          if (end - pos < valueBytes) {
            left = 0;
            pos = end;
            break;
          }
          std::memcpy(runValue, data + pos, valueBytes);
          pos += valueBytes;
        }
      }
      if (run) {
        std::size_t k = std::min<std::size_t>(left, count - done);
        if (valueBytes == 1) std::memset(dst + done, runValue[0], k);
        else for (std::size_t i = 0; i < k; ++i) StoreValue(runValue, valueBytes, greyAlpha, dst + (done + i) * step);
        done += k;
        left -= std::uint32_t(k);
      } else {
        std::size_t k = std::min<std::size_t>(left, count - done);
        k = std::min(k, (end - pos) / valueBytes);
        if (k == 0) {
          left = 0;
          pos = end;
          break;
        }
        if (valueBytes == 1) {
          std::memcpy(dst + done, data + pos, k);
          pos += k;
        } else {
          for (std::size_t i = 0; i < k; ++i, pos += valueBytes)
            StoreValue(data + pos, valueBytes, greyAlpha, dst + (done + i) * step);
        }
        done += k;
        left -= std::uint32_t(k);
      }
    }
    return done;
  }
};

// Rows decoded between two reports of how far the file's bytes have been read.
constexpr std::uint32_t kRowsPerRelease = 64;

const char* TypeName(int type) {
  switch (type) {
    case 1: return "1 - Uncompressed, color-mapped";
    case 2: return "2 - Uncompressed RGB";
    case 3: return "3 - Uncompressed, grey";
    case 9: return "9 - RLE encoded,color-mapped";
    case 11: return "11 - RLE encoded, grey";
    default: return "10 - RLE encoded RGB";
  }
}

// Reverses the order of the pixels of one row (right-to-left files).
void MirrorRow(std::uint8_t* row, std::uint32_t width, int bits) {
  if (bits == 24) {
    for (std::uint32_t a = 0, b = width - 1; a < b; ++a, --b)
      for (int k = 0; k < 3; ++k) std::swap(row[3 * a + k], row[3 * b + k]);
  } else if (bits == 8) {
    std::reverse(row, row + width);
  } else {
    for (std::uint32_t a = 0, b = width - 1; a < b; ++a, --b) {
      const unsigned va = PackedIndex(row, bits, a), vb = PackedIndex(row, bits, b);
      SetPackedIndex(row, bits, a, vb);
      SetPackedIndex(row, bits, b, va);
    }
  }
}

}  // namespace

MemHandle TgaHeaderFromBytes(std::span<const std::uint8_t> file) {
  if (file.size() < kTgaHeaderSize) return 0;
  TgaFileHeader h = ParseHeader(file.data());
  if (!Acceptable(h)) return 0;

  if (h.idLength) {
    MemFree(ImageDescriptionText);
    ImageDescriptionText = MemAlloc(std::size_t(h.idLength) + 1);
    if (ImageDescriptionText) {
      std::size_t avail = std::min<std::size_t>(h.idLength, file.size() - kTgaHeaderSize);
      std::memcpy(MemLock(ImageDescriptionText).data(), file.data() + kTgaHeaderSize, avail);
    }
  }

  int bits = h.imageBits();
  int n = TableEntries(h);
  const NewDibHeaderResult made =
      NewDibHeader(h.width, h.height, bits, std::uint32_t(n), h.hasMap() ? std::uint32_t(n) : 0);
  if (made.fault == DibHeaderFault::kNoMemory) ReportError("Create bit map failed");
  if (!made.header) return 0;
  FillColourTable(h, file, DibColourTable(MemLock(made.header)), n);

  char name[8];
  std::snprintf(name, sizeof name, "TGA-%d", h.imageType);
  SetFormatName(name);
  return made.header;
}

MemHandle TgaReadInfo(FileHandle file) {
  // The header, the ID and the largest colour map fit in this many bytes.
  constexpr std::size_t kMaxPrefix = kTgaHeaderSize + 255 + 65535 * 4;
  if (FileSeek(file, 0, 0) != 0) return 0;
  std::vector<std::uint8_t> prefix(kMaxPrefix);
  long long got = FileRead(file, prefix.data(), prefix.size());
  if (got < 0) return 0;
  prefix.resize(std::size_t(got));
  MemHandle header = TgaHeaderFromBytes(prefix);
  if (header) FileSeek(file, static_cast<long long>(ParseHeader(prefix.data()).pixelsOffset()), 0);
  return header;
}

MemHandle TgaDibFromBytes(std::span<const std::uint8_t> file, const std::function<void(std::size_t)>& decodedTo) {
  ScopedMem dib(TgaHeaderFromBytes(file));
  if (!dib.get()) return 0;
  StatusShowFormat(dib.get());
  TgaFileHeader h = ParseHeader(file.data());

  TechInfoPrintf("TARGA type %s\r\n", TypeName(h.imageType));
  TechInfoPrintf("Color map %spresent\r\n", h.hasMap() ? "" : "not ");
  if (h.colourMapType != 0) TechInfoPrintf("Color map contains %d colors\r\n", h.mapLength);
  TechInfoPrintf("Color map entry size = %d\r\n", h.mapEntrySize);
  TechInfoPrintf("Bits per pixel = %d\r\n", h.depth);
  TechInfoPrintf("Image origin: %d, %d\r\n", h.xOrigin, h.yOrigin);
  if (ImageDescriptionText) {
    auto text = MemLock(ImageDescriptionText);
    TechInfoPrintf("Image ID: %s\r\n", reinterpret_cast<const char*>(text.data()));
  }

  BitmapInfoHeader bi;
  DibInfo(dib.get(), &bi);
  std::size_t bitsOffset = kInfoHeaderSize + PaletteSize(bi);
  if (!MemReAlloc(dib.get(), bitsOffset + bi.biSizeImage)) return 0;
  auto block = MemLock(dib.get());
  std::uint8_t* pixels = block.data() + bitsOffset;
  std::size_t stride = std::size_t(DibRowStride(bi.biWidth, bi.biBitCount));

  bool sample = !h.indexed();
  ColourSampler sampler = MakeColourSampler(sample ? 4096 : 0, false);
  std::size_t pixelsStart = std::min(h.pixelsOffset(), file.size());
  TgaPixelSource source{file.data(), pixelsStart, file.size(), h.valueBytes(), h.encoded(), h.grey() && h.depth == 16};
  // Values per row: pixels, or packed bytes for 4-bit pictures.
  std::size_t perRow = bi.biBitCount == 4 ? (std::size_t(bi.biWidth) + 1) / 2 : std::size_t(bi.biWidth);
  std::size_t step = bi.biBitCount == 24 ? 3 : 1;
  bool topFirst = (h.descriptor & 0x20) != 0;
  bool mirrored = (h.descriptor & 0x10) != 0;
  std::uint32_t height = std::uint32_t(bi.biHeight);
  for (std::uint32_t r = 0; r < height; ++r) {
    if (source.exhausted()) {
      NotePartialPicture("TgaReadDib", r, height, "the file ends");
      break;
    }
    std::uint8_t* row = pixels + std::size_t(topFirst ? height - 1 - r : r) * stride;
    const bool whole = source.Read(row, perRow, step) == perRow;
    if (mirrored) MirrorRow(row, std::uint32_t(bi.biWidth), bi.biBitCount);
    if (sample) SampleRow(sampler, row, std::uint32_t(bi.biWidth));
    if (decodedTo && r % kRowsPerRelease == kRowsPerRelease - 1) decodedTo(source.pos);
    if (!StatusProgress(r, height)) return 0;
    if (!whole) {
      NotePartialPicture("TgaReadDib", r, height, "the file ends");
      break;
    }
  }

  if (sample) {
    std::size_t taken = SampledCount(sampler);
    if (taken < 256) TechInfoPrintf("Important colors = %d\r\n", int(taken));
    ReplaceCurrentPalette(sampler);
  }
  return dib.release();
}

MemHandle TgaReadDib(const std::string& fileName) {
  ScopedFile file(FileOpenRead(fileName));
  if (!file.ok()) return 0;
  long long length = FileLength(file.get());
  if (length < static_cast<long long>(kTgaHeaderSize) || std::uint64_t(length) > MemLimit()) return 0;
  ScopedMem bytes(MemAlloc(std::size_t(length)));
  if (!bytes.get()) return 0;
  auto data = MemLock(bytes.get());
  if (FileRead(file.get(), data.data(), data.size()) != length) return 0;
  file.close();
  // The file's bytes already decoded are given back as the rows are made, so that the file
  // and the picture, each as large as the other for true colour, are not both held whole.
  return TgaDibFromBytes(data, [&](std::size_t decoded) { MemDiscard(bytes.get(), 0, decoded); });
}
