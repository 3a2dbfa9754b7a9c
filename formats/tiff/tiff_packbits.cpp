// PackBits strips: each row is coded on its own. A signed control byte c is followed by
// c + 1 literal bytes (c 0..127) or by one byte to repeat 1 - c times (c -127..-1);
// c = -128 is refused.
#include <algorithm>
#include <cstring>

#include "formats/tiff/tiff_internal.h"
#include "platform/core/memory.h"
#include "shell/messages.h"

namespace {

constexpr int kRefusedControl = -128;  // the control byte PackBits gives no meaning

}  // namespace

// Decodes one row of rowBytes bytes, advancing *src. A literal run past the row end, or a
// row whose data ends early, ends the row with what was written (*written tells how much).
int UnpackBits(const std::uint8_t** src, const std::uint8_t* srcEnd, std::uint8_t* dest,
               std::uint32_t rowBytes, std::uint32_t* written) {
  const std::uint8_t* p = *src;
  std::uint32_t w = 0;
  int result = 0;
  while (w < rowBytes) {
    if (p >= srcEnd) break;
    const int c = static_cast<std::int8_t>(*p++);
    if (c >= 0) {
      const std::uint32_t n = std::uint32_t(c) + 1;
      if (w + n > rowBytes) {
        TechInfoPrintf("UnpackBits: overflow\r\n");
        break;
      }
      const std::uint32_t avail = static_cast<std::uint32_t>(std::min<std::ptrdiff_t>(srcEnd - p, n));
      std::memcpy(dest + w, p, avail);
      p += avail;
      w += avail;
      if (avail < n) break;
    } else if (c != kRefusedControl) {
      const std::uint32_t n = std::uint32_t(1 - c);
      if (p >= srcEnd) break;
      if (w + n > rowBytes) {
        TechInfoPrintf("UnpackBits: overflow\r\n");
        result = kTiffErrPackBitsOverflow;
        break;
      }
      std::memset(dest + w, *p++, n);
      w += n;
    } else {
      TechInfoPrintf("UnpackBits: bad replicate count\r\n");
      TechInfoPrintf(" cc = %x  count=%d\r\n", unsigned(static_cast<std::uint8_t>(c)), 1 - c);
      result = kTiffErrGeneric;
      break;
    }
  }
  *src = p;
  *written = w;
  return result;
}

int PbDeStrip(MemHandle cmStrip, std::uint32_t compressedBytes, MemHandle unStrip, std::uint32_t rowBytes,
              std::uint32_t rows) {
  auto cm = MemLock(cmStrip);
  if (cm.empty()) {
    TechInfoPrintf("PbDeStrip: hCmStrip\r\n");
    return kTiffErrLock;
  }
  auto un = MemLock(unStrip);
  if (un.size() < std::uint64_t(rows) * rowBytes) {
    TechInfoPrintf("PbDeStrip: hUnStrip\r\n");
    return kTiffErrLock;
  }
  const std::uint8_t* p = cm.data();
  const std::uint8_t* end = cm.data() + std::min<std::size_t>(compressedBytes, cm.size());
  std::uint8_t* row = un.data();
  for (std::uint32_t r = 0; r < rows; ++r, row += rowBytes) {
    std::uint32_t written = 0;
    int err = UnpackBits(&p, end, row, rowBytes, &written);
    if (err) {
      TechInfoPrintf("PbDeStrip: sUnpackBits\r\n");
      return err;
    }
    if (written != rowBytes) {
      TechInfoPrintf("PbDeStrip: UnpackBits error\r\n");
      TechInfoPrintf(" need %u, got %u\r\n", unsigned(rowBytes), unsigned(written));
      return kTiffErrPackBitsOverflow;
    }
  }
  return 0;
}
