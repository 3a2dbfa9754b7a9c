// Hold-and-modify ILBM pictures (CAMG mode 0x800).
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

// Turns one row of pixel values into blue, green, red. The top two bits of a value say what
// the rest (the data) means: 0 the CMAP colour of that number, 1 a new blue, 2 a new red, 3 a
// new green, the other two components kept from the pixel to the left (the CMAP's colour 0
// at the start of a row). Pictures of 5 or 6 planes carry 4 data bits (the mode in bits 4 and
// 5), of 7 or 8 planes 6 data bits (the mode in bits 6 and 7); data d of b bits becomes
// d x 255 / (2^b - 1). cmapRgb holds red, green, blue per entry; missing entries are black.
void IffHamRow(const std::uint8_t* values, std::size_t width, int planes,
               std::span<const std::uint8_t> cmapRgb, std::uint8_t* bgr);
