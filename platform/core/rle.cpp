// BI_RLE8 and BI_RLE4 streams: decoding into bottom-up pixel rows and encoding them.
#include "platform/core/rle.h"

#include <algorithm>
#include <functional>

namespace {

std::uint64_t Stride(int width, int bits) {
  return ((std::uint64_t(width) * std::uint64_t(bits) + 31) / 32) * 4;
}

// Writes pixel value v at (x, row) of a bottom-up buffer of `bits` (8 or 4) per pixel.
inline void PutPixel(std::uint8_t* row, int x, int bits, std::uint8_t v) {
  if (bits == 8) {
    row[x] = v;
  } else {
    std::uint8_t& b = row[x >> 1];
    b = (x & 1) ? std::uint8_t((b & 0xF0) | (v & 0x0F)) : std::uint8_t((b & 0x0F) | (v << 4));
  }
}

inline std::uint8_t GetPixel(const std::uint8_t* row, int x, int bits) {
  if (bits == 8) return row[x];
  return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
}

// Decodes a stream; rowAt(y) gives the row buffer of row y (from the bottom, y < height).
// Rows are asked for in rising order: end-of-line and delta codes only move up.
template <typename RowAt>
RleDecodeResult Decode(std::span<const std::uint8_t> s, int width, int height, int bits,
                       RowAt rowAt) {
  RleDecodeResult r;
  std::size_t pos = 0;
  std::int64_t x = 0, y = 0;  // y counts rows from the bottom
  auto row = [&]() { return rowAt(y); };

  while (pos + 2 <= s.size()) {
    std::uint8_t a = s[pos], b = s[pos + 1];
    pos += 2;
    if (a > 0) {  // encoded run
      if (y >= height) break;
      std::uint8_t* p = row();
      for (int i = 0; i < a && x < width; ++i, ++x) {  // pixels past the row end are dropped
        std::uint8_t v = bits == 8 ? b : ((i & 1) ? (b & 0x0F) : (b >> 4));
        PutPixel(p, int(x), bits, v);
      }
      continue;
    }
    if (b == 0) {  // end of line
      x = 0;
      ++y;
      continue;
    }
    if (b == 1) {  // end of bitmap
      r.complete = true;
      break;
    }
    if (b == 2) {  // delta
      if (pos + 2 > s.size()) {
        pos = s.size();
        break;
      }
      x += s[pos];
      y += s[pos + 1];
      pos += 2;
      continue;
    }
    // Absolute run of b pixels, its bytes padded to an even count.
    std::size_t n = b;
    std::size_t bytes = bits == 8 ? n : (n + 1) / 2;
    std::size_t padded = (bytes + 1) & ~std::size_t(1);
    std::size_t avail = std::min(bytes, s.size() - pos);
    if (y < height) {
      std::uint8_t* p = row();
      std::size_t pixelsAvail = bits == 8 ? avail : std::min(n, avail * 2);
      for (std::size_t i = 0; i < pixelsAvail && x < width; ++i, ++x) {
        std::uint8_t v = bits == 8 ? s[pos + i] : GetPixel(s.data() + pos, int(i), 4);
        PutPixel(p, int(x), bits, v);
      }
    } else {
      break;
    }
    if (s.size() - pos < padded) {
      pos = s.size();
      break;
    }
    pos += padded;
  }
  r.consumed = std::min(pos, s.size());
  return r;
}

// Length of the run starting at i: pixels equal to the pixel two places back (RLE4 codes
// repeat a pair of nibbles) or to the previous one (RLE8), at most 255.
int RunLength(const std::uint8_t* row, int i, int width, int bits) {
  int n = 1;
  if (bits == 8) {
    std::uint8_t v = row[i];
    while (i + n < width && n < 255 && row[i + n] == v) ++n;
  } else {
    std::uint8_t v0 = GetPixel(row, i, 4);
    std::uint8_t v1 = i + 1 < width ? GetPixel(row, i + 1, 4) : v0;
    if (i + 1 < width) n = 2;
    while (i + n < width && n < 255 && GetPixel(row, i + n, 4) == ((n & 1) ? v1 : v0)) ++n;
  }
  return n;
}

void EncodeRow(const std::uint8_t* row, int width, int bits, std::vector<std::uint8_t>& out) {
  // A run must cover at least this many pixels to be worth an encoded code inside a
  // literal stretch; for RLE4 any two pixels form a run, so only longer ones count.
  const int minRun = 3;
  int i = 0;
  while (i < width) {
    int run = RunLength(row, i, width, bits);
    if (run >= minRun || width - i < 3) {
      int n = run;
      std::uint8_t v = bits == 8 ? row[i]
                                 : std::uint8_t((GetPixel(row, i, 4) << 4) |
                                                (n > 1 ? GetPixel(row, i + 1, 4) : 0));
      out.push_back(std::uint8_t(n));
      out.push_back(v);
      i += n;
      continue;
    }
    // Literal stretch: extend until a worthwhile run starts or 255 pixels are gathered.
    int j = i;
    while (j < width && j - i < 255) {
      if (RunLength(row, j, width, bits) >= minRun + (bits == 4 ? 1 : 0) && j > i) break;
      ++j;
    }
    int n = j - i;
    if (n < 3) {  // too short for an absolute run: plain runs of one or two pixels
      for (int k = 0; k < n;) {
        int m = bits == 4 ? std::min(2, n - k) : 1;
        std::uint8_t v = bits == 8 ? row[i + k]
                                   : std::uint8_t((GetPixel(row, i + k, 4) << 4) |
                                                  (m > 1 ? GetPixel(row, i + k + 1, 4) : 0));
        out.push_back(std::uint8_t(m));
        out.push_back(v);
        k += m;
      }
      i = j;
      continue;
    }
    out.push_back(0);
    out.push_back(std::uint8_t(n));
    std::size_t bytes = 0;
    if (bits == 8) {
      out.insert(out.end(), row + i, row + i + n);
      bytes = std::size_t(n);
    } else {
      for (int k = 0; k < n; k += 2) {
        std::uint8_t hi = GetPixel(row, i + k, 4);
        std::uint8_t lo = k + 1 < n ? GetPixel(row, i + k + 1, 4) : 0;
        out.push_back(std::uint8_t((hi << 4) | lo));
        ++bytes;
      }
    }
    if (bytes & 1) out.push_back(0);
    i = j;
  }
}

bool Encode(std::span<const std::uint8_t> pixels, int width, int height, int bits,
            std::vector<std::uint8_t>& out) {
  if (width < 1 || height < 1) return false;
  const std::uint64_t stride = Stride(width, bits);
  if (pixels.size() < stride * std::uint64_t(height)) return false;
  for (int y = 0; y < height; ++y) {
    EncodeRow(pixels.data() + std::size_t(y) * stride, width, bits, out);
    out.push_back(0);
    out.push_back(y + 1 < height ? 0 : 1);
  }
  return true;
}

// Decoding into a whole buffer of rows.
RleDecodeResult DecodeInto(std::span<const std::uint8_t> s, int width, int height,
                           std::span<std::uint8_t> pixels, int bits) {
  if (width < 1 || height < 1) return RleDecodeResult{};
  const std::uint64_t stride = Stride(width, bits);
  if (pixels.size() < stride * std::uint64_t(height)) return RleDecodeResult{};
  return Decode(s, width, height, bits,
                [&](std::int64_t y) { return pixels.data() + std::size_t(y) * stride; });
}
}  // namespace

