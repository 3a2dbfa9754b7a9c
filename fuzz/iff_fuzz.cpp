// Feeds arbitrary bytes to the IFF/ILBM reader: the header pass on a real descriptor and the
// pixel pass on the bytes.
#include <span>

#include "formats/iff/iff_format.h"
#include "fuzz/fuzz_memory_limit.h"
#include "fuzz/fuzz_reader_check.h"
#include "platform/core/drawing.h"
#include "shell/image_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MemSetLimit(kFuzzMemoryLimit);
  FuzzHeaderPassOnFile(data, size, IffReadInfo);
  ScopedMem dib(IffDibFromBytes(std::span<const std::uint8_t>(data, size)));
  FuzzCheckPackedDib(dib.get());
  // The reader leaves the sampled palette in the image state.
  DeleteLogPalette(CurrentPalette);
  CurrentPalette = 0;
  return 0;
}
