// Edits of the current image that work through its device bitmap: cut, paste, stretch,
// resize and mirror make a new bitmap from the old one; the image is then rebuilt from it
// with the old PackedDib kept for Undo. Crop, expand and undo replace CurrentDib directly.
//
// None of these routines touches a window: the window commands (imaging/ui/edit_commands.h)
// remove selection frames, refit and repaint.
#pragma once
#include <cstdint>

#include "platform/core/geometry.h"
#include "platform/core/handles.h"

// A new bitmap of the whole picture for an edit to draw into: a copy of DeviceBitmap, or a
// bitmap made from CurrentDib when there is none. 0 on failure.
BitmapHandle EditableImageBitmap();

// Drawing into such a bitmap (with CurrentPalette selected). Each returns 1, 0 on failure.
// Fills the inclusive rectangle with the brush (white for 0).
int FillRectInBitmap(BitmapHandle bitmap, const Rect& inclusive, BrushHandle brush);
// Draws the PackedDib unscaled with its top-left at `topLeft`.
int PasteDibIntoBitmap(BitmapHandle bitmap, MemHandle dib, Point topLeft);
// Stretches the inclusive `from` rectangle of the PackedDib (top-down image coordinates),
// nearest pixel, into the inclusive `to` rectangle.
int StretchDibIntoBitmap(BitmapHandle bitmap, MemHandle dib, const Rect& from, const Rect& to);
// A new width x height bitmap holding `source` stretched over it, nearest pixel, reversed
// left to right with mirrorX and top to bottom with mirrorY; first filled with the brush
// (white for 0). 0 when the bitmap cannot be made.
BitmapHandle ResizeBitmap(BitmapHandle source, int width, int height, bool mirrorX, bool mirrorY,
                          BrushHandle brush);

// Makes `edited` the picture: CurrentDib becomes a PackedDib of it at the bitmap's own depth
// (reduced against CurrentPalette), the old CurrentDib becomes UndoDib (an older one is
// freed), `edited` becomes DeviceBitmap, ImageModified is set and UndoWindowRect takes
// `clientRect`. When the new PackedDib cannot be made nothing changes and `edited` is
// deleted. With remakeHeader CurrentHeader is remade from the new image (resize); otherwise
// it stays as it was (cut, paste, stretch). Takes ownership of `edited`; 1 on success.
int CommitBitmapEdit(BitmapHandle edited, const Rect& clientRect, bool remakeHeader = false);

// Makes `dib` the image (crop and expand): the old CurrentDib becomes UndoDib, CurrentHeader
// is remade from `dib`, ImageModified is set and UndoWindowRect takes `clientRect`.
// DeviceBitmap is remade from `dib` when `deviceBitmap` is true, else dropped. Returns 1, or
// 2 when the device bitmap could not be made (the image is changed and paints from the DIB).
int CommitDibEdit(MemHandle dib, const Rect& clientRect, bool deviceBitmap);

// The resize dialog's arithmetic, in unsigned 32 bits with truncation: a length scaled by a
// percentage (length * percent / 100), and the percentage that gives a length
// (pixels * 100 / length; 0 for a length of 0). Results beyond 32 bits saturate.
std::uint32_t ResizedLength(std::uint32_t length, std::uint32_t percent);
std::uint32_t PercentForLength(std::uint32_t pixels, std::uint32_t length);

// Puts UndoDib back as CurrentDib (the edited one is freed, UndoDib becomes 0), remakes
// DeviceBitmap when there was one and CurrentHeader. ImageModified is not changed. Returns 0
// when there is nothing to undo.
int UndoLastEdit();
