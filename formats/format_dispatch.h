// Which reader and which writer handle a file.
//
// Readers are chosen by the file name's extension, writers by the format bit of SaveFlags.
// Each format adds one row to each table in format_dispatch.cpp.
#pragma once
#include <cstdint>
#include <string>

#include "platform/core/file_io.h"
#include "platform/core/handles.h"

// Header pass on an open file at offset 0 (format_contract.h); 0 when not of its format.
using HeaderPassFn = MemHandle (*)(FileHandle file);
// Pixel pass by file name; the window is the one that will show the image (0: none).
using PixelPassFn = MemHandle (*)(WindowHandle window, const std::string& fileName);
// Writer: file name, PackedDib already converted, SaveFlags. Nonzero on success.
using WriterFn = int (*)(const std::string& fileName, MemHandle dib, std::uint16_t saveFlags);

struct ImageReaderRow {
  const char* extensions;  // upper case, separated by blanks: "CE LBM IFF"
  HeaderPassFn headerPass;
  PixelPassFn pixelPass;
};

struct ImageWriterRow {
  std::uint16_t formatBit;  // SF_GIF ...; 0 for the row used when no other bit matches
  WriterFn write;
};

// The text compared with the reader table: what follows the last "." of the name's last
// path component; a name with no such "." gives the text from its second character on.
std::string FileExtension(const std::string& fileName);
// The reader for a file name (compared without regard to case); the BMP reader for every
// extension no other row claims.
const ImageReaderRow& FindImageReader(const std::string& fileName);
// "*.BMP; *.DIB; ...": a pattern for every extension of the reader table, in table order, for
// a file dialog that offers every file the program reads.
std::string ImageFilePatterns();
// The writer for SaveFlags: the first row (in table order) whose bit is set, else BMP.
const ImageWriterRow& FindImageWriter(std::uint16_t saveFlags);
