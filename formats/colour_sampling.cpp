// Colour sampling, done without walking the whole table for every sample.
//
// Walking the table entry by entry for each sampled colour costs up to 4096 steps per sample
// once the table is full, which would dominate the reading of a large photograph. The walk
// only does two things: it finds the colour, and on its way it swaps each entry that ranks
// above the entry before it. So the sampler keeps
//   - an index from colour to table position (entries never leave the table), and
//   - one bit per position i that is set exactly when entry i ranks above entry i - 1,
// and visits only the set bits up to where the walk would stop. Each position also knows its
// colour's slot in the index, so a swap updates the index without hashing. A swap at i changes the
// pairs (i - 2, i - 1), (i - 1, i) and (i, i + 1), whose bits are then recomputed; the walk
// goes on from i + 1 as the entry-by-entry walk does. The result is the same table, in the
// same order, as the plain walk described in colour_sampling.h.
#include "formats/colour_sampling.h"

#include <bit>
#include <utility>

#include "platform/core/drawing.h"
#include "shell/image_state.h"

namespace {

constexpr std::uint32_t kNoSlot = 0xFFFFFFFFu;

std::uint32_t Key(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | b;
}

template <bool ByGrey>
inline std::uint32_t Rank(const ColourSampler& s, std::size_t i) {
  return ByGrey ? s.table[i].grey : s.table[i].count;
}

// The slot of the colour in the index (its own, or the empty one where it would go).
std::size_t Slot(const ColourSampler& s, std::uint32_t key) {
  std::size_t mask = s.indexKeys.size() - 1;
  std::size_t slot = (key * 2654435761u) & mask;
  while (s.indexKeys[slot] != kNoSlot && s.indexKeys[slot] != key) slot = (slot + 1) & mask;
  return slot;
}


// Recomputes the bit of position i (entry i ranks above entry i - 1).
template <bool ByGrey>
inline void UpdateBit(ColourSampler& s, std::size_t i) {
  if (i == 0 || i >= s.filled) return;
  std::uint64_t bit = std::uint64_t(1) << (i % 64);
  if (Rank<ByGrey>(s, i) > Rank<ByGrey>(s, i - 1)) s.above[i / 64] |= bit;
  else s.above[i / 64] &= ~bit;
}

// The first set bit at or after `from`, or `end` when none is before it.
std::size_t NextAbove(const ColourSampler& s, std::size_t from, std::size_t end) {
  while (from < end) {
    std::uint64_t word = s.above[from / 64] >> (from % 64);
    if (word) {
      std::size_t at = from + std::size_t(std::countr_zero(word));
      return at < end ? at : end;
    }
    from = (from / 64 + 1) * 64;
  }
  return end;
}

// The swap check of the walk at position i.
template <bool ByGrey>
inline void CheckAt(ColourSampler& s, std::size_t i) {
  if (i == 0 || Rank<ByGrey>(s, i) <= Rank<ByGrey>(s, i - 1)) return;
  std::swap(s.table[i], s.table[i - 1]);
  std::swap(s.slotOf[i], s.slotOf[i - 1]);
  s.indexPositions[s.slotOf[i]] = std::uint16_t(i);
  s.indexPositions[s.slotOf[i - 1]] = std::uint16_t(i - 1);
  UpdateBit<ByGrey>(s, i - 1);
  UpdateBit<ByGrey>(s, i);
  UpdateBit<ByGrey>(s, i + 1);
}

// The walk's swap checks at every position from 1 up to (not including) end.
template <bool ByGrey>
void WalkTo(ColourSampler& s, std::size_t end) {
  for (std::size_t i = NextAbove(s, 1, end); i < end; i = NextAbove(s, i + 1, end)) CheckAt<ByGrey>(s, i);
}

template <bool ByGrey>
void Sample(ColourSampler& s, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  std::uint32_t key = Key(r, g, b);
  std::size_t slot = Slot(s, key);
  if (s.indexKeys[slot] == key) {
    std::size_t at = s.indexPositions[slot];
    WalkTo<ByGrey>(s, at);
    ++s.table[at].count;
    UpdateBit<ByGrey>(s, at);
    UpdateBit<ByGrey>(s, at + 1);
    CheckAt<ByGrey>(s, at);
    return;
  }
  WalkTo<ByGrey>(s, s.filled);
  if (s.filled == s.table.size()) return;  // full: the colour is not recorded
  std::size_t at = s.filled++;
  s.table[at] = SampledColour{r, g, b, std::uint8_t((30 * r + 59 * g + 11 * b) / 100), 1};
  s.indexKeys[slot] = key;
  s.indexPositions[slot] = std::uint16_t(at);
  s.slotOf[at] = std::uint32_t(slot);
  UpdateBit<ByGrey>(s, at);
}

}  // namespace

ColourSampler MakeColourSampler(std::size_t entries, bool byGrey) {
  ColourSampler s;
  if (!SampleTrueColours) entries = 0;  // a sampler without a table samples nothing
  s.table.resize(entries);
  s.byGrey = byGrey;
  std::size_t slots = 1;
  while (slots < 2 * entries) slots <<= 1;
  s.indexKeys.assign(entries ? slots : 0, kNoSlot);
  s.indexPositions.assign(entries ? slots : 0, 0);
  s.slotOf.assign(entries, 0);
  s.above.assign((entries + 63) / 64 + 1, 0);
  return s;
}

void SampleRow(ColourSampler& sampler, const std::uint8_t* row, std::uint32_t width) {
  if (width == 0 || sampler.table.empty()) return;
  std::uint32_t step = width / 23;
  if (step == 0) step = 1;
  for (std::uint32_t x = sampler.offset; x < width; x += step) {
    sampler.offset += step;
    if (sampler.offset >= width) sampler.offset -= width;
    if (sampler.byGrey) Sample<true>(sampler, row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    else Sample<false>(sampler, row[3 * x + 2], row[3 * x + 1], row[3 * x]);
  }
}

std::size_t SampledCount(const ColourSampler& sampler) {
  return sampler.filled < 256 ? sampler.filled : 256;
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
