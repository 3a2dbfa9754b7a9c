// PCX files (PC Paintbrush).
//
// Layouts read: 1 bit in 1 plane (black and white); 1 bit in 2, 3 or 4 planes and the
// four-colour 2 bits in 1 plane (4-bit images); 4 bits in 1 plane; 8 bits in 1 plane with the
// 256-colour palette at the end of the file; 24 bits in 1 plane (blue, green, red per pixel);
// and 8 bits in 3 or 4 planes (red, green, blue, alpha dropped) as 24-bit images. Any other
// layout is refused. Run-length encoded and raw data are both read, whatever the plane count.
// Data missing at the end of the file reads as 0.
//
// The writer stores 1, 4, 8 (or 24) bits per pixel as one plane, run-length encoded when
// SF_COMPRESS is set.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/core/file_io.h"
#include "platform/core/handles.h"

// Header pass on an open file: a new DibHeader with its colour table, or 0 when the file is
// too short or its layout is not one of the above. Sets FormatName to "PCX".
MemHandle PcxReadInfo(FileHandle file);
// Pixel pass: opens, reads and closes the file. A new PackedDib or 0.
MemHandle PcxReadDib(const std::string& fileName);

// The same two passes on the bytes of a whole file (the file entries use these; so does the
// fuzz target).
MemHandle PcxHeaderFromBytes(std::span<const std::uint8_t> file);
MemHandle PcxDibFromBytes(std::span<const std::uint8_t> file);

// Writes a PackedDib of 1, 4, 8 or 24 bits. The colours are those of CurrentPalette (the
// DIB's own colour table when there is no palette): up to 16 go into the header, exactly 256
// are appended as the 256-colour palette. Returns 1, or 0 on failure (the file is deleted) or
// cancel (what was written stays).
int PcxWrite(const std::string& fileName, MemHandle dib, std::uint16_t saveFlags);

// Run-length encodes one line: runs of up to 63 equal bytes, a single byte below 0xC0 as
// itself; runs never continue past the line. Appends to out.
void PcxEncodeLine(const std::uint8_t* line, std::size_t count, std::vector<std::uint8_t>& out);
