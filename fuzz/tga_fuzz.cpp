// Feeds arbitrary bytes to the Targa reader: the header pass on a real descriptor and the
// pixel pass on the bytes.
#include <span>

#include "formats/targa/targa_format.h"
#include "fuzz/fuzz_memory_limit.h"
#include "fuzz/fuzz_reader_check.h"
#include "platform/core/drawing.h"
#include "shell/image_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MemSetLimit(kFuzzMemoryLimit);
  FuzzHeaderPassOnFile(data, size, TgaReadInfo);
  ScopedMem dib(TgaDibFromBytes(std::span<const std::uint8_t>(data, size)));
  FuzzCheckPackedDib(dib.get());
  // The reader leaves the image ID and the sampled palette in the image state.
  MemFree(ImageDescriptionText);
  ImageDescriptionText = 0;
  DeleteLogPalette(CurrentPalette);
  CurrentPalette = 0;
  return 0;
}
