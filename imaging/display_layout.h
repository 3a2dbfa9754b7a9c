// The arithmetic of image display: the window title, the rubber-band rectangle and its size
// label, and the scroll ranges. The window code in imaging/ui applies these.
#pragma once
#include <string>

#include "imaging/packed_dib.h"
#include "platform/core/geometry.h"

// "Kavelund (NAME WxHxCOLOURS FORMAT)" for an image, with NAME the file-name part of path
// and COLOURS "2", "16", "256" or ">256"; plain "Kavelund" while the cover is shown.
std::string ImageWindowTitle(const std::string& path, const BitmapInfoHeader& header,
                             const char* formatName, bool coverShown);

// The rectangle spanned by two points, normalised so that left <= right and top <= bottom.
// Corners are inclusive (a one-pixel rectangle has left == right).
Rect SpanRect(Point anchor, Point other);

// The size label of an inclusive rectangle: "<right-left+1>x<bottom-top+1>".
std::string SelectionLabel(const Rect& r);

// Scroll-bar maxima for an image of extent (width, height) shown in a client area of
// (clientWidth, clientHeight): each extent minus the client size, at least 0.
struct ScrollMaxima {
  int horizontal = 0;
  int vertical = 0;
};
ScrollMaxima ScrollRangeMaxima(int extentWidth, int extentHeight, int clientWidth, int clientHeight);