RleDecodeResult DecodeRle8(std::span<const std::uint8_t> stream, int width, int height,
                           std::span<std::uint8_t> pixels) {
  return DecodeInto(stream, width, height, pixels, 8);
}

RleDecodeResult DecodeRle4(std::span<const std::uint8_t> stream, int width, int height,
                           std::span<std::uint8_t> pixels) {
  return DecodeInto(stream, width, height, pixels, 4);
}

RleDecodeResult DecodeRleRows(std::span<const std::uint8_t> stream, int width, int height,
                              int bits, const std::function<void(int, const std::uint8_t*)>& onRow) {
  if (width < 1 || height < 1 || (bits != 8 && bits != 4)) return RleDecodeResult{};
  std::vector<std::uint8_t> buffer(std::size_t(Stride(width, bits)), 0);
  std::int64_t current = 0;  // the row in the buffer; rows below it are handed out
  auto handOutUpTo = [&](std::int64_t y) {
    while (current < y) {
      onRow(int(current), buffer.data());
      std::fill(buffer.begin(), buffer.end(), 0);
      ++current;
    }
  };
  RleDecodeResult r = Decode(stream, width, height, bits, [&](std::int64_t y) {
    handOutUpTo(y);
    return buffer.data();
  });
  handOutUpTo(height);
  return r;
}

bool EncodeRleRow(std::span<const std::uint8_t> row, int width, int bits, bool last,
                  std::vector<std::uint8_t>& out) {
  if (width < 1 || (bits != 8 && bits != 4) || row.size() < Stride(width, bits)) return false;
  EncodeRow(row.data(), width, bits, out);
  out.push_back(0);
  out.push_back(last ? 1 : 0);
  return true;
}


bool EncodeRle8(std::span<const std::uint8_t> pixels, int width, int height,
                std::vector<std::uint8_t>& out) {
  return Encode(pixels, width, height, 8, out);
}

bool EncodeRle4(std::span<const std::uint8_t> pixels, int width, int height,
                std::vector<std::uint8_t>& out) {
  return Encode(pixels, width, height, 4, out);
}
