/*
 * Hands the DIB rows dibFirst .. dibFirst + count - 1 to a sink in bands of at most bandRows rows,
 * lowest stored row first, and returns 0 as soon as the sink says false. The memory walker checks
 * up front that every row lies in the span and passes views into it. The file walker seeks once to
 * the first row and reads band after band into one buffer, checked against MemLimit, so a band's
 * bytes last only until the sink returns.
 */
#include "imaging/print_bands.h"

#include <algorithm>
#include <vector>

#include "platform/core/file_io.h"
#include "platform/core/memory.h"

int ForEachMemoryBand(std::span<const std::uint8_t> pixels, std::uint64_t stride, int dibFirst,
                      int count, int bandRows, const BandSink& sink) {
  if (dibFirst < 0 || count <= 0 || bandRows <= 0 || stride == 0) return 0;
  if ((std::uint64_t(dibFirst) + std::uint64_t(count)) * stride > pixels.size()) return 0;
  for (int done = 0; done < count;) {
    // Example: count 10 with bandRows 4 gives bands of 4, 4 and 2 rows.
    int n = std::min(bandRows, count - done);
    int first = dibFirst + done;
    DibBand band{first, n, pixels.subspan(std::size_t(first * stride), std::size_t(n * stride))};
    if (!sink(band)) return 0;
    done += n;
  }
  return 1;
}

int ForEachFileBand(const std::string& path, std::uint64_t pixelOffset, std::uint64_t stride,
                    int dibFirst, int count, int bandRows, const BandSink& sink) {
  if (dibFirst < 0 || count <= 0 || bandRows <= 0 || stride == 0) return 0;
  std::uint64_t bufferBytes = stride * std::uint64_t(std::min(bandRows, count));
  if (bufferBytes > MemLimit()) return 0;
  ScopedFile file(FileOpenRead(path));
  if (!file.ok()) return 0;
  std::uint64_t start = pixelOffset + std::uint64_t(dibFirst) * stride;
  if (FileSeek(file.get(), static_cast<long long>(start), 0) < 0) return 0;
  ScopedMem buffer(MemAlloc(static_cast<std::size_t>(bufferBytes)));
  if (!buffer.get()) return 0;
  std::span<std::uint8_t> bits = MemLock(buffer.get());
  for (int done = 0; done < count;) {
    int n = std::min(bandRows, count - done);
    std::size_t bytes = static_cast<std::size_t>(stride * std::uint64_t(n));
    // Zeroing first leaves zero bytes wherever a short file gives fewer bytes than the band needs.
    std::fill(bits.begin(), bits.begin() + bytes, 0);
    if (FileRead(file.get(), bits.data(), bytes) < 0) return 0;
    if (!sink(DibBand{dibFirst + done, n, std::span<const std::uint8_t>(bits.data(), bytes)})) return 0;
    done += n;
  }
  return 1;
}
