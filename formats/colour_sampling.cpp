#include "formats/colour_sampling.h"

#include <utility>

#include "platform/core/drawing.h"
#include "shell/image_state.h"

ColourSampler MakeColourSampler(std::size_t entries, bool byGrey) {
  ColourSampler s;
  s.table.resize(entries);
  s.byGrey = byGrey;
  return s;
}

void SampleRow(ColourSampler& sampler, const std::uint8_t* row, std::uint32_t width) {
  if (width == 0 || sampler.table.empty()) return;
  std::uint32_t step = width / 23;
  if (step == 0) step = 1;
  std::vector<SampledColour>& t = sampler.table;
  for (std::uint32_t x = sampler.offset; x < width; x += step) {
    sampler.offset += step;
    if (sampler.offset >= width) sampler.offset -= width;
    std::uint8_t b = row[3 * x], g = row[3 * x + 1], r = row[3 * x + 2];
    for (std::size_t i = 0; i < t.size(); ++i) {
      if (t[i].count == 0) {
        t[i] = SampledColour{r, g, b, std::uint8_t((30 * r + 59 * g + 11 * b) / 100), 1};
        break;
      }
      bool match = t[i].red == r && t[i].green == g && t[i].blue == b;
      if (match) ++t[i].count;
      if (i > 0 && (sampler.byGrey ? t[i].grey > t[i - 1].grey : t[i].count > t[i - 1].count))
        std::swap(t[i], t[i - 1]);
      if (match) break;
    }
  }
}

std::size_t SampledCount(const ColourSampler& sampler) {
  std::size_t n = 0;
  while (n < 256 && n < sampler.table.size() && sampler.table[n].count) ++n;
  return n;
}

PaletteHandle SampledPalette(const ColourSampler& sampler) {
  std::vector<PaletteEntry> entries;
  for (std::size_t i = 0; i < SampledCount(sampler); ++i) {
    const SampledColour& e = sampler.table[i];
    entries.push_back(PaletteEntry{e.red, e.green, e.blue, 0});
  }
  if (entries.empty()) return 0;
  return CreatePaletteFromEntries(entries);
}

void ReplaceCurrentPalette(const ColourSampler& sampler) {
  PaletteHandle palette = SampledPalette(sampler);
  if (!palette) return;
  if (CurrentPalette) DeleteLogPalette(CurrentPalette);
  CurrentPalette = palette;
}
