// Reading PCX files.
//
// File header, 128 bytes, little-endian:
//   offset  size  field
//   0       1     manufacturer (10; not checked)
//   1       1     version: 0 2.5, 2 2.8 with palette, 3 2.8 without, 4 Windows, 5 3.0 and later
//   2       1     encoding: 1 run-length encoded, anything else raw
//   3       1     bits per pixel in one plane
//   4       2     xmin          6  2  ymin          8  2  xmax          10  2  ymax
//   12      2     horizontal resolution, 14 2 vertical resolution (ignored)
//   16      48    16-entry palette, red, green, blue per entry
//   64      1     reserved
//   65      1     number of planes
//   66      2     bytes per line of one plane
//   68      60    palette info and filler (ignored)
// Width = xmax - xmin + 1, height = ymax - ymin + 1. Lines are stored top line first; within
// a line the planes follow one another, each bytes-per-line long.
//
// Run-length data: a byte 0xC0-0xFF is a count (its low six bits) for the byte after it; any
// other byte stands for itself. A run may continue from one plane line into the next and from
// one line into the next. A count of 0 produces nothing.
//
// 256-colour palette: the last 769 bytes of a version 5 file, the byte 12 then 256 red, green,
// blue triples. It is used only for 8-bit single-plane images.
#include <algorithm>
#include <cstring>
#include <vector>

#include "formats/partial_picture.h"
#include "formats/pcx/pcx_format.h"
#include "imaging/packed_dib.h"
#include "platform/core/byte_order.h"
#include "platform/core/memory.h"
#include "shell/image_state.h"
#include "shell/messages.h"

namespace {

constexpr std::size_t kPcxHeaderSize = 128;
constexpr std::size_t kPaletteTail = 769;

enum class PcxLayout {
  Unsupported,
  Mono,         // 1 bit, 1 plane -> 1-bit image
  Planes1Bit,   // 1 bit, 2 to 4 planes -> 4-bit image, plane p is bit p
  FourColour,   // 2 bits, 1 plane -> 4-bit image with values 0-3
  Nibbles,      // 4 bits, 1 plane -> 4-bit image
  Bytes,        // 8 bits, 1 plane -> 8-bit image
  PackedRgb,    // 24 bits, 1 plane -> 24-bit image, bytes copied as they are
  PlanesRgb,    // 8 bits, 3 or 4 planes (red, green, blue, alpha) -> 24-bit image
};

struct PcxFileHeader {
  std::uint8_t version = 0;
  std::uint8_t encoding = 0;
  std::uint8_t bitsPerPixel = 0;
  std::uint16_t xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  std::uint8_t palette[48] = {};
  std::uint8_t planes = 0;
  std::uint16_t bytesPerLine = 0;

