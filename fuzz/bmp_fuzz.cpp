// Feeds arbitrary bytes to the BMP reader (the header pass and the pixel pass) and decodes
// the RLE streams it keeps, as the display does.
// The bytes live in an anonymous in-memory file, so the reader runs on a real descriptor
// exactly as it does on disk, without touching the file system.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/bmp/bmp_format.h"
#include "fuzz/fuzz_memory_limit.h"
#include "imaging/packed_dib.h"
#include "platform/core/file_io.h"
#include "platform/core/memory.h"
#include "platform/core/rle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MemSetLimit(kFuzzMemoryLimit);
  ScopedFile file(memfd_create("bmp_fuzz", MFD_CLOEXEC));
  if (!file.ok() || FileWrite(file.get(), data, size) != static_cast<long long>(size)) return 0;

  FileSeek(file.get(), 0, 0);
  MemFree(BmpReadInfo(file.get()));

  FileSeek(file.get(), 0, 0);
  ScopedMem dib(BmpReadDibFromFile(file.get()));
  if (dib.get()) {
    // The block must describe itself: header, table and pixel part all inside it.
    BitmapInfoHeader h;
    auto block = MemLock(dib.get());
    if (!DibInfo(dib.get(), &h) || DibBitsOffset(block) == 0 ||
        std::uint64_t(DibBitsOffset(block)) + h.biSizeImage != block.size())
      __builtin_trap();
    if (h.biCompression != 0) {
      std::uint64_t size = DibRowStride(h.biWidth, h.biBitCount) * std::uint64_t(h.biHeight);
      if (size <= (16u << 20)) {
        std::vector<std::uint8_t> pixels(size);
        auto stream = block.subspan(DibBitsOffset(block));
        if (h.biCompression == 1) DecodeRle8(stream, h.biWidth, h.biHeight, pixels);
        else DecodeRle4(stream, h.biWidth, h.biHeight, pixels);
      }
    }
  }
  return 0;
}
