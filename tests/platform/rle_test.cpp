#include "platform/core/rle.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>

#include "imaging/packed_dib.h"
#include "platform/core/byte_order.h"
#include "tests/support/reference_tools.h"
#include "tests/support/temp_dir.h"

namespace {

// Bottom-up pixel rows with their padding, read and written a pixel at a time.
struct Pixels {
  int width, height, bits;
  std::size_t stride;
  std::vector<std::uint8_t> data;
  Pixels(int w, int h, int b)
      : width(w), height(h), bits(b), stride(std::size_t(DibRowStride(w, b))),
        data(stride * std::size_t(h), 0) {}
  std::uint8_t get(int x, int y) const {
    const std::uint8_t* row = data.data() + std::size_t(y) * stride;
    if (bits == 8) return row[x];
    return (x & 1) ? (row[x / 2] & 0x0F) : (row[x / 2] >> 4);
  }
  void set(int x, int y, std::uint8_t v) {
    std::uint8_t* row = data.data() + std::size_t(y) * stride;
    if (bits == 8) {
      row[x] = v;
    } else if (x & 1) {
      row[x / 2] = std::uint8_t((row[x / 2] & 0xF0) | (v & 0x0F));
    } else {
      row[x / 2] = std::uint8_t((row[x / 2] & 0x0F) | (v << 4));
    }
  }
  // Pixels only: the padding is not part of the picture.
  bool samePixels(const Pixels& o) const {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (get(x, y) != o.get(x, y)) return false;
    return true;
  }
};

bool Encode(const Pixels& p, std::vector<std::uint8_t>& out) {
  return p.bits == 8 ? EncodeRle8(p.data, p.width, p.height, out)
                     : EncodeRle4(p.data, p.width, p.height, out);
}
RleDecodeResult Decode(std::span<const std::uint8_t> s, Pixels& p) {
  return p.bits == 8 ? DecodeRle8(s, p.width, p.height, p.data)
                     : DecodeRle4(s, p.width, p.height, p.data);
}

enum class Content { Random, Constant, Ramp, Mixed, Alternating };

Pixels MakePicture(int w, int h, int bits, Content c, std::uint32_t seed) {
  Pixels p(w, h, bits);
  std::mt19937 rng(seed);
  const int maxValue = bits == 8 ? 255 : 15;
  for (int y = 0; y < h; ++y) {
    int x = 0;
    while (x < w) {
      std::uint8_t v = std::uint8_t(rng() % (maxValue + 1));
      switch (c) {
        case Content::Random: p.set(x++, y, v); break;
        case Content::Constant: p.set(x++, y, std::uint8_t(y % (maxValue + 1))); break;
        case Content::Ramp: p.set(x, y, std::uint8_t((x / 3) % (maxValue + 1))); ++x; break;
        case Content::Alternating: p.set(x, y, std::uint8_t((x & 1) ? 3 : 9)); ++x; break;
        case Content::Mixed: {
          // Runs of random length (1 to 300) alternating with literal stretches.
          int len = int(rng() % 300) + 1;
          bool run = rng() & 1;
          for (int i = 0; i < len && x < w; ++i, ++x)
            p.set(x, y, run ? v : std::uint8_t(rng() % (maxValue + 1)));
          break;
        }
      }
    }
  }
  return p;
}

// Walks a stream's codes and checks the structure every decoder relies on: absolute runs of
// at least 3 pixels, codes at even offsets, one end-of-line between rows, end-of-bitmap last.
void CheckStreamShape(const std::vector<std::uint8_t>& s, int height, int bits) {
  std::size_t pos = 0;
  int eol = 0;
  bool eob = false;
  while (pos + 2 <= s.size()) {
    ASSERT_EQ(pos % 2, 0u);
    std::uint8_t a = s[pos], b = s[pos + 1];
    pos += 2;
    if (a) continue;
    if (b == 0) { ++eol; continue; }
    if (b == 1) { eob = true; break; }
    ASSERT_NE(b, 2) << "the encoder writes no deltas";
    std::size_t bytes = bits == 8 ? b : (b + 1u) / 2;
    pos += (bytes + 1) & ~std::size_t(1);
  }
  EXPECT_TRUE(eob);
  EXPECT_EQ(pos, s.size()) << "end-of-bitmap is the last code";
  EXPECT_EQ(eol, height - 1);
}

TEST(Rle, RoundTripsEveryWidthAndContent) {
  for (int bits : {8, 4})
    for (int w : {1, 2, 3, 4, 5, 7, 17, 31, 33, 254, 255, 256, 257, 511, 600})
      for (Content c : {Content::Random, Content::Constant, Content::Ramp, Content::Mixed,
                        Content::Alternating}) {
        SCOPED_TRACE(::testing::Message() << bits << " bits, width " << w << ", content " << int(c));
        Pixels src = MakePicture(w, 5, bits, c, std::uint32_t(w * 31 + int(c)));
        std::vector<std::uint8_t> stream;
        ASSERT_TRUE(Encode(src, stream));
        CheckStreamShape(stream, 5, bits);
        Pixels out(w, 5, bits);
        RleDecodeResult r = Decode(stream, out);
        EXPECT_TRUE(r.complete);
        EXPECT_EQ(r.consumed, stream.size());
        EXPECT_TRUE(out.samePixels(src));
      }
}

TEST(Rle, EncodesRepeatsCompactly) {
  // A 640-pixel constant row: three runs of at most 255 pixels plus the line code.
  Pixels flat8 = MakePicture(640, 10, 8, Content::Constant, 1);
  std::vector<std::uint8_t> s8;
  ASSERT_TRUE(EncodeRle8(flat8.data, 640, 10, s8));
  EXPECT_EQ(s8.size(), 10u * (3 * 2 + 2));
  // Two-colour dithering packs into RLE4 runs of alternating nibbles.
  Pixels dither = MakePicture(500, 4, 4, Content::Alternating, 1);
  std::vector<std::uint8_t> s4;
  ASSERT_TRUE(EncodeRle4(dither.data, 500, 4, s4));
  EXPECT_EQ(s4.size(), 4u * (2 * 2 + 2));
  // Random data costs little more than the raw pixels (absolute runs, not pairs).
  Pixels noise = MakePicture(1000, 4, 8, Content::Random, 7);
  std::vector<std::uint8_t> sn;
  ASSERT_TRUE(EncodeRle8(noise.data, 1000, 4, sn));
  EXPECT_LT(sn.size(), 4u * 1000u * 105u / 100u);
}

TEST(Rle, DecodesEveryCodeOfAHandWrittenStream) {
  // 6 x 3, 8 bits, read bottom row first.
  const std::vector<std::uint8_t> rle8 = {
      3, 7,                 // row 0: 7 7 7
      0, 3, 1, 2, 4, 0,     //        then absolute 1 2 4 (odd: one pad byte)
      0, 0,                 // end of line
      0, 2, 2, 1,           // delta: right 2, up 1 -> row 2, x 2
      2, 9,                 // row 2: x 2..3 = 9
      9, 5,                 // run past the row's end: x 4..5 = 5, rest dropped
      0, 1};                // end of bitmap; row 1 untouched
  Pixels p(6, 3, 8);
  RleDecodeResult r = DecodeRle8(rle8, 6, 3, p.data);
  EXPECT_TRUE(r.complete);
  EXPECT_EQ(r.consumed, rle8.size());
  const int want8[3][6] = {{7, 7, 7, 1, 2, 4}, {0, 0, 0, 0, 0, 0}, {0, 0, 9, 9, 5, 5}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(p.get(x, y), want8[y][x]) << x << "," << y;

  // 7 x 2, 4 bits.
  const std::vector<std::uint8_t> rle4 = {
      5, 0x12,              // row 0: 1 2 1 2 1
      0, 0,                 // end of line
      0, 5, 0x34, 0x56, 0x70, 0,  // row 1: absolute 3 4 5 6 7 (3 bytes + pad)
      2, 0xAB,              // 10 11
      0, 1};
  Pixels q(7, 2, 4);
  r = DecodeRle4(rle4, 7, 2, q.data);
  EXPECT_TRUE(r.complete);
  const int want4[2][7] = {{1, 2, 1, 2, 1, 0, 0}, {3, 4, 5, 6, 7, 10, 11}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 7; ++x) EXPECT_EQ(q.get(x, y), want4[y][x]) << x << "," << y;
}

TEST(Rle, DamagedStreamsKeepWhatWasDecoded) {
  for (int bits : {8, 4}) {
    SCOPED_TRACE(bits);
    Pixels src = MakePicture(37, 6, bits, Content::Mixed, 3);
    std::vector<std::uint8_t> stream;
    ASSERT_TRUE(Encode(src, stream));
    // Every truncation: incomplete, nothing outside the picture touched (the sanitizers
    // watch the buffer), and each pixel is either the original or untouched.
    for (std::size_t n = 0; n < stream.size(); ++n) {
      Pixels out(37, 6, bits);
      std::fill(out.data.begin(), out.data.end(), 0xEE);
      RleDecodeResult r = Decode(std::span(stream).first(n), out);
      ASSERT_FALSE(r.complete) << n;
      ASSERT_LE(r.consumed, n);
      std::uint8_t untouched = bits == 8 ? 0xEE : 0x0E;
      for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 37; ++x) {
          std::uint8_t v = out.get(x, y);
          ASSERT_TRUE(v == src.get(x, y) || v == untouched) << n << " at " << x << "," << y;
        }
    }
  }
}

TEST(Rle, HostileCodesStayInsideThePicture) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> stream;
    bool complete;
  };
  const std::vector<Case> cases = {
      {"absolute run longer than the stream", {0, 200, 1, 2, 3}, false},
      {"delta far beyond the picture then pixels", {0, 2, 255, 255, 5, 1, 0, 1}, false},
      {"delta beyond the picture then the end", {0, 2, 0, 10, 0, 1}, true},
      {"pixels above the last row", {0, 0, 0, 0, 0, 0, 0, 0, 4, 1, 0, 1}, false},
      {"delta cut short", {0, 2, 1}, false},
      {"odd trailing byte", {2, 1, 0}, false},
      {"absolute run wider than the row", {0, 255, 0}, false},
  };
  for (int bits : {8, 4})
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      Pixels p(3, 4, bits);
      // Guard bytes after the buffer must survive.
      std::vector<std::uint8_t> buf(p.data.size() + 16, 0xA5);
      RleDecodeResult r = bits == 8 ? DecodeRle8(c.stream, 3, 4, std::span(buf).first(p.data.size()))
                                    : DecodeRle4(c.stream, 3, 4, std::span(buf).first(p.data.size()));
      EXPECT_EQ(r.complete, c.complete);
      EXPECT_LE(r.consumed, c.stream.size());
      for (std::size_t i = p.data.size(); i < buf.size(); ++i) ASSERT_EQ(buf[i], 0xA5);
    }
  // A buffer too small for the picture decodes nothing.
  std::vector<std::uint8_t> small(3);
  const std::vector<std::uint8_t> one = {1, 1, 0, 1};
  EXPECT_EQ(DecodeRle8(one, 8, 8, small).consumed, 0u);
  std::vector<std::uint8_t> out;
  EXPECT_FALSE(EncodeRle8(small, 8, 8, out));
  EXPECT_TRUE(out.empty());
}