  std::int32_t width() const { return std::int32_t(xmax) - xmin + 1; }
  std::int32_t height() const { return std::int32_t(ymax) - ymin + 1; }
};

PcxFileHeader ParseHeader(const std::uint8_t* b) {
  PcxFileHeader h;
  h.version = b[1];
  h.encoding = b[2];
  h.bitsPerPixel = b[3];
  h.xmin = GetU16LE(b + 4);
  h.ymin = GetU16LE(b + 6);
  h.xmax = GetU16LE(b + 8);
  h.ymax = GetU16LE(b + 10);
  std::memcpy(h.palette, b + 16, 48);
  h.planes = b[65];
  h.bytesPerLine = GetU16LE(b + 66);
  return h;
}

PcxLayout LayoutOf(const PcxFileHeader& h) {
  switch (h.bitsPerPixel) {
    case 1:
      if (h.planes == 1) return PcxLayout::Mono;
      if (h.planes >= 2 && h.planes <= 4) return PcxLayout::Planes1Bit;
      return PcxLayout::Unsupported;
    case 2: return h.planes == 1 ? PcxLayout::FourColour : PcxLayout::Unsupported;
    case 4: return h.planes == 1 ? PcxLayout::Nibbles : PcxLayout::Unsupported;
    case 8:
      if (h.planes == 1) return PcxLayout::Bytes;
      if (h.planes == 3 || h.planes == 4) return PcxLayout::PlanesRgb;
      return PcxLayout::Unsupported;
    case 24: return h.planes == 1 ? PcxLayout::PackedRgb : PcxLayout::Unsupported;
    default: return PcxLayout::Unsupported;
  }
}

int ImageBits(PcxLayout layout) {
  switch (layout) {
    case PcxLayout::Mono: return 1;
    case PcxLayout::Planes1Bit:
    case PcxLayout::FourColour:
    case PcxLayout::Nibbles: return 4;
    case PcxLayout::Bytes: return 8;
    default: return 24;
  }
}

// The four-colour (CGA) palette: header byte 16 holds the background colour in its top four
// bits (intensity, red, green, blue); byte 19 chooses the foreground set.
void FourColourPalette(const PcxFileHeader& h, std::span<std::uint8_t> table) {
  std::uint8_t bg = h.palette[0];
  std::uint8_t level = (bg & 0x80) ? 0xFF : 0x80;
  SetColourEntry(table, 0, (bg & 0x40) ? level : 0, (bg & 0x20) ? level : 0, (bg & 0x10) ? level : 0);
  std::uint8_t sel = h.palette[3];
  std::uint8_t c = (sel & 0x20) ? 0xFF : 0x80;
  std::uint8_t blue = (sel & 0xC0) ? c : 0;
  SetColourEntry(table, 1, 0, c, blue);
  SetColourEntry(table, 2, c, 0, blue);
  SetColourEntry(table, 3, c, c, blue);
}

// Builds the DibHeader from the file header and, when the file is long enough, its last 769
// bytes (empty span otherwise).
MemHandle BuildHeader(const PcxFileHeader& h, std::span<const std::uint8_t> tail) {
  PcxLayout layout = LayoutOf(h);
  if (layout == PcxLayout::Unsupported || h.width() <= 0 || h.height() <= 0) return 0;
  int bits = ImageBits(layout);
  int n = 0;
  if (layout == PcxLayout::FourColour) n = 4;
  else if (bits < 24) n = 1 << (h.bitsPerPixel * h.planes);

  const NewDibHeaderResult made =
      NewDibHeader(std::uint32_t(h.width()), std::uint32_t(h.height()), bits, std::uint32_t(n), std::uint32_t(n));
  if (made.fault == DibHeaderFault::kNoMemory && DisplayWarnings) ReportError("Create bit map failed");
  if (!made.header) return 0;

  const auto table = DibColourTable(MemLock(made.header));
  bool trailing = layout == PcxLayout::Bytes && h.version == 5 && tail.size() == kPaletteTail &&
                  tail[0] == 12;
  if (trailing) {
    for (int i = 0; i < n; ++i) SetColourEntry(table, std::size_t(i), tail[1 + 3 * i], tail[2 + 3 * i], tail[3 + 3 * i]);
  } else if (layout == PcxLayout::FourColour) {
    FourColourPalette(h, table);
  } else {
    // The header holds 16 colours; a 256-colour file without its trailing palette gets a
    // grey ramp for the entries beyond them.
    for (int i = 0; i < n; ++i) {
      if (i < 16) SetColourEntry(table, std::size_t(i), h.palette[3 * i], h.palette[3 * i + 1], h.palette[3 * i + 2]);
      else SetColourEntry(table, std::size_t(i), std::uint8_t(i), std::uint8_t(i), std::uint8_t(i));
    }
  }
  if (n == 2) SetBlackAndWhiteEntries(table);
  SetFormatName("PCX");
  return made.header;
}

// Pixel bytes of the file, run-length decoded or raw. The pending run carries over from one
// plane line to the next.
struct PcxByteSource {
  const std::uint8_t* data;
  std::size_t pos;
  std::size_t end;
  bool encoded;
  std::uint32_t runCount = 0;
  std::uint8_t runByte = 0;

  bool exhausted() const { return runCount == 0 && pos >= end; }

