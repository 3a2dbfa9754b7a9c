// TIFF strip decoders: LZW, modified Huffman, PackBits, horizontal differencing, and the
// colour sample behind the RGB display palette.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>

#include "imaging/packed_dib.h"
#include "platform/core/drawing.h"
#include "platform/core/memory.h"
#include "tests/formats/tiff/tiff_test_util.h"
#include "tests/support/reference_tools.h"

namespace {

// ---- LZW -----------------------------------------------------------------------------

class TiffLzw : public ::testing::Test {
 protected:
  // LzwDeOpen builds the string table, and its private block begins with that table's handle. The
  // handle is copied into table_ so that Decode can pass it to LzwDeChunk on its own.
  void SetUp() override {
    // The string table, made by the reader itself.
    Imag imag{};
    ASSERT_EQ(LzwDeOpen(&imag), 0);
    priv_ = imag.hDePrivate;
    std::memcpy(&table_, MemLock(priv_).data(), sizeof table_);
  }
  void TearDown() override {
    // Both handles came from LzwDeOpen, so each test frees them here, along with the log lines it
    // left behind.
    MemFree(table_);
    MemFree(priv_);
    TechInfoClear();
  }
  // The result is LzwDeChunk's code: 0, or an error such as kTiffErrLzwData. out is filled in
  // place, and its size is the number of bytes the decoder must produce.
  int Decode(const std::vector<std::uint8_t>& in, std::vector<std::uint8_t>& out) {
    std::vector<std::uint8_t> padded = in;
    // The span handed over still covers only the real input, so any read ahead by the decoder
    // lands on these zeros and stays inside the vector.
    padded.resize(in.size() + 128, 0);  // the reader keeps spare bytes after every strip
    return LzwDeChunk(std::span<const std::uint8_t>(padded.data(), in.size()), out, table_);
  }
  MemHandle table_ = 0, priv_ = 0;
};

// The stream is packed as 9-bit codes and must begin with a Clear; the size of out is the expected
// byte count, and an exact match returns 0.
TEST_F(TiffLzw, SmallStreamsAndExpectedCounts) {
  const std::vector<std::uint8_t> aaaa = {0x80, 0x10, 0x48, 0x30, 0x28, 0x08};
  std::vector<std::uint8_t> out(4);
  EXPECT_EQ(Decode(aaaa, out), 0);
  EXPECT_EQ(out, std::vector<std::uint8_t>(4, 0x41));

  // Asking for one byte more than the stream holds gives the data error, and the log states both
  // counts.
  out.assign(5, 0);
  EXPECT_EQ(Decode(aaaa, out), kTiffErrLzwData);
  EXPECT_TRUE(LogHasLine("***Decode: expected 5, got 4 output bytes"));

  // More output than expected: the expected bytes are kept, the excess dropped and noted.
  out.assign(3, 0);
  // An overflow is not an error: the call returns 0 and the first three bytes are kept.
  EXPECT_EQ(Decode(aaaa, out), 0);
  EXPECT_EQ(out, std::vector<std::uint8_t>(3, 0x41));
  EXPECT_TRUE(LogHasLine("***Decode: overflow"));
  EXPECT_TRUE(LogHasLine(" expected 3, got 4 output bytes"));

  // Codes 65, 256...: no leading Clear.
  out.assign(4, 0);
  EXPECT_EQ(Decode({0x20, 0x80, 0x00}, out), kTiffErrLzwNoClear);
  EXPECT_TRUE(LogHasLine("***1st code not clear code"));

  // KwKwK: Clear, 'A', 258 (the entry about to be made), EOI -> "AAA".
  BitPacker k;
  // 256 is Clear and 257 is EOI, so 258 is the first free entry. It is used before it exists, and
  // the decoder must build it as the previous string plus that string's first byte, giving "AA".
  for (std::uint32_t c : {256u, 65u, 258u, 257u}) k.Put(c, 9);
  out.assign(3, 0);
  EXPECT_EQ(Decode(k.bytes, out), 0);
  EXPECT_EQ(out, std::vector<std::uint8_t>(3, 0x41));

  // A code beyond the next entry is refused.
  BitPacker bad;
  // Any code above the next free entry (258 here) is rejected, and the log names both values.
  for (std::uint32_t c : {256u, 65u, 300u, 257u}) bad.Put(c, 9);
  out.assign(3, 0);
  EXPECT_EQ(Decode(bad.bytes, out), kTiffErrLzwData);
  EXPECT_TRUE(LogHasLine("***LzwDecodeChunk: Code=300 Empty=258"));
}

TEST_F(TiffLzw, RoundTripsIncludingLongStringsAndTableResets) {
  // The fixed seeds make every run decode the same bytes, so a failure can be repeated.
  std::mt19937 rng(7);
  std::vector<std::vector<std::uint8_t>> inputs;
  std::vector<std::uint8_t> text(60000);
  for (auto& b : text) b = std::uint8_t('a' + rng() % 5);  // many codes, several Clears
  inputs.push_back(text);
  inputs.push_back(std::vector<std::uint8_t>(200000, 0));  // strings far longer than 255
  std::vector<std::uint8_t> noise(5000);
  for (auto& b : noise) b = std::uint8_t(rng());
  inputs.push_back(noise);
  for (const auto& in : inputs) {
    std::vector<std::uint8_t> out(in.size());
    ASSERT_EQ(Decode(LzwEncode(in), out), 0) << TechInfoText();
    EXPECT_EQ(out, in);
  }
}

// A stream in TIFF style switches to a wider code one entry early. A stream written with the late
// switch must not decode to the same bytes, so either an error or a mismatch passes.
TEST_F(TiffLzw, WidthGrowsAfterString510) {
  std::vector<std::uint8_t> in(3000);
  std::mt19937 rng(3);
  for (auto& b : in) b = std::uint8_t(rng() % 7);
  std::vector<std::uint8_t> out(in.size());
  ASSERT_EQ(Decode(LzwEncode(in, LzwStyle::kTiff), out), 0);
  EXPECT_EQ(out, in);
  std::vector<std::uint8_t> late(in.size());
  const int err = Decode(LzwEncode(in, LzwStyle::kLateSwitch), late);
  EXPECT_TRUE(err != 0 || late != in);
}

TEST_F(TiffLzw, DamagedStreamsStopCleanly) {
  std::vector<std::uint8_t> in(20000);
  std::mt19937 rng(11);
  for (auto& b : in) b = std::uint8_t('0' + rng() % 10);
  const std::vector<std::uint8_t> good = LzwEncode(in);
  std::vector<std::uint8_t> out(in.size());
  // Cut short: no EOI, too few bytes.
  std::vector<std::uint8_t> cut(good.begin(), good.begin() + good.size() / 2);
  EXPECT_EQ(Decode(cut, out), kTiffErrLzwData);
  EXPECT_TRUE(LogHasLine("***LzwDeChunk: Decode"));
  // Damaged bytes: success or the data error, never a write past the strip's bytes (guard
  // bytes after the output stay as they were).
  constexpr std::size_t kGuard = 256;
  int noticed = 0;
  for (int trial = 0; trial < 200; ++trial) {
    SCOPED_TRACE(trial);
    std::vector<std::uint8_t> bad = good;
    // Three random bytes are overwritten in each trial, still from the seeded generator.
    for (int k = 0; k < 3; ++k) bad[rng() % bad.size()] = std::uint8_t(rng());
    // The output span covers in.size() bytes only. The kGuard bytes after it are set to 0xA5 and
    // must be unchanged after the call.
    std::vector<std::uint8_t> guarded(in.size() + kGuard, 0xA5);
    bad.resize(bad.size() + 128, 0);  // the reader keeps spare bytes after every strip
    const int err = LzwDeChunk(std::span<const std::uint8_t>(bad.data(), bad.size() - 128),
                               std::span<std::uint8_t>(guarded.data(), in.size()), table_);
    // Damage may go unseen or be reported, but only with one of the two LZW error codes.
    EXPECT_TRUE(err == 0 || err == kTiffErrLzwData || err == kTiffErrLzwNoClear) << err;
    EXPECT_TRUE(std::all_of(guarded.begin() + std::ptrdiff_t(in.size()), guarded.end(),
                            [](std::uint8_t v) { return v == 0xA5; }));
    // A trial counts when the damage shows up as an error or as output that differs from the
    // input.
    noticed += err != 0 || !std::equal(in.begin(), in.end(), guarded.begin());
  }
  EXPECT_GT(noticed, 0) << "the damage never showed";
}

// A stream that fills all 4096 entries without a Clear goes on with 12-bit codes, making no
// new strings: it decodes whole, as written by encoders that never clear.
TEST_F(TiffLzw, FullTableWithoutClearGoesOnWithTwelveBitCodes) {
  BitPacker full;
  full.Put(256, 9);
  int width = 9;
  // next tracks the encoder's side of the table. After k codes it is 258 + k, while the decoder
  // has made k - 1 entries, so the width rises when the decoder's next free entry is one below the
  // power of two. Width stops at 12 bits.
  for (int next = 258, i = 0; i < 4000; ++i) {
    full.Put(65, width);
    if (++next == (1 << width) && width < 12) ++width;
  }
  // 4000 codes of 'A' use up the 3838 entries above 258 long before EOI. The remaining codes go
  // out at 12 bits, and each still decodes to one 'A'.
  full.Put(257, width);
  std::vector<std::uint8_t> out(4000, 0);
  EXPECT_EQ(Decode(full.bytes, out), 0) << TechInfoText();
  EXPECT_EQ(out, std::vector<std::uint8_t>(4000, 0x41));
  EXPECT_FALSE(LogHasLine("***LzwExpandCodes: ComprSize overflow"));

  // Varied data, so that strings made before the table filled are used after it.
  std::vector<std::uint8_t> in(60000);
  std::mt19937 rng(5);
  for (auto& v : in) v = std::uint8_t('a' + rng() % 6);
  out.assign(in.size(), 0);
  ASSERT_EQ(Decode(LzwEncode(in, LzwStyle::kNoClear), out), 0) << TechInfoText();
  EXPECT_EQ(out, in);
}

// ---- Modified Huffman ----------------------------------------------------------------

std::vector<std::uint8_t> Bits(const std::string& pattern) {
  BitPacker p;
  for (char c : pattern) if (c == '0' || c == '1') p.Put(c == '1', 1);
  return p.bytes;
}

// Builds a one-strip TIFF with ImageWidth, ImageLength, Compression, PhotometricInterpretation 0,
// StripOffsets and StripByteCounts. It loads the file and returns the rows top-down. The result is
// empty if loading fails.
std::vector<std::uint8_t> LoadBilevel(std::uint32_t width, std::uint32_t rows, std::uint16_t compression,
                                      std::vector<std::uint8_t> strip) {
  TiffBuilder b;
  b.strips.push_back(std::move(strip));
  b.Add(256, 3, {width});
  b.Add(257, 3, {rows});
  b.Add(259, 3, {compression});
  b.Add(262, 3, {0});
  b.Add(273, 4, {TiffBuilder::kAuto});
  b.Add(279, 4, {TiffBuilder::kAuto});
  if (!LoadTiffBytes(b.Build())) return {};
  auto dib = MemLock(CurrentDib);
  const std::uint32_t stride = std::uint32_t(DibRowStride(width, 1));
  std::vector<std::uint8_t> bytes;  // rows top-down, R bytes each
  for (std::uint32_t y = 0; y < rows; ++y) {
    // The DIB keeps its rows bottom-up, so image row y is read from stored row rows - 1 - y. Only
    // (width + 7) / 8 bytes are copied, which leaves out the row padding: 1 byte at width 8 and
    // 216 at width 1728.
    const std::uint8_t* row = dib.data() + 48 + std::size_t(rows - 1 - y) * stride;
    bytes.insert(bytes.end(), row, row + (width + 7) / 8);
  }
  return bytes;
}

class TiffMh : public ::testing::Test {
 protected:
  void TearDown() override { ClearImage(); }
};

TEST_F(TiffMh, RowsStartAtByteBoundaries) {
  // Row 1: white 2 (0111), black 3 (10), white 3 (1000): ten bits in two bytes.
  // Row 2 starts at the third byte: white 0 (00110101), black 8 (000101).
  std::vector<std::uint8_t> strip = Bits("0111 10 1000");
  std::vector<std::uint8_t> row2 = Bits("00110101 000101");
  strip.insert(strip.end(), row2.begin(), row2.end());
  // Compression 2 with PhotometricInterpretation 0 makes white pixels 0 bits. Row 1 is 00111000 =
  // 0x38, and row 2 is eight black bits, 0xFF.
  EXPECT_EQ(LoadBilevel(8, 2, 2, strip), (std::vector<std::uint8_t>{0x38, 0xFF})) << TechInfoText();

  // 1728 white pixels: make-up 1728 and terminating 0, twice; then a black row that
  // needs a long make-up code (black 1664 + 64).
  std::vector<std::uint8_t> white = Bits("010011011 00110101");
  std::vector<std::uint8_t> fax = white;
  fax.insert(fax.end(), white.begin(), white.end());
  std::vector<std::uint8_t> black = Bits("00110101 0000001100100 0000001111 0000110111");
  fax.insert(fax.end(), black.begin(), black.end());
  // The first two rows give 432 zero bytes, and the black row 216 bytes of 0xFF.
  std::vector<std::uint8_t> rows = LoadBilevel(1728, 3, 2, fax);
  ASSERT_EQ(rows.size(), 3u * 216) << TechInfoText();
  EXPECT_EQ(std::vector<std::uint8_t>(rows.begin(), rows.begin() + 432), std::vector<std::uint8_t>(432, 0));
  EXPECT_EQ(std::vector<std::uint8_t>(rows.begin() + 432, rows.end()), std::vector<std::uint8_t>(216, 0xFF));
}

TEST_F(TiffMh, BadRowsFailWithTheirCodes) {
  struct Case { const char* name; std::string bits; const char* line; int code; const char* detail; };
  const Case cases[] = {
      {"runs past the row", "10100", "MhDecomp: bad # of bits", 35, " runcount=9"},
      {"end of line code", "000000000001", "MhDecomp: decoding error", 34, " lutindex=2"},
      {"data ends mid-row", "0111", "MhDecomp: decoding error", 34, " strindex=255"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case fails at strip 0, row 0. The test checks the decoder's own line, the error code
    // passed up through RdBcRow, the position and a detail field.
    std::vector<std::uint8_t> rows = LoadBilevel(8, 2, 2, Bits(c.bits));
    EXPECT_EQ(rows, std::vector<std::uint8_t>(2, 0));  // nothing decoded: rows stay 0
    EXPECT_TRUE(LogHasLine(c.line)) << TechInfoText();
    EXPECT_TRUE(LogHasLine("RdBcRow: Tiff2DeStrip. err=" + std::to_string(c.code)));
    EXPECT_TRUE(LogHasLine(" Strip=0 StripRow=0 RowOffset=0"));
    EXPECT_TRUE(LogHasLine(c.detail)) << TechInfoText();
  }
}

// ---- PackBits ------------------------------------------------------------------------

TEST(TiffPackBits, UnpackBitsRows) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> in;
    std::uint32_t rowBytes;
    int result;
    std::vector<std::uint8_t> out;
  };
  const Case cases[] = {
      {"literal and replicate", {0xFE, 0xAA, 0x02, 0x80, 0x00, 0x2A}, 6, 0, {0xAA, 0xAA, 0xAA, 0x80, 0x00, 0x2A}},
      {"replicate past the row", {0x00, 0x01, 0xFB, 0x11}, 4, 33, {0x01}},
      {"literal past the row", {0x05, 1, 2, 3, 4, 5, 6}, 4, 0, {}},
      {"-128", {0x80, 0x00}, 4, 1, {}},
      {"data ends early", {0x02, 0x09}, 4, 0, {0x09}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TechInfoClear();
    std::vector<std::uint8_t> dest(c.rowBytes, 0xEE);
    const std::uint8_t* p = c.in.data();
    std::uint32_t written = 99;
    // p is passed by address so that the caller sees how far the input was consumed. written
    // reports the bytes stored, and the bytes after them must keep their 0xEE fill.
    EXPECT_EQ(UnpackBits(&p, c.in.data() + c.in.size(), dest.data(), c.rowBytes, &written), c.result);
    EXPECT_EQ(written, c.out.size());
    EXPECT_EQ(std::vector<std::uint8_t>(dest.begin(), dest.begin() + written), c.out);
    EXPECT_TRUE(std::all_of(dest.begin() + written, dest.end(), [](std::uint8_t b) { return b == 0xEE; }));
  }
}

TEST(TiffPackBits, StripChecksEveryRow) {
  ScopedMem cm(MemAlloc(64)), un(MemAlloc(16));
  const std::uint8_t data[] = {0x01, 7, 8, 0xFF, 9, 0x05, 1, 2, 3, 4, 5, 6};
  std::memcpy(MemLock(cm.get()).data(), data, sizeof data);
  TechInfoClear();
  // The strip has rows of 2 bytes. 0x01 copies 7 and 8, then 0xFF repeats 9 twice, so the second
  // row starts with 9.
  EXPECT_EQ(PbDeStrip(cm.get(), sizeof data, un.get(), 2, 2), 0);
  EXPECT_EQ(MemLock(un.get())[2], 9);
  // A third row would start at 0x05, a six-byte literal for a two-byte row. The strip fails with
  // 33, and the log shows 2 bytes needed and none written.
  EXPECT_EQ(PbDeStrip(cm.get(), sizeof data, un.get(), 2, 3), 33);
  EXPECT_TRUE(LogHasLine("PbDeStrip: UnpackBits error"));
  EXPECT_TRUE(LogHasLine(" need 2, got 0"));
  const std::uint8_t minus128[] = {0x80};
  std::memcpy(MemLock(cm.get()).data(), minus128, 1);
  // A lone 0x80 is rejected by UnpackBits as a replicate count, and PbDeStrip passes that 1 back
  // to the caller.
  EXPECT_EQ(PbDeStrip(cm.get(), 1, un.get(), 2, 1), 1);
  EXPECT_TRUE(LogHasLine("UnpackBits: bad replicate count"));
  EXPECT_TRUE(LogHasLine(" cc = 80  count=129"));
  EXPECT_TRUE(LogHasLine("PbDeStrip: sUnpackBits"));
  TechInfoClear();
}

// ---- Differencing and the colour sample ---------------------------------------------

TEST(TiffPredictor, UndoesHorizontalDifferences) {
  struct Case { int spp; std::vector<std::uint8_t> in, out; };
  const Case cases[] = {
      {3, {10, 20, 30, 5, 5, 5}, {10, 20, 30, 15, 25, 35}},
      {1, {1, 1, 1, 1}, {1, 2, 3, 4}},
      {1, {250, 10}, {250, 4}},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> out(c.in.size() + 12);
    // Each 8-bit sample adds the sample spp positions earlier, modulo 256, so 250 followed by 10
    // gives 4. The output buffer has 12 spare bytes.
    ASSERT_EQ(UnHorDiff(8, c.spp, std::uint32_t(c.in.size() / c.spp), c.in.data(), out.data()), 0);
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + c.in.size()), c.out);
  }
  std::uint8_t row[4] = {}, o[16];
  // A bit depth of 4 is refused with a nonzero code.
  EXPECT_EQ(UnHorDiff(4, 1, 4, row, o), 18);
}

