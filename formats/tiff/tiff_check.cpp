// Checking the image record and deriving its strip layout.
#include <algorithm>

#include "formats/tiff/tiff_internal.h"
#include "platform/core/byte_order.h"
#include "platform/core/memory.h"
#include "shell/messages.h"

namespace {

constexpr std::uint32_t kMaxStrip = 12288;  // uncompressed strips are re-cut to at most this

void SetShort(TField& f, std::uint32_t v) {
  f.exists = 1;
  if (f.type != TIFFSHORT) {
    FreeTField(&f);
    f.exists = 1;
    f.type = TIFFSHORT;
    f.count = 1;
  }
  PutU16LE(f.value, static_cast<std::uint16_t>(v));
  if (f.inBlock) {
    auto block = MemLock(f.Thandle);
    if (block.size() >= 2) PutU16LE(block.data(), static_cast<std::uint16_t>(v));
  }
}

// Replaces a LONG field's values with count values produced by valueOf(i); false when the
// block cannot be made.
template <typename Fn>
bool SetLongs(TField& f, std::uint32_t count, Fn valueOf) {
  MemHandle h = 0;
  std::uint8_t* out = f.value;
  if (count > 1) {
    h = MemAlloc(std::size_t(count) * 4);
    if (!h) return false;
    out = MemLock(h).data();
  }
  for (std::uint32_t i = 0; i < count; ++i) PutU32LE(out + std::size_t(i) * 4, valueOf(i));
  std::uint8_t first[4] = {};
  if (count) PutU32LE(first, valueOf(0));
  FreeTField(&f);
  f.exists = 1;
  f.type = TIFFLONG;
  f.count = count;
  f.Thandle = h;
  f.inBlock = h ? 1 : 0;
  std::copy(first, first + 4, f.value);
  return true;
}

// True when every strip starts where the one before it ends.
bool StripsContiguous(const TField& offsets, const TField& counts) {
  if (offsets.count != counts.count) return false;
  for (std::uint32_t i = 0; i + 1 < offsets.count; ++i) {
    if (std::uint64_t(FieldValue(offsets, i)) + FieldValue(counts, i) != FieldValue(offsets, i + 1))
      return false;
  }
  return true;
}

}  // namespace

// Rebuilds RowsPerStrip, StripOffsets and StripByteCounts; returns the new strip size.
// Uncompressed data is taken as one contiguous run from the first strip offset and re-cut
// into strips of at most 12288 bytes; compressed data becomes one strip running to the end
// of the file.
std::uint32_t TiffRestrip(Imag* imag, std::uint64_t stripSize) {
  (void)stripSize;
  const std::uint32_t length = FieldFirst(imag->field[kSlotImageLength]);
  const std::uint32_t rowBytes = imag->rowBytes;
  const std::uint32_t compression = FieldFirst(imag->field[kSlotCompression]);
  const std::uint32_t firstOffset = FieldFirst(imag->field[kSlotStripOffsets]);
  std::uint32_t rows = 0, strips = 0;
  std::uint64_t newSize = 0;
  std::uint64_t total = 0;  // bytes shared out over the strips
  if (compression == kCompressionNone) {
    const std::uint64_t image = std::uint64_t(length) * rowBytes;
    const std::uint64_t n = (image + kMaxStrip - 1) / kMaxStrip;
    rows = static_cast<std::uint32_t>(length / n);
    if (rows == 0) {
      SetShort(imag->field[kSlotRowsPerStrip], 0);
      return 0;
    }
    strips = (length + rows - 1) / rows;
    newSize = std::uint64_t(rows) * rowBytes;
    total = image;
  } else {
    strips = 1;
    rows = length;
    const std::uint32_t fileLength = FieldFirst(imag->field[kSlotFileLength]);
    newSize = fileLength > firstOffset ? fileLength - firstOffset : 0;
    total = newSize;
  }
  SetShort(imag->field[kSlotRowsPerStrip], rows);
  const bool ok =
      SetLongs(imag->field[kSlotStripByteCounts], strips, [&](std::uint32_t i) {
        std::uint64_t before = newSize * i;
        std::uint64_t left = total > before ? total - before : 0;
        return static_cast<std::uint32_t>(std::min(left, newSize));
      }) &&
      SetLongs(imag->field[kSlotStripOffsets], strips, [&](std::uint32_t i) {
        return static_cast<std::uint32_t>(firstOffset + newSize * i);
      });
  if (!ok) {
    TiffWarning(kTiffErrNoMemory);
    SetShort(imag->field[kSlotRowsPerStrip], 0);
    return 0;
  }
  return static_cast<std::uint32_t>(newSize);
}

