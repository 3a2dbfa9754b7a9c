// The colour sampling of true-colour Targa pictures: a few pixels of every row are counted
// in a table of up to 4096 colours kept roughly in order of decreasing use; its first 256
// entries become the picture's logical palette.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/handles.h"

struct TgaSampleEntry {
  std::uint8_t red = 0, green = 0, blue = 0;
  std::uint32_t count = 0;  // 0: empty
};

struct TgaColourSampler {
  std::vector<TgaSampleEntry> table = std::vector<TgaSampleEntry>(4096);
  std::uint32_t offset = 0;  // where the next row's sampling starts, carried from row to row
};

// Samples one row of a 24-bit DIB (blue, green, red per pixel).
void TgaSampleRow(TgaColourSampler& sampler, const std::uint8_t* row, std::uint32_t width);
// The palette of the sampled colours (up to 256 entries, up to the first empty one); writes
// "Important colors = %d\r\n" when there were fewer than 256. 0 when nothing was sampled.
PaletteHandle TgaSampledPalette(const TgaColourSampler& sampler);
