// Cataloguing the loaded image without a dialog, as Build Catalog's Auto Update does: the
// record of the file's name (new, or the one the catalog holds) gets the file's size, date
// and time, the image's width, height, colours and format, the file's location, the title and
// description the file carries (when the record has none) and a thumbnail made from the
// image (catalog/thumbnail_size.h), as the Catalog Image dialog does in its automatic mode.
// Used by kavelund-cli's catalog build, which has no dialog.
#pragma once
#include <string>

#include "platform/core/geometry.h"

// The thumbnail frame of automatic cataloguing, in pixels.
constexpr Point kAutoThumbnailFrame{112, 96};

// Catalogues the current image (CurrentFileName, loaded by the load pipeline) with a
// thumbnail for the frame. 1 when the record was written, -1 when not (the reason told: a
// name longer than a record holds, a catalog that cannot be opened or written).
int CatalogCurrentImageAutomatically(Point frame);
