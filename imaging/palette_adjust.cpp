// Palette and pixel arithmetic of brightness, contrast and grey.
#include "imaging/palette_adjust.h"

#include <algorithm>
#include <vector>

#include "imaging/dib_bitmap.h"
#include "imaging/dib_palette.h"
#include "imaging/packed_dib.h"
#include "platform/core/memory.h"
#include "shell/image_state.h"

// The values that ChangePaletteCommand passes to AdjustCurrentPalette. BrightnessMode selects how
// they are read: nonzero for brightness, 0 for contrast.
ChannelValues PaletteAdjustment;
int BrightnessMode = 1;

void ResetPaletteAdjustmentValues() {
  PaletteAdjustment = ChannelValues{};
  BrightnessMode = 1;
}

// Worked numbers: brightness with c = 100, a = 50 and sum = 200 gives 100 + 5000 / 200 = 125.
// Contrast with a = 2 takes c = 100 to (100 - 128) * 2 + 128 = 72, a = -2 takes it to -28 / 2 +
// 128 = 114, and a = 0 makes every channel 128.
int AdjustChannel(int c, int a, int sum, bool brightness) {
  std::int32_t v;
  if (brightness)
    v = c == 0 ? 0 : c + (std::int32_t(c) * a) / sum;
  else if (a >= 0)
    v = (std::int32_t(c) - 128) * a + 128;
  else
    v = (std::int32_t(c) - 128) / -a + 128;
  // Large values leave the byte range quickly (contrast 10 takes 200 to 848), so the clamp keeps
  // every result within 0..255.
  return std::clamp<std::int32_t>(v, 0, 255);
}

void AdjustColor(std::uint8_t* red, std::uint8_t* green, std::uint8_t* blue,
                 const ChannelValues& values, bool brightness) {
  // sum divides every brightness channel, so black returns here before a division by zero can
  // happen.
  const int sum = *red + *green + *blue;
  if (sum == 0) return;
  *red = std::uint8_t(AdjustChannel(*red, values.red, sum, brightness));
  *green = std::uint8_t(AdjustChannel(*green, values.green, sum, brightness));
  *blue = std::uint8_t(AdjustChannel(*blue, values.blue, sum, brightness));
}

std::uint8_t GrayOfEntry(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  // This version truncates: (1, 1, 0) gives 89 / 100 = 0, where GrayOfPixel gives (89 + 22) / 100
  // = 1.
  return std::uint8_t((30u * red + 59u * green + 11u * blue) / 100u);
}

std::uint8_t GrayOfPixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return std::uint8_t(std::min(255u, (30u * red + 59u * green + 11u * blue + 22u) / 100u));
}

