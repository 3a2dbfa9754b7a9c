// Feeds arbitrary bytes to the PCX reader: the header pass on a real descriptor and the pixel
// pass on the bytes.
#include <span>

#include "formats/pcx/pcx_format.h"
#include "fuzz/fuzz_memory_limit.h"
#include "fuzz/fuzz_reader_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MemSetLimit(kFuzzMemoryLimit);
  FuzzHeaderPassOnFile(data, size, PcxReadInfo);
  ScopedMem dib(PcxDibFromBytes(std::span<const std::uint8_t>(data, size)));
  FuzzCheckPackedDib(dib.get());
  return 0;
}
