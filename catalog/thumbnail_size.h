// The size of a catalog thumbnail made from an image.
//
// The thumbnail button's frame is its pixel size rounded down to multiples of 16. A larger
// image is shrunk to fit the frame keeping its proportions; a smaller one is enlarged to the
// frame's height when it is narrow (a 60 x 40 image in a 112 x 96 frame gives 144 x 96, wider
// than the frame: the button shows its middle). The stored thumbnail is a 24-bit DIB whose
// block must fit the record's 16-bit length field, so a thumbnail that would not fit is
// shrunk further, keeping its proportions.
#pragma once
#include "platform/core/geometry.h"

// The frame for a button of width x height pixels.
Point ThumbnailFrame(int width, int height);

// Width (x) and height (y) of the thumbnail of a w x h image in a frameW x frameH frame,
// before the record-size limit. Both at least 1 for positive sizes.
Point ThumbnailSize(int w, int h, int frameW, int frameH);

// ThumbnailSize, then shrunk until a 24-bit DIB of that size fits in 65535 bytes.
Point StoredThumbnailSize(int w, int h, int frameW, int frameH);
