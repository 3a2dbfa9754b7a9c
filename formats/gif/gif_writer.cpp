// GIF87a writer.
//
// File written (16-bit values little-endian):
//   "GIF87a"
//   u16 width, u16 height, u8 flags 0x80 | ((b-1) << 4) | (b-1) (global table of 2^b entries,
//   colour resolution b), u8 background 0, u8 aspect 0
//   global colour table: 2^b entries of red, green, blue
//   "," u16 left 0, u16 top 0, u16 width, u16 height, u8 flags 0
//   u8 LZW minimum code size m (2 for 1-bit images, else b)
//   data sub-blocks: length 254 and 254 code bytes; the last holds what is left (1-254)
//   0 (block terminator), ";" (trailer)
//
// The string table maps (code of a string, next pixel) to the code of the longer string. It
// is kept as an open-addressing hash of twice the table's size, so a lookup costs a probe or
// two whatever the picture (walking chains of sibling strings grows long on noisy pictures).
// A reset starts a new generation instead of clearing the hash. Codes start m + 1 bits wide; when the
// next code would pass 4096 a clear code restarts the table.
#include "formats/gif/gif_writer.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "formats/gif/gif_format.h"
#include "imaging/packed_dib.h"
#include "platform/core/byte_order.h"
#include "platform/core/file_io.h"
#include "platform/core/memory.h"
#include "shell/image_state.h"
#include "shell/messages.h"

namespace {

constexpr int kHashBits = 13;
constexpr std::uint32_t kHashSize = 1u << kHashBits;  // twice the kGifMaxCodes codes
static_assert(kHashSize == 2 * kGifMaxCodes);

struct GifEncoder {
  // Slot: generation << 20 | code << 8 | pixel; a slot of an older generation is empty.
  std::uint32_t slotKey[kHashSize];
  std::uint16_t slotCode[kHashSize];
  std::uint32_t generation = 0;
  int minCodeSize = 0;
  int clearCode = 0;
  int endCode = 0;
  int nextCode = 0;
  int width = 0;
  int limit = 0;

  std::uint32_t acc = 0;
  int held = 0;
  std::uint8_t block[255];
  int fill = 0;
  std::vector<std::uint8_t> out;  // sub-blocks waiting to be written
  FileHandle file = kNoFile;
  bool writeFailed = false;

  void Reset() {
    if (++generation >= 4096) {
      std::memset(slotKey, 0, sizeof slotKey);
      generation = 1;
    }
    width = minCodeSize + 1;
    clearCode = 1 << minCodeSize;
    endCode = clearCode + 1;
    nextCode = clearCode + 2;
    limit = 1 << (minCodeSize + 1);
  }
  void Flush() {
    if (out.empty()) return;
    if (FileWrite(file, out.data(), out.size()) != static_cast<long long>(out.size())) writeFailed = true;
    out.clear();
  }
  void EmitBlock() {
    if (fill == 0) return;
    out.push_back(std::uint8_t(fill));
    out.insert(out.end(), block, block + fill);
    fill = 0;
    if (out.size() >= 65536) Flush();
  }
  void PutByte(std::uint8_t b) {
    block[fill++] = b;
    if (fill == 254) EmitBlock();
  }
  void PutCode(int code) {
    acc |= std::uint32_t(code) << held;
    held += width;
    while (held >= 8) {
      PutByte(std::uint8_t(acc));
      acc >>= 8;
      held -= 8;
    }
  }
  void FlushBits() {
    while (held > 0) {
      PutByte(std::uint8_t(acc));
      acc >>= 8;
      held = held > 8 ? held - 8 : 0;
    }
  }
};

// Encodes one more pixel c after the pending prefix: either prefix + c is a known string and
// becomes the prefix, or it gets the next code, the prefix is sent and c starts anew. When
// the next code would pass 4096 a clear code restarts the table.
void EncodePixel(GifEncoder& e, int& prefix, int c) {
  const std::uint32_t key = (e.generation << 20) | (std::uint32_t(prefix) << 8) | std::uint32_t(c);
  std::uint32_t h = ((std::uint32_t(prefix) << 8 | std::uint32_t(c)) * 2654435761u) >> (32 - kHashBits);
  for (;; h = (h + 1) & (kHashSize - 1)) {
    std::uint32_t k = e.slotKey[h];
    if (k == key) {
      prefix = e.slotCode[h];
      return;
    }
    if ((k >> 20) != e.generation) break;  // empty: the string is new
  }
  e.slotKey[h] = key;
  e.slotCode[h] = std::uint16_t(e.nextCode);
  e.PutCode(prefix);
  prefix = c;
  ++e.nextCode;
  if (e.nextCode > e.limit) {
    if (e.width == kGifMaxCodeWidth) {
      e.PutCode(e.clearCode);
      e.Reset();
    } else {
      ++e.width;
      e.limit <<= 1;
    }
  }
}

}  // namespace

