// Feeds arbitrary bytes to the JPEG reader: the header pass on a descriptor and the pixel pass
// by name, as the load pipeline runs them. libjpeg-turbo itself is fuzzed by its maintainers;
// this target watches our side: the jumps back from libjpeg errors, the scan limit, the CMYK
// rows and the block the pass returns.
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/jpeg/jpeg_format.h"
#include "fuzz/fuzz_memory_limit.h"
#include "fuzz/fuzz_reader_check.h"
#include "platform/core/drawing.h"
#include "shell/image_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A quarter of the usual limit: libjpeg makes a whole picture of any header's size out of a
  // few damaged bytes, and sampling the colours of a large noisy picture took most of this
  // target's time; 1 MB still holds pictures of every layout.
  MemSetLimit(kFuzzMemoryLimit / 4);
  ScopedFile file(memfd_create("jpeg_fuzz", MFD_CLOEXEC));
  if (!file.ok() || FileWrite(file.get(), data, size) != static_cast<long long>(size)) return 0;
  ScopedMem header(JpegReadInfo(file.get()));
  if (header.get()) {
    ScopedMem dib(JpegReadDib("/proc/self/fd/" + std::to_string(file.get())));
    FuzzCheckPackedDib(dib.get());
  }
  DeleteLogPalette(CurrentPalette);
  CurrentPalette = 0;
  return 0;
}
