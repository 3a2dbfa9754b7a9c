// Strip reading: buffers for one strip, fetching and decompressing the strip that holds a
// requested row, and undoing horizontal differencing per row.
#include <algorithm>
#include <cstring>

#include "formats/tiff/tiff_internal.h"
#include "platform/core/memory.h"
#include "shell/messages.h"

namespace {

constexpr std::uint32_t kCompressedSpare = 128;  // zero bytes after the largest strip
constexpr std::uint32_t kStripSpare = 8;
constexpr std::uint32_t kRowSpare = 12;

// Frees the strip buffers, the code tables and the decoder state, then zeroes every handle so the
// record no longer refers to freed blocks. The LZW state is closed through ImLzwDeClose before its
// block is freed.
void FreeStripState(Imag* imag) {
  MemFree(imag->hUnStrip);
  MemFree(imag->hCmStrip);
  MemFree(imag->hBuf1);
  MemFree(imag->hWCodeLut);
  MemFree(imag->hBCodeLut);
  if (imag->hDePrivate) ImLzwDeClose(imag);
  MemFree(imag->hDePrivate);
  imag->hUnStrip = imag->hCmStrip = imag->hBuf1 = 0;
  imag->hWCodeLut = imag->hBCodeLut = imag->hDePrivate = 0;
}

// Bytes of the stream after the byte-order mark, which bounds every strip.
std::uint32_t StreamLength(const Imag* imag) {
  // For example, a file length of 1000 with a TiffBaseOffset of 8 gives 992. A length at or below
  // the base offset gives 0.
  std::uint32_t fileLength = FieldFirst(imag->field[kSlotFileLength]);
  return fileLength > TiffBaseOffset ? fileLength - TiffBaseOffset : 0;
}

}  // namespace

// Prepares strip reading, which must happen before any RdBcRowBytes call. It allocates the
// decompressed strip buffer, the compressed buffer, the differencing row (only with the horizontal
// predictor) and the decoder state for LZW or modified Huffman. Any failure after the first
// allocation frees everything allocated so far.
int OpenBC(const TiffSource& src, Imag* imag) {
  (void)src;
  // The size is rows per strip times row bytes plus spare, worked in 64 bits so the product cannot
  // wrap. For example, 16 rows of 100 bytes give 1608 bytes.
  const std::uint64_t unStrip =
      std::uint64_t(FieldFirst(imag->field[kSlotRowsPerStrip])) * imag->rowBytes + kStripSpare;
  imag->hUnStrip = MemAlloc(unStrip);
  if (!imag->hUnStrip) {
    TechInfoPrintf("OpenBC: hUnStrip\r\n");
    return kTiffErrAlloc;
  }
  std::uint32_t maxCount = 0;
  int err = GtMaxTLong(imag, kSlotStripByteCounts, &maxCount);
  if (err) {
    TechInfoPrintf(" GtMaxTLong\r\n");
    FreeStripState(imag);
    return err;
  }
  // No strip can hold more bytes than the file does.
  maxCount = std::min(maxCount, StreamLength(imag));
  // The compressed buffer holds the largest strip plus the 128 spare bytes; RdBcRowBytes refuses a
  // buffer smaller than that spare.
  imag->hCmStrip = MemAlloc(std::uint64_t(maxCount) + kCompressedSpare);
  if (!imag->hCmStrip) {
    TechInfoPrintf("OpenBC: hCmStrip\r\n");
    FreeStripState(imag);
    return kTiffErrAlloc;
  }
  // -1 matches no strip, so the first row request always fetches and decodes its strip.
  imag->currentStrip = -1;
  if (FieldFirst(imag->field[kSlotPredictor]) == kPredictorHorizontal) {
    imag->hBuf1 = MemAlloc(std::uint64_t(imag->rowBytes) + kRowSpare);
    if (!imag->hBuf1) {
      TechInfoPrintf(" hBuf1\r\n");
      FreeStripState(imag);
      return kTiffErrAlloc;
    }
  }
  const std::uint32_t compression = FieldFirst(imag->field[kSlotCompression]);
  // Other compressions need no decoder state. An unknown compression passes here and is refused
  // only when a row is read.
  if (compression == kCompressionLzw) {
    err = LzwDeOpen(imag);
    if (err) {
      FreeStripState(imag);
      return err;
    }
  } else if (compression == kCompressionCcittMh) {
    err = OpenTiff2(imag);
    if (err) {
      TechInfoPrintf("OpenBC: OpenTiff2\r\n");
      FreeStripState(imag);
      return err;
    }
  }
  return 0;
}

