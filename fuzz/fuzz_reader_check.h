// Shared by the fuzz targets of readers that work on bytes: running a header pass on a real
// descriptor, and checking that a PackedDib a reader returned describes itself.
#pragma once
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

#include "imaging/packed_dib.h"
#include "platform/core/file_io.h"
#include "platform/core/memory.h"

// Runs headerPass(file) on the bytes held in an anonymous in-memory file and frees its result.
template <typename HeaderPass>
void FuzzHeaderPassOnFile(const std::uint8_t* data, std::size_t size, HeaderPass headerPass) {
  ScopedFile file(memfd_create("fuzz_input", MFD_CLOEXEC));
  if (!file.ok() || FileWrite(file.get(), data, size) != static_cast<long long>(size)) return;
  FileSeek(file.get(), 0, 0);
  MemFree(headerPass(file.get()));
}

// Traps unless the block holds its header, its colour table and exactly biSizeImage pixel
// bytes.
inline void FuzzCheckPackedDib(MemHandle dib) {
  if (!dib) return;
  BitmapInfoHeader h;
  auto block = MemLock(dib);
  if (!DibInfo(dib, &h) || DibBitsOffset(block) == 0 ||
      std::uint64_t(DibBitsOffset(block)) + h.biSizeImage != block.size())
    __builtin_trap();
}
