// Feeds arbitrary bytes to the TIFF reader: the header pass, then the pixel pass on the same
// bytes (reopened by name, as the load pipeline does), then the release of the record.
// The bytes live in an anonymous in-memory file; the pixel pass reaches it by its
// /proc/self/fd name.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/tiff/tiff_reader.h"
#include "fuzz/fuzz_memory_limit.h"
#include "imaging/packed_dib.h"
#include "platform/core/drawing.h"
#include "platform/core/file_io.h"
#include "platform/core/memory.h"
#include "shell/image_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MemSetLimit(kFuzzMemoryLimit);
  ScopedFile file(memfd_create("tiff_fuzz", MFD_CLOEXEC));
  if (!file.ok() || FileWrite(file.get(), data, size) != static_cast<long long>(size)) return 0;
  FileSeek(file.get(), 0, 0);

  ClearImage();
  CurrentHeader = TiffReadInfo(file.get());
  if (CurrentHeader) {
    CurrentDib = TiffReadDib("/proc/self/fd/" + std::to_string(file.get()));
    if (CurrentDib) {
      // The block must describe itself: header, table and every pixel row inside it.
      BitmapInfoHeader h;
      auto block = MemLock(CurrentDib);
      if (!DibInfo(CurrentDib, &h) || DibBitsOffset(block) == 0 ||
          std::uint64_t(DibBitsOffset(block)) + DibRowStride(h.biWidth, h.biBitCount) * std::uint64_t(h.biHeight) !=
              block.size())
        __builtin_trap();
    }
  }
  if (CurrentPalette) DeleteLogPalette(CurrentPalette);
  CurrentPalette = 0;
  ClearImage();
  return 0;
}
