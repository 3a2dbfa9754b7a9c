// Writing IFF interleaved bitmaps (see iff_read.cpp for the layout): FORM ILBM with a BMHD of
// 8 planes, no masking and no compression, a CMAP of the colours of CurrentPalette (the DIB's
// own table when there is no palette) and a BODY of 8 plane rows per image row, top row first.
// All lengths are known before the first byte is written, so the file is written in one pass.
#include <cstring>
#include <vector>

#include "formats/iff/iff_format.h"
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

void PutId(ByteWriter& w, const char* id) { w.bytes(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(id), 4)); }

}  // namespace

int IffWrite(const std::string& fileName, MemHandle dib, std::uint16_t) {
  WriterSource src;
  if (!GetWriterSource(dib, 65535, src) || src.info.biBitCount != 8) return 0;
  const BitmapInfoHeader& bi = src.info;

  std::size_t width = std::size_t(bi.biWidth);
  std::uint32_t height = std::uint32_t(bi.biHeight);
  std::size_t planeBytes = ((width + 15) / 16) * 2;
  std::uint64_t bodyLength = 8ull * planeBytes * height;
  std::vector<PaletteEntry> colours = WriterColours(dib);
  if (colours.size() > 256) colours.resize(256);
  std::uint64_t cmapLength = 3 * colours.size();
  std::uint64_t cmapChunk = colours.empty() ? 0 : 8 + cmapLength + (cmapLength & 1);
  std::uint64_t formLength = 4 + (8 + 20) + cmapChunk + 8 + bodyLength;
  if (formLength > 0xFFFFFFFFull) return 0;

  OutputFile file(fileName);
  if (!file.ok()) return 0;
  SetFormatName("IFF");
  StatusShowFormat(dib);

  ByteWriter w;
  PutId(w, "FORM");
  w.u32be(std::uint32_t(formLength));
  PutId(w, "ILBM");
  PutId(w, "BMHD");
  w.u32be(20);
  w.u16be(std::uint16_t(width));
  w.u16be(std::uint16_t(height));
  w.u32be(0);  // x and y origin
  w.u8(8);     // planes
  w.u8(0);     // masking
  w.u8(0);     // compression
  w.u8(0);     // pad
  w.u16be(0);  // transparent colour
  w.u8(0);     // x aspect
  w.u8(0);     // y aspect
  w.u16be(std::uint16_t(width));
  w.u16be(std::uint16_t(height));
  if (!colours.empty()) {
    PutId(w, "CMAP");
    w.u32be(std::uint32_t(cmapLength));
    for (const PaletteEntry& e : colours) {
      w.u8(e.red);
      w.u8(e.green);
      w.u8(e.blue);
    }
    if (cmapLength & 1) w.u8(0);
  }
  PutId(w, "BODY");
  w.u32be(std::uint32_t(bodyLength));

  std::vector<std::uint8_t>& out = w.data();
  for (std::uint32_t r = 0; r < height; ++r) {
    const std::uint8_t* row = src.rows + std::size_t(height - 1 - r) * src.stride;
    for (int k = 0; k < 8; ++k) {
      std::size_t at = out.size();
      out.resize(at + planeBytes, 0);
      std::uint8_t* plane = out.data() + at;
      for (std::size_t x = 0; x < width; ++x)
        if (row[x] & (1 << k)) plane[x / 8] |= std::uint8_t(0x80 >> (x % 8));
    }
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