int GifWrite(const std::string& fileName, MemHandle dib) {
  BitmapInfoHeader h;
  if (!DibInfo(dib, &h)) return 0;
  const int bits = h.biBitCount;
  if ((bits != 1 && bits != 4 && bits != 8) || h.biCompression != BI_RGB || h.biWidth <= 0 ||
      h.biHeight <= 0 || h.biWidth > 65535 || h.biHeight > 65535)
    return 0;
  auto block = MemLock(dib);
  const std::uint32_t bitsOffset = DibBitsOffset(block);
  const std::uint64_t stride = DibRowStride(h.biWidth, bits);
  if (!bitsOffset || bitsOffset + stride * std::uint64_t(h.biHeight) > block.size()) return 0;

  OutputFile file(fileName);
  if (!file.ok()) return 0;

  SetFormatName(kGif87a);
  StatusShowFormat(dib);
  ByteWriter head;
  head.bytes(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(kGif87a), kGifSignatureSize));
  head.u16le(std::uint16_t(h.biWidth));
  head.u16le(std::uint16_t(h.biHeight));
  // A global table of 2^bits entries (size code bits - 1), colour resolution bits.
  head.u8(std::uint8_t(kGifColourTableFlag | ((bits - 1) << kGifColourResolutionShift) | (bits - 1)));
  head.u8(0);
  head.u8(0);
  // The colour table is the image's own (the palette its indices refer to); entries the
  // image lacks are black, entries beyond 2^bits are left out.
  const int entries = 1 << bits;
  const int have = DibNumColors(block);
  for (int i = 0; i < entries; ++i) {
    if (i < have && kInfoHeaderSize + std::size_t(i) * 4 + 3 < block.size()) {
      const std::uint8_t* q = block.data() + kInfoHeaderSize + i * 4;
      head.u8(q[2]);
      head.u8(q[1]);
      head.u8(q[0]);
    } else {
      head.u8(0);
      head.u8(0);
      head.u8(0);
    }
  }
  head.u8(kGifImageSeparator);
  head.u16le(0);
  head.u16le(0);
  head.u16le(std::uint16_t(h.biWidth));
  head.u16le(std::uint16_t(h.biHeight));
  head.u8(0);
  const int m = bits == 1 ? 2 : bits;
  head.u8(std::uint8_t(m));
  if (!file.write(head.data().data(), head.data().size())) return 0;

  auto enc = std::make_unique<GifEncoder>();
  std::memset(enc->slotKey, 0, sizeof enc->slotKey);
  enc->file = file.get();
  enc->minCodeSize = m;
  enc->Reset();
  enc->PutCode(enc->clearCode);

  int prefix = -1;
  const int width = h.biWidth, height = h.biHeight;
  for (int r = 0; r < height; ++r) {
    if (r > 0 && !StatusProgress(std::uint32_t(r), std::uint32_t(height))) {
      file.keep();  // cancelled: the file is closed as it is
      return 0;
    }
    const std::uint8_t* row = block.data() + bitsOffset + stride * std::uint64_t(height - 1 - r);
    for (int x = 0; x < width; ++x) {
      const int c = int(PackedIndex(row, bits, std::size_t(x)));
      if (prefix < 0) {
        prefix = c;
        continue;
      }
      EncodePixel(*enc, prefix, c);
    }
    if (enc->writeFailed) return 0;
  }
  enc->PutCode(prefix);
  enc->PutCode(enc->endCode);
  enc->FlushBits();
  enc->EmitBlock();
  enc->out.push_back(kGifBlockTerminator);
  enc->out.push_back(kGifTrailer);
  enc->Flush();
  if (enc->writeFailed || !file.keep()) return 0;
  SetFormatName(kGif87a);
  return 1;
}