TEST(TiffColourSample, FrequentColoursMoveForward) {
  // The sample must start zeroed, and it is 8 bytes for each of kColorSampleEntries slots.
  std::vector<std::uint8_t> sample(kColorSampleEntries * 8, 0);
  const std::uint8_t a[3] = {1, 1, 1}, b[3] = {2, 2, 2}, c[3] = {3, 3, 3};
  TiffSampleColor(sample.data(), a);
  TiffSampleColor(sample.data(), b);
  TiffSampleColor(sample.data(), b);
  TiffSampleColor(sample.data(), c);  // passes a, then b (count 2 > 1) moves ahead of a
  std::vector<std::uint8_t> rgb(256 * 3);
  // The palette lists the sampled colours in their current order, three bytes each, and fills the
  // rest of the 256 entries with zeros.
  TiffSamplePalette(sample.data(), rgb.data());
  EXPECT_EQ(std::vector<std::uint8_t>(rgb.begin(), rgb.begin() + 9),
            (std::vector<std::uint8_t>{2, 2, 2, 1, 1, 1, 3, 3, 3}));
  EXPECT_TRUE(std::all_of(rgb.begin() + 9, rgb.end(), [](std::uint8_t v) { return v == 0; }));
}

TEST(TiffColourSample, RgbImageGetsSampledPalette) {
  // 4 x 4 RGB: every 4th pixel (0, 4, 8, 12) is sampled: red three times, blue once; the
  // green pixels between them are never seen.
  TiffBuilder b;
  std::vector<std::uint8_t> px;
  for (int i = 0; i < 16; ++i) {
    if (i == 12) px.insert(px.end(), {0, 0, 150});
    else if (i % 4 == 0) px.insert(px.end(), {200, 0, 0});
    else px.insert(px.end(), {0, 90, 0});
  }
  b.strips.push_back(px);
  // Tags 258, 262 and 277 make this a 3-sample RGB image at 8 bits per sample, stored uncompressed
  // in one strip.
  b.Add(256, 3, {4});
  b.Add(257, 3, {4});
  b.Add(258, 3, {8, 8, 8});
  b.Add(262, 3, {2});
  b.Add(273, 4, {TiffBuilder::kAuto});
  b.Add(277, 3, {3});
  b.Add(279, 4, {TiffBuilder::kAuto});
  ASSERT_NE(LoadTiffBytes(b.Build()), 0u) << TechInfoText();
  RgbImage img;
  ASSERT_TRUE(DibToRgb(CurrentDib, img));
  RgbImage want{4, 4, px};
  EXPECT_EQ(FirstDifference(img, want), "");
  // Red was sampled three times and blue once, so they take the first two entries, and the green
  // pixels leave no trace.
  ASSERT_EQ(PaletteEntryCount(CurrentPalette), 256);
  std::vector<PaletteEntry> entries(256);
  GetPaletteEntries(CurrentPalette, 0, entries);
  EXPECT_EQ(std::vector<int>({entries[0].red, entries[0].green, entries[0].blue}), std::vector<int>({200, 0, 0}));
  EXPECT_EQ(std::vector<int>({entries[1].red, entries[1].green, entries[1].blue}), std::vector<int>({0, 0, 150}));
  for (int i = 2; i < 256; ++i) EXPECT_EQ(entries[i].red | entries[i].green | entries[i].blue, 0) << i;
  // This is a plain TEST with no TearDown, so it must clear the loaded image itself.
  ClearImage();
}

}  // namespace
