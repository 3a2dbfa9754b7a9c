// Shared by the readers whose decoding a library does (libtiff, libpng, libjpeg): the header
// of the picture they give the program (8 bits with a colour table, or 24 bits), the
// PackedDib grown from it, and where each row goes in it.
#pragma once
#include <cstdint>
#include <span>

#include "imaging/packed_dib.h"
#include "platform/core/handles.h"

struct TableColour {
  std::uint8_t red = 0, green = 0, blue = 0;
};

// A new DibHeader of width x height pixels: 8 bits with the given table (1 to 256 entries)
// or 24 bits (empty table); packedBits 1 or 4 asks for that depth instead of 8 (the table
// then has at most 2 or 16 entries). 0 when the rows could never be held or memory runs out.
MemHandle MakeLibraryPictureHeader(std::uint32_t width, std::uint32_t height, std::span<const TableColour> table,
                                   int packedBits = 0);

// A new PackedDib with the header and table of `header` and zeroed rows; 0 on failure.
MemHandle MakeLibraryPictureDib(MemHandle header);

// The rows of a locked PackedDib, counted from the top of the picture.
struct PictureRows {
  std::uint8_t* bits = nullptr;
  std::uint64_t stride = 0;
  std::uint32_t height = 0;
  std::uint32_t width = 0;
  int bitCount = 0;
  std::uint8_t* FromTop(std::uint32_t y) const { return bits + std::size_t(height - 1 - y) * stride; }
};
// False when the block is not a whole uncompressed PackedDib.
bool LockPictureRows(std::span<std::uint8_t> block, PictureRows* rows);

// The library's log lines and refusals go through one routine: "<library>: <text>".
void LibraryNote(const char* library, const char* text);
