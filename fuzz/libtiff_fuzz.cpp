// Feeds arbitrary bytes to the libtiff reader: the header pass on a descriptor and the pixel
// pass by name, as the load pipeline runs them. libtiff itself is fuzzed by its maintainers;
// this target watches our side: the descriptor procedures, the layout decisions, the index
// lookup, the orientation placing and the block the pass returns.
// The bytes live in an anonymous in-memory file; the pixel pass reaches it by its
// /proc/self/fd name.
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/libtiff/libtiff_format.h"
#include "fuzz/fuzz_memory_limit.h"
#include "fuzz/fuzz_reader_check.h"
#include "platform/core/drawing.h"
#include "shell/image_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MemSetLimit(kFuzzMemoryLimit);
  ScopedFile file(memfd_create("libtiff_fuzz", MFD_CLOEXEC));
  if (!file.ok() || FileWrite(file.get(), data, size) != static_cast<long long>(size)) return 0;
  ScopedMem header(LibTiffReadInfo(file.get()));
  if (header.get()) {
    ScopedMem dib(LibTiffReadDib("/proc/self/fd/" + std::to_string(file.get())));
    FuzzCheckPackedDib(dib.get());
  }
  DeleteLogPalette(CurrentPalette);
  CurrentPalette = 0;
  return 0;
}
