// GifDecodePixels (strings copied from earlier output) against GifNextString (strings built by
// walking the table's chains), on the same code streams: real LZW streams of repetitive and
// noisy pixels, cut short, and random bytes that break every rule (codes past the table,
// strings the chains cannot make, missing clear codes). The image's pixels are decoded in
// segments as interlace passes are: a segment that breaks off leaves its rest untouched and
// the next one goes on with the data that follows.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "formats/gif/gif_lzw_decode.h"
#include "formats/gif/gif_source.h"

namespace {

// Packs codes least significant bit first into sub-blocks of at most 255 bytes, ended by a
// zero length.
struct BitWriter {
  std::vector<std::uint8_t> bytes;
  std::uint32_t buffer = 0;
  int held = 0;
  void Put(int code, int width) {
    buffer |= std::uint32_t(code) << held;
    held += width;
    while (held >= 8) {
      bytes.push_back(std::uint8_t(buffer));
      buffer >>= 8;
      held -= 8;
    }
  }
  std::vector<std::uint8_t> SubBlocks() {
    if (held > 0) bytes.push_back(std::uint8_t(buffer));
    std::vector<std::uint8_t> out;
    for (std::size_t at = 0; at < bytes.size(); at += 255) {
      const std::size_t n = std::min<std::size_t>(255, bytes.size() - at);
      out.push_back(std::uint8_t(n));
      out.insert(out.end(), bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(at + n));
    }
    out.push_back(0);
    return out;
  }
};

// A real LZW stream: the table grows to 4096 entries (the width with it), then `clearWhenFull`
// chooses between a clear code and going on with the full table.
std::vector<std::uint8_t> Encode(const std::vector<std::uint8_t>& pixels, int minCodeSize, bool clearWhenFull) {
  const int clear = 1 << minCodeSize;
  BitWriter w;
  int width = minCodeSize + 1;
  int next = clear + 2;
  std::map<std::pair<int, int>, int> table;
  w.Put(clear, width);
  int current = -1;
  for (std::uint8_t p : pixels) {
    if (current < 0) {
      current = p;
      continue;
    }
    auto found = table.find({current, p});
    if (found != table.end()) {
      current = found->second;
      continue;
    }
    w.Put(current, width);
    if (next < 4096) {
      table[{current, p}] = next++;
      if (next > (1 << width) && width < 12) ++width;
    } else if (clearWhenFull) {
      w.Put(clear, width);
      table.clear();
      next = clear + 2;
      width = minCodeSize + 1;
    }
    current = p;
  }
  if (current >= 0) w.Put(current, width);
  w.Put(clear + 1, width);
  return w.SubBlocks();
}

// Decodes `total` pixels in segments of the given lengths, either way; pixels not reached stay
// 0xEE. `stops` gets the position each segment reached.
std::vector<std::uint8_t> Decode(const std::vector<std::uint8_t>& data, int minCodeSize,
                                 const std::vector<std::size_t>& segments, bool copying,
                                 std::vector<std::size_t>& stops) {
  std::size_t total = 0;
  for (std::size_t n : segments) total += n;
  std::vector<std::uint8_t> out(total + kGifDecodeSlack, 0xEE);
  GifSource source{data, 0};
  auto d = std::make_unique<GifLzwDecoder>();
  GifLzwStart(*d, &source, minCodeSize);
  std::size_t start = 0;
  stops.clear();
  for (std::size_t n : segments) {
    std::size_t at = start;
    if (copying) {
      at = GifDecodePixels(*d, out.data(), start, start + n);
    } else {
      while (at < start + n) {
        if (GifStringLeft(*d) == 0 && !GifNextString(*d)) break;
        const std::size_t take = std::min<std::size_t>(std::size_t(GifStringLeft(*d)), start + n - at);
        for (std::size_t i = 0; i < take; ++i) out[at + i] = d->stack[d->top + int(i)];
        d->top += int(take);
        at += take;
      }
    }
    stops.push_back(at);
    // What a copying decode wrote past the position it reached is not part of the picture.
    std::fill(out.begin() + std::ptrdiff_t(at), out.begin() + std::ptrdiff_t(start + n), 0xEE);
    start += n;
  }
  out.resize(total);
  return out;
}

void ExpectSameWays(const std::vector<std::uint8_t>& data, int minCodeSize, const std::vector<std::size_t>& segments) {
  std::vector<std::size_t> chainStops, copyStops;
  const auto byChains = Decode(data, minCodeSize, segments, false, chainStops);
  const auto byCopies = Decode(data, minCodeSize, segments, true, copyStops);
  EXPECT_EQ(copyStops, chainStops);
  ASSERT_EQ(byCopies.size(), byChains.size());
  std::size_t firstDiff = 0;
  while (firstDiff < byChains.size() && byChains[firstDiff] == byCopies[firstDiff]) ++firstDiff;
  EXPECT_EQ(firstDiff, byChains.size()) << "pixels differ from " << firstDiff;
}

TEST(GifLzwDecode, RealStreamsGiveTheSamePixelsBothWays) {
  std::mt19937 rng(5);
  struct Case {
    const char* name;
    int minCodeSize;
    int colours;     // pixel values 0 .. colours - 1
    int runLength;   // pixels repeat in runs up to this long (repetitive strings)
    bool clearWhenFull;
  };
  const Case cases[] = {
      {"noisy 8-bit, clear when full", 8, 256, 1, true},
      {"noisy 8-bit, full table kept", 8, 256, 1, false},
      {"runs of 4 colours", 2, 4, 200, true},
      {"two colours, long strings", 2, 2, 5000, false},
      {"16 colours, short runs", 4, 16, 6, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> pixels;
    while (pixels.size() < 60000) {
      const std::uint8_t v = std::uint8_t(rng() % unsigned(c.colours));
      const int n = 1 + int(rng() % unsigned(c.runLength));
      pixels.insert(pixels.end(), std::size_t(n), v);
    }
    pixels.resize(60000);
    const auto data = Encode(pixels, c.minCodeSize, c.clearWhenFull);
    std::vector<std::size_t> stops;
    EXPECT_EQ(Decode(data, c.minCodeSize, {60000}, true, stops), pixels);
    // Whole, in pass-like segments whose ends cut strings, and cut short.
    ExpectSameWays(data, c.minCodeSize, {60000});
    ExpectSameWays(data, c.minCodeSize, {7501, 7499, 15000, 30000});
    ExpectSameWays(std::vector<std::uint8_t>(data.begin(), data.begin() + std::ptrdiff_t(data.size() / 3)),
                   c.minCodeSize, {20000, 20000, 20000});
  }
}

TEST(GifLzwDecode, BrokenStreamsGiveTheSamePixelsBothWays) {
  std::mt19937 rng(9);
  for (int trial = 0; trial < 300; ++trial) {
    SCOPED_TRACE(trial);
    const int minCodeSize = 2 + trial % 7;
    // Random sub-blocks; every other stream starts with a clear code, some have one now
    // and then, so both the table walk and the copies get stretches of work.
    BitWriter w;
    const int clear = 1 << minCodeSize;
    if (trial % 2 == 0) w.Put(clear, minCodeSize + 1);
    for (int i = 0; i < 3000; ++i) {
      if (rng() % 400 == 0) w.Put(clear, 12);
      w.Put(int(rng() & 0xFFF), 12);
    }
    const auto data = w.SubBlocks();
    ExpectSameWays(data, minCodeSize, {1000, 3000, 500, 4000});
  }
}

}  // namespace
