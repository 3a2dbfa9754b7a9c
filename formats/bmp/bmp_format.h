// BMP, DIB and RLE files: files that start with the 14-byte "BM" file header, and
// headerless DIB files that start directly with a bitmap header (12-byte core, 40-byte info,
// or the 52, 56, 108 and 124-byte headers that extend the info header).
// Uncompressed 1, 4, 8 and 24 bits per pixel, and RLE 8 / RLE 4 streams, which stay
// compressed in the PackedDib exactly as they are in the file. 16- and 32-bit pixels (plain
// or with bit-field masks) become 24-bit ones; top-down rows are turned bottom-up.
#pragma once
#include <string>

#include "platform/core/file_io.h"
#include "platform/core/handles.h"

// Header pass. Reads from the file's current position; returns a new DibHeader (40-byte
// header with biSizeImage and biClrUsed filled in, colour table of 4-byte entries) and
// leaves the file at the first pixel byte, or returns 0 when the file is not a bitmap this
// reader can take. Sets FormatName to " BMP", " RLE8" or " RLE4".
// The header describes the picture as it will be held: 16/32-bit pictures as 24-bit ones
// without a colour table, the height positive.
MemHandle BmpReadInfo(FileHandle file);

// Pixel pass: opens the file, reads it and closes it. A file shorter than its header says
// gives a picture with zero bytes in place of the missing data, noted as a partial picture
// (formats/partial_picture.h). Returns a new PackedDib or 0.
MemHandle BmpReadDib(const std::string& fileName);
// The pixel pass on a file already open at the bitmap's first byte (left open).
MemHandle BmpReadDibFromFile(FileHandle file);

// Writes a PackedDib as a "BM" file: BMP, RLE 8 or RLE 4 as its biCompression says.
// Sets FormatName to "BMP", "RLE8" or "RLE4". Returns 1 on success, 0 on failure.
int BmpWrite(const std::string& fileName, MemHandle dib);