// A BMP file around an RLE stream: 14-byte file header, 40-byte header, colour table.
std::vector<std::uint8_t> BmpWithStream(const Pixels& p, const std::vector<std::uint8_t>& stream,
                                        const std::vector<std::uint8_t>& table) {
  ByteWriter w;
  const std::uint32_t offBits = 14 + 40 + std::uint32_t(table.size());
  w.u8('B');
  w.u8('M');
  w.u32le(offBits + std::uint32_t(stream.size()));
  w.u32le(0);
  w.u32le(offBits);
  w.u32le(40);
  w.u32le(std::uint32_t(p.width));
  w.u32le(std::uint32_t(p.height));
  w.u16le(1);
  w.u16le(std::uint16_t(p.bits));
  w.u32le(p.bits == 8 ? BI_RLE8 : BI_RLE4);
  w.u32le(std::uint32_t(stream.size()));
  w.u32le(2835);
  w.u32le(2835);
  w.u32le(std::uint32_t(table.size() / 4));
  w.u32le(0);
  w.bytes(table);
  w.bytes(stream);
  return w.data();
}

TEST(Rle, ImageMagickDecodesOurStreams) {
  if (!ToolAvailable(ImageMagickConvert())) GTEST_SKIP() << "ImageMagick missing";
  const TempDir dir("rle_im");
  for (int bits : {8, 4})
    for (int w : {1, 3, 13, 64, 301}) {
      SCOPED_TRACE(::testing::Message() << bits << " bits, width " << w);
      Pixels p = MakePicture(w, 7, bits, w % 2 ? Content::Mixed : Content::Random, std::uint32_t(w));
      std::vector<std::uint8_t> stream;
      ASSERT_TRUE(Encode(p, stream));
      const int colors = bits == 8 ? 256 : 16;
      std::vector<std::uint8_t> table;
      for (int i = 0; i < colors; ++i) {  // distinct colours: blue, green, red, 0
        table.push_back(std::uint8_t(i * 7));
        table.push_back(std::uint8_t(255 - i));
        table.push_back(std::uint8_t(i * 13));
        table.push_back(0);
      }
      std::string path = dir.path() + "/rle" + std::to_string(bits) + "_" + std::to_string(w) + ".bmp";
      std::vector<std::uint8_t> file = BmpWithStream(p, stream, table);
      std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                   std::streamsize(file.size()));
      RgbImage got;
      ASSERT_TRUE(DecodeWithImageMagick(path, got));
      RgbImage want{w, 7, {}};
      for (int y = 6; y >= 0; --y)  // top-down
        for (int x = 0; x < w; ++x) {
          const std::uint8_t* e = &table[4 * std::size_t(p.get(x, y))];
          want.rgb.insert(want.rgb.end(), {e[2], e[1], e[0]});
        }
      EXPECT_EQ(FirstDifference(want, got), "");
    }
}

}  // namespace

