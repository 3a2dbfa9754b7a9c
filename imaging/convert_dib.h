// The current image in another depth or compression, and the whole-image or selection
// renderings behind the clipboard formats.
#pragma once
#include <cstdint>

#include "platform/core/handles.h"

// CurrentDib converted to `compression` (BI_RGB, BI_RLE8, BI_RLE4; highWord must be 0 for a
// match with the header) and `bitCount` (1, 4, 8, 24). When they differ from the format of
// CurrentDib (of CurrentHeader when there is no CurrentDib) the new CurrentDib is made from DeviceBitmap (which is first made from the image when
// there is none) with colours reduced against CurrentPalette. When they are the same and
// there is no CurrentDib, one is rendered. Returns CurrentDib (owned by the image state), 0
// when no image is loaded or the conversion fails (CurrentDib is then 0 or unchanged).
MemHandle ConvertCurrentDib(std::uint32_t compression, std::uint16_t highWord, int bitCount);

// The picture as a new device bitmap (the clipboard's CF_BITMAP): the Selection cropped from
// DeviceBitmap, or the whole image (a copy of DeviceBitmap, else made from CurrentDib, else
// from the file read again), cropped to a non-empty Selection. 0 when no image is loaded.
BitmapHandle RenderImageBitmap();
// The picture as a new PackedDib (the clipboard's CF_DIB): with no Selection a copy of
// CurrentDib (else made from DeviceBitmap, else read from the file); with a Selection the
// selected area at the device bitmap's depth. 0 when no image is loaded.
MemHandle RenderImageDib();