// Copies the smaller of byteCount and the two buffer sizes, then zero-fills the rest of the
// decompressed buffer.
int UnDeStrip(MemHandle cmStrip, std::uint32_t byteCount, MemHandle unStrip) {
  auto cm = MemLock(cmStrip);
  if (cm.empty()) {
    TechInfoPrintf("UnDeStrip: hCmStrip\r\n");
    return kTiffErrLock;
  }
  auto un = MemLock(unStrip);
  if (un.empty()) {
    TechInfoPrintf("UnDeStrip: hUnStrip\r\n");
    return kTiffErrLock;
  }
  // The message is only a note; the copy still goes ahead.
  if (byteCount > 32767) TechInfoPrintf("UnDeStrip: strip too large\r\n");
  std::size_t n = std::min<std::size_t>({byteCount, cm.size(), un.size()});
  std::memcpy(un.data(), cm.data(), n);
  // A short strip leaves zeros, not the rows of the strip read before it.
  std::memset(un.data() + n, 0, un.size() - n);
  return 0;
}

// Each stored sample is the difference from the same sample of the previous pixel, and the first
// pixel is added to zero. For example, grey bytes 10, 5, 250 become 10, 15, 9, since 15 + 250
// wraps to 9. Only 8-bit samples are accepted.
int UnHorDiff(int bitsPerSample, int samplesPerPixel, std::uint32_t width,
              const std::uint8_t* source, std::uint8_t* outRow) {
  if (bitsPerSample != 8) return kTiffErrPredictorDepth;
  const std::size_t n = std::size_t(width) * std::size_t(samplesPerPixel);
  const std::size_t step = std::size_t(samplesPerPixel);
  // The running sums of RGB and grey rows are kept in registers: reading each sum back from
  // the byte just written would wait on that store for every byte of the row.
  if (step == 3) {
    std::uint8_t r = 0, g = 0, b = 0;
    for (std::size_t i = 0; i + 3 <= n; i += 3) {
      outRow[i] = r = static_cast<std::uint8_t>(r + source[i]);
      outRow[i + 1] = g = static_cast<std::uint8_t>(g + source[i + 1]);
      outRow[i + 2] = b = static_cast<std::uint8_t>(b + source[i + 2]);
    }
    return 0;
  }
  if (step == 1) {
    std::uint8_t v = 0;
    for (std::size_t i = 0; i < n; ++i) outRow[i] = v = static_cast<std::uint8_t>(v + source[i]);
    return 0;
  }
  // With other sample counts, the first pixel is copied as is and each later byte adds the byte
  // one pixel back in the output.
  std::copy(source, source + std::min(step, n), outRow);
  for (std::size_t i = step; i < n; ++i) outRow[i] = static_cast<std::uint8_t>(source[i] + outRow[i - step]);
  return 0;
}

// Swaps nibbles, then bit pairs, then single bits. For example, 0x01 becomes 0x10, then 0x40, then
// 0x80.
void ReverseBitOrder(std::span<std::uint8_t> bytes) {
  for (std::uint8_t& b : bytes) {
    std::uint8_t v = b;
    v = std::uint8_t((v & 0xF0) >> 4 | (v & 0x0F) << 4);
    v = std::uint8_t((v & 0xCC) >> 2 | (v & 0x33) << 2);
    v = std::uint8_t((v & 0xAA) >> 1 | (v & 0x55) << 1);
    b = v;
  }
}

// Copies byteCount bytes starting at firstByte of a decoded row. A range beyond rowBytes returns 1
// before any strip is read.
int RdBcRow(const TiffSource& src, Imag* imag, std::uint32_t row, std::uint32_t firstByte,
            std::uint32_t byteCount, std::uint8_t* dest) {
  if (std::uint64_t(firstByte) + byteCount > imag->rowBytes) {
    TechInfoPrintf("RdBcRow: row %u out of range\r\n", unsigned(row));
    return 1;
  }
  const std::uint8_t* bytes = nullptr;
  const int err = RdBcRowBytes(src, imag, row, &bytes);
  if (err) return err;
  std::memcpy(dest, bytes + firstByte, byteCount);
  return 0;
}

