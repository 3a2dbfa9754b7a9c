// Writes a 1-, 4- or 8-bit PackedDib as a GIF87a file: one image, no extensions, a global
// colour table of 2^bits entries, LZW-compressed pixels in 255-byte data sub-blocks.
#pragma once
#include <string>

#include "platform/core/handles.h"

// Returns 1 on success, 0 on failure (no image, a depth other than 1/4/8 or a compressed
// image, the file cannot be made or written, Cancel in the STATUS box). Sets FormatName to
// "GIF87a". A file that fails in writing is deleted.
int GifWrite(const std::string& fileName, MemHandle dib);
