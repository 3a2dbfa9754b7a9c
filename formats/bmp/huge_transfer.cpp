#include "formats/bmp/huge_transfer.h"

#include "shell/messages.h"

namespace {

// Moves count bytes in 32 KB pieces with `step` (a whole read or write of n bytes at an
// offset), reporting progress after each full piece; `reportEnd` reports once more at the end.
template <typename Step>
std::uint32_t TransferInPieces(std::uint32_t count, bool reportEnd, Step step) {
  std::uint32_t done = 0;
  while (count - done > kHugePiece) {
    if (!step(done, kHugePiece)) return 0;
    done += kHugePiece;
    StatusProgress(done, count);
  }
  if (!step(done, count - done)) return 0;
  if (reportEnd) StatusProgress(count, count);
  return count;
}

}  // namespace

std::uint32_t ReadHuge(FileHandle file, std::uint8_t* buffer, std::uint32_t count) {
  return TransferInPieces(count, true, [&](std::uint32_t at, std::uint32_t n) {
    return FileRead(file, buffer + at, n) == static_cast<long long>(n);
  });
}

std::uint32_t WriteHuge(FileHandle file, const std::uint8_t* buffer, std::uint32_t count) {
  return TransferInPieces(count, false, [&](std::uint32_t at, std::uint32_t n) {
    return FileWrite(file, buffer + at, n) == static_cast<long long>(n);
  });
}