// Points *bytes at a decoded row inside the record's buffers (compressed strip, decompressed strip
// or differencing row). Their contents can be overwritten by a later call. A strip is fetched and
// decoded only when the row lies outside the strip decoded last.
int RdBcRowBytes(const TiffSource& src, Imag* imag, std::uint32_t row, const std::uint8_t** bytes) {
  const std::uint32_t length = FieldFirst(imag->field[kSlotImageLength]);
  const std::uint32_t rps = FieldFirst(imag->field[kSlotRowsPerStrip]);
  const std::uint32_t R = imag->rowBytes;
  if (rps == 0 || row >= length) {
    TechInfoPrintf("RdBcRow: row %u out of range\r\n", unsigned(row));
    return kTiffErrGeneric;
  }
  // For example, with 16 rows per strip, row 40 is in strip 2 and starts 8 rows into it.
  const std::uint32_t strip = row / rps;
  if (std::int64_t(strip) != imag->currentStrip) {
    const TField& offsets = imag->field[kSlotStripOffsets];
    const TField& counts = imag->field[kSlotStripByteCounts];
    if (!offsets.exists) {
      TechInfoPrintf("RdBcRow: no offsets\r\n");
      return kTiffErrGeneric;
    }
    if (!counts.exists) {
      TechInfoPrintf("RdBCRow: no byte counts\r\n");
      return kTiffErrNoStripByteCounts;
    }
    if (strip >= offsets.count || strip >= counts.count) {
      TechInfoPrintf("RdBcRow: can't lock offsets\r\n");
      return kTiffErrLock;
    }
    const std::uint32_t offset = FieldValue(offsets, strip);
    auto cm = MemLock(imag->hCmStrip);
    if (cm.size() < kCompressedSpare) {
      TechInfoPrintf("RdBcRow: lpCmStrip\r\n");
      return kTiffErrLock;
    }
    // The count is capped so that the 128 spare bytes still fit after the strip's data.
    const std::uint32_t count =
        std::min<std::uint32_t>(FieldValue(counts, strip), static_cast<std::uint32_t>(cm.size() - kCompressedSpare));
    // A read cut short by the end of the file leaves zeros, never old data: the buffer is
    // cleared first when the strip runs past the stream's end. The spare bytes after the
    // strip are always zero.
    if (std::uint64_t(offset) + count > StreamLength(imag)) std::memset(cm.data(), 0, count);
    std::memset(cm.data() + count, 0, kCompressedSpare);
    // After a failed read, currentStrip goes back to -1, so the next request reads the strip again
    // instead of using the partly filled buffer.
    int err = GtHugeData(src, imag->byteOrder, offset, count, TIFFBYTE, cm.data());
    if (err) {
      TechInfoPrintf("RdBCRow: GtHugeData\r\n");
      imag->currentStrip = -1;
      return err;
    }
    // Only the strip's own bytes are reversed, so the spare bytes stay zero.
    if (imag->fillOrder == kFillOrderReversed) ReverseBitOrder(cm.subspan(0, count));
    imag->stripInCm = 0;
    // The last strip holds what remains. For example, a length of 100 with 16 rows per strip and 7
    // strips gives 100 - 96 = 4 rows.
    const std::uint32_t rows = strip + 1 == imag->stripCount ? length - rps * (imag->stripCount - 1) : rps;
    const std::uint32_t compression = FieldFirst(imag->field[kSlotCompression]);
    switch (compression) {
      case kCompressionNone:
        // A whole strip's rows are used where they were read; a short one is copied out and
        // completed with zeros.
        if (count >= std::uint64_t(rows) * R) {
          // stripInCm makes the row lookup below read from the compressed buffer, skipping a copy.
          imag->stripInCm = 1;
          break;
        }
        err = UnDeStrip(imag->hCmStrip, count, imag->hUnStrip);
        if (err) TechInfoPrintf("RdBcRow: UnDeStrip. err=%u\r\n", unsigned(err));
        break;
      case kCompressionLzw:
        // LZW is told how many decompressed bytes the strip's rows fill.
        err = ImLzwDeStrip(imag, count, rows * R, imag->hUnStrip);
        if (err) TechInfoPrintf("RdBcRow: ImLzwDeStrip. err=%u\r\n", unsigned(err));
        break;
      case kCompressionCcittMh:
        err = Tiff2DeStrip(imag, count, rows, strip);
        if (err) TechInfoPrintf("RdBcRow: Tiff2DeStrip. err=%u\r\n", unsigned(err));
        break;
      case kCompressionPackBits:
        err = PbDeStrip(imag->hCmStrip, count, imag->hUnStrip, R, rows);
        if (err) TechInfoPrintf("RdBcRow: PbDeStrip. err=%u\r\n", unsigned(err));
        break;
      default:
        TechInfoPrintf("RdBcRow: bad compression\r\n");
        return kTiffErrGeneric;
    }
    // The strip is recorded before the error is returned, so a later row of the same strip uses
    // the buffer without decoding it again.
    imag->currentStrip = static_cast<std::int32_t>(strip);
    if (err) return err;
  }
  auto un = MemLock(imag->stripInCm ? imag->hCmStrip : imag->hUnStrip);
  // The offset of the row within its strip, worked in 64 bits.
  const std::uint64_t start = std::uint64_t(row % rps) * R;
  if (un.size() < start + R) {
    TechInfoPrintf("RdBcRow: lpUnStrip\r\n");
    return kTiffErrLock;
  }
  const std::uint8_t* rowStart = un.data() + start;
  // Differencing is undone into hBuf1, not in place, so the strip buffer keeps the stored
  // differences and a row can be read again.
  if (FieldFirst(imag->field[kSlotPredictor]) == kPredictorHorizontal) {
    auto out = MemLock(imag->hBuf1);
    const std::uint32_t width = FieldFirst(imag->field[kSlotImageWidth]);
    const std::uint32_t spp = FieldFirst(imag->field[kSlotSamplesPerPixel]);
    if (out.size() < std::max<std::uint64_t>(std::uint64_t(width) * spp, R)) {
      TechInfoPrintf(" UnHorDiff\r\n");
      return kTiffErrLock;
    }
    int err = UnHorDiff(int(FieldFirst(imag->field[kSlotBitsPerSample])), int(spp), width, rowStart, out.data());
    if (err) {
      TechInfoPrintf(" UnHorDiff\r\n");
      return err;
    }
    rowStart = out.data();
  }
  *bytes = rowStart;
  return 0;
}