  // Fills out[0..count) and returns how many bytes were produced; the rest of out is zeroed.
  std::size_t Fill(std::uint8_t* out, std::size_t count) {
    if (count == 0) return 0;
    std::size_t done = 0;
    if (!encoded) {
      done = std::min(count, end - pos);
      std::memcpy(out, data + pos, done);
      pos += done;
    } else {
      while (done < count) {
        if (runCount > 0) {
          std::size_t k = std::min<std::size_t>(runCount, count - done);
          std::memset(out + done, runByte, k);
          done += k;
          runCount -= std::uint32_t(k);
          continue;
        }
        if (pos >= end) break;
        std::uint8_t b = data[pos++];
        if ((b & 0xC0) != 0xC0) {
          out[done++] = b;
          continue;
        }
        if (pos >= end) break;  // a count with no byte after it ends the data
        runByte = data[pos++];
        runCount = b & 0x3F;
      }
    }
    if (done < count) std::memset(out + done, 0, count - done);
    return done;
  }
};

void LogVersionLines(const PcxFileHeader& h) {
  switch (h.version) {
    case 0: TechInfoPrintf("Version 2.5 of PC Paintbrush\r\n"); break;
    case 2: TechInfoPrintf("Version 2.8 w/palette info\r\n"); break;
    case 3: TechInfoPrintf("Version 2.8 w/o palette info\r\n"); break;
    case 4: TechInfoPrintf("PC Paintbrush for Windows\r\n"); break;
    case 5: TechInfoPrintf("Version 3.0 and > of PC Paintbrush\r\n"); break;
    default: TechInfoPrintf("Unrecognized version\r\n"); break;
  }
  TechInfoPrintf(h.encoding ? "Encoded\r\n" : "Unencoded\r\n");
  TechInfoPrintf("Bits per pixel:%d\r\n", h.bitsPerPixel);
  TechInfoPrintf("Number of planes:%d\r\n", h.planes);
}

// Spreads pixel bits into the rows of the image, one plane line at a time.
struct PcxRowWriter {
  PcxLayout layout;
  std::int32_t width;
  std::size_t rowBytes;  // bytes of a DIB row that hold pixels (without the padding)
  std::uint32_t spread[256];  // 8 one-bit pixels -> 4 bytes of two 4-bit pixels, bit 0 set

  PcxRowWriter(PcxLayout l, std::int32_t w, int bits)
      : layout(l), width(w), rowBytes((std::size_t(w) * bits + 7) / 8) {
    for (int b = 0; b < 256; ++b) {
      std::uint32_t v = 0;
      for (int k = 0; k < 8; ++k) {
        if (b & (0x80 >> k)) v |= std::uint32_t((k & 1) ? 0x01 : 0x10) << (8 * (k / 2));
      }
      spread[b] = v;
    }
  }

  void Put(std::uint8_t* row, int plane, const std::uint8_t* line, std::size_t n) {
    switch (layout) {
      case PcxLayout::Mono:
      case PcxLayout::Nibbles:
      case PcxLayout::Bytes:
      case PcxLayout::PackedRgb:
        std::memcpy(row, line, std::min(n, rowBytes));
        break;
      case PcxLayout::FourColour:
        for (std::size_t i = 0; i < n && 2 * i < rowBytes; ++i) {
          std::uint8_t b = line[i];
          row[2 * i] = std::uint8_t(((b >> 6) << 4) | ((b >> 4) & 3));
          if (2 * i + 1 < rowBytes) row[2 * i + 1] = std::uint8_t((((b >> 2) & 3) << 4) | (b & 3));
        }
        break;
      case PcxLayout::Planes1Bit:
        for (std::size_t i = 0; i < n && 4 * i < rowBytes; ++i) {
          std::uint32_t v = spread[line[i]] << plane;
          for (std::size_t k = 0; k < 4 && 4 * i + k < rowBytes; ++k)
            row[4 * i + k] |= std::uint8_t(v >> (8 * k));
        }
        break;
      case PcxLayout::PlanesRgb: {
        if (plane > 2) break;  // alpha is dropped
        std::size_t count = std::min<std::size_t>(n, std::size_t(width));
        std::uint8_t* p = row + (2 - plane);
        for (std::size_t x = 0; x < count; ++x) p[3 * x] = line[x];
        break;
      }
      case PcxLayout::Unsupported: break;
    }
  }
};

}  // namespace

