// The colour sampler of true-colour Targa and 24-plane ILBM pictures, checked against the
// plain entry-by-entry walk it must reproduce exactly (same entries, same order, same counts).
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "formats/colour_sampling.h"

namespace {

// The plain walk: look the colour up from the first entry, swapping on the way every entry
// that ranks above the one before it; store it in the first empty entry; drop it when full.
struct PlainSampler {
  std::vector<SampledColour> table;
  bool byGrey;
  std::uint32_t offset = 0;

  void Row(const std::vector<std::uint8_t>& row, std::uint32_t width) {
    std::uint32_t step = width / 23 ? width / 23 : 1;
    for (std::uint32_t x = offset; x < width; x += step) {
      offset += step;
      if (offset >= width) offset -= width;
      std::uint8_t b = row[3 * x], g = row[3 * x + 1], r = row[3 * x + 2];
      for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].count == 0) {
          table[i] = SampledColour{r, g, b, std::uint8_t((30 * r + 59 * g + 11 * b) / 100), 1};
          break;
        }
        bool match = table[i].red == r && table[i].green == g && table[i].blue == b;
        if (match) ++table[i].count;
        auto rank = [&](std::size_t k) { return byGrey ? std::uint32_t(table[k].grey) : table[k].count; };
        if (i > 0 && rank(i) > rank(i - 1)) std::swap(table[i], table[i - 1]);
        if (match) break;
      }
    }
  }
};

TEST(ColourSampling, SameTableAsThePlainWalk) {
  struct Case {
    const char* what;
    std::size_t entries;
    bool byGrey;
    int distinct;  // colours drawn from; 0: any colour
    std::uint32_t width;
  };
  const Case cases[] = {
      {"count order, few colours", 4096, false, 12, 200},
      {"count order, table overflows", 64, false, 300, 517},
      {"count order, any colour", 4096, false, 0, 1000},
      {"grey order, few colours", 1024, true, 40, 90},
      {"grey order, table overflows", 50, true, 500, 300},
      {"narrow rows", 16, false, 30, 7},
  };
  for (const Case& c : cases) {
    std::mt19937 rng(7);
    ColourSampler fast = MakeColourSampler(c.entries, c.byGrey);
    PlainSampler plain{std::vector<SampledColour>(c.entries), c.byGrey};
    std::vector<std::uint8_t> row(3 * c.width);
    for (int r = 0; r < 400; ++r) {
      for (std::uint32_t x = 0; x < c.width; ++x) {
        // Skewed choice so that some colours are much more frequent than others.
        std::uint32_t v = c.distinct ? std::uint32_t(rng() % c.distinct) : rng();
        if (c.distinct && rng() % 3) v = v % (1 + c.distinct / 5);
        row[3 * x] = std::uint8_t(v * 37);
        row[3 * x + 1] = std::uint8_t(v >> 8 ? v >> 8 : v * 11);
        row[3 * x + 2] = std::uint8_t(v >> 16 ? v >> 16 : v * 3);
      }
      SampleRow(fast, row.data(), c.width);
      plain.Row(row, c.width);
    }
    std::size_t used = 0;
    for (std::size_t i = 0; i < c.entries; ++i) {
      const SampledColour &a = fast.table[i], &b = plain.table[i];
      ASSERT_EQ(a.count, b.count) << c.what << " entry " << i;
      ASSERT_TRUE(a.red == b.red && a.green == b.green && a.blue == b.blue && a.grey == b.grey)
          << c.what << " entry " << i;
      used += b.count != 0;
    }
    EXPECT_EQ(SampledCount(fast), used < 256 ? used : 256) << c.what;
  }
}

}  // namespace
