// Feeds arbitrary bytes to the IFF reader: the header pass on a real descriptor (an anonymous
// in-memory file) and the pixel pass on the bytes.
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/iff/iff_format.h"
#include "imaging/packed_dib.h"
#include "platform/core/file_io.h"
#include "platform/core/drawing.h"
#include "platform/core/memory.h"
#include "shell/image_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MemSetLimit(64u << 20);
  ScopedFile file(memfd_create("iff_fuzz", MFD_CLOEXEC));
  if (file.ok() && FileWrite(file.get(), data, size) == static_cast<long long>(size)) {
    FileSeek(file.get(), 0, 0);
    MemFree(IffReadInfo(file.get()));
  }
  ScopedMem dib(IffDibFromBytes(std::span<const std::uint8_t>(data, size)));
  if (dib.get()) {
    // The block must describe itself: header, table and pixel part all inside it.
    BitmapInfoHeader h;
    auto block = MemLock(dib.get());
    if (!DibInfo(dib.get(), &h) || DibBitsOffset(block) == 0 ||
        std::uint64_t(DibBitsOffset(block)) + h.biSizeImage != block.size())
      __builtin_trap();
  }
  // The reader leaves the sampled palette in the image state.
  DeleteLogPalette(CurrentPalette);
  CurrentPalette = 0;
  return 0;
}
