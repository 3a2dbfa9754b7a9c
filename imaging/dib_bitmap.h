// Conversions between PackedDib blocks and device bitmaps, and bitmap copies.
#pragma once
#include <cstdint>

#include "platform/core/geometry.h"
#include "platform/core/handles.h"

// A new PackedDib of the bitmap's picture: biBitCount = bitCount (0: the bitmap's own
// planes x bits per pixel, 24), biCompression = compression (0, BI_RLE8 with 8 bits or
// BI_RLE4 with 4 bits; biSizeImage is then the stream's size). Colours are reduced against
// `palette` (0: the default palette) as GetDibBits describes (platform/core/drawing_dib.h).
// 0 on failure (nothing is left allocated).
MemHandle DibFromBitmap(BitmapHandle bitmap, std::uint32_t compression, int bitCount,
                        PaletteHandle palette);
// A new device bitmap of a PackedDib (uncompressed or RLE), shown with the wait cursor.
// The palette is accepted for the callers' sake: colours come from the DIB's own table.
// 0 for handle 0, a damaged block or when memory is short.
BitmapHandle BitmapFromDib(MemHandle dib, PaletteHandle palette);
// A new bitmap of the same size with the same pixels; 0 on failure.
BitmapHandle CopyBitmap(BitmapHandle bitmap);
// A new bitmap of (right - left + 1) x (bottom - top + 1) pixels holding that part of the
// source (inclusive corners); what lies outside the source is white. 0 on failure or for an
// empty rectangle.
BitmapHandle CropBitmap(BitmapHandle bitmap, const Rect& inclusive);
