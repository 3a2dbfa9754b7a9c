// Writing Targa files (see tga_read.cpp for the layout): the 18-byte header, the 9-byte ID
// "Kavelund" with its terminating zero, a colour map of 24-bit entries (blue, green, red) from
// CurrentPalette, then the rows bottom row first, raw or in run-length packets.
//
// A 1-bit image is written with 8 bits per pixel (one colour-map index per byte): a 1-bit
// Targa picture is not a layout readers take, this program's own reader included.
// A 24-bit image is written without a colour map: common readers misread or refuse a
// true-colour picture that carries one, and this program's reader samples the colours of a
// true-colour picture from its pixels anyway.
#include <cstdio>
#include <cstring>
#include <vector>

#include "formats/format_contract.h"
#include "formats/targa/targa_format.h"
#include "formats/writer_colours.h"
#include "formats/writer_source.h"
#include "imaging/packed_dib.h"
#include "platform/core/byte_order.h"
#include "platform/core/drawing.h"
#include "platform/core/memory.h"
#include "shell/image_state.h"
#include "shell/messages.h"

namespace {

constexpr std::size_t kFlushSize = 1 << 16;
constexpr std::uint8_t kImageId[9] = {'K', 'a', 'v', 'e', 'l', 'u', 'n', 'd', 0};

void EmitRaw(std::vector<std::uint8_t>& out, const std::uint8_t* first, std::size_t count, std::size_t pixelBytes) {
  out.push_back(std::uint8_t(count - 1));
  out.insert(out.end(), first, first + count * pixelBytes);
}

void EmitRun(std::vector<std::uint8_t>& out, const std::uint8_t* value, std::size_t count, std::size_t pixelBytes) {
  out.push_back(std::uint8_t(0x80 | (count - 1)));
  out.insert(out.end(), value, value + pixelBytes);
}


}  // namespace

void TgaEncodeRow(const std::uint8_t* pixels, std::size_t count, std::size_t pixelBytes,
                  std::vector<std::uint8_t>& out) {
  if (count == 0) return;
  auto at = [&](std::size_t i) { return pixels + i * pixelBytes; };
  std::size_t rawStart = 0, rawLength = 1, runLength = 0;
  for (std::size_t i = 1; i < count; ++i) {
    if (std::memcmp(at(i), at(i - 1), pixelBytes) == 0) {
      if (rawLength > 0) {
        // The raw list's last pixel starts the run with this one.
        if (rawLength > 1) EmitRaw(out, at(rawStart), rawLength - 1, pixelBytes);
        rawLength = 0;
        runLength = 2;
      } else {
        ++runLength;
      }
      if (runLength == 128) {
        EmitRun(out, at(i), runLength, pixelBytes);
        runLength = 0;
      }
    } else {
      if (runLength > 0) {
        EmitRun(out, at(i - 1), runLength, pixelBytes);
        runLength = 0;
      }
      if (rawLength == 0) rawStart = i;
      if (++rawLength == 128) {
        EmitRaw(out, at(rawStart), rawLength, pixelBytes);
        rawLength = 0;
      }
    }
  }
  if (runLength > 0) EmitRun(out, at(count - 1), runLength, pixelBytes);
  if (rawLength > 0) EmitRaw(out, at(rawStart), rawLength, pixelBytes);
}

int TgaWrite(const std::string& fileName, MemHandle dib, std::uint16_t saveFlags) {
  WriterSource src;
  if (!GetWriterSource(dib, 65535, src)) return 0;
  const BitmapInfoHeader& bi = src.info;
  int bits = bi.biBitCount;

  std::vector<PaletteEntry> colours;
  if (bits != 24) colours = WriterColours(dib);
  if (colours.size() > 65535) colours.resize(65535);
  OutputFile file(fileName);
  if (!file.ok()) return 0;

  bool compress = (saveFlags & SF_COMPRESS) != 0;
  int depth = bits == 1 ? 8 : bits;
  int type = (bits == 24 ? 2 : 1) + (compress ? 8 : 0);
  std::vector<std::uint8_t> out(18, 0);
  out[0] = sizeof kImageId;
  out[1] = colours.empty() ? 0 : 1;
  out[2] = std::uint8_t(type);
  PutU16LE(&out[5], std::uint16_t(colours.size()));
  out[7] = colours.empty() ? 0 : 24;
  PutU16LE(&out[12], std::uint16_t(bi.biWidth));
  PutU16LE(&out[14], std::uint16_t(bi.biHeight));
  out[16] = std::uint8_t(depth);
  out.insert(out.end(), kImageId, kImageId + sizeof kImageId);
  if (!file.flush(out)) return 0;
  char name[8];
  std::snprintf(name, sizeof name, "TGA-%d", type);
  SetFormatName(name);
  StatusShowFormat(dib);

  for (const PaletteEntry& e : colours) {
    out.push_back(e.blue);
    out.push_back(e.green);
    out.push_back(e.red);
  }

  std::uint32_t width = std::uint32_t(bi.biWidth);
  std::size_t rowBytes = (std::size_t(width) * depth + 7) / 8;
  std::size_t pixelBytes = depth == 24 ? 3 : 1;
  std::vector<std::uint8_t> expanded(bits == 1 ? width : 0);
  std::uint32_t height = std::uint32_t(bi.biHeight);
  for (std::uint32_t r = 0; r < height; ++r) {
    const std::uint8_t* row = src.rows + std::size_t(r) * src.stride;
    if (bits == 1) {
      for (std::uint32_t x = 0; x < width; ++x) expanded[x] = std::uint8_t(PackedIndex(row, 1, x));
      row = expanded.data();
    }
    if (compress) TgaEncodeRow(row, rowBytes / pixelBytes, pixelBytes, out);
    else out.insert(out.end(), row, row + rowBytes);
    if (out.size() >= kFlushSize && !file.flush(out)) return 0;
    if (!StatusProgress(r, height)) {
      file.flush(out);
      file.keep();
      return 0;
    }
  }
  if (!file.flush(out)) return 0;
  return file.keep() ? 1 : 0;
}
