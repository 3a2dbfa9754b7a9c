// Showing the current image in a window: painting, sizing the window to the image, scroll
// ranges and scrolling, and the rubber-band selection.
//
// A window that shows the image paints with PaintImage using its scroll positions as the
// window origin, so every drawing routine works in image coordinates (the image's top-left
// pixel at (0, 0)).
#pragma once
#include <cstdint>

#include "imaging/zoom.h"
#include "platform/core/geometry.h"
#include "platform/core/handles.h"

// Width and height of what the window shows (the image or the cover); set by
// FitWindowToImage and FitWindowToCover, read by UpdateScrollRanges.
struct Extent {
  int cx = 0;
  int cy = 0;
};
extern Extent ImageExtent;

// Paints the current image, or the cover picture while no image is loaded and CoverShown is
// set: from the DeviceBitmap (unless DibToScreen), else from CurrentDib, else in bands from
// CurrentFileName. Sets the context's origin to (originX, originY) and its background mode
// to BackgroundMode. Shows the wait cursor meanwhile.
void PaintImage(WindowHandle window, DcHandle dc, int originX, int originY);

// Paints the image in bands read straight from CurrentFileName (an uncompressed image with a
// CurrentHeader but no CurrentDib), skipping bands outside the context's visible area. When
// no band memory can be had it says "No memory available!" (or beeps when the window does not
// have the focus) and validates the window.
void DrawDibFromFile(WindowHandle window, DcHandle dc, int x, int y);

// After a load or an edit: the title "Kavelund (NAME WxHxCOLOURS FORMAT)", ImageExtent, and
// the window's size (client area = image size, within the screen) or, for a maximised
// window, only its scroll ranges. Shows and invalidates the window.
void FitWindowToImage(WindowHandle window);
// The same for the cover picture, with the title "Kavelund".
void FitWindowToCover(WindowHandle window);

// Recomputes both scroll ranges from ImageExtent, drawn at the window's zoom, and the client
// area (a call made while one is running returns at once). With Fit to Window on, the zoom
// is fitted to the client area first.
void UpdateScrollRanges(WindowHandle window);

// Handles MSG_HSCROLL (bar BAR_HORZ) or MSG_VSCROLL (BAR_VERT): moves the position by the
// step of the code, clamped to the range, and scrolls the picture with it.
void ScrollImageWindow(WindowHandle window, int bar, int code, int thumbPosition);

// Drags a rectangle from the mouse position (client coordinates) until `endMessage`
// (MSG_LBUTTONUP or MSG_RBUTTONUP) arrives, with the mouse captured, auto-scrolling when the
// mouse leaves the client area. The old frame of *rect is removed first; on return *rect is
// the normalised inclusive rectangle in image coordinates and its frame is drawn.
void TrackRubberBand(WindowHandle window, Point mouse, Rect* rect, std::uint32_t endMessage);

// Toggles the frame and size label of a rectangle (image coordinates) in the window's
// picture: the edits call it with Selection to remove the frame before they empty it.
void ToggleSelectionFrame(WindowHandle window, const Rect& rect);

// Draws the frames that should be visible over a freshly painted image (the Selection and a
// rectangle being tracked), so that a repaint keeps them. The main window calls it after
// PaintWindowImage, with the context that painted.
void RedrawSelectionFrames(WindowHandle window, DcHandle dc);

// ---- Zoom -------------------------------------------------------------------------------------
// The main window may show the image zoomed. The image itself never changes: every paint
// draws the image as PaintImage does at its own size and scales that, nearest pixel, into
// the window (imaging/zoom.h). Scroll positions and ranges count view pixels; Selection and
// the other rubber-band rectangles stay in image pixels, and mouse points are mapped through
// the zoom. The cover picture and the View window are always shown at their own size.
extern Zoom DisplayZoom;  // of the main window; back to 1/1 when a new image is loaded

// DisplayZoom while the main window shows an image, else 1/1.
Zoom WindowZoom(WindowHandle window);
// The image pixel under a client point of the window (scroll positions and zoom applied).
Point ImagePointAt(WindowHandle window, Point client);
// Paints the part `area` (client coordinates) of the window: PaintImage at the scroll
// positions when the window's zoom is 1/1, else the zoomed picture.
void PaintWindowImage(WindowHandle window, DcHandle dc, const Rect& area);
// Shows a rectangle of DeviceBitmap (image coordinates, exclusive right and bottom) in the
// window, scrolled and zoomed as the window shows the image (GIF playback draws its frames
// into DeviceBitmap and shows them so).
void ShowImageRect(WindowHandle window, const Rect& imageRect);
// Shows the image at another zoom: the image point at the middle of the client area stays
// there as far as the scroll ranges allow; the title shows the zoom (not at 1/1).
void SetWindowZoom(WindowHandle window, Zoom zoom);
// After a load: back to 1/1 (Fit to Window stays on, and fits the new image).
void ResetZoomForNewImage();
