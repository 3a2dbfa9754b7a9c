// Files the TIFF reader once read into a wrong picture while reporting success: strips that
// decode a byte too many, LZW tables filled without a Clear, bit-reversed data (FillOrder 2),
// tiles under the strip tags, colour maps of 8-bit values, and strips that cannot be decoded.
#include <gtest/gtest.h>

#include <random>

#include "formats/partial_picture.h"
#include "imaging/packed_dib.h"
#include "tests/formats/tiff/tiff_test_util.h"
#include "tests/support/reference_tools.h"

namespace {

constexpr std::uint32_t kAuto = TiffBuilder::kAuto;

// Pixel value of the test pictures at (x, y): scattered, so that LZW strings stay short and
// large strips fill the code table.
std::uint8_t Value(std::uint32_t x, std::uint32_t y) {
  return std::uint8_t(((x * 2654435761u) ^ (y * 40503u * 2654435761u)) >> 13);
}

// The picture a palette image of Value() shows with the map (v, 255 - v, 64).
RgbImage Expected(std::uint32_t w, std::uint32_t h) {
  RgbImage img;
  img.width = int(w);
  img.height = int(h);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint8_t v = Value(x, y);
      img.rgb.insert(img.rgb.end(), {v, std::uint8_t(255 - v), 64});
    }
  return img;
}

std::vector<std::uint8_t> Rows(std::uint32_t w, std::uint32_t first, std::uint32_t count) {
  std::vector<std::uint8_t> out;
  for (std::uint32_t y = first; y < first + count; ++y)
    for (std::uint32_t x = 0; x < w; ++x) out.push_back(Value(x, y));
  return out;
}

// An 8-bit palette image of Value(), LZW strips of rps rows made by encode(rows of the strip).
template <typename Encode>
TiffBuilder PaletteLzw(std::uint32_t w, std::uint32_t h, std::uint32_t rps, Encode encode, bool eightBitMap = false) {
  TiffBuilder b;
  for (std::uint32_t y = 0; y < h; y += rps) b.strips.push_back(encode(Rows(w, y, std::min(rps, h - y))));
  std::vector<std::uint32_t> map(3 * 256);
  const std::uint32_t scale = eightBitMap ? 1 : 257;
  for (std::uint32_t i = 0; i < 256; ++i) {
    map[i] = i * scale;
    map[256 + i] = (255 - i) * scale;
    map[512 + i] = 64 * scale;
  }
  b.Add(256, 3, {w});
  b.Add(257, 3, {h});
  b.Add(258, 3, {8});
  b.Add(259, 3, {5});
  b.Add(262, 3, {3});
  b.Add(273, 4, std::vector<std::uint32_t>(b.strips.size(), kAuto));
  b.Add(277, 3, {1});
  b.Add(278, 3, {rps});
  b.Add(279, 4, std::vector<std::uint32_t>(b.strips.size(), kAuto));
  b.Add(320, 3, map);
  return b;
}

class TiffWrongPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    TechInfoClear();
    PicturePartial = 0;
  }
  void TearDown() override {
    ClearImage();
    TechInfoClear();
    PicturePartial = 0;
  }
  // Loads the file and returns its picture (empty when it was refused).
  RgbImage Load(TiffBuilder& b) {
    RgbImage img;
    MemHandle dib = LoadTiffBytes(b.Build());
    if (dib) EXPECT_TRUE(DibToRgb(dib, img));
    return img;
  }
};

// A widespread editor writes palette LZW strips of 3 rows whose codes make one byte more
// than the strip holds: the rows are all there.
TEST_F(TiffWrongPictures, LzwStripsWithOneByteTooManyKeepTheirRows) {
  TiffBuilder b = PaletteLzw(7, 9, 3, [](std::vector<std::uint8_t> rows) {
    rows.push_back(0x5A);
    return LzwEncode(rows);
  });
  EXPECT_EQ(FirstDifference(Load(b), Expected(7, 9)), "") << TechInfoText();
  EXPECT_TRUE(LogHasLine("***Decode: overflow"));
  EXPECT_EQ(PicturePartial, 0);
}

TEST_F(TiffWrongPictures, LzwStripThatFillsTheTableWithoutClearDecodesWhole) {
  TiffBuilder b = PaletteLzw(300, 60, 60, [](const std::vector<std::uint8_t>& rows) {
    return LzwEncode(rows, LzwStyle::kNoClear);
  });
  EXPECT_EQ(FirstDifference(Load(b), Expected(300, 60)), "") << TechInfoText();
  EXPECT_EQ(PicturePartial, 0);
}

