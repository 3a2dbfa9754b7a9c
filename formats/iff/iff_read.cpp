// Reading IFF interleaved bitmaps.
//
// Container (big-endian): "FORM", u32 length, form type "ILBM", then chunks. A chunk is a
// 4-character identifier, a u32 length, that many bytes, and a pad byte when the length is
// odd (not counted in the length).
//
// BMHD, 20 bytes:
//   0  u16 width          2  u16 height         4  i16 x origin       6  i16 y origin
//   8  u8  planes         9  u8  masking (1: a mask plane follows the planes of each row)
//   10 u8  compression (nonzero: ByteRun1)        11 u8 pad
//   12 u16 transparent colour  14 u8 x aspect  15 u8 y aspect  16 u16 page width  18 u16 page height
// CMAP: red, green, blue per entry.
// BODY: for each row from the top, one plane row per plane (plane 0 first), each
//   ((width + 15) / 16) x 2 bytes, leftmost pixel in the top bit; plane p is bit p of the pixel.
//   ByteRun1: a count n of 0 to 127 is followed by n + 1 literal bytes, -1 to -127 by one
//   byte repeated 1 - n times; -128 is skipped. A run may continue into the next plane row.
#include <algorithm>
#include <cstring>
#include <vector>

#include "formats/colour_sampling.h"
#include "formats/iff/iff_format.h"
#include "formats/partial_picture.h"
#include "formats/iff/iff_ham.h"
#include "imaging/packed_dib.h"
#include "platform/core/byte_order.h"
#include "platform/core/drawing.h"
#include "platform/core/memory.h"
#include "shell/image_state.h"
#include "shell/messages.h"

