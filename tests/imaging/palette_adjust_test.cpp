// Brightness, contrast and grey arithmetic, and the palette commands on the image state.
#include "imaging/palette_adjust.h"

#include <gtest/gtest.h>

#include "imaging/dib_bitmap.h"
#include "imaging/dib_palette.h"
#include "imaging/packed_dib.h"
#include "platform/core/memory.h"
#include "shell/image_state.h"
#include "tests/imaging/dib_test_support.h"

namespace {
// Defaulted == and the stream operator let EXPECT_EQ compare whole colours and print all three
// channels when a check fails.
struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Rgb& c) {
  return o << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// The channels are narrowed to bytes and adjusted in place. The flag chooses between brightness
// and contrast.
Rgb Adjusted(Rgb c, ChannelValues v, bool brightness) {
  std::uint8_t r = std::uint8_t(c.r), g = std::uint8_t(c.g), b = std::uint8_t(c.b);
  AdjustColor(&r, &g, &b, v, brightness);
  return Rgb{r, g, b};
}

TEST(PaletteArithmetic, BrightnessAndContrast) {
  struct Case {
    Rgb in;
    ChannelValues v;
    bool brightness;
    Rgb out;
  };
  // Brightness keeps black black and clamps to 0..255. Contrast leaves 128 fixed, turns every
  // channel to 128 at 0, and leaves the colour unchanged at 1 and -1. The last case shows each
  // channel taking its own value.
  const Case cases[] = {
      {{100, 50, 0}, {30, 30, 30}, true, {120, 60, 0}},
      {{200, 100, 128}, {2, 2, 2}, false, {255, 72, 128}},
      {{200, 100, 128}, {-2, -2, -2}, false, {164, 114, 128}},
      {{200, 100, 1}, {0, 0, 0}, false, {128, 128, 128}},
      {{200, 100, 1}, {1, 1, 1}, false, {200, 100, 1}},
      {{200, 100, 1}, {-1, -1, -1}, false, {200, 100, 1}},
      {{0, 0, 0}, {255, -255, 9}, true, {0, 0, 0}},
      {{0, 0, 0}, {0, 0, 0}, false, {0, 0, 0}},
      {{255, 255, 255}, {255, 255, 255}, true, {255, 255, 255}},
      {{10, 20, 30}, {-255, -255, -255}, true, {0, 0, 0}},
      {{90, 60, 30}, {-30, 0, 60}, true, {75, 60, 40}},  // each channel its own value
  };
  for (const Case& c : cases)
    EXPECT_EQ(Adjusted(c.in, c.v, c.brightness), c.out)
        << c.in << (c.brightness ? " brightness " : " contrast ") << c.v.red;
}

TEST(PaletteArithmetic, Grey) {
  // The pixel results match integer weights of 30, 59 and 11 plus 22, divided by 100. For white
  // this gives 255.22, which is held at 255.
  EXPECT_EQ(GrayOfEntry(255, 0, 0), 76);
  EXPECT_EQ(GrayOfEntry(0, 0, 255), 28);
  EXPECT_EQ(GrayOfEntry(255, 255, 255), 255);
  EXPECT_EQ(GrayOfPixel(255, 0, 0), 76);    // (7650 + 22) / 100
  EXPECT_EQ(GrayOfPixel(0, 0, 255), 28);    // (2805 + 22) / 100
  EXPECT_EQ(GrayOfPixel(0, 255, 0), 150);   // (15045 + 22) / 100
  EXPECT_EQ(GrayOfPixel(255, 255, 255), 255) << "(25500 + 22) / 100 is limited to 255";
}

// TearDown also resets the stored adjustment values so one test's values do not reach the next.
struct PaletteCommandsTest : ::testing::Test {
  void TearDown() override {
    ClearImage();
    ResetPaletteAdjustmentValues();
  }
  // The same four colours are used at both depths. At 8 bits each pixel is the index x % 4 into a
  // four-entry table. At 24 bits the colour is stored directly, for example 0x643200 for (100, 50,
  // 0).
  void Load(int bits) {
    ClearImage();
    std::vector<PaletteEntry> table = {{100, 50, 0, 0}, {255, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 255, 0}};
    auto value = [bits](int x, int) -> std::uint32_t {
      static const std::uint32_t rgb[] = {0x643200, 0xFF0000, 0x000000, 0x0000FF};
      return bits == 24 ? rgb[x % 4] : std::uint32_t(x % 4);
    };
    CurrentDib = ToBlock(MakeDibBytes(4, 2, bits, table, value, bits == 8 ? 4 : 0));
    CurrentHeader = CopyDibHeader(CurrentDib);
    CurrentPalette = CreateDibPalette(CurrentDib);
    DeviceBitmap = BitmapFromDib(CurrentDib, CurrentPalette);
    ImageLoaded = 1;
  }
  // Reads entry i of the logical palette.
  Rgb Entry(int i) {
    PaletteEntry e;
    GetPaletteEntries(CurrentPalette, i, std::span(&e, 1));
    return Rgb{e.red, e.green, e.blue};
  }
  Rgb TableEntry(int i) {
    // Reads entry i of the DIB's colour table, which starts after the 40-byte header and is stored
    // blue, green, red.
    auto b = MemLock(CurrentDib);
    return Rgb{b[40 + 4 * i + 2], b[40 + 4 * i + 1], b[40 + 4 * i]};
  }
  // Reads pixel x of the top row of the device bitmap.
  Rgb Shown(int x) {
    std::uint32_t p = DeviceBitmapPixels(DeviceBitmap)[std::size_t(x)];
    return Rgb{int(p >> 16 & 255), int(p >> 8 & 255), int(p & 255)};
  }
};

// Restore goes back to the palette from before the first adjustment, even after a grey step in
// between. It then frees that saved copy, which is why a second restore returns 0.
TEST_F(PaletteCommandsTest, ColourTableFollowsThePaletteAndRestoreUndoesBoth) {
  Load(8);
  ASSERT_TRUE(AdjustCurrentPalette(ChannelValues{30, 30, 30}, true));
  EXPECT_EQ(ImageModified, 1) << "closing asks before the new colours are lost";
  EXPECT_EQ(Entry(0), (Rgb{120, 60, 0}));
  EXPECT_EQ(TableEntry(0), (Rgb{120, 60, 0}));
  EXPECT_EQ(MemLock(CurrentDib)[40 + 3], 1) << "reserved byte";
  EXPECT_EQ(Shown(0), (Rgb{120, 60, 0})) << "device bitmap rebuilt";
  ASSERT_TRUE(GrayCurrentPalette());
  EXPECT_EQ(Entry(1), (Rgb{76, 76, 76}));
  EXPECT_EQ(Entry(3), (Rgb{28, 28, 28}));
  ASSERT_TRUE(RestoreCurrentPalette());
  EXPECT_EQ(SavedPalette, 0u);
  EXPECT_EQ(Entry(0), (Rgb{100, 50, 0})) << "the palette of before the first change";
  EXPECT_EQ(TableEntry(1), (Rgb{255, 0, 0}));
  EXPECT_EQ(Shown(1), (Rgb{255, 0, 0}));
  EXPECT_EQ(RestoreCurrentPalette(), 0);
}

// At 24 bits the pixels themselves change. Pixel (3, 0) is blue, and blue 255 stays 255 under +30.
// Its grey is (11 x 255 + 22) / 100 = 28, which is 0x1C, and restore keeps that grey.
TEST_F(PaletteCommandsTest, TwentyFourBitPixelsChangeAndKeepTheirChangeOnRestore) {
  Load(24);
  ASSERT_TRUE(AdjustCurrentPalette(ChannelValues{30, 30, 30}, true));
  EXPECT_EQ(DibPixel(MemLock(CurrentDib), 0, 0), 0x783C00u);  // (120, 60, 0)
  EXPECT_EQ(DibPixel(MemLock(CurrentDib), 2, 1), 0u) << "black stays";
  ASSERT_TRUE(GrayCurrentPalette());
  EXPECT_EQ(DibPixel(MemLock(CurrentDib), 0, 0), 0x474747u);  // (30 * 120 + 59 * 60 + 22) / 100 = 71
  ASSERT_TRUE(RestoreCurrentPalette());
  EXPECT_EQ(DibPixel(MemLock(CurrentDib), 3, 0), 0x1C1C1Cu) << "pixels keep their grey";
}
}  // namespace