MemHandle PcxHeaderFromBytes(std::span<const std::uint8_t> file) {
  if (file.size() < kPcxHeaderSize) return 0;
  std::span<const std::uint8_t> tail;
  if (file.size() >= kPcxHeaderSize + kPaletteTail) tail = file.last(kPaletteTail);
  return BuildHeader(ParseHeader(file.data()), tail);
}

MemHandle PcxReadInfo(FileHandle file) {
  std::uint8_t head[kPcxHeaderSize];
  if (FileSeek(file, 0, 0) != 0 || FileRead(file, head, kPcxHeaderSize) != static_cast<long long>(kPcxHeaderSize))
    return 0;
  std::uint8_t tail[kPaletteTail];
  std::span<const std::uint8_t> tailSpan;
  long long length = FileLength(file);
  if (length >= static_cast<long long>(kPcxHeaderSize + kPaletteTail) &&
      FileSeek(file, length - static_cast<long long>(kPaletteTail), 0) >= 0 &&
      FileRead(file, tail, kPaletteTail) == static_cast<long long>(kPaletteTail))
    tailSpan = std::span<const std::uint8_t>(tail, kPaletteTail);
  return BuildHeader(ParseHeader(head), tailSpan);
}

MemHandle PcxDibFromBytes(std::span<const std::uint8_t> file) {
  ScopedMem dib(PcxHeaderFromBytes(file));
  if (!dib.get()) return 0;
  StatusShowFormat(dib.get());
  PcxFileHeader h = ParseHeader(file.data());
  LogVersionLines(h);

  BitmapInfoHeader bi;
  DibInfo(dib.get(), &bi);
  std::size_t bitsOffset = kInfoHeaderSize + PaletteSize(bi);
  if (!MemReAlloc(dib.get(), bitsOffset + bi.biSizeImage)) return 0;
  auto block = MemLock(dib.get());
  std::uint8_t* bits = block.data() + bitsOffset;
  std::size_t stride = std::size_t(DibRowStride(bi.biWidth, bi.biBitCount));

  PcxLayout layout = LayoutOf(h);
  PcxRowWriter writer(layout, bi.biWidth, bi.biBitCount);
  PcxByteSource source{file.data(), kPcxHeaderSize, file.size(), h.encoding == 1};
  std::vector<std::uint8_t> line(h.bytesPerLine);
  std::uint32_t height = std::uint32_t(bi.biHeight);
  std::uint32_t r = 0;
  bool whole = true;  // every plane line of the rows read so far was complete
  for (; r < height && whole && !source.exhausted(); ++r) {
    std::uint8_t* row = bits + std::size_t(height - 1 - r) * stride;
    for (int p = 0; p < h.planes; ++p) {
      std::size_t got = source.Fill(line.data(), line.size());
      writer.Put(row, p, line.data(), got);
      if (got < line.size()) whole = false;
    }
    StatusProgress(r, height);
  }
  if (!whole || r < height) NotePartialPicture("PcxReadDib", whole ? r : r - 1, height, "the file ends");
  return dib.release();
}

MemHandle PcxReadDib(const std::string& fileName) {
  ScopedFile file(FileOpenRead(fileName));
  if (!file.ok()) return 0;
  long long length = FileLength(file.get());
  if (length < static_cast<long long>(kPcxHeaderSize) || std::uint64_t(length) > MemLimit()) return 0;
  ScopedMem bytes(MemAlloc(std::size_t(length)));
  if (!bytes.get()) return 0;
  auto data = MemLock(bytes.get());
  if (FileRead(file.get(), data.data(), data.size()) != length) return 0;
  file.close();
  return PcxDibFromBytes(data);
}
