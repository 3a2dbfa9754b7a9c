// PNG files, read and written through libpng.
//
// Read: every PNG layout. Palette pictures of 1 and 4 bits become 1- and 4-bit images, those
// of 2 and 8 bits 8-bit images, with the PLTE colours (entries the palette lacks are black); grey pictures become 8-bit images with
// a 256-level grey table (1, 2, 4-bit levels spread over 0-255, 16-bit levels scaled);
// colour pictures become 24-bit images (16-bit channels scaled), whose sampled colours
// replace CurrentPalette. Alpha and tRNS transparency are dropped (the colour channels as
// stored) and no gamma is applied. Interlaced files are read whole. A file that ends or is
// damaged part-way gives the rows read so far, noted as a partial picture.
//
// Written: 1, 4 and 8-bit images as palette PNGs with the writer colours, 24-bit images as
// 8-bit RGB; not interlaced.
#pragma once
#include <cstdint>
#include <string>

#include "platform/core/file_io.h"
#include "platform/core/handles.h"

// Header pass on an open file: a new DibHeader, or 0 when the file is not a PNG libpng can
// read. Sets FormatName to "PNG". Leaves the file open.
MemHandle PngReadInfo(FileHandle file);
// Pixel pass: opens, reads and closes the file. A new PackedDib or 0.
MemHandle PngReadDib(const std::string& fileName);

// Writes a PackedDib of 1, 4, 8 or 24 bits. Returns 1; 0 on failure (the file is removed)
// or cancel (what was written stays). Sets FormatName to "PNG".
int PngWrite(const std::string& fileName, MemHandle dib, std::uint16_t saveFlags);
