// Shared between the GIF header pass and pixel pass.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "formats/gif/gif_format.h"
#include "platform/core/file_io.h"
#include "platform/core/handles.h"

// The logical screen descriptor as the header pass found it.
struct GifScreen {
  char signature[kGifSignatureSize + 1] = {};
  int width = 0;
  int height = 0;
  int flags = 0;
  int background = 0;
  int colorCount = 2;           // entries of the canvas colour table
  std::size_t dataOffset = 0;   // just after the global colour table
};

// The header pass on bytes in memory: returns the DibHeader and fills *screen.
MemHandle GifParseHeader(std::span<const std::uint8_t> bytes, int log, GifScreen* screen);
// The whole content of an open file (read from its start).
bool GifReadFileBytes(FileHandle file, std::vector<std::uint8_t>& out);
