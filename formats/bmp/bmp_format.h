// BMP, DIB and RLE files: files that start with the 14-byte "BM" file header, and
// headerless DIB files that start directly with a 40-byte or 12-byte bitmap header.
// Uncompressed 1, 4, 8 and 24 bits per pixel, and RLE 8 / RLE 4 streams, which stay
// compressed in the PackedDib exactly as they are in the file.
#pragma once
#include <string>

#include "platform/core/file_io.h"
#include "platform/core/handles.h"

// Header pass. Reads from the file's current position; returns a new DibHeader (40-byte
// header with biSizeImage and biClrUsed filled in, colour table of 4-byte entries) and
// leaves the file at the first pixel byte, or returns 0 when the file is not a bitmap this
// reader can take. Sets FormatName to " BMP", " RLE8" or " RLE4".
// Headers of 16 or 32 bits per pixel are returned (so their format can be shown), but no
// pixel pass accepts them.
MemHandle BmpReadInfo(FileHandle file);

// Pixel pass: opens the file, reads it and closes it. A file shorter than its header says
// gives a picture with zero bytes in place of the missing data. Returns a new PackedDib or 0.
MemHandle BmpReadDib(const std::string& fileName);
// The pixel pass on a file already open at the bitmap's first byte (left open).
MemHandle BmpReadDibFromFile(FileHandle file);

// Writes a PackedDib as a "BM" file: BMP, RLE 8 or RLE 4 as its biCompression says.
// Sets FormatName to "BMP", "RLE8" or "RLE4". Returns 1 on success, 0 on failure.
int BmpWrite(const std::string& fileName, MemHandle dib);
