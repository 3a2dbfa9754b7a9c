// The TIFF pixel pass: every row through RdBcRow into a bottom-up PackedDib, and for RGB
// images a 256-colour display palette from a sample of the image's colours.
#include <bit>
#include <cstring>
#include <vector>

#include "formats/partial_picture.h"
#include "formats/tiff/tiff_internal.h"
#include "formats/tiff/tiff_reader.h"
#include "imaging/packed_dib.h"
#include "platform/core/byte_order.h"
#include "platform/core/drawing.h"
#include "platform/core/memory.h"
#include "shell/image_state.h"
#include "shell/messages.h"

// Sample entry: blue, green, red, spare, u32 count (0 = empty). A colour moves one place
// towards the front each time it is passed by while counting more than the entry before
// it, so frequent colours gather at the front; after 1024 entries a colour is dropped.
void TiffSampleColor(std::uint8_t* sample, const std::uint8_t* bgr) {
  for (std::size_t i = 0; i < kColorSampleEntries; ++i) {
    std::uint8_t* e = sample + i * 8;
    const std::uint32_t count = GetU32LE(e + 4);
    if (count == 0) {
      e[0] = bgr[0];
      e[1] = bgr[1];
      e[2] = bgr[2];
      PutU32LE(e + 4, 1);
      return;
    }
    if (e[0] == bgr[0] && e[1] == bgr[1] && e[2] == bgr[2]) {
      PutU32LE(e + 4, count + 1);
      return;
    }
    if (i > 0 && count > GetU32LE(e - 8 + 4)) {
      std::uint8_t tmp[8];
      std::memcpy(tmp, e, 8);
      std::memcpy(e, e - 8, 8);
      std::memcpy(e - 8, tmp, 8);
    }
  }
}

void TiffSamplePalette(const std::uint8_t* sample, std::uint8_t* rgb256) {
  for (int i = 0; i < 256; ++i) {
    const std::uint8_t* e = sample + std::size_t(i) * 8;
    rgb256[i * 3 + 0] = e[2];
    rgb256[i * 3 + 1] = e[1];
    rgb256[i * 3 + 2] = e[0];
  }
}

namespace {

// Red, green, blue to the DIB's blue, green, red, in place.
void SwapRedBlue(std::uint8_t* row, std::uint32_t width) {
  for (std::uint32_t x = 0; x < width; ++x, row += 3) std::swap(row[0], row[2]);
}

// The same, copying `width` pixels from `from` to `to`. On a little-endian processor each
// pixel but the last is moved as one 4-byte word: loaded (red in the low byte), its bytes
// reversed and shifted down by one, it stores as blue, green, red and one byte that the next
// pixel overwrites.
void CopySwappingRedBlue(const std::uint8_t* from, std::uint8_t* to, std::uint32_t width) {
  if (width == 0) return;
  std::uint32_t x = 1;
  if constexpr (std::endian::native == std::endian::little) {
    for (; x < width; ++x, from += 3, to += 3) {
      std::uint32_t v;
      std::memcpy(&v, from, 4);
      v = __builtin_bswap32(v) >> 8;
      std::memcpy(to, &v, 4);
    }
  }
  for (; x <= width; ++x, from += 3, to += 3) {
    to[0] = from[2];
    to[1] = from[1];
    to[2] = from[0];
  }
}
// Makes the sampled palette the current palette.
int InstallSampledPalette(const std::uint8_t* sample) {
  std::vector<PaletteEntry> entries(256);
  std::vector<std::uint8_t> rgb(256 * 3);
  TiffSamplePalette(sample, rgb.data());
  for (int i = 0; i < 256; ++i) {
    entries[i].red = rgb[i * 3];
    entries[i].green = rgb[i * 3 + 1];
    entries[i].blue = rgb[i * 3 + 2];
    entries[i].flags = 0;
  }
  PaletteHandle palette = CreatePaletteFromEntries(entries);
  if (!palette) {
    ReportError("CreateBIPalette: LocalAlloc 256 error!");
    return 0;
  }
  if (CurrentPalette) DeleteLogPalette(CurrentPalette);
  CurrentPalette = palette;
  return 1;
}

}  // namespace

