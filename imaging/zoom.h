// The arithmetic of showing a picture larger or smaller than its pixels: the zoom factor,
// the mapping between picture pixels and view pixels (the window's pixels, before scrolling),
// the zoom steps, fitting a picture into a window, and nearest-pixel scaling.
//
// A zoom is the exact ratio num / den of view size to picture size. View pixel X shows the
// picture pixel under its centre, floor((X + 0.5) * den / num); every mapping here uses that
// one rule, so what is drawn, where the mouse points and where a frame is drawn agree.
// At 1 / 1 every mapping is the identity.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "platform/core/geometry.h"

struct Zoom {
  int num = 1;
  int den = 1;
};

bool IsActualSize(Zoom z);
bool SameZoom(Zoom a, Zoom b);

// The picture pixel (column or row) that view pixel `view` shows; outside the picture the
// rule continues (negative views give negative pixels).
int ImageFromView(Zoom z, int view);
// The first view pixel that shows picture pixel `image`; ViewFromImage(z, width) is the
// drawn width of a picture `width` pixels wide.
int ViewFromImage(Zoom z, int image);

// The zoom steps, from 1/10 to 16/1: the next step above or below the zoom (which need not
// be a step itself, e.g. after fitting). At either end the zoom stays.
Zoom ZoomedIn(Zoom z);
Zoom ZoomedOut(Zoom z);

// The largest zoom, at most 1/1, at which a picture of imageWidth x imageHeight is drawn
// whole inside a client area of clientWidth x clientHeight: large pictures shrink, pictures
// that fit stay at their own size. 1/1 for empty sizes.
Zoom FitZoom(int imageWidth, int imageHeight, int clientWidth, int clientHeight);

// The zoom in whole per cent, rounded ("50", "200").
int ZoomPercent(Zoom z);
// A window title with the zoom after it ("... 200%"); the title itself at 1/1.
std::string ZoomedTitle(const std::string& title, Zoom z);

// Where the frame of a selection (inclusive corners, picture pixels) is drawn in view
// pixels. At 1/1 it is the selection itself, as the frame is drawn without zoom; otherwise
// the rectangle from the first view pixel of its top-left pixel to the first view pixel
// after its bottom-right pixel, so the frame encloses every selected pixel as drawn.
Rect FrameRectInView(Zoom z, const Rect& selection);

// Draws the part `view` (view pixels, exclusive right and bottom) of a zoomed picture into
// dst, a view.width() x view.height() block of pixel words, rows top-down: each pixel takes
// the picture pixel under its centre from src, a srcWidth x srcHeight block whose first
// pixel is picture pixel (srcOrigin.x, srcOrigin.y). Pixels whose picture pixel lies outside
// src are left as they are. Does nothing when a block is smaller than its sizes say.
void ScaleNearest(Zoom z, std::span<const std::uint32_t> src, int srcWidth, int srcHeight,
                  Point srcOrigin, const Rect& view, std::span<std::uint32_t> dst);
