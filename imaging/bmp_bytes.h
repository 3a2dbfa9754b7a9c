// A PackedDib from the bytes of a small uncompressed BMP file held in memory (the program's
// own pictures). Files from users go through the BMP reader of formats/bmp instead.
#pragma once
#include <cstdint>
#include <span>

#include "platform/core/handles.h"

// Accepts a "BM" file header (14 bytes: "BM", u32 file size, u32 reserved, u32 offset of the
// pixels) followed by a 40-byte info header of 1, 4, 8 or 24 bits, no compression, positive
// width and height, its colour table and the pixel rows from the given offset. Returns a new
// PackedDib (header, colour table, rows; biSizeImage set to the rows' size), or 0 when
// anything is missing or inconsistent.
MemHandle PackedDibFromBmpBytes(std::span<const std::uint8_t> file);
