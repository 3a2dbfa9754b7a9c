// Feeds arbitrary bytes to PackedDibFromBmpBytes (the loader of the program's own pictures)
// and checks that every block it accepts describes itself and can be drawn.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/fuzz_memory_limit.h"
#include "imaging/bmp_bytes.h"
#include "imaging/packed_dib.h"
#include "platform/core/drawing_dib.h"
#include "platform/core/memory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MemSetLimit(kFuzzMemoryLimit);
  ScopedMem dib(PackedDibFromBmpBytes(std::span<const std::uint8_t>(data, size)));
  if (!dib.get()) return 0;
  BitmapInfoHeader h;
  auto block = MemLock(dib.get());
  if (!DibInfo(dib.get(), &h) || DibBitsOffset(block) == 0 ||
      std::uint64_t(DibBitsOffset(block)) + h.biSizeImage != block.size())
    __builtin_trap();
  if (std::uint64_t(h.biWidth) * std::uint64_t(h.biHeight) <= (1u << 20)) {
    DibView view;
    if (!SplitPackedDib(block, &view)) __builtin_trap();
    DeleteDeviceBitmap(CreateBitmapFromDib(view.info, view.bits));
  }
  return 0;
}
