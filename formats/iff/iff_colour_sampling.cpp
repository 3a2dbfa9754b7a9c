// Colour sampling of 24-plane ILBM pictures.
//
// Each row is sampled every width / 23 pixels (at least every pixel of a narrow row), from
// an offset carried over from row to row. A sampled colour is looked up from the table's
// first entry: an empty entry takes it (count 1, with its grey level); a matching entry counts
// it once more. On the way every entry whose grey level is above that of the entry before it
// changes places with that one, so lighter colours drift to the front. A colour that finds
// the table full is not recorded.
#include "formats/iff/iff_colour_sampling.h"

#include <utility>

#include "platform/core/drawing.h"

void IffSampleRow(IffColourSampler& sampler, const std::uint8_t* row, std::uint32_t width) {
  if (width == 0) return;
  std::uint32_t step = width / 23;
  if (step == 0) step = 1;
  std::vector<IffSampleEntry>& t = sampler.table;
  for (std::uint32_t x = sampler.offset; x < width; x += step) {
    sampler.offset += step;
    if (sampler.offset >= width) sampler.offset -= width;
    std::uint8_t b = row[3 * x], g = row[3 * x + 1], r = row[3 * x + 2];
    for (std::size_t i = 0; i < t.size(); ++i) {
      if (t[i].count == 0) {
        t[i] = IffSampleEntry{r, g, b, std::uint8_t((30 * r + 59 * g + 11 * b) / 100), 1};
        break;
      }
      bool match = t[i].red == r && t[i].green == g && t[i].blue == b;
      if (match) ++t[i].count;
      if (i > 0 && t[i].grey > t[i - 1].grey) std::swap(t[i], t[i - 1]);
      if (match) break;
    }
  }
}

PaletteHandle IffSampledPalette(const IffColourSampler& sampler) {
  std::vector<PaletteEntry> entries;
  for (std::size_t i = 0; i < 256 && i < sampler.table.size() && sampler.table[i].count; ++i) {
    const IffSampleEntry& e = sampler.table[i];
    entries.push_back(PaletteEntry{e.red, e.green, e.blue, 0});
  }
  if (entries.empty()) return 0;
  return CreatePaletteFromEntries(entries);
}
