// Writing PCX files: one plane of the image's own depth, top line first, each line
// bytes-per-line = ((width x bits + 15) / 16) x 2 bytes long (always even), run-length
// encoded when SF_COMPRESS is set. See pcx_read.cpp for the file header.
#include <cstring>
#include <vector>

#include "formats/format_contract.h"
#include "formats/pcx/pcx_format.h"
#include "formats/writer_colours.h"
#include "formats/writer_source.h"
#include "imaging/packed_dib.h"
#include "platform/core/byte_order.h"
#include "platform/core/drawing.h"
#include "platform/core/memory.h"
#include "shell/image_state.h"
#include "shell/messages.h"

namespace {

// Output is buffered and flushed once it reaches this size after a row.
constexpr std::size_t kFlushSize = 1 << 16;

// Emits one run: a single byte below 0xC0 stands for itself, anything else is a count byte
// (0xC0 | count) followed by the value.
void EmitRun(std::vector<std::uint8_t>& out, unsigned count, std::uint8_t value) {
  // A byte of 0xC0 or above is always written with a count byte, even alone. For example, a single
  // 0xC5 becomes C1 C5, so the reader never takes it as a count.
  if (count == 1 && value < 0xC0) {
    out.push_back(value);
  } else {
    out.push_back(std::uint8_t(0xC0 | count));
    out.push_back(value);
  }
}


}  // namespace

void PcxEncodeLine(const std::uint8_t* line, std::size_t count, std::vector<std::uint8_t>& out) {
  if (count == 0) return;
  std::uint8_t value = line[0];
  unsigned run = 1;
  for (std::size_t i = 1; i < count; ++i) {
    if (line[i] == value) {
      // The count fits in six bits, so runs stop at 63. For 70 equal bytes this emits FF then C7,
      // and run restarts at 0.
      if (++run == 63) {
        EmitRun(out, run, value);
        run = 0;
      }
    } else {
      // run is 0 right after a 63-byte run is flushed, and then nothing is emitted.
      if (run) EmitRun(out, run, value);
      value = line[i];
      run = 1;
    }
  }
  if (run) EmitRun(out, run, value);
}

int PcxWrite(const std::string& fileName, MemHandle dib, std::uint16_t saveFlags) {
  WriterSource src;
  if (!GetWriterSource(dib, 65536, src)) return 0;
  const BitmapInfoHeader& bi = src.info;
  int bits = bi.biBitCount;
  // The line is rounded to an even byte count. At width 5 and 4 bits, 20 bits give (20+15)/16 = 2,
  // times 2 = 4 bytes.
  std::size_t bytesPerLine = ((std::size_t(bi.biWidth) * bits + 15) / 16) * 2;
  // The header stores bytes per line in 16 bits.
  if (bytesPerLine > 0xFFFF) return 0;

  std::vector<PaletteEntry> colours = WriterColours(dib);
  OutputFile file(fileName);
  if (!file.ok()) return 0;
  SetFormatName("PCX");
  StatusShowFormat(dib);

  bool compress = (saveFlags & SF_COMPRESS) != 0;
  std::vector<std::uint8_t> out(128, 0);
  out[0] = 10;
  out[1] = 5;
  out[2] = compress ? 1 : 0;
  out[3] = std::uint8_t(bits);
  // xmin and ymin stay 0, so xmax and ymax are the width and height less one.
  PutU16LE(&out[8], std::uint16_t(bi.biWidth - 1));
  PutU16LE(&out[10], std::uint16_t(bi.biHeight - 1));
  PutU16LE(&out[12], std::uint16_t(bi.biWidth));
  PutU16LE(&out[14], std::uint16_t(bi.biHeight));
  if (colours.size() <= 16) {
    for (std::size_t i = 0; i < colours.size(); ++i) {
      out[16 + 3 * i] = colours[i].red;
      out[17 + 3 * i] = colours[i].green;
      out[18 + 3 * i] = colours[i].blue;
    }
  }
  out[65] = 1;
  PutU16LE(&out[66], std::uint16_t(bytesPerLine));

  if (!file.flush(out)) return 0;

  std::uint32_t height = std::uint32_t(bi.biHeight);
  for (std::uint32_t j = 0; j < height; ++j) {
    // DIB rows are bottom-up; the file stores the top line first.
    const std::uint8_t* row = src.rows + std::size_t(height - 1 - j) * src.stride;
    if (compress) PcxEncodeLine(row, bytesPerLine, out);
    else out.insert(out.end(), row, row + bytesPerLine);
    if (out.size() >= kFlushSize && !file.flush(out)) return 0;
    // On cancel, what is already encoded is flushed and kept, but the call returns 0.
    if (!StatusProgress(j, height)) {
      file.flush(out);
      file.keep();
      return 0;
    }
  }
  // Exactly 256 colours are appended after the marker byte 12, which the reader requires before a
  // trailing palette.
  if (colours.size() == 256) {
    out.push_back(12);
    for (const PaletteEntry& e : colours) {
      out.push_back(e.red);
      out.push_back(e.green);
      out.push_back(e.blue);
    }
  }
  if (!file.flush(out)) return 0;
  return file.keep() ? 1 : 0;
}
