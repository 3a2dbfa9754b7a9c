// Feeds arbitrary bytes to the RLE 8 and RLE 4 decoders, checks that re-encoding what was
// decoded gives the same pixels, and draws the stream through the DIB path of the drawing
// model. A BMP file supplies its own width, height and pixel stream (kept small); any other
// input takes its size from its first two bytes.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "fuzz/fuzz_memory_limit.h"
#include "imaging/packed_dib.h"
#include "platform/core/byte_order.h"
#include "platform/core/drawing.h"
#include "platform/core/drawing_dib.h"
#include "platform/core/memory.h"
#include "platform/core/rle.h"

namespace {

void CheckRoundTrip(const std::vector<std::uint8_t>& pixels, int w, int h, int bits) {
  std::vector<std::uint8_t> stream;
  bool ok = bits == 8 ? EncodeRle8(pixels, w, h, stream) : EncodeRle4(pixels, w, h, stream);
  if (!ok) std::abort();
  std::vector<std::uint8_t> again(pixels.size(), 0);
  RleDecodeResult r = bits == 8 ? DecodeRle8(stream, w, h, again) : DecodeRle4(stream, w, h, again);
  if (!r.complete || r.consumed != stream.size()) std::abort();
  const std::size_t stride = std::size_t(DibRowStride(w, bits));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint8_t* a = pixels.data() + std::size_t(y) * stride;
      const std::uint8_t* b = again.data() + std::size_t(y) * stride;
      bool same = bits == 8 ? a[x] == b[x]
                            : ((x & 1) ? (a[x / 2] & 15) == (b[x / 2] & 15) : (a[x / 2] >> 4) == (b[x / 2] >> 4));
      if (!same) std::abort();
    }
}

void DrawAsDib(std::span<const std::uint8_t> stream, int w, int h, int bits) {
  std::vector<std::uint8_t> info(40 + 4 * (std::size_t(1) << bits), 0);
  BitmapInfoHeader hd;
  hd.biWidth = w;
  hd.biHeight = h;
  hd.biBitCount = std::uint16_t(bits);
  hd.biCompression = bits == 8 ? BI_RLE8 : BI_RLE4;
  hd.biSizeImage = std::uint32_t(stream.size());
  WriteInfoHeader(info, hd);
  for (std::size_t i = 40; i < info.size(); ++i) info[i] = std::uint8_t(i * 31);
  BitmapHandle bm = CreateBitmapFromDib(info, stream);
  if (!bm) std::abort();
  DeleteDeviceBitmap(bm);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MemSetLimit(kFuzzMemoryLimit);
  if (size < 2) return 0;
  std::span<const std::uint8_t> in(data, size);
  int w = 1 + data[0] % 64, h = 1 + data[1] % 64;
  std::span<const std::uint8_t> stream = in.subspan(2);
  if (size >= 54 && data[0] == 'B' && data[1] == 'M') {
    std::uint32_t off = GetU32LE(data + 10);
    std::int32_t bw = std::int32_t(GetU32LE(data + 18)), bh = std::int32_t(GetU32LE(data + 22));
    if (bw > 0 && bh != 0 && off < size) {
      w = bw > 128 ? 128 : bw;
      // A top-down height is negative; its size is taken in 64 bits, since the most
      // negative 32-bit value has no 32-bit negation.
      const std::int64_t rows = bh < 0 ? -std::int64_t{bh} : std::int64_t{bh};
      h = rows > 128 ? 128 : int(rows);
      stream = in.subspan(off);
    }
  }
  for (int bits : {8, 4}) {
    std::vector<std::uint8_t> pixels(std::size_t(DibRowStride(w, bits)) * std::size_t(h), 0);
    RleDecodeResult r = bits == 8 ? DecodeRle8(stream, w, h, pixels) : DecodeRle4(stream, w, h, pixels);
    if (r.consumed > stream.size()) std::abort();
    CheckRoundTrip(pixels, w, h, bits);
    DrawAsDib(stream, w, h, bits);
  }
  return 0;
}