int CheckTiff(Imag* imag) {
  TField* f = imag->field;
  if (!f[kSlotNewSubfileType].exists) TiffWarning(kTiffErrNoNewSubfileType);
  if (!f[kSlotImageWidth].exists) {
    TechInfoPrintf("CheckTiff: no width\r\n");
    return kTiffErrNoWidth;
  }
  if (!f[kSlotImageLength].exists) {
    TechInfoPrintf("CheckTiff: no length\r\n");
    return kTiffErrNoLength;
  }
  const std::uint32_t width = FieldFirst(f[kSlotImageWidth]);
  const std::uint32_t length = FieldFirst(f[kSlotImageLength]);
  if (width == 0) {
    TechInfoPrintf("CheckTiff: 0 width\r\n");
    return kTiffErrBadWidth;
  }
  if (length == 0) {
    TechInfoPrintf("CheckTiff: 0 length\r\n");
    return kTiffErrBadLength;
  }
  // Tile offsets stored under the strip tags would be read as strips: scrambled stripes.
  if (imag->tiled) {
    TechInfoPrintf("CheckTiff: tiled image, not a strip layout\r\n");
    return kTiffErrTiled;
  }
  if (!f[kSlotStripOffsets].exists) {
    TechInfoPrintf("CheckTiff: no offsets\r\n");
    return kTiffErrNoStripOffsets;
  }
  const std::uint32_t bps = FieldFirst(f[kSlotBitsPerSample]);
  if (bps != 1 && bps != 4 && bps != 6 && bps != 8) {
    TechInfoPrintf("CheckTiff: bad bitspersample\r\n");
    return kTiffErrBitsPerSample;
  }
  if (bps == 6) TiffWarning(kTiffErrOldDepth);
  const std::uint32_t spp = FieldFirst(f[kSlotSamplesPerPixel]);
  if (spp != 1 && spp != kRgbSamples) {
    TechInfoPrintf("CheckTiff: bad spp\r\n");
    return kTiffErrSamplesPerPixel;
  }
  const std::uint32_t photometric = FieldFirst(f[kSlotPhotometric]);
  if (spp == kRgbSamples) {
    if (f[kSlotBitsPerSample].count != spp) TiffWarning(kTiffErrBitsPerSampleCount);
    if (photometric != kPhotometricRgb) TiffWarning(kTiffErrPhotometricSamples);
  }
  if (f[kSlotPlanarConfiguration].exists && spp > 1 && FieldFirst(f[kSlotPlanarConfiguration]) != kPlanarChunky) {
    TechInfoPrintf("CheckTiff: unsupported PlanarConfiguration\r\n");
    return kTiffErrPlanarConfiguration;
  }
  if (photometric > kPhotometricPalette) {
    TechInfoPrintf("CheckTiff: unsupported photometricinterp = %u\r\n", unsigned(photometric));
    return kTiffErrPhotometric;
  }
  if (photometric == kPhotometricPalette && !f[kSlotColorMap].exists) TiffWarning(kTiffErrNoColorMap);
  if (!f[kSlotPhotometric].exists) TiffWarning(kTiffErrNoPhotometric);
  const std::uint32_t compression = FieldFirst(f[kSlotCompression]);
  if (compression == kCompressionNone) {
    TiffWarning(kTiffErrUncompressed);
  } else if (!CompressionRead(compression)) {
    TiffWarning(kTiffErrCompression);
  }
  if (compression == kCompressionPackBits && bps != 1) TiffWarning(kTiffErrPackBitsDepth);
  const std::uint32_t predictor = FieldFirst(f[kSlotPredictor]);
  if (predictor == kPredictorHorizontal && bps != 8) {
    TechInfoPrintf("CheckTiff: horiz diff but bits=%u\r\n", unsigned(bps));
    return kTiffErrPredictorDepth;
  }
  if (predictor != kPredictorNone && predictor != kPredictorHorizontal) {
    TechInfoPrintf("CheckTiff: unknown predictor\r\n");
    return kTiffErrPredictor;
  }
  std::uint32_t rps = FieldFirst(f[kSlotRowsPerStrip]);
  if (rps > length || rps == 0) {
    rps = length;
    SetShort(f[kSlotRowsPerStrip], rps);
  }
  // Row bytes in 32 bits: a 16-bit product would wrap for wide images.
  imag->rowBytes = static_cast<std::uint32_t>((std::uint64_t(width) * bps * spp + 7) / 8);
  std::uint64_t stripSize = std::uint64_t(rps) * imag->rowBytes;
  // Strips are re-cut when their byte counts are missing. Large uncompressed strips are
  // re-cut too when they lie end to end (so re-cutting cannot change what is read);
  // compressed strips with byte counts are kept as they are, since joining them would lose
  // every strip after the first.
  const bool haveCounts = f[kSlotStripByteCounts].exists != 0;
  const bool recut = !haveCounts ||
                     (stripSize >= 65536 && compression == kCompressionNone &&
                      StripsContiguous(f[kSlotStripOffsets], f[kSlotStripByteCounts]));
  if (recut) stripSize = TiffRestrip(imag, stripSize);
  if (stripSize > kMaxStrip) TiffWarning(kTiffErrLargeStrip);
  rps = FieldFirst(f[kSlotRowsPerStrip]);
  if (rps == 0) {
    TechInfoPrintf("CheckTiff: rps = 0\r\n");
    return kTiffErrRowsPerStrip;
  }
  const std::uint32_t strips = (length + rps - 1) / rps;
  if (f[kSlotStripOffsets].count != strips) {
    TechInfoPrintf("CheckTiff: bad num offsets\r\n");
    return kTiffErrStripOffsetCount;
  }
  if (f[kSlotStripByteCounts].count != strips) {
    TechInfoPrintf("CheckTiff: bad num counts\r\n");
    return kTiffErrStripByteCountCount;
  }
  imag->stripCount = strips;
  return kTiffOk;
}

int GtMaxTLong(Imag* imag, int slot, std::uint32_t* out) {
  const TField& f = imag->field[slot];
  if (!f.exists) {
    TechInfoPrintf(" !exists\r\n");
    return kTiffErrNoStripByteCounts;
  }
  if (f.type != TIFFLONG) {
    TechInfoPrintf("Field %d not TIFFLONG!\r\n", slot);
    return kTiffErrGeneric;
  }
  if (f.inBlock && MemLock(f.Thandle).size() < std::size_t(f.count) * 4) {
    TechInfoPrintf(" can't lock handle for TLongs\r\n");
    return kTiffErrLock;
  }
  std::uint32_t best = 0;
  for (std::uint32_t i = 0; i < f.count; ++i) best = std::max(best, FieldValue(f, i));
  *out = best;
  return kTiffOk;
}
