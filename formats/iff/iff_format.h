// IFF interleaved bitmaps (FORM ILBM), read under the extensions ".IFF", ".LBM" and ".CE".
//
// Read: 1 to 8 planes become 8-bit images (the CMAP's colours; a grey ramp when the file has
// no CMAP before its BODY; black and white for one plane), 24 planes a 24-bit image (planes
// 0-7 red, 8-15 green, 16-23 blue) whose sampled colours replace CurrentPalette. BODY rows
// raw or ByteRun1-compressed; a mask plane (masking 1) is skipped. Other form types and
// plane counts are refused. Data missing at the end of the BODY reads as 0.
//
// Written: an 8-bit image as an uncompressed 8-plane ILBM with the colours of CurrentPalette.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "platform/core/file_io.h"
#include "platform/core/handles.h"

// Header pass on an open file: a new DibHeader (with the CMAP's colours when it comes before
// the BODY) or 0. Sets FormatName to "IFF".
MemHandle IffReadInfo(FileHandle file);
// Pixel pass: opens, reads and closes the file. A new PackedDib or 0.
MemHandle IffReadDib(const std::string& fileName);

// The two passes on the bytes of a whole file (used by the file entries and the fuzz target).
MemHandle IffHeaderFromBytes(std::span<const std::uint8_t> file);
MemHandle IffDibFromBytes(std::span<const std::uint8_t> file);

// Writes an 8-bit PackedDib. Returns 1; 0 on failure (the file is deleted) or cancel (what
// was written stays). The save flags carry nothing the writer uses.
int IffWrite(const std::string& fileName, MemHandle dib, std::uint16_t saveFlags);