namespace {

constexpr std::uint32_t Id(const char (&s)[5]) {
  return (std::uint32_t(std::uint8_t(s[0])) << 24) | (std::uint32_t(std::uint8_t(s[1])) << 16) |
         (std::uint32_t(std::uint8_t(s[2])) << 8) | std::uint32_t(std::uint8_t(s[3]));
}

// Where the header pass reads from: the bytes of the whole file, or an open file.
struct IffInput {
  std::span<const std::uint8_t> bytes;
  FileHandle file = kNoFile;
  std::uint64_t size = 0;
};

// Copies up to n bytes from offset; returns how many there were.
std::size_t ReadAt(const IffInput& in, std::uint64_t offset, std::uint8_t* dst, std::size_t n) {
  if (offset >= in.size) return 0;
  n = std::size_t(std::min<std::uint64_t>(n, in.size - offset));
  if (in.file == kNoFile) {
    std::memcpy(dst, in.bytes.data() + offset, n);
    return n;
  }
  if (FileSeek(in.file, static_cast<long long>(offset), 0) < 0) return 0;
  long long got = FileRead(in.file, dst, n);
  return got > 0 ? std::size_t(got) : 0;
}

struct IffChunk {
  std::uint32_t id = 0;
  std::uint64_t data = 0;    // offset of the chunk's bytes
  std::uint32_t length = 0;  // as the chunk says (may run past the end of the file)
  std::uint64_t next = 0;    // offset of the following chunk
};

// Reads the chunk header at pos. False at the end of the file.
bool ChunkAt(const IffInput& in, std::uint64_t pos, IffChunk& c) {
  std::uint8_t head[8];
  if (ReadAt(in, pos, head, 8) != 8) return false;
  c.id = GetU32BE(head);
  c.length = GetU32BE(head + 4);
  c.data = pos + 8;
  c.next = c.data + c.length + (c.length & 1);
  return true;
}

// Finds the next chunk with the given identifier from pos on.
bool FindChunk(const IffInput& in, std::uint64_t pos, std::uint32_t id, IffChunk& c) {
  while (ChunkAt(in, pos, c)) {
    if (c.id == id) return true;
    pos = c.next;
  }
  return false;
}

struct Bmhd {
  std::uint16_t width = 0, height = 0;
  std::int16_t xOrigin = 0, yOrigin = 0;
  std::uint8_t planes = 0, masking = 0, compression = 0;
};

constexpr std::uint64_t kFirstChunk = 12;

bool ReadBmhd(const IffInput& in, Bmhd& b, IffChunk& chunk) {
  std::uint8_t head[12];
  if (ReadAt(in, 0, head, 12) != 12 || GetU32BE(head) != Id("FORM") || GetU32BE(head + 8) != Id("ILBM"))
    return false;
  if (!FindChunk(in, kFirstChunk, Id("BMHD"), chunk) || chunk.length < 20) return false;
  std::uint8_t d[20];
  if (ReadAt(in, chunk.data, d, 20) != 20) return false;
  b.width = GetU16BE(d);
  b.height = GetU16BE(d + 2);
  b.xOrigin = std::int16_t(GetU16BE(d + 4));
  b.yOrigin = std::int16_t(GetU16BE(d + 6));
  b.planes = d[8];
  b.masking = d[9];
  b.compression = d[10];
  return true;
}

// What the chunks between the BMHD and the BODY say.
struct IffLayout {
  bool body = false;          // a BODY was found
  std::uint64_t bodyAt = 0;   // offset of its chunk header
  bool cmap = false;          // a CMAP came before the BODY
  IffChunk cmapChunk;
  std::uint32_t camg = 0;     // the CAMG viewport mode (0 without one)
};

constexpr std::uint32_t kCamgHam = 0x800;
constexpr std::uint32_t kCamgHalfBrite = 0x80;

IffLayout ScanChunks(const IffInput& in, std::uint64_t pos) {
  IffLayout l;
  IffChunk chunk;
  while (ChunkAt(in, pos, chunk)) {
    if (chunk.id == Id("BODY")) {
      l.body = true;
      l.bodyAt = pos;
      break;
    }
    if (chunk.id == Id("CMAP") && !l.cmap) {
      l.cmap = true;
      l.cmapChunk = chunk;
    }
    if (chunk.id == Id("CAMG") && chunk.length >= 4) {
      std::uint8_t v[4];
      if (ReadAt(in, chunk.data, v, 4) == 4) l.camg = GetU32BE(v);
    }
    pos = chunk.next;
  }
  return l;
}

// Hold-and-modify pictures (CAMG HAM, 5 to 8 planes) become 24-bit images.
bool IsHam(const Bmhd& b, const IffLayout& l) { return (l.camg & kCamgHam) && b.planes >= 5 && b.planes <= 8; }

// Builds the DibHeader; *resume is where the header pass stops: after the CMAP, or at the
// start of the BODY chunk when the BODY comes first.
MemHandle BuildHeader(const IffInput& in, std::uint64_t* resume) {
  Bmhd bmhd;
  IffChunk chunk;
  if (!ReadBmhd(in, bmhd, chunk)) return 0;
  int planes = bmhd.planes;
  if (bmhd.width == 0 || bmhd.height == 0 || planes == 0 || (planes > 8 && planes != 24)) return 0;
  IffLayout layout = ScanChunks(in, chunk.next);
  bool ham = IsHam(bmhd, layout);
  int bits = planes == 24 || ham ? 24 : 8;
  int n = bits == 24 ? 0 : 1 << planes;
  const std::uint32_t important = layout.cmap ? layout.cmapChunk.length / 3 : std::uint32_t(n);
  const NewDibHeaderResult made = NewDibHeader(bmhd.width, bmhd.height, bits, std::uint32_t(n), important);
  if (made.fault == DibHeaderFault::kNoMemory) TechInfoPrintf("Unable to allocate space for bitmap\r\n");
  if (!made.header) return 0;
  MemHandle header = made.header;

  if (!layout.cmap && !layout.body) {
    TechInfoPrintf("Invalid IFF format");
    MemFree(header);
    return 0;
  }
  const auto table = DibColourTable(MemLock(header));
  if (layout.cmap) {
    *resume = layout.cmapChunk.next;
    // Entries the CMAP lacks (or holds only part of) stay black.
    std::uint8_t rgb[3 * 256] = {};
    std::size_t take = std::min<std::size_t>(important, std::size_t(n));
    std::size_t got = ReadAt(in, layout.cmapChunk.data, rgb, 3 * take) / 3;
    std::fill(rgb + 3 * got, std::end(rgb), std::uint8_t(0));
    // Extra half-brite: the upper 32 colours are the lower 32 at half brightness.
    if ((layout.camg & kCamgHalfBrite) && planes == 6 && !ham) {
      for (int i = 32; i < 64; ++i)
        for (int k = 0; k < 3; ++k) rgb[3 * i + k] = rgb[3 * (i - 32) + k] >> 1;
    }
    for (int i = 0; i < n; ++i) SetColourEntry(table, std::size_t(i), rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
  } else {
    // A picture without a CMAP before its BODY gets a grey ramp.
    *resume = layout.bodyAt;
    for (int i = 0; i < n; ++i) {
      std::uint8_t v = std::uint8_t(i * 255 / (n - 1));
      SetColourEntry(table, std::size_t(i), v, v, v);
    }
  }
  if (n == 2) SetBlackAndWhiteEntries(table);
  SetFormatName("IFF");
  return header;
}

// BODY bytes, ByteRun1-decoded or raw, with a pending run carried from plane row to plane row.
struct IffByteSource {
  const std::uint8_t* data;
  std::size_t pos;
  std::size_t end;
  bool compressed;
  std::uint32_t left = 0;  // bytes left in the pending run
  bool repeat = false;
  std::uint8_t value = 0;

  bool exhausted() const { return left == 0 && pos >= end; }

  // Fills out[0..count); missing bytes are zero. Returns how many bytes came from the file.
  std::size_t Fill(std::uint8_t* out, std::size_t count) {
    if (count == 0) return 0;
    std::size_t done = 0;
    if (!compressed) {
      done = std::min(count, end - pos);
      std::memcpy(out, data + pos, done);
      pos += done;
    } else {
      while (done < count) {
        if (left == 0) {
          if (pos >= end) break;
          std::int8_t n = std::int8_t(data[pos++]);
          if (n == -128) continue;
          if (n >= 0) {
            left = std::uint32_t(n) + 1;
            repeat = false;
          } else {
            if (pos >= end) break;
            left = std::uint32_t(1 - n);
            repeat = true;
            value = data[pos++];
          }
        }
        std::size_t k = std::min<std::size_t>(left, count - done);
        if (repeat) {
          std::memset(out + done, value, k);
        } else {
          k = std::min(k, end - pos);
          if (k == 0) {
            left = 0;
            break;
          }
          std::memcpy(out + done, data + pos, k);
          pos += k;
        }
        done += k;
        left -= std::uint32_t(k);
      }
    }
    if (done < count) std::memset(out + done, 0, count - done);
    return done;
  }
};

// One bit per pixel spread to one byte per pixel: entry b holds the 8 pixels of byte b, the
// leftmost in the lowest byte, each 0 or 1.
struct BitSpreadTable {
  std::uint64_t v[256];
  BitSpreadTable() {
    for (int b = 0; b < 256; ++b) {
      v[b] = 0;
      for (int k = 0; k < 8; ++k)
        if (b & (0x80 >> k)) v[b] |= std::uint64_t(1) << (8 * k);
    }
  }
};

// ORs bit `bit` of each pixel of one plane row into pixels[0..width).
void AddPlane(const BitSpreadTable& spread, const std::uint8_t* line, std::uint8_t* pixels, std::size_t width, int bit) {
  std::size_t x = 0;
  for (std::size_t i = 0; x + 8 <= width; ++i, x += 8) {
    std::uint64_t p;
    std::memcpy(&p, pixels + x, 8);
    p |= spread.v[line[i]] << bit;
    std::memcpy(pixels + x, &p, 8);
  }
  for (; x < width; ++x)
    if (line[x / 8] & (0x80 >> (x % 8))) pixels[x] |= std::uint8_t(1 << bit);
}

}  // namespace

MemHandle IffHeaderFromBytes(std::span<const std::uint8_t> file) {
  IffInput in{file, kNoFile, file.size()};
  std::uint64_t resume = 0;
  return BuildHeader(in, &resume);
}

MemHandle IffReadInfo(FileHandle file) {
  long long size = FileLength(file);
  if (size < 0) return 0;
  IffInput in{{}, file, std::uint64_t(size)};
  std::uint64_t resume = 0;
  MemHandle header = BuildHeader(in, &resume);
  if (header) FileSeek(file, static_cast<long long>(std::min<std::uint64_t>(resume, in.size)), 0);
  return header;
}

MemHandle IffDibFromBytes(std::span<const std::uint8_t> file) {
  ScopedMem dib(IffHeaderFromBytes(file));
  if (!dib.get()) return 0;
  StatusShowFormat(dib.get());
  IffInput in{file, kNoFile, file.size()};
  Bmhd bmhd;
  IffChunk chunk;
  ReadBmhd(in, bmhd, chunk);
  BitmapInfoHeader bi;
  DibInfo(dib.get(), &bi);
  TechInfoPrintf("Number of planes = %d\r\n", bmhd.planes);
  TechInfoPrintf("Number of colors = %ld\r\n", long(bi.biClrImportant));
  TechInfoPrintf("Image origin: %d, %d\r\n", bmhd.xOrigin, bmhd.yOrigin);
  TechInfoPrintf("%s\r\n", bmhd.compression ? "Compressed" : "No compression");

  std::size_t bitsOffset = kInfoHeaderSize + PaletteSize(bi);
  if (!MemReAlloc(dib.get(), bitsOffset + bi.biSizeImage)) return 0;
  IffLayout layout = ScanChunks(in, chunk.next);
  if (!FindChunk(in, chunk.next, Id("BODY"), chunk)) {
    TechInfoPrintf("Invalid LBM format");
    return 0;
  }
  auto block = MemLock(dib.get());
  std::uint8_t* pixels = block.data() + bitsOffset;
  std::size_t stride = std::size_t(DibRowStride(bi.biWidth, bi.biBitCount));
  std::size_t width = std::size_t(bi.biWidth);
  std::uint32_t height = std::uint32_t(bi.biHeight);

  int planes = bmhd.planes;
  int rowPlanes = planes + (bmhd.masking == 1 ? 1 : 0);
  bool ham = IsHam(bmhd, layout);
  std::vector<std::uint8_t> cmapRgb;
  if (ham && layout.cmap) {
    cmapRgb.resize(std::min<std::size_t>(layout.cmapChunk.length / 3, 256) * 3);
    cmapRgb.resize(ReadAt(in, layout.cmapChunk.data, cmapRgb.data(), cmapRgb.size()));
  }
  std::size_t planeBytes = ((width + 15) / 16) * 2;
  std::size_t bodyEnd = std::size_t(std::min<std::uint64_t>(chunk.data + chunk.length, file.size()));
  IffByteSource source{file.data(), std::size_t(chunk.data), bodyEnd, bmhd.compression != 0};
  static const BitSpreadTable spread;
  std::vector<std::uint8_t> line(planeBytes);
  // One byte per pixel for each 8 planes: the pixel values, or red, green and blue.
  std::vector<std::uint8_t> components(width * (planes == 24 ? 3 : 1));
  bool trueColour = bi.biBitCount == 24;
  ColourSampler sampler = MakeColourSampler(trueColour ? 1024 : 0, true);

  std::uint32_t r = 0;
  bool whole = true;  // every plane line of the rows read so far was complete
  for (; r < height && whole && !source.exhausted(); ++r) {
    std::fill(components.begin(), components.end(), 0);
    for (int p = 0; p < rowPlanes; ++p) {
      std::size_t got = source.Fill(line.data(), line.size());
      if (p < planes && got) AddPlane(spread, line.data(), components.data() + (p / 8) * width, width, p % 8);
      if (got < line.size()) whole = false;
    }
    std::uint8_t* row = pixels + std::size_t(height - 1 - r) * stride;
    if (planes == 24) {
      const std::uint8_t* red = components.data();
      const std::uint8_t* green = red + width;
      const std::uint8_t* blue = green + width;
      for (std::size_t x = 0; x < width; ++x) {
        row[3 * x] = blue[x];
        row[3 * x + 1] = green[x];
        row[3 * x + 2] = red[x];
      }
      SampleRow(sampler, row, std::uint32_t(width));
    } else if (ham) {
      IffHamRow(components.data(), width, planes, cmapRgb, row);
      SampleRow(sampler, row, std::uint32_t(width));
    } else {
      std::memcpy(row, components.data(), width);
    }
    if (!StatusProgress(r, height)) return 0;
  }
  if (!whole || r < height) NotePartialPicture("IffReadDib", whole ? r : r - 1, height, "the file ends");

  if (trueColour) ReplaceCurrentPalette(sampler);
  return dib.release();
}

MemHandle IffReadDib(const std::string& fileName) {
  ScopedFile file(FileOpenRead(fileName));
  if (!file.ok()) return 0;
  long long length = FileLength(file.get());
  if (length < 0 || std::uint64_t(length) > MemLimit()) return 0;
  ScopedMem bytes(MemAlloc(std::size_t(length)));
  if (length > 0 && !bytes.get()) return 0;
  auto data = MemLock(bytes.get());
  if (FileRead(file.get(), data.data(), data.size()) != length) return 0;
  file.close();
  return IffDibFromBytes(data);
}