// Row by row decoding hands out exactly the rows the whole-buffer decoding makes, deltas,
// skipped rows and a stream cut short included; row by row encoding makes the same stream.
TEST(Rle, RowByRowDecodingAndEncodingMatchTheWholePicture) {
  const int w = 6, h = 5;
  const std::vector<std::vector<std::uint8_t>> streams = {
      {3, 7, 0, 0, 0, 2, 2, 1, 2, 9, 0, 3, 1, 2, 3, 0, 0, 1},
      {2, 5, 0, 2, 1, 3, 4, 6},  // ends without end-of-bitmap, rows above left unset
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 9},  // codes aimed above the last row
  };
  for (const auto& s : streams) {
    const std::size_t stride = 8;
    std::vector<std::uint8_t> whole(stride * h, 0);
    RleDecodeResult a = DecodeRle8(s, w, h, whole);
    std::vector<std::uint8_t> rows;
    int expectedRow = 0;
    RleDecodeResult b = DecodeRleRows(s, w, h, 8, [&](int r, const std::uint8_t* px) {
      EXPECT_EQ(r, expectedRow++);
      rows.insert(rows.end(), px, px + stride);
    });
    EXPECT_EQ(expectedRow, h);
    EXPECT_EQ(rows, whole);
    EXPECT_EQ(a.complete, b.complete);
    EXPECT_EQ(a.consumed, b.consumed);

    for (int bits : {8, 4}) {
      // The 4-bit rows are 4 bytes: the first half of each 8-bit row as nibble pairs.
      const std::size_t rowBytes = bits == 8 ? stride : 4;
      std::vector<std::uint8_t> pixels;
      for (int r = 0; r < h; ++r)
        for (std::size_t i = 0; i < rowBytes; ++i)
          pixels.push_back(bits == 8 ? whole[std::size_t(r) * stride + i] : std::uint8_t(whole[std::size_t(r) * stride + i] * 0x11));
      std::vector<std::uint8_t> all, byRow;
      ASSERT_TRUE(bits == 8 ? EncodeRle8(pixels, w, h, all) : EncodeRle4(pixels, w, h, all));
      for (int r = 0; r < h; ++r)
        ASSERT_TRUE(EncodeRleRow(std::span(pixels).subspan(std::size_t(r) * rowBytes, rowBytes), w,
                                 bits, r + 1 == h, byRow));
      EXPECT_EQ(byRow, all) << bits;
    }
  }
}
