// Logical palettes made from DIB headers, and palette copies.
#pragma once
#include <cstdint>
#include <span>

#include "platform/core/handles.h"

// A palette for a 40-byte header followed by its colour table: one entry per colour-table
// entry (flags 0), or for a 24-bit header without a table the 256-entry colour cube (entry i:
// red 32 * (i % 8), green 32 * ((i / 8) % 8), blue 64 * (i / 64), flags PC_NOCOLLAPSE).
// Failures report through ReportError: an empty span (no header) "CreateBIPalette: lpbi =
// NULL"; a size field other than 40 (or a span too short for a header) "CreateBIPalette:
// biSize = %lu". A header with no colours that is not 24-bit gives 0 without a message.
// Colour-table entries beyond the end of the span read as black.
PaletteHandle CreateBIPalette(std::span<const std::uint8_t> header);
// CreateBIPalette of a DibHeader or PackedDib block; 0 for handle 0.
PaletteHandle CreateDibPalette(MemHandle dib);
// A new palette with the same entries; 0 for 0 or an empty palette.
PaletteHandle CopyPalette(PaletteHandle palette);
