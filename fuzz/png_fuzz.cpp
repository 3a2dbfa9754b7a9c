// Feeds arbitrary bytes to the PNG reader: the header pass on a descriptor and the pixel pass
// by name, as the load pipeline runs them. libpng itself is fuzzed by its maintainers; this
// target watches our side: the read procedure, the jumps back from libpng errors, the tables
// and the block the pass returns.
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/png/png_format.h"
#include "fuzz/fuzz_memory_limit.h"
#include "fuzz/fuzz_reader_check.h"
#include "platform/core/drawing.h"
#include "shell/image_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MemSetLimit(kFuzzMemoryLimit);
  ScopedFile file(memfd_create("png_fuzz", MFD_CLOEXEC));
  if (!file.ok() || FileWrite(file.get(), data, size) != static_cast<long long>(size)) return 0;
  ScopedMem header(PngReadInfo(file.get()));
  if (header.get()) {
    ScopedMem dib(PngReadDib("/proc/self/fd/" + std::to_string(file.get())));
    FuzzCheckPackedDib(dib.get());
  }
  DeleteLogPalette(CurrentPalette);
  CurrentPalette = 0;
  return 0;
}
