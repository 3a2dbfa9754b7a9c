// Small pictures and records for the slide view and Build Catalog window tests.
#pragma once
#include <cstdint>
#include <string>

#include "platform/core/handles.h"

// A 24-bit PackedDib of one colour (0xRRGGBB).
MemHandle SolidDib(int width, int height, std::uint32_t rgb);
// A 24-bit BMP file of one colour.
void WriteSolidBmp(const std::string& path, int width, int height, std::uint32_t rgb);
// Catalogues name (a file in directory, 40 x 30, 24 bits, "BMP", description "about NAME")
// with the thumbnail given (taken over and freed). WriteCatalogRecord's result.
int PutSlideRecord(const std::string& name, const std::string& directory, MemHandle thumbnail);