TEST_F(TiffWrongPictures, FillOrderTwoIsReadBitReversed) {
  auto reversed = [](std::vector<std::uint8_t> bytes) {
    for (auto& v : bytes) {
      std::uint8_t r = 0;
      for (int i = 0; i < 8; ++i) r = std::uint8_t(r | (((v >> i) & 1) << (7 - i)));
      v = r;
    }
    return bytes;
  };
  // LZW strips stored least significant bit first.
  TiffBuilder lzw = PaletteLzw(7, 9, 4, [&](const std::vector<std::uint8_t>& rows) { return reversed(LzwEncode(rows)); });
  lzw.Add(266, 3, {2});
  EXPECT_EQ(FirstDifference(Load(lzw), Expected(7, 9)), "") << TechInfoText();
  EXPECT_TRUE(LogHasLine("FillOrder = 2"));

  // Uncompressed 1-bit rows: the first pixel of each row white, in the low bit of its byte.
  TiffBuilder bits;
  bits.strips.push_back({0x01, 0x01});
  bits.Add(256, 3, {8});
  bits.Add(257, 3, {2});
  bits.Add(259, 3, {1});
  bits.Add(262, 3, {1});
  bits.Add(266, 3, {2});
  bits.Add(273, 4, {kAuto});
  bits.Add(279, 4, {kAuto});
  RgbImage img = Load(bits);
  ASSERT_EQ(img.width, 8);
  EXPECT_EQ(img.rgb[0], 255);
  EXPECT_EQ(img.rgb[3], 0);
  EXPECT_EQ(img.rgb[8 * 3], 255);
}

// Tile offsets written under the StripOffsets tag would be read as strips of whole rows.
TEST_F(TiffWrongPictures, TiledFileIsNotReadAsStrips) {
  TiffBuilder b = PaletteLzw(32, 32, 32, [](const std::vector<std::uint8_t>& rows) { return LzwEncode(rows); });
  b.Add(322, 3, {16});
  b.Add(323, 3, {16});
  EXPECT_EQ(Load(b).width, 0);
  EXPECT_TRUE(LogHasLine("CheckTiff: tiled image, not a strip layout"));
}

TEST_F(TiffWrongPictures, ColorMapOfEightBitValuesIsTakenAsSuch) {
  TiffBuilder b = PaletteLzw(7, 9, 9, [](const std::vector<std::uint8_t>& rows) { return LzwEncode(rows); }, true);
  EXPECT_EQ(FirstDifference(Load(b), Expected(7, 9)), "");
  EXPECT_TRUE(LogHasLine("TiffReadInfo: ColorMap holds 8-bit values, taken as such"));
  // A map of 16-bit values is read as before.
  TechInfoClear();
  TiffBuilder wide = PaletteLzw(7, 9, 9, [](const std::vector<std::uint8_t>& rows) { return LzwEncode(rows); });
  EXPECT_EQ(FirstDifference(Load(wide), Expected(7, 9)), "");
  EXPECT_FALSE(LogHasLine("TiffReadInfo: ColorMap holds 8-bit values, taken as such"));
}

// A strip that cannot be decoded ends the picture: the rows before it are shown, and the
// log and PicturePartial say it is a partial picture.
TEST_F(TiffWrongPictures, UndecodableStripGivesANotedPartialPicture) {
  int strip = 0;
  TiffBuilder b = PaletteLzw(7, 9, 3, [&](const std::vector<std::uint8_t>& rows) {
    std::vector<std::uint8_t> codes = LzwEncode(rows);
    if (strip++ == 1) codes.resize(3);  // the second strip is cut short
    return codes;
  });
  RgbImage img = Load(b);
  ASSERT_EQ(img.height, 9);
  RgbImage expected = Expected(7, 9);
  // The first three file rows (the top of the picture) are right.
  EXPECT_TRUE(std::equal(expected.rgb.begin(), expected.rgb.begin() + 3 * 7 * 3, img.rgb.begin()));
  EXPECT_EQ(PicturePartial, 1);
  EXPECT_TRUE(LogHasLine("TiffReadDib: picture ends at row 3 of 9: a strip could not be decoded")) << TechInfoText();
}

}  // namespace
