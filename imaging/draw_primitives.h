// Drawing primitives on device bitmaps and PackedDib blocks, shared by the image display,
// GIF playback, thumbnails and printing. Coordinates are logical coordinates of the context
// (its window origin applies).
#pragma once
#include <cstdint>
#include <string>

#include "platform/core/drawing.h"
#include "platform/core/geometry.h"
#include "platform/core/handles.h"

// Copies the whole bitmap to (0, 0) of the context (x and y are not used) with the raster
// operation. Returns the copy's result (1), 0 for a 0 context or bitmap.
int DrawBitmap(DcHandle dc, int x, int y, BitmapHandle bitmap, std::uint32_t rop);

// Draws the part (srcX, srcY, width, height) of a PackedDib, srcY counted from the bottom
// row, with its top-left at (x, y). With dib 0 the rectangle is filled with the context's
// brush under the raster operation instead. Returns 1.
int DibBlt(DcHandle dc, int x, int y, int width, int height, MemHandle dib, int srcX, int srcY,
           std::uint32_t rop);

// Draws the DIB source rectangle (srcY counted from the bottom row) scaled into the target
// rectangle, nearest pixel; negative extents mirror. With dib 0 the target is filled with
// the brush under the raster operation. Returns the drawing model's result (0 on failure).
int StretchDibBlt(DcHandle dc, int x, int y, int width, int height, MemHandle dib, int srcX,
                  int srcY, int srcWidth, int srcHeight, std::uint32_t rop);

// Copies the rows of the rectangle (x, top, width, height) from src to dst one row at a time
// in the order of an interlaced GIF: rows top+0, +8, +16 ...; then +4, +12 ...; then +2, +6
// ...; then +1, +3 .... Row y of the target comes from row y, column srcX of the source.
// `unused` is ignored. Returns 1.
int InterlacedBlt(DcHandle dst, int x, int top, int width, int height, DcHandle src, int srcX,
                  int unused, std::uint32_t rop);

// Toggles the frame and the size label of an inclusive rectangle: inverts its outline and
// XORs the label "<w>x<h>" (white on black) in its middle. Drawing the same rectangle twice
// leaves the picture as it was. An empty rectangle (right <= left or bottom <= top) draws
// nothing. Sets the context's background mode to BackgroundMode; the background colour is
// left as it was. `unused` is ignored.
void InvertSelectionFrame(DcHandle dc, int unused, const Rect& rect);
// The same outline for a rectangle given as drawn (its rows top and bottom - 1, columns left
// and right - 1) with a label of the caller's: a zoomed window frames the view pixels of a
// selection and labels it with the selection's size in picture pixels. Leaves the background
// mode alone; an empty rectangle draws nothing.
void InvertFrameWithLabel(DcHandle dc, const Rect& rect, const std::string& label);
