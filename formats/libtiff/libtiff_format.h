// TIFF files our own reader (formats/tiff) refuses by layout, read through libtiff: Deflate,
// JPEG, CCITT Group 3 2-D and Group 4, tiles, separate planes, 16-bit samples, CMYK, YCbCr,
// extra samples and alpha (dropped), BigTIFF, old-style LZW. The first directory only.
// Pictures of one sample of up to 8 bits (grey or palette) become 8-bit images; all others
// 24-bit ones, whose sampled colours replace CurrentPalette.
#pragma once
#include <string>

#include "platform/core/file_io.h"
#include "platform/core/handles.h"

// Header pass on an open file: a new DibHeader, or 0 when libtiff cannot read the file's
// first directory as a picture. Sets FormatName to "TIFF". Leaves the file open.
MemHandle LibTiffReadInfo(FileHandle file);
// Pixel pass: opens, reads and closes the file. A new PackedDib or 0. A part of the file
// that cannot be decoded ends the picture there, noted as a partial picture.
MemHandle LibTiffReadDib(const std::string& fileName);