MemHandle TiffReadDib(const std::string& fileName) {
  if (!CurrentImag) return 0;
  Imag* imag = LockImag(CurrentImag);
  if (!imag) return 0;
  ScopedFile file(FileOpenRead(fileName));
  if (!file.ok()) {
    TechInfoPrintf("can't open %s\r\n", fileName.c_str());
    return 0;
  }
  TiffSource src;
  src.file = file.get();
  TiffHeader header{};
  if (!FindTiffHeader(src, &header, false)) return 0;

  ScopedMem dib(CopyDibHeader(CurrentHeader));
  if (!dib.get()) return 0;
  StatusShowFormat(dib.get());
  BitmapInfoHeader bi;
  DibInfo(dib.get(), &bi);
  const std::uint32_t colourBytes = PaletteSize(bi);
  const std::uint64_t stride = DibRowStride(bi.biWidth, bi.biBitCount);
  const std::uint32_t width = FieldFirst(imag->field[kSlotImageWidth]);
  const std::uint32_t height = FieldFirst(imag->field[kSlotImageLength]);
  const std::uint32_t spp = FieldFirst(imag->field[kSlotSamplesPerPixel]);
  const std::uint32_t R = imag->rowBytes;
  // The header must be the one the header pass made for this record.
  if (bi.biWidth != std::int32_t(width) || bi.biHeight != std::int32_t(height) || R > stride ||
      stride * height > 0xFFFFFFFFull) {
    TechInfoPrintf("TiffReadDib: header does not match the image\r\n");
    return 0;
  }
  const std::uint64_t pixelBytes = stride * height;
  const std::uint64_t total = std::uint64_t(bi.biSize) + colourBytes + pixelBytes;
  if (!MemReAlloc(dib.get(), total)) return 0;
  auto block = MemLock(dib.get());
  if (block.size() < total) return 0;
  std::uint8_t* bits = block.data() + bi.biSize + colourBytes;

  const bool rgb = spp == kRgbSamples;
  const bool sampled = rgb && SampleTrueColours;
  std::vector<std::uint8_t> sample;
  if (sampled) {
    try {
      sample.assign(kColorSampleEntries * 8, 0);
    } catch (const std::bad_alloc&) {
      ReportError("LocalAlloc err");
      return 0;
    }
  }
  // Rows of whole 3-byte pixels are copied and swapped in one go.
  const bool copySwapping = rgb && !sampled && std::uint64_t(R) == std::uint64_t(width) * 3;
  std::uint32_t pixelCounter = 0;
  for (std::uint32_t n = 0; n < height; ++n) {
    std::uint8_t* row = bits + std::size_t(height - 1 - n) * stride;
    int err;
    if (copySwapping) {
      // Copied once, turned to blue, green, red on the way.
      const std::uint8_t* rgbRow = nullptr;
      err = RdBcRowBytes(src, imag, n, &rgbRow);
      if (!err) CopySwappingRedBlue(rgbRow, row, width);
    } else {
      err = RdBcRow(src, imag, n, 0, R, row);
    }
    if (err) {
      TechInfoPrintf(" RdBcRow err=%d\r\n", err);
      NotePartialPicture("TiffReadDib", n, height, "a strip could not be decoded");
      break;
    }
    if (rgb && !sampled && !copySwapping) {
      SwapRedBlue(row, width);
    } else if (sampled) {
      for (std::uint32_t x = 0; x < width; ++x) {
        std::uint8_t* p = row + std::size_t(x) * 3;
        std::swap(p[0], p[2]);
        if (pixelCounter == 0) TiffSampleColor(sample.data(), p);
        if (++pixelCounter >= height) pixelCounter = 0;
      }
    }
    if (!StatusProgress(n, height)) return 0;
  }
  if (sampled && !InstallSampledPalette(sample.data())) return 0;
  return dib.release();
}
