// Brightness, contrast and grey applied to the current palette, to the colour table of the
// current image and to the pixels of a 24-bit image; and the saved palette that undoes them.
#pragma once
#include <cstdint>
#include <span>

#include "platform/core/drawing.h"

// The values of the last Change Palette dialog ended with OK, red, green, blue; and whether
// they are brightness (1) or contrast (0) values. Reset when the image is cleared.
struct ChannelValues {
  std::int16_t red = 0;
  std::int16_t green = 0;
  std::int16_t blue = 0;
};
extern ChannelValues PaletteAdjustment;
extern int BrightnessMode;
void ResetPaletteAdjustmentValues();

// One channel value c (0..255) of a colour whose channels sum to `sum` (not 0), adjusted by
// `a`, in 32-bit signed arithmetic with divisions truncating towards zero, limited to 0..255:
//   brightness: c + c * a / sum (a channel of 0 stays 0);
//   contrast:   (c - 128) * a + 128 for a >= 0, (c - 128) / -a + 128 for a < 0.
int AdjustChannel(int c, int a, int sum, bool brightness);
// A colour (red, green, blue) adjusted channel by channel; black (sum 0) stays black.
void AdjustColor(std::uint8_t* red, std::uint8_t* green, std::uint8_t* blue,
                 const ChannelValues& values, bool brightness);
// The grey of a palette entry: (30 red + 59 green + 11 blue) / 100.
std::uint8_t GrayOfEntry(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
// The grey of a 24-bit pixel: (30 red + 59 green + 11 blue + 22) / 100, at most 255.
std::uint8_t GrayOfPixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// The three palette commands on the image state. Each keeps a copy of CurrentPalette in
// SavedPalette first when there is none, changes CurrentPalette, writes its entries into
// the colour table of CurrentDib (reserved byte 1) or changes the pixels of a 24-bit
// CurrentDib, rebuilds DeviceBitmap when there is one and sets ImageModified (the colours
// are what Save writes). Each returns 0 (and changes nothing) without a CurrentPalette.
int AdjustCurrentPalette(const ChannelValues& values, bool brightness);
int GrayCurrentPalette();
// SavedPalette becomes CurrentPalette; its entries go back into a colour table (the pixels
// of a 24-bit image keep their changes). 0 when there is no SavedPalette.
int RestoreCurrentPalette();
