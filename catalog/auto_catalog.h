// Cataloguing the loaded image without a dialog, as Build Catalog's Auto Update does: the
// record of the file's name (new, or the one the catalog holds) gets the file's size, date
// and time, the image's width, height, colours and format, the file's location, the title and
// description the file carries (when the record has none) and a thumbnail made from the
// image. Used by kavelund-cli's catalog build and by the window program's build when the
// Catalog Image dialog is not there to do it.
#pragma once
#include <string>

#include "platform/core/geometry.h"

// The thumbnail frame of automatic cataloguing, in pixels.
constexpr Point kAutoThumbnailFrame{112, 96};

// Catalogues the current image (CurrentFileName, loaded by the load pipeline) with a
// thumbnail for the frame. 1 when the record was written, -1 when not (the reason told: a
// name longer than a record holds, a catalog that cannot be opened or written).
int CatalogCurrentImageAutomatically(Point frame);

// The size of the thumbnail of a w x h image for a frame: shrunk (or enlarged) to the
// frame's height or width keeping its proportions, then made smaller until a 24-bit DIB of
// it fits a record's 16-bit thumbnail length.
Point AutoThumbnailSize(int w, int h, int frameW, int frameH);
