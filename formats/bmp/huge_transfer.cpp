#include "formats/bmp/huge_transfer.h"

#include "shell/messages.h"

std::uint32_t ReadHuge(FileHandle file, std::uint8_t* buffer, std::uint32_t count) {
  std::uint32_t done = 0;
  while (count - done > kHugePiece) {
    if (FileRead(file, buffer + done, kHugePiece) != kHugePiece) return 0;
    done += kHugePiece;
    StatusProgress(done, count);
  }
  std::uint32_t rest = count - done;
  if (FileRead(file, buffer + done, rest) != static_cast<long long>(rest)) return 0;
  StatusProgress(count, count);
  return count;
}

std::uint32_t WriteHuge(FileHandle file, const std::uint8_t* buffer, std::uint32_t count) {
  std::uint32_t done = 0;
  while (count - done > kHugePiece) {
    if (FileWrite(file, buffer + done, kHugePiece) != kHugePiece) return 0;
    done += kHugePiece;
    StatusProgress(done, count);
  }
  std::uint32_t rest = count - done;
  if (FileWrite(file, buffer + done, rest) != static_cast<long long>(rest)) return 0;
  return count;
}