namespace {
// Colour-table entries are 4 bytes: blue, green, red, reserved; 24-bit pixels blue, green,
// red.
constexpr std::size_t kTableEntryBytes = 4;
constexpr std::uint8_t kTableEntryReserved = 1;

// A negative count from PaletteEntryCount gives an empty vector.
std::vector<PaletteEntry> PaletteEntries(PaletteHandle palette) {
  std::vector<PaletteEntry> entries(std::size_t(std::max(0, PaletteEntryCount(palette))));
  GetPaletteEntries(palette, 0, entries);
  return entries;
}

// Only the first change after a restore copies the palette, so RestoreCurrentPalette goes back to
// the colours from before the whole run of changes. Returns false when the copy could not be made,
// and the commands then change nothing.
bool EnsureSavedPalette() {
  if (!SavedPalette) SavedPalette = CopyPalette(CurrentPalette);
  return SavedPalette != 0;
}

// Writes the palette's entries into CurrentDib's colour table (as many as both hold).
void CopyEntriesToColorTable(std::span<const PaletteEntry> entries) {
  auto block = MemLock(CurrentDib);
  BitmapInfoHeader h = ReadInfoHeader(block);
  // Only a header of exactly kInfoHeaderSize bytes is handled, because the table is taken to start
  // right after it.
  if (h.biSize != kInfoHeaderSize) return;
  std::size_t n = std::min<std::size_t>(DibNumColors(h), entries.size());
  // Also capped by the bytes the block holds after the header, so a short block is never written
  // past its end.
  n = std::min(n, (block.size() - std::min<std::size_t>(block.size(), kInfoHeaderSize)) /
                      kTableEntryBytes);
  for (std::size_t i = 0; i < n; ++i) {
    std::uint8_t* e = block.data() + kInfoHeaderSize + i * kTableEntryBytes;
    e[0] = entries[i].blue;
    e[1] = entries[i].green;
    e[2] = entries[i].red;
    e[3] = kTableEntryReserved;
  }
}

// Calls fn(red, green, blue) for every pixel of an uncompressed 24-bit CurrentDib.
template <typename Fn>
void ForEachPixel24(Fn fn) {
  auto block = MemLock(CurrentDib);
  BitmapInfoHeader h = ReadInfoHeader(block);
  if (h.biBitCount != 24 || h.biCompression != BI_RGB || h.biWidth <= 0 || h.biHeight <= 0) return;
  const std::uint32_t start = DibBitsOffset(block);
  const std::uint64_t stride = DibRowStride(h.biWidth, 24);
  if (!start || start + stride * std::uint64_t(h.biHeight) > block.size()) return;
  for (std::int32_t y = 0; y < h.biHeight; ++y) {
    std::uint8_t* p = block.data() + start + stride * std::uint64_t(y);
    // Pixels are stored blue, green, red, so red is at p[2]. Restarting p at each row's stride
    // skips the row padding.
    for (std::int32_t x = 0; x < h.biWidth; ++x, p += 3) fn(&p[2], &p[1], &p[0]);
  }
}

bool DibHasColorTable() {
  BitmapInfoHeader h;
  return DibInfo(CurrentDib, &h) && h.biSize == kInfoHeaderSize && DibNumColors(h) > 0;
}

void RebuildDeviceBitmap() {
  // Only an existing device bitmap is rebuilt, from the new palette, so the display shows the
  // change.
  if (!DeviceBitmap) return;
  DeleteDeviceBitmap(DeviceBitmap);
  DeviceBitmap = BitmapFromDib(CurrentDib, CurrentPalette);
}

// Writes the entries to CurrentPalette and into the image; `pixel` changes a 24-bit image.
template <typename Fn>
void ApplyToImage(std::span<const PaletteEntry> entries, Fn pixel) {
  // The palette is set first because RebuildDeviceBitmap builds from CurrentPalette. An image with
  // a colour table receives the entries; a 24-bit image has its pixels changed instead.
  SetPaletteEntries(CurrentPalette, 0, entries);
  if (CurrentDib) {
    if (DibHasColorTable()) CopyEntriesToColorTable(entries);
    else ForEachPixel24(pixel);
  }
  RebuildDeviceBitmap();
  // The colours are part of the picture that Save writes: closing must ask before they go.
  ImageModified = 1;
}
}  // namespace

int AdjustCurrentPalette(const ChannelValues& values, bool brightness) {
  if (!CurrentPalette || !EnsureSavedPalette()) return 0;
  std::vector<PaletteEntry> entries = PaletteEntries(CurrentPalette);
  for (PaletteEntry& e : entries) AdjustColor(&e.red, &e.green, &e.blue, values, brightness);
  ApplyToImage(entries, [&](std::uint8_t* r, std::uint8_t* g, std::uint8_t* b) {
    AdjustColor(r, g, b, values, brightness);
  });
  return 1;
}

int GrayCurrentPalette() {
  if (!CurrentPalette || !EnsureSavedPalette()) return 0;
  std::vector<PaletteEntry> entries = PaletteEntries(CurrentPalette);
  for (PaletteEntry& e : entries) e.red = e.green = e.blue = GrayOfEntry(e.red, e.green, e.blue);
  ApplyToImage(entries, [](std::uint8_t* r, std::uint8_t* g, std::uint8_t* b) {
    *r = *g = *b = GrayOfPixel(*r, *g, *b);
  });
  return 1;
}

int RestoreCurrentPalette() {
  if (!SavedPalette) return 0;
  // The adjusted palette is freed and the saved one becomes current. Zeroing SavedPalette lets the
  // next change take a fresh copy.
  DeleteLogPalette(CurrentPalette);
  CurrentPalette = SavedPalette;
  SavedPalette = 0;
  if (CurrentDib && DibHasColorTable()) CopyEntriesToColorTable(PaletteEntries(CurrentPalette));
  RebuildDeviceBitmap();
  ImageModified = 1;
  return 1;
}
