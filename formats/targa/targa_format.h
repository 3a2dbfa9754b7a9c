// Truevision Targa files.
//
// Read: image types 1 (colour-mapped), 2 (true colour), 3 (grey), 9, 10 and 11 (the same,
// run-length encoded). Colour-mapped pictures have 4 or 8 bits per pixel and stay 4- or 8-bit
// images (a pixel value v is map entry v - the first entry's index); grey pictures have 8 and
// become 8-bit images with a 256-level grey table; true-colour pictures have 15, 16, 24 or 32
// bits per pixel and become 24-bit images (5-bit channels shifted up by 3, 8-bit channels
// with their two low bits cleared, alpha dropped), and their sampled colours replace
// CurrentPalette. Rows are placed as the descriptor's origin bits say (bottom-left unless bit
// 5 is set; bit 4 mirrors them). The image ID becomes ImageDescriptionText. Data missing at
// the end of the file reads as 0 and is noted as a partial picture.
//
// Written: type 1 (8 bits per pixel for 1- and 8-bit images, 4 bits for 4-bit images) or type
// 2 (24 bits), plus 8 with SF_COMPRESS; ID "Kavelund"; colour map of CurrentPalette (none for
// 24 bits).
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/core/file_io.h"
#include "platform/core/handles.h"

// Header pass on an open file: a new DibHeader or 0 (types other than 1, 2, 3, 9, 10, 11, depths
// the type cannot have, empty sizes). Sets FormatName to "TGA-<type>" and
// ImageDescriptionText to the image ID (when there is one); leaves the file at the first row.
MemHandle TgaReadInfo(FileHandle file);
// Pixel pass: opens, reads and closes the file. A new PackedDib or 0.
MemHandle TgaReadDib(const std::string& fileName);

// The two passes on the bytes of a whole file (used by the file entries and the fuzz target).
MemHandle TgaHeaderFromBytes(std::span<const std::uint8_t> file);
// `decodedTo`, when given, is told now and then how many of the file's bytes the pixel rows
// made so far have used; the reader needs none of them again.
MemHandle TgaDibFromBytes(std::span<const std::uint8_t> file,
                          const std::function<void(std::size_t)>& decodedTo = {});

// Writes a PackedDib of 1, 4, 8 or 24 bits. Returns 1; 0 on failure (the file is deleted) or
// cancel (what was written stays).
int TgaWrite(const std::string& fileName, MemHandle dib, std::uint16_t saveFlags);

// Run-length encodes one row of count pixels of pixelBytes bytes each into packets that stay
// within the row (runs and raw lists of at most 128 pixels). Appends to out.
void TgaEncodeRow(const std::uint8_t* pixels, std::size_t count, std::size_t pixelBytes,
                  std::vector<std::uint8_t>& out);
