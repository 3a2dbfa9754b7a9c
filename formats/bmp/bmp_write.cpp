// Writing BMP files: the 14-byte "BM" file header followed by the whole PackedDib block,
// which already has the file's layout (40-byte header, colour table, rows or RLE stream).
#include "formats/bmp/bmp_format.h"
#include "formats/bmp/huge_transfer.h"
#include "imaging/packed_dib.h"
#include "platform/core/byte_order.h"
#include "platform/core/memory.h"
#include "shell/image_state.h"
#include "shell/messages.h"

namespace {
constexpr std::uint32_t kFileHeaderSize = 14;

const char* WriteFormatName(std::uint32_t compression) {
  if (compression == BI_RGB) return "BMP";
  if (compression == BI_RLE4) return "RLE4";
  return "RLE8";
}
}  // namespace

int BmpWrite(const std::string& fileName, MemHandle dib) {
  if (!dib) return 0;
  auto block = MemLock(dib);
  // Only a block that holds its own 40-byte header and colour table is written; anything
  // else would give a file whose bfOffBits points past its end.
  if (block.size() < kInfoHeaderSize || GetU32LE(block.data()) != kInfoHeaderSize) return 0;
  std::uint32_t bitsOffset = DibBitsOffset(block);
  if (bitsOffset == 0 || block.size() > 0xFFFFFFFFu - kFileHeaderSize) return 0;
  auto size = static_cast<std::uint32_t>(block.size());
  BitmapInfoHeader h = ReadInfoHeader(block);

  OutputFile file(fileName);
  if (!file.ok()) return 0;
  SetFormatName(WriteFormatName(h.biCompression));
  StatusShowFormat(dib);

  std::uint8_t fileHeader[kFileHeaderSize] = {'B', 'M'};
  PutU32LE(fileHeader + 2, size + kFileHeaderSize);
  PutU32LE(fileHeader + 10, bitsOffset + kFileHeaderSize);
  bool ok = FileWrite(file.get(), fileHeader, kFileHeaderSize) == kFileHeaderSize;
  ok = ok && WriteHuge(file.get(), block.data(), size) == size;
  MemUnlock(dib);
  return ok && file.keep() ? 1 : 0;
}
