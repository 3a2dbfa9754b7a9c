// TIFF files: the header pass, the pixel pass and the writer of the reader/writer contract
// (formats/format_contract.h).
//
// Read: both byte orders, any even number of foreign bytes before the byte-order mark, the
// first directory only; one sample per pixel of 1, 4 or 8 bits (white-is-zero,
// black-is-zero or palette) or three 8-bit samples (RGB), chunky; compression none, LZW,
// CCITT modified Huffman (one-dimensional) and PackBits; horizontal differencing on 8-bit
// samples. Written: Intel order, 8-bit RGB, uncompressed, one strip.
#pragma once
#include <string>

#include "platform/core/file_io.h"
#include "platform/core/handles.h"

// Header pass: reads the directory of the open file into a new reading record (kept in
// CurrentImag for the pixel pass), prepares strip reading and returns a new DibHeader, or 0.
// Narrates what it finds to the TechInfoLog and sets FormatName to "TIFF".
MemHandle TiffReadInfo(FileHandle file);

// Pixel pass: reads every row of the image whose header pass left CurrentImag and
// CurrentHeader, and returns a new PackedDib (bottom-up rows), or 0. A strip that fails to
// decode ends the pass with the rows read so far. For an RGB image it also builds a
// 256-colour display palette from a sample of the image's colours (see TiffSamplePalette).
MemHandle TiffReadDib(const std::string& fileName);

// Frees every block the reading record holds (field values, strip buffers, decoder state);
// the record itself stays. ClearImage reaches it through ReleaseTiffImag.
void TiffRelease(MemHandle imag);

// Writes the PackedDib (1, 4, 8 or 24 bits, uncompressed) as an Intel-order, uncompressed,
// single-strip 8-bit RGB TIFF file. Returns 1, or 0 (a partly written file is deleted).
int TiffWrite(const std::string& fileName, MemHandle dib);
