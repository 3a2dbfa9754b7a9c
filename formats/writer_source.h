// The pixel rows a writer reads from a PackedDib.
#pragma once
#include <cstddef>
#include <cstdint>

#include "imaging/packed_dib.h"
#include "platform/core/handles.h"

struct WriterSource {
  BitmapInfoHeader info;               // as DibInfo gives it
  const std::uint8_t* rows = nullptr;  // bottom row first
  std::size_t stride = 0;              // bytes per row
};

// Fills source for an uncompressed 1-, 4-, 8- or 24-bit PackedDib whose sides are 1 to
// maxSide pixels and whose block holds all its rows. False otherwise. The pointer is valid
// while the block is neither resized nor freed.
bool GetWriterSource(MemHandle dib, std::uint32_t maxSide, WriterSource& source);
