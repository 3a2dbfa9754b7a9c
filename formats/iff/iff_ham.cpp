/*
 * Decodes one hold-and-modify row into blue, green, red bytes by carrying a running colour from
 * pixel to pixel; each value either replaces all three components from the CMAP or changes a
 * single one.
 */
#include "formats/iff/iff_ham.h"

void IffHamRow(const std::uint8_t* values, std::size_t width, int planes,
               std::span<const std::uint8_t> cmapRgb, std::uint8_t* bgr) {
  const int dataBits = planes <= 6 ? 4 : 6;
  const std::uint8_t dataMask = std::uint8_t((1 << dataBits) - 1);
  auto colour = [&](std::size_t i, int k) -> std::uint8_t {
    return 3 * i + k < cmapRgb.size() ? cmapRgb[3 * i + k] : 0;
  };
  auto widen = [&](std::uint8_t d) -> std::uint8_t {
    // With 4 data bits, d 8 becomes 8 x 255 / 15 = 136 and d 15 becomes 255.
    return std::uint8_t(d * 255u / dataMask);
  };
  std::uint8_t r = colour(0, 0), g = colour(0, 1), b = colour(0, 2);
  for (std::size_t x = 0; x < width; ++x) {
    std::uint8_t data = values[x] & dataMask;
    switch ((values[x] >> dataBits) & 3) {
      case 0: r = colour(data, 0); g = colour(data, 1); b = colour(data, 2); break;
      case 1: b = widen(data); break;
      case 2: r = widen(data); break;
      default: g = widen(data); break;
    }
    bgr[3 * x] = b;
    bgr[3 * x + 1] = g;
    bgr[3 * x + 2] = r;
  }
}
