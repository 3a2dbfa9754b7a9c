// Colour sampling of true-colour Targa pictures.
//
// Each row is sampled every width / 23 pixels (at least every pixel of a narrow row), from
// an offset carried over from row to row so that successive rows look at different columns.
// A sampled colour is looked up in the table from its first entry: an empty entry takes it
// with a count of 1; a matching entry counts it once more. On the way every entry that has
// been counted more often than the one before it changes places with that one, so the most
// used colours drift to the front. A colour that finds the table full is not recorded.
#include "formats/targa/tga_colour_sampling.h"

#include <utility>

#include "platform/core/drawing.h"
#include "shell/messages.h"

void TgaSampleRow(TgaColourSampler& sampler, const std::uint8_t* row, std::uint32_t width) {
  if (width == 0) return;
  std::uint32_t step = width / 23;
  if (step == 0) step = 1;
  std::vector<TgaSampleEntry>& t = sampler.table;
  for (std::uint32_t x = sampler.offset; x < width; x += step) {
    sampler.offset += step;
    if (sampler.offset >= width) sampler.offset -= width;
    std::uint8_t b = row[3 * x], g = row[3 * x + 1], r = row[3 * x + 2];
    for (std::size_t i = 0; i < t.size(); ++i) {
      if (t[i].count == 0) {
        t[i] = TgaSampleEntry{r, g, b, 1};
        break;
      }
      bool match = t[i].red == r && t[i].green == g && t[i].blue == b;
      if (match) ++t[i].count;
      if (i > 0 && t[i].count > t[i - 1].count) std::swap(t[i], t[i - 1]);
      if (match) break;
    }
  }
}

PaletteHandle TgaSampledPalette(const TgaColourSampler& sampler) {
  std::vector<PaletteEntry> entries;
  for (std::size_t i = 0; i < 256 && i < sampler.table.size(); ++i) {
    const TgaSampleEntry& e = sampler.table[i];
    if (e.count == 0) {
      TechInfoPrintf("Important colors = %d\r\n", int(i));
      break;
    }
    entries.push_back(PaletteEntry{e.red, e.green, e.blue, 0});
  }
  if (entries.empty()) return 0;
  return CreatePaletteFromEntries(entries);
}
