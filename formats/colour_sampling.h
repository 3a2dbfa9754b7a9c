// Colour sampling of true-colour pictures: a few pixels of every row are collected in a table
// of colours; the table's first 256 entries become the picture's logical palette. Targa
// pictures keep the table ordered by use (4096 entries), 24-plane ILBM pictures by grey level
// (1024 entries).
//
// Each row is sampled every width / 23 pixels (every pixel of a row narrower than 46), from
// an offset carried over from row to row so that successive rows look at different columns.
// A sampled colour is looked up from the table's first entry: an empty entry takes it (count
// 1, with its grey level (30 red + 59 green + 11 blue) / 100); a matching entry counts it once
// more. On the way every entry that ranks above the entry before it (by count or by grey
// level) changes places with that one, so the table drifts towards its order. A colour that
// finds the table full is not recorded.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/handles.h"

struct SampledColour {
  std::uint8_t red = 0, green = 0, blue = 0;
  std::uint8_t grey = 0;
  std::uint32_t count = 0;  // 0: empty
};

struct ColourSampler {
  std::vector<SampledColour> table;
  bool byGrey = false;       // order by grey level instead of by count
  std::uint32_t offset = 0;  // where the next row's sampling starts
  std::size_t filled = 0;    // entries in use (always the first ones)
  // Lookup aids kept in step with the table (see colour_sampling.cpp): colour -> position,
  // and one bit per position that ranks above the position before it.
  std::vector<std::uint32_t> indexKeys;
  std::vector<std::uint16_t> indexPositions;
  std::vector<std::uint32_t> slotOf;  // index slot of the colour at each position
  std::vector<std::uint64_t> above;
};

// A sampler of `entries` entries; of none (SampleRow does nothing, ReplaceCurrentPalette
// keeps the palette) while SampleTrueColours is 0.
ColourSampler MakeColourSampler(std::size_t entries, bool byGrey);
// Samples one row of a 24-bit DIB (blue, green, red per pixel).
void SampleRow(ColourSampler& sampler, const std::uint8_t* row, std::uint32_t width);
// Entries before the first empty one, at most 256.
std::size_t SampledCount(const ColourSampler& sampler);
// A palette of the first SampledCount entries; 0 when nothing was sampled.
PaletteHandle SampledPalette(const ColourSampler& sampler);
// Makes the sampled palette the CurrentPalette (deleting the old one) when there is one.
void ReplaceCurrentPalette(const ColourSampler& sampler);
