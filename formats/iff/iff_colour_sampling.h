// The colour sampling of 24-plane ILBM pictures: a few pixels of every row are collected in
// a table of up to 1024 colours kept roughly in order of decreasing grey level; its first
// 256 entries become the picture's logical palette.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/handles.h"

struct IffSampleEntry {
  std::uint8_t red = 0, green = 0, blue = 0;
  std::uint8_t grey = 0;    // (30 red + 59 green + 11 blue) / 100
  std::uint32_t count = 0;  // 0: empty
};

struct IffColourSampler {
  std::vector<IffSampleEntry> table = std::vector<IffSampleEntry>(1024);
  std::uint32_t offset = 0;  // where the next row's sampling starts, carried from row to row
};

// Samples one row of a 24-bit DIB (blue, green, red per pixel).
void IffSampleRow(IffColourSampler& sampler, const std::uint8_t* row, std::uint32_t width);
// The palette of the sampled colours (up to 256, up to the first empty entry); 0 when
// nothing was sampled.
PaletteHandle IffSampledPalette(const IffColourSampler& sampler);
